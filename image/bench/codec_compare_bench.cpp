// The inflater beside zlib and libdeflate, and the PNG decoder beside libpng
// and libspng, on the same inputs in one run. Every benchmark times all of
// its codecs in each iteration, one after the other, so that a change of the
// machine's load touches them alike, and reports the time of each (ms) and
// the ratios of speed (inflate: ours / theirs, above 1 is faster) or of time
// (PNG: ours / theirs, below 1 is faster). The last two benchmarks print the
// geometric means. Outputs are compared byte for byte before timing.
//
// Inputs are made here: text, random and repetitive data at several levels
// and strategies, the image data of pictures of every PNG kind written by
// libpng, and up to 100 icons of this machine (VL_BENCH_PNG_DIR, default
// /usr/share/icons) when there are any.
#if defined(VL_HAVE_FAST_REFERENCE_CODECS)
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "image/bench/bench_inputs.h"
#include "image/deflate/inflate.h"
#include "image/deflate/zlib_stream.h"
#include "image/png/png_crc.h"
#include "image/png/png_decode.h"

namespace {

using bytes_t = std::vector<uint8_t>;
using clock_type = std::chrono::steady_clock;

using bench_inputs::next_random;
using bench_inputs::text_data;

// Runs the project's inflater, CRC-32 and PNG decoder against reference libraries, checking that
// the results agree before any timing. Within an iteration each codec's turn is measured with this
// clock and summed, so the counters come from those sums and not from the library's own timing.
// Inputs are built once in function-local statics and shared between benchmarks. The inflate and
// PNG comparisons leave their ratios in a common map that the summary benchmarks read, so a
// summary has to run after its comparisons. Registration happens during static initialisation, as
// the number of benchmarks depends on the inputs.
double seconds_since(clock_type::time_point t) {
  return std::chrono::duration<double>(clock_type::now() - t).count();
}

// ---- pictures ----------------------------------------------------------

constexpr uint32_t PIC_W = 640, PIC_H = 480;

// Something like a calculator skin, with keys of 80 x 60 pixels.
bytes_t skin_rgba(uint32_t w, uint32_t h) { return bench_inputs::skin_rgba(w, h, 80, 60); }

// color_type takes libpng's constants, depth is bits per channel or palette index, and interlace
// is a flag that libpng_write turns into Adam7.
struct png_kind_t {
  const char* name;
  int color_type;
  int depth;
  int interlace;
};

// kind_files() holds one file per entry in this order, so an index serves both. inflate_inputs()
// picks some entries by name, and renaming one of those drops it there without an error.
const png_kind_t png_kinds[] = {
    {"palette1", PNG_COLOR_TYPE_PALETTE, 1, 0},  {"palette2", PNG_COLOR_TYPE_PALETTE, 2, 0},
    {"palette4", PNG_COLOR_TYPE_PALETTE, 4, 0},  {"palette8", PNG_COLOR_TYPE_PALETTE, 8, 0},
    {"grey1", PNG_COLOR_TYPE_GRAY, 1, 0},        {"grey4", PNG_COLOR_TYPE_GRAY, 4, 0},
    {"grey8", PNG_COLOR_TYPE_GRAY, 8, 0},        {"grey16", PNG_COLOR_TYPE_GRAY, 16, 0},
    {"grey_alpha8", PNG_COLOR_TYPE_GA, 8, 0},    {"rgb8", PNG_COLOR_TYPE_RGB, 8, 0},
    {"rgba8", PNG_COLOR_TYPE_RGBA, 8, 0},        {"rgb16", PNG_COLOR_TYPE_RGB, 16, 0},
    {"rgba16", PNG_COLOR_TYPE_RGBA, 16, 0},      {"palette4_adam7", PNG_COLOR_TYPE_PALETTE, 4, 1},
    {"grey8_adam7", PNG_COLOR_TYPE_GRAY, 8, 1},  {"rgb8_adam7", PNG_COLOR_TYPE_RGB, 8, 1},
    {"rgba8_adam7", PNG_COLOR_TYPE_RGBA, 8, 1},
};
constexpr int PNG_KIND_COUNT = sizeof png_kinds / sizeof png_kinds[0];

// libpng delivers the file in pieces; they are appended to the vector that was passed as its I/O
// pointer.
void append_png(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<bytes_t*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Rows of `row_bytes` written by libpng with its defaults, with a palette
// and a transparency key when given.
bytes_t libpng_write(const bytes_t& rows, size_t row_bytes, uint32_t w, uint32_t h, const png_kind_t& k,
                     const std::vector<png_color>& palette, png_color_16* key) {
  bytes_t out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_png, nullptr);
  png_set_IHDR(png, info, w, h, k.depth, k.color_type, k.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, 0, 0);
  // The palette and the key must be set before png_write_info, which writes their chunks ahead of
  // the image data.
  if (!palette.empty()) png_set_PLTE(png, info, const_cast<png_color*>(palette.data()), (int)palette.size());
  if (key) png_set_tRNS(png, info, nullptr, 0, key);
  png_write_info(png, info);
  std::vector<png_bytep> pointers(h);
  for (uint32_t y = 0; y < h; y++) pointers[y] = const_cast<png_bytep>(&rows[y * row_bytes]);
  // png_write_image makes the Adam7 passes itself, so interlaced kinds are given whole rows too.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The skin in the kind's layout, written by libpng with its defaults.
bytes_t write_kind(const png_kind_t& k) {
  const uint32_t w = PIC_W, h = PIC_H;
  bytes_t rgba = skin_rgba(w, h);
  const int channels = k.color_type == PNG_COLOR_TYPE_RGBA ? 4
                       : k.color_type == PNG_COLOR_TYPE_RGB ? 3
                       : k.color_type == PNG_COLOR_TYPE_GA  ? 2
                                                            : 1;
  // Rounded up to whole bytes: 640 pixels take 80 bytes at one channel of depth 1, and 5120 at
  // four channels of depth 16.
  const size_t row_bytes = ((size_t)w * channels * k.depth + 7) / 8;
  bytes_t rows(row_bytes * h, 0);
  // Number of distinct values at depths up to 8: depth 4 gives 16. It is at least 2, so the
  // divisions by levels - 1 below are never by zero.
  const unsigned levels = 1u << (k.depth < 8 ? k.depth : 8);
  std::vector<png_color> palette;
  if (k.color_type == PNG_COLOR_TYPE_PALETTE) {
    // Ramps that make the entries differ: with two levels they are (0, 255, 0) and (255, 55, 97).
    for (unsigned i = 0; i < levels; i++) {
      palette.push_back({(uint8_t)(i * 255 / (levels - 1)), (uint8_t)(255 - i * 200 / (levels - 1)),
                         (uint8_t)((i * 97) & 255)});
    }
  }
  uint32_t seed = 777;
  for (uint32_t y = 0; y < h; y++) {
    uint8_t* row = &rows[y * row_bytes];
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
      // The weights add up to 256, so white stays 255 after the shift and grey fits in 8 bits.
      const unsigned grey = (p[0] * 77 + p[1] * 150 + p[2] * 29) >> 8;
      // Packs a value below 8 bits with the leftmost pixel in the high bits, as PNG requires. At
      // depth 2, pixel 5 starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2 = 4. It ORs
      // into the row, so the row must start zeroed and each pixel be written once.
      auto put_bits = [&](unsigned v) {
        size_t bit = (size_t)x * k.depth;
        row[bit / 8] |= (uint8_t)(v << (8 - k.depth - bit % 8));
      };
      // Widens 8 bits to 16 by repeating the byte, 0xAB to 0xABAB, and stores the high byte first.
      // The noise touches only the low four bits, so the high byte remains the 8-bit value.
      auto put16 = [&](size_t at, unsigned v8) {
        unsigned v = v8 * 257 ^ (next_random(&seed) & 15);  // noise in the low bits
        row[at] = (uint8_t)(v >> 8);
        row[at + 1] = (uint8_t)v;
      };
      switch (k.color_type) {
        case PNG_COLOR_TYPE_PALETTE:
          // At depth 8 the grey is the palette index itself. Smaller depths scale it: grey 200 at
          // depth 4 gives 200 * 16 / 256 = 12, and 255 gives 15, the highest index.
          if (k.depth == 8) row[x] = (uint8_t)grey;
          else put_bits(grey * levels / 256);
          break;
        case PNG_COLOR_TYPE_GRAY:
          if (k.depth == 16) put16((size_t)x * 2, grey);
          else if (k.depth == 8) row[x] = (uint8_t)grey;
          else put_bits(grey * levels / 256);
          break;
        case PNG_COLOR_TYPE_GA:
          row[x * 2] = (uint8_t)grey;
          row[x * 2 + 1] = p[3];
          break;
        default:
          // RGB and RGBA share this loop; with four channels the last one copies the skin's alpha,
          // which varies in the margin.
          for (int c = 0; c < channels; c++) {
            if (k.depth == 16) put16(((size_t)x * channels + c) * 2, p[c]);
            else row[(size_t)x * channels + c] = p[c];
          }
      }
    }
  }
  return libpng_write(rows, row_bytes, w, h, k, palette, nullptr);
}

const std::vector<bytes_t>& kind_files() {
  static const std::vector<bytes_t> files = [] {
    std::vector<bytes_t> v;
    for (const png_kind_t& k : png_kinds) v.push_back(write_kind(k));
    return v;
  }();
  return files;
}

// Tiny grey pictures with a transparency key (tRNS), 8 to 24 pixels a side
// at depths 1, 2, 4 and 8, written by libpng: where a decoder's fixed cost
// per picture shows.
const std::vector<bytes_t>& tiny_grey_key_files() {
  static const std::vector<bytes_t> files = [] {
    std::vector<bytes_t> v;
    uint32_t seed = 4711;
    // The order is depth within side, which fixes the index a benchmark argument refers to: index
    // 5 is side 16 at depth 2.
    for (uint32_t side : {8u, 16u, 24u}) {
      for (int depth : {1, 2, 4, 8}) {
        const size_t row_bytes = ((size_t)side * depth + 7) / 8;
        bytes_t rows(row_bytes * side, 0);
        const unsigned top = (1u << depth) - 1;
        for (uint32_t y = 0; y < side; y++)
          for (uint32_t x = 0; x < side; x++) {
            // Every fifth diagonal is 0, the value of the key below, so each picture is sure to
            // have transparent pixels. The random values may hit 0 as well.
            const unsigned g = (x + y) % 5 == 0 ? 0 : (next_random(&seed) % (top + 1));
            const size_t bit = (size_t)x * depth;
            rows[y * row_bytes + bit / 8] |= (uint8_t)(g << (8 - depth - bit % 8));
          }
        png_color_16 key{};
        key.gray = 0;
        const png_kind_t kind{"tiny_grey", PNG_COLOR_TYPE_GRAY, depth, 0};
        bytes_t out = libpng_write(rows, row_bytes, side, side, kind, {}, &key);
        v.push_back(std::move(out));
      }
    }
    return v;
  }();
  return files;
}

// Up to 100 PNG files of the machine, in path order.
const std::vector<bytes_t>& icon_files() {
  static const std::vector<bytes_t> files = [] {
    std::vector<bytes_t> v;
    const char* env = std::getenv("VL_BENCH_PNG_DIR");
    std::filesystem::path dir = env && *env ? env : "/usr/share/icons";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return v;
    std::vector<std::string> paths;
    // With the error_code overloads a folder that cannot be read ends the walk instead of
    // throwing, and the paths found until then are kept.
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".png") paths.push_back(it->path().string());
    }
    // Directory order is unspecified; sorting makes the choice repeatable on an unchanged machine.
    std::sort(paths.begin(), paths.end());
    // Every n-th file, so that the sample spans the folders.
    const size_t step = paths.size() > 100 ? paths.size() / 100 : 1;
    // The rounded-down step can leave more than 100 candidates: 250 paths give a step of 2 and 125
    // candidates, so the size check ends the loop.
    for (size_t i = 0; i < paths.size() && v.size() < 100; i += step) {
      FILE* f = std::fopen(paths[i].c_str(), "rb");
      if (!f) continue;
      bytes_t data;
      uint8_t buf[65536];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
      std::fclose(f);
      // The lower limit covers the 8-byte signature that idat_of skips. Whether the file really
      // decodes is tested later by its users.
      if (data.size() >= 8 && data.size() < (4u << 20)) v.push_back(std::move(data));
    }
    return v;
  }();
  return files;
}

