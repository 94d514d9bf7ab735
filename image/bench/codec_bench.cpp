// Inflate throughput and PNG decoding of a 1200 x 2400 RGBA picture, beside
// the system's zlib and libpng on the same input.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/bench/bench_inputs.h"
#include "image/deflate/zlib_stream.h"
#include "image/png/png_decode.h"
#include "image/png/png_encode.h"

#ifdef VL_HAVE_REFERENCE_CODECS
#include <png.h>
#include <zlib.h>
#endif

namespace {

using bytes_t = std::vector<uint8_t>;
// Times the project's inflater and PNG decoder against zlib and libpng on the same bytes, and its
// PNG encoder alone. Inputs are built on first use in function-local statics, ahead of the timed
// loops: libpng writes the skin picture, its IDAT chunks are joined into one zlib stream, and a
// text is compressed beside it. The loops allocate and free their output inside the timing, and
// throughput counts decompressed bytes or raw pixels, not the compressed size.
constexpr uint32_t PIC_W = 1200, PIC_H = 2400;

// Something like a calculator skin, with keys of 200 x 160 pixels.
bytes_t skin_picture() { return bench_inputs::skin_rgba(PIC_W, PIC_H, 200, 160); }

using bench_inputs::text_data;

#ifdef VL_HAVE_REFERENCE_CODECS
void append_png(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<bytes_t*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// The picture written by libpng with its defaults (adaptive filters, level 6).
const bytes_t& libpng_file() {
  static const bytes_t file = [] {
    bytes_t px = skin_picture(), out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, append_png, nullptr);
    png_set_IHDR(png, info, PIC_W, PIC_H, 8, PNG_COLOR_TYPE_RGBA, 0, 0, 0);
    png_write_info(png, info);
    for (uint32_t y = 0; y < PIC_H; y++) png_write_row(png, &px[(size_t)y * PIC_W * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }();
  return file;
}

// zlib streams: the picture's filtered scanlines (as libpng compressed them) and text.
struct inflate_input_t {
  bytes_t z;
  size_t plain_size;
};

const inflate_input_t& inflate_input(int which) {
  // Both entries are built on the first call, whichever one is asked for.
  static const inflate_input_t inputs[2] = {
      [] {
        const bytes_t& f = libpng_file();
        bytes_t z;
        // The walk starts after the 8-byte signature. A chunk is 4 bytes of length, 4 of type, the
        // data and a 4-byte CRC, so the data begin at pos + 8 and the next chunk at pos + 12 +
        // len: the 13-byte IHDR at 8 leads to 33. IDAT chunks are pieces of a single zlib stream
        // and must be joined in file order.
        for (size_t pos = 8; pos + 12 <= f.size();) {
          uint32_t len = (uint32_t)f[pos] << 24 | f[pos + 1] << 16 | f[pos + 2] << 8 | f[pos + 3];
          if (std::memcmp(&f[pos + 4], "IDAT", 4) == 0) z.insert(z.end(), &f[pos + 8], &f[pos + 8] + len);
          pos += 12 + len;
        }
        // Every scanline has a filter byte before its pixels: 2400 * (1200 * 4 + 1) = 11522400
        // bytes.
        return inflate_input_t{z, (size_t)PIC_H * (PIC_W * 4 + 1)};
      }(),
      [] {
        bytes_t t = text_data(16 << 20);
        // compressBound gives the worst case for the buffer; compress2 then replaces n with the
        // real length, to which z is cut.
        uLongf n = compressBound((uLong)t.size());
        bytes_t z(n);
        compress2(z.data(), &n, t.data(), (uLong)t.size(), 6);
        z.resize(n);
        return inflate_input_t{z, t.size()};
      }(),
  };
  return inputs[which];
}

void BM_inflate_own(benchmark::State& state) {
  const inflate_input_t& in = inflate_input((int)state.range(0));
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  for (auto _ : state) {
    png_bytes_t out;
    png_bytes_init(&out);
    // The reservation sits inside the loop, so its cost is timed like the new[] in
    // BM_inflate_zlib.
    png_bytes_reserve(&out, in.plain_size + 512);
    if (zlib_stream_decode(&out, in.z.data(), in.z.size(), &s) || out.size != in.plain_size) state.SkipWithError("inflate");
    benchmark::DoNotOptimize(out.data);
    png_bytes_free(&out);
  }
  // Counts output bytes, so that streams of different compression ratio can be compared.
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.plain_size);
}

void BM_inflate_zlib(benchmark::State& state) {
  const inflate_input_t& in = inflate_input((int)state.range(0));
  for (auto _ : state) {
    // Uninitialised like ours, so that neither pays for clearing.
    std::unique_ptr<uint8_t[]> out(new uint8_t[in.plain_size]);
    uLongf n = (uLongf)in.plain_size;
    if (uncompress(out.get(), &n, in.z.data(), (uLong)in.z.size()) != Z_OK || n != in.plain_size)
      state.SkipWithError("uncompress");
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)in.plain_size);
}

void BM_png_decode_own(benchmark::State& state) {
  const bytes_t& f = libpng_file();
  for (auto _ : state) {
    uint8_t* px = nullptr;
    uint32_t w, h;
    if (png_decode_memory(&px, &w, &h, f.data(), f.size(), PNG_COLOR_RGBA, 8)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(px);
    png_free(px);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * PIC_W * PIC_H * 4);
  state.counters["file_bytes"] = (double)f.size();
}

// Read position in the file held in memory. pos carries over from one read_png call to the next,
// so each decode needs a fresh reader starting at 0.
struct png_reader_t {
  const bytes_t* in;
  size_t pos;
};

void read_png(png_structp png, png_bytep data, png_size_t n) {
  auto* r = static_cast<png_reader_t*>(png_get_io_ptr(png));
  std::memcpy(data, r->in->data() + r->pos, n);
  r->pos += n;
}

void BM_png_decode_libpng(benchmark::State& state) {
  const bytes_t& f = libpng_file();
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_reader_t r{&f, 0};
    png_set_read_fn(png, &r, read_png);
    png_read_info(png, info);
    // The file is 8-bit RGBA already, so libpng needs no transformations and a row is 1200 * 4 =
    // 4800 bytes.
    std::unique_ptr<uint8_t[]> px(new uint8_t[(size_t)PIC_W * PIC_H * 4]);
    std::vector<png_bytep> rows(PIC_H);
    // libpng writes through row pointers; aiming them into one block gives a contiguous picture.
    for (uint32_t y = 0; y < PIC_H; y++) rows[y] = &px[(size_t)y * PIC_W * 4];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(px.get());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * PIC_W * PIC_H * 4);
}

// Argument 0: the picture's scanlines; 1: text.
BENCHMARK(BM_inflate_own)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_inflate_zlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_png_decode_own)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_png_decode_libpng)->Unit(benchmark::kMillisecond);
#endif

// Our own encoder on the picture (no reference needed).
void BM_png_encode_own(benchmark::State& state) {
  // Static, because the library may call this function more than once and the picture is slow to
  // make.
  static const bytes_t px = skin_picture();
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t n = 0;
    if (png_encode_memory(&out, &n, px.data(), PIC_W, PIC_H, PNG_COLOR_RGBA, 8)) state.SkipWithError("encode");
    state.counters["file_bytes"] = (double)n;
    png_free(out);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * PIC_W * PIC_H * 4);
}
// The count is fixed at two instead of being raised by the library until a minimum time is
// reached.
BENCHMARK(BM_png_encode_own)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