// The joined IDAT data of a PNG file.
bytes_t idat_of(const bytes_t& f) {
  bytes_t z;
  for (size_t pos = 8; pos + 12 <= f.size();) {
    uint32_t len = (uint32_t)f[pos] << 24 | f[pos + 1] << 16 | f[pos + 2] << 8 | f[pos + 3];
    // Icons may be damaged, so a length reaching past the file ends the walk and what has been
    // joined so far is returned. The loop condition guarantees pos + 12 <= f.size(), hence the
    // subtraction cannot wrap.
    if (len > f.size() - pos - 12) break;
    if (std::memcmp(&f[pos + 4], "IDAT", 4) == 0) z.insert(z.end(), &f[pos + 8], &f[pos + 8] + len);
    pos += 12 + len;
  }
  return z;
}

// ---- inflate inputs -----------------------------------------------------

bytes_t random_data(size_t n) {
  uint32_t seed = 4242;
  bytes_t v(n);
  for (auto& b : v) b = (uint8_t)next_random(&seed);
  return v;
}

// Short repeated patterns (distances 1 to 7) with random breaks.
bytes_t repetitive_data(size_t n) {
  uint32_t seed = 31337;
  bytes_t v;
  while (v.size() < n) {
    // The period is 1 to 7, so i % period stays within the 8-byte pattern; the run is 8 to 307
    // bytes.
    unsigned period = 1 + next_random(&seed) % 7, run = 8 + next_random(&seed) % 300;
    uint8_t pattern[8];
    for (auto& b : pattern) b = (uint8_t)next_random(&seed);
    for (unsigned i = 0; i < run && v.size() < n; i++) v.push_back(pattern[i % period]);
  }
  return v;
}

// Runs of one byte, 100 to 5000 long: matches of 258 at distance 1.
bytes_t byte_run_data(size_t n) {
  uint32_t seed = 2024;
  bytes_t v;
  while (v.size() < n) {
    const size_t run = 100 + next_random(&seed) % 4900;
    // The last run is shortened to what is left, which makes the result exactly n bytes.
    v.insert(v.end(), std::min(run, n - v.size()), (uint8_t)next_random(&seed));
  }
  return v;
}

// A table of little-endian records: counters, flags, small floats.
bytes_t record_data(size_t n) {
  bytes_t v;
  uint32_t seed = 5;
  for (uint32_t i = 0; v.size() < n; i++) {
    // The last word is the bit pattern of a float: 0x3F800000 is 1.0, and the added part, at most
    // 255 * 1024, stays in the mantissa, giving values from 1.0 to about 1.031.
    uint32_t words[4] = {i, i * 3 + 7, next_random(&seed) & 0x0F0F, 0x3F800000u + (i & 255) * 1024};
    const uint8_t* p = reinterpret_cast<const uint8_t*>(words);
    v.insert(v.end(), p, p + sizeof words);
  }
  // Records are added 16 bytes at a time and may overshoot, so the tail is cut off.
  v.resize(n);
  return v;
}

bytes_t zlib_compress(const bytes_t& in, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream s{};
  // Window bits of 15 mean a 32 KB window and a zlib header and trailer, which the decoders
  // compared here expect.
  deflateInit2(&s, level, Z_DEFLATED, 15, 8, strategy);
  // deflateBound leaves enough room for a single Z_FINISH call to complete the stream, so no loop
  // is needed and total_out is its full length.
  bytes_t out(deflateBound(&s, (uLong)in.size()));
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = (uInt)in.size();
  s.next_out = out.data();
  s.avail_out = (uInt)out.size();
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

struct inflate_input_t {
  std::string name;
  std::vector<bytes_t> streams;  // decoded one after the other
  std::vector<size_t> sizes;     // their decompressed sizes
};

// Finds the decompressed size, which a zlib stream does not record, by decoding into ever larger
// buffers. A stream of 1000 bytes is tried with 9024 bytes, then 36096, and so on while zlib
// reports the buffer as too small. Any other error gives 0, as does a valid stream of nothing.
size_t plain_size_of(const bytes_t& z) {
  size_t cap = z.size() * 8 + 1024;
  for (;;) {
    bytes_t out(cap);
    uLongf n = (uLongf)cap;
    int r = uncompress(out.data(), &n, z.data(), (uLong)z.size());
    if (r == Z_OK) return n;
    if (r != Z_BUF_ERROR) return 0;
    cap *= 4;
  }
}

const std::vector<inflate_input_t>& inflate_inputs() {
  static const std::vector<inflate_input_t> inputs = [] {
    std::vector<inflate_input_t> v;
    auto add = [&](std::string name, std::vector<bytes_t> streams) {
      inflate_input_t in{std::move(name), std::move(streams), {}};
      // The sizes are worked out here once, because the decoders are given the exact output size
      // and check their result against it.
      for (const bytes_t& z : in.streams) in.sizes.push_back(plain_size_of(z));
      v.push_back(std::move(in));
    };
    const size_t n = 4 << 20;
    bytes_t text = text_data(n);
    add("text_level1", {zlib_compress(text, 1)});
    add("text_level6", {zlib_compress(text, 6)});
    add("text_level9", {zlib_compress(text, 9)});
    // The strategies steer the decoder into particular paths: Z_HUFFMAN_ONLY yields literals
    // without matches, and Z_FIXED avoids dynamic code tables. Level 0 further down gives stored
    // blocks, which are copied.
    add("text_huffman_only", {zlib_compress(text, 6, Z_HUFFMAN_ONLY)});
    add("text_fixed_codes", {zlib_compress(text, 6, Z_FIXED)});
    add("random_level6", {zlib_compress(random_data(n), 6)});
    add("repetitive_level9", {zlib_compress(repetitive_data(n), 9)});
    add("records_level6", {zlib_compress(record_data(n), 6)});
    add("byte_runs_level9", {zlib_compress(byte_run_data(n), 9)});
    add("text_stored", {zlib_compress(text, 0)});
    const std::vector<bytes_t>& kinds = kind_files();
    for (int i = 0; i < PNG_KIND_COUNT; i++) {
      std::string name = png_kinds[i].name;
      if (name == "palette4" || name == "palette8" || name == "grey8" || name == "rgb8" || name == "rgba8" ||
          name == "rgba16")
        add("png_" + name, {idat_of(kinds[i])});
    }
    {
      bytes_t rgba = skin_rgba(PIC_W, PIC_H), rows;
      for (uint32_t y = 0; y < PIC_H; y++) {
        // This byte stands where a PNG row has its filter type, making rows of 2561 bytes. The
        // pixels after it are left unfiltered, which does no harm since the stream is only
        // inflated.
        rows.push_back(1);
        rows.insert(rows.end(), &rgba[(size_t)y * PIC_W * 4], &rgba[(size_t)(y + 1) * PIC_W * 4]);
      }
      add("png_rows_rle", {zlib_compress(rows, 6, Z_RLE)});
    }
    std::vector<bytes_t> icons;
    for (const bytes_t& f : icon_files()) {
      bytes_t z = idat_of(f);
      // Drops files without image data and those whose stream zlib rejects, so that one bad icon
      // does not make the whole group fail.
      if (z.size() >= 2 && plain_size_of(z)) icons.push_back(std::move(z));
    }
    // The name needs the count, so it is formed before the vector is moved away.
    std::string icons_name = "icons_" + std::to_string(icons.size());
    if (!icons.empty()) add(icons_name, std::move(icons));
    return v;
  }();
  return inputs;
}

// Ratios seen so far, for the summaries.
std::map<std::string, double>& ratios(const char* which) {
  // The outer key is the comparison, the inner one the input. Map nodes do not move, so a returned
  // reference stays valid when another comparison is added.
  static std::map<std::string, std::map<std::string, double>> all;
  return all[which];
}

// Decodes one stream and reports whether it succeeded with the expected size. dst may be null: the
// timed loops pass null to leave out the copy, while the check before them passes a buffer to
// compare. The two functions below follow the same contract.
bool own_inflate(const bytes_t& z, size_t plain, uint8_t* dst) {
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  png_bytes_t out;
  png_bytes_init(&out);
  png_bytes_reserve(&out, plain + DEFLATE_DECODE_RESERVE);
  bool ok = zlib_stream_decode(&out, z.data(), z.size(), &s) == 0 && out.size == plain;
  if (ok && dst) std::memcpy(dst, out.data, plain);
  benchmark::DoNotOptimize(out.data);
  png_bytes_free(&out);
  return ok;
}

bool zlib_inflate(const bytes_t& z, size_t plain, uint8_t* dst) {
  // The extra byte keeps the allocation from being empty when plain is 0; the decoder is still
  // told plain as its limit.
  std::unique_ptr<uint8_t[]> out(new uint8_t[plain + 1]);
  uLongf n = (uLongf)plain;
  bool ok = uncompress(out.get(), &n, z.data(), (uLong)z.size()) == Z_OK && n == plain;
  if (ok && dst) std::memcpy(dst, out.get(), plain);
  benchmark::DoNotOptimize(out.get());
  return ok;
}

// The decompressor comes from the caller and is reused, so its allocation is not timed, whereas
// uncompress sets up its state on every call.
bool libdeflate_inflate(libdeflate_decompressor* d, const bytes_t& z, size_t plain, uint8_t* dst) {
  std::unique_ptr<uint8_t[]> out(new uint8_t[plain + 1]);
  size_t n = 0;
  bool ok = libdeflate_zlib_decompress(d, z.data(), z.size(), out.get(), plain, &n) == LIBDEFLATE_SUCCESS && n == plain;
  if (ok && dst) std::memcpy(dst, out.get(), plain);
  benchmark::DoNotOptimize(out.get());
  return ok;
}

void BM_inflate_compare(benchmark::State& state) {
  const inflate_input_t& in = inflate_inputs()[(size_t)state.range(0)];
  state.SetLabel(in.name);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  // Every stream is checked before timing starts, and the early return must free the decompressor
  // itself.
  for (size_t i = 0; i < in.streams.size(); i++) {
    bytes_t a(in.sizes[i]), b(in.sizes[i]), c(in.sizes[i]);
    if (!own_inflate(in.streams[i], in.sizes[i], a.data()) || !zlib_inflate(in.streams[i], in.sizes[i], b.data()) ||
        !libdeflate_inflate(d, in.streams[i], in.sizes[i], c.data()) || a != b || a != c) {
      state.SkipWithError("outputs differ");
      libdeflate_free_decompressor(d);
      return;
    }
  }
  double own = 0, zl = 0, ld = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t = clock_type::now();
    for (size_t i = 0; i < in.streams.size(); i++) own_inflate(in.streams[i], in.sizes[i], nullptr);
    own += seconds_since(t);
    t = clock_type::now();
    for (size_t i = 0; i < in.streams.size(); i++) zlib_inflate(in.streams[i], in.sizes[i], nullptr);
    zl += seconds_since(t);
    t = clock_type::now();
    for (size_t i = 0; i < in.streams.size(); i++) libdeflate_inflate(d, in.streams[i], in.sizes[i], nullptr);
    ld += seconds_since(t);
    // Summed over all iterations, as own is, so own_MBps below divides one total by the other.
    for (size_t s : in.sizes) bytes += s;
  }
  libdeflate_free_decompressor(d);
  const double n = (double)state.iterations();
  state.counters["own_ms"] = own / n * 1e3;
  state.counters["zlib_ms"] = zl / n * 1e3;
  state.counters["libdeflate_ms"] = ld / n * 1e3;
  state.counters["own_MBps"] = bytes / own / 1e6;
  // Their time over ours: 5 ms for zlib and 2 ms for ours give 2.5, two and a half times as fast.
  state.counters["vs_zlib"] = zl / own;
  state.counters["vs_libdeflate"] = ld / own;
  // Keyed by input name, so when the library calls this function again with more iterations, the
  // later ratio replaces the earlier one and the input still counts once in the mean.
  ratios("inflate_zlib")[in.name] = zl / own;
  ratios("inflate_libdeflate")[in.name] = ld / own;
}

// ---- CRC-32 ---------------------------------------------------------------

// The CRC of a buffer of random bytes of the given size, ours (the form
// png_crc32 takes and the table form) beside libdeflate's, timed in turns; the sizes span a PNG chunk header to a
// skin's image data.
void BM_crc32_compare(benchmark::State& state) {
  const bytes_t data = random_data((size_t)state.range(0));
  state.SetLabel(std::string(png_crc32_form_name(0)) + " " + std::to_string(data.size()));
  if (png_crc32(data.data(), data.size()) != (uint32_t)libdeflate_crc32(0, data.data(), data.size())) {
    state.SkipWithError("CRCs differ");
    return;
  }
  // Enough calls per turn that the clock's own cost does not count.
  const size_t calls = std::max<size_t>(1, (1u << 20) / data.size());
  // The forms are numbered from 0, and the last one is timed as the table form.
  const unsigned table = png_crc32_form_count() - 1;
  double own = 0, tab = 0, ld = 0;
  for (auto _ : state) {
    auto t = clock_type::now();
    for (size_t i = 0; i < calls; i++) benchmark::DoNotOptimize(png_crc32(data.data(), data.size()));
    own += seconds_since(t);
    t = clock_type::now();
    for (size_t i = 0; i < calls; i++) benchmark::DoNotOptimize(png_crc32_form(table, data.data(), data.size()));
    tab += seconds_since(t);
    t = clock_type::now();
    for (size_t i = 0; i < calls; i++) benchmark::DoNotOptimize(libdeflate_crc32(0, data.data(), data.size()));
    ld += seconds_since(t);
  }
  const double bytes = (double)state.iterations() * (double)calls * (double)data.size();
  state.counters["own_GBps"] = bytes / own / 1e9;
  state.counters["table_GBps"] = bytes / tab / 1e9;
  state.counters["libdeflate_GBps"] = bytes / ld / 1e9;
  state.counters["vs_libdeflate"] = ld / own;
  state.counters["table_vs_libdeflate"] = ld / tab;
}

// ---- PNG decoding --------------------------------------------------------

bool own_png(const bytes_t& f, bytes_t* out) {
  uint8_t* px = nullptr;
  uint32_t w = 0, h = 0;
  // All three decoders are asked for 8-bit RGBA whatever the file holds, so that their outputs can
  // be compared directly.
  bool ok = png_decode_memory(&px, &w, &h, f.data(), f.size(), PNG_COLOR_RGBA, 8) == 0;
  if (ok && out) out->assign(px, px + (size_t)w * h * 4);
  benchmark::DoNotOptimize(px);
  png_free(px);
  return ok;
}

bool spng_png(const bytes_t& f, bytes_t* out) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return false;
  spng_set_png_buffer(ctx, f.data(), f.size());
  size_t n = 0;
  bool ok = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &n) == 0;
  // If the size query failed, n may not be usable, so a single byte is allocated and the ok on the
  // next line prevents the decode.
  std::unique_ptr<uint8_t[]> px(new uint8_t[ok ? n : 1]);
  // SPNG_DECODE_TRNS applies the transparency chunk to the alpha channel; without it, pictures
  // with a key would come out opaque and differ.
  ok = ok && spng_decode_image(ctx, px.get(), n, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
  if (ok && out) out->assign(px.get(), px.get() + n);
  benchmark::DoNotOptimize(px.get());
  spng_ctx_free(ctx);
  return ok;
}

struct png_reader_t {
  const bytes_t* in;
  size_t pos;
};

void read_png(png_structp png, png_bytep data, png_size_t n) {
  auto* r = static_cast<png_reader_t*>(png_get_io_ptr(png));
  // png_error does not return: it jumps to the setjmp in libpng_png, so the copy below runs only
  // with enough bytes left. pos never passes the size, so the subtraction cannot wrap.
  if (n > r->in->size() - r->pos) png_error(png, "short file");
  std::memcpy(data, r->in->data() + r->pos, n);
  r->pos += n;
}

bool libpng_png(const bytes_t& f, bytes_t* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // These are declared ahead of setjmp because an error in libpng jumps back there, and objects
  // created after that point would miss their destructors.
  std::unique_ptr<uint8_t[]> px;
  std::vector<png_bytep> rows;
  size_t size = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_reader_t r{&f, 0};
  png_set_read_fn(png, &r, read_png);
  png_read_info(png, info);
  // Together these turn every kind into 4 bytes per pixel: palettes, low depths and transparency
  // keys are expanded, 16-bit samples lose their low byte, grey becomes RGB, and pictures without
  // alpha get 0xFF. The buffer size below relies on this.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Must come before png_read_update_info, so that png_read_image runs all the Adam7 passes over
  // the full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  size = (size_t)w * h * 4;
  px.reset(new uint8_t[size]);
  rows.resize(h);
  for (uint32_t y = 0; y < h; y++) rows[y] = &px[(size_t)y * w * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  if (out) out->assign(px.get(), px.get() + size);
  benchmark::DoNotOptimize(px.get());
  return true;
}

// Checks each file once with all three decoders, then times them in turns over the whole list. The
// pointers must stay valid throughout; the callers point into the static file lists. One file may
// appear many times, which lengthens a turn.
void png_compare(benchmark::State& state, const std::string& name, const std::vector<const bytes_t*>& files) {
  state.SetLabel(name);
  for (const bytes_t* f : files) {
    bytes_t a, b, c;
    if (!own_png(*f, &a) || !spng_png(*f, &b) || !libpng_png(*f, &c) || a != b || a != c) {
      state.SkipWithError("outputs differ");
      return;
    }
  }
  double own = 0, sp = 0, lp = 0;
  for (auto _ : state) {
    auto t = clock_type::now();
    for (const bytes_t* f : files) own_png(*f, nullptr);
    own += seconds_since(t);
    t = clock_type::now();
    for (const bytes_t* f : files) spng_png(*f, nullptr);
    sp += seconds_since(t);
    t = clock_type::now();
    for (const bytes_t* f : files) libpng_png(*f, nullptr);
    lp += seconds_since(t);
  }
  const double n = (double)state.iterations();
  state.counters["own_ms"] = own / n * 1e3;
  state.counters["spng_ms"] = sp / n * 1e3;
  state.counters["libpng_ms"] = lp / n * 1e3;
  // Our time over theirs, the reverse of the inflate ratios: 2 ms against 4 ms gives 0.5.
  state.counters["time_vs_spng"] = own / sp;
  state.counters["time_vs_libpng"] = own / lp;
  ratios("png_spng")[name] = own / sp;
  ratios("png_libpng")[name] = own / lp;
}

void BM_png_compare(benchmark::State& state) {
  const int k = (int)state.range(0);
  png_compare(state, png_kinds[k].name, {&kind_files()[(size_t)k]});
}

void BM_png_compare_tiny_grey_key(benchmark::State& state) {
  const bytes_t& f = tiny_grey_key_files()[(size_t)state.range(0)];
  // The signature and the IHDR chunk's length and type take 16 bytes, so the big-endian width is
  // at 16 to 19 and the bit depth at 24, which the label uses.
  const uint32_t side = (uint32_t)f[16] << 24 | f[17] << 16 | f[18] << 8 | f[19];
  // Many decodes per turn: one takes well under a microsecond.
  png_compare(state, "tiny_grey" + std::to_string(f[24]) + "_key_" + std::to_string(side), std::vector<const bytes_t*>(1000, &f));
}

void BM_png_compare_icons(benchmark::State& state) {
  std::vector<const bytes_t*> files;
  for (const bytes_t& f : icon_files()) {
    // Only files that all three decode (a few icons may be damaged or odd).
    if (own_png(f, nullptr) && spng_png(f, nullptr) && libpng_png(f, nullptr)) files.push_back(&f);
  }
  if (files.empty()) {
    state.SkipWithError("no PNG files found (VL_BENCH_PNG_DIR)");
    return;
  }
  png_compare(state, "icons_" + std::to_string(files.size()), files);
}

// Geometric means, smallest and largest of the ratios gathered above.
void summarise(benchmark::State& state, const char* a, const char* b) {
  // The library expects the state loop to be run to its end even though there is nothing to time;
  // the counters are set afterwards.
  for (auto _ : state) {
  }
  for (const char* which : {a, b}) {
    const auto& m = ratios(which);
    // The map is empty when a filter has left out the comparisons, and then no counters are shown,
    // avoiding a division by zero.
    if (m.empty()) continue;
    double log_sum = 0, lo = 1e300, hi = 0;
    for (const auto& [name, r] : m) {
      // Averaging logarithms treats a gain and an equal loss alike: 0.5 and 2 give 1, where the
      // plain mean would be 1.25.
      log_sum += std::log(r);
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    std::string w = which;
    state.counters[w + "_geomean"] = std::exp(log_sum / (double)m.size());
    state.counters[w + "_min"] = lo;
    state.counters[w + "_max"] = hi;
  }
}

void BM_inflate_summary(benchmark::State& state) { summarise(state, "inflate_zlib", "inflate_libdeflate"); }
void BM_png_summary(benchmark::State& state) { summarise(state, "png_spng", "png_libpng"); }

void register_all() {
  // Asking for the count builds all the inflate inputs, the icon search included, even if a filter
  // then selects other benchmarks.
  for (size_t i = 0; i < inflate_inputs().size(); i++)
    benchmark::RegisterBenchmark("BM_inflate_compare", BM_inflate_compare)->Arg((int)i)->Unit(benchmark::kMillisecond);
  // Registered after the inflate comparisons because benchmarks run in order of registration by
  // default, and it needs their ratios. The PNG summary comes last for the same reason.
  benchmark::RegisterBenchmark("BM_inflate_summary", BM_inflate_summary)->Iterations(1);
  for (int size : {17, 1024, 65536, 4 << 20})
    benchmark::RegisterBenchmark("BM_crc32_compare", BM_crc32_compare)->Arg(size)->Unit(benchmark::kMicrosecond);
  for (int k = 0; k < PNG_KIND_COUNT; k++)
    benchmark::RegisterBenchmark("BM_png_compare", BM_png_compare)->Arg(k)->Unit(benchmark::kMillisecond);
  // Twelve files, one benchmark each: three sides at four depths.
  for (size_t i = 0; i < tiny_grey_key_files().size(); i++)
    benchmark::RegisterBenchmark("BM_png_compare_tiny_grey_key", BM_png_compare_tiny_grey_key)
        ->Arg((int)i)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_png_compare_icons", BM_png_compare_icons)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_png_summary", BM_png_summary)->Iterations(1);
}

// The initialiser of this constant runs register_all during start-up, so that the benchmarks exist
// by the time the library runs them; the comma operator supplies the value.
const bool registered = (register_all(), true);

}  // namespace
#endif
