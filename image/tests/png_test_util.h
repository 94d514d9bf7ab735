// Hand-built PNG files for the decoder tests.
#pragma once
#include <cstring>
#include <string>

#include "image/deflate/zlib_stream.h"
#include "image/png/png_chunk.h"
#include "image/png/png_decode.h"
#include "image/png/png_state.h"
#include "image/tests/codec_test_util.h"

namespace codec_test {

// Builds a PNG file in memory: the constructor writes the eight signature bytes, then each call
// appends one chunk to `file` and returns the builder, so that calls chain. Chunks land in call
// order and nothing checks that order or adds a missing IHDR or IEND, so a test can also build a
// malformed file. The finished `file` goes to decode_png.
struct png_builder_t {
  bytes_t file;

  png_builder_t() {
    static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    file.assign(signature, signature + 8);
  }

  png_builder_t& chunk(const char* type, const bytes_t& data) {
    png_bytes_t b;
    png_bytes_init(&b);
    png_chunk_create(&b, (uint32_t)data.size(), type, data.data());
    file.insert(file.end(), b.data, b.data + b.size);
    png_bytes_free(&b);
    return *this;
  }
  // A chunk with any type bytes, its CRC right or wrong.
  png_builder_t& raw_chunk(const char* type, const bytes_t& data, bool good_crc) {
    // The 12 extra bytes are the length, the type and the CRC, four each: 3 data bytes make a
    // 15-byte chunk with its data at offset 8.
    bytes_t c(12 + data.size());
    png_write_u32(c.data(), (uint32_t)data.size());
    std::memcpy(c.data() + 4, type, 4);
    std::copy(data.begin(), data.end(), c.begin() + 8);
    png_chunk_write_crc(c.data());
    // Done after the CRC is written, since inverting its last byte then always leaves a mismatch
    // while length, type and data stay intact.
    if (!good_crc) c.back() ^= 0xFF;
    file.insert(file.end(), c.begin(), c.end());
    return *this;
  }
  png_builder_t& ihdr(uint32_t w, uint32_t h, uint8_t depth, uint8_t type, uint8_t interlace = 0) {
    // Bytes 10 and 11, the compression and filter methods, stay 0, the only values PNG defines.
    bytes_t d(13, 0);
    png_write_u32(d.data(), w);
    png_write_u32(d.data() + 4, h);
    d[8] = depth;
    d[9] = type;
    d[12] = interlace;
    return chunk("IHDR", d);
  }
  // Filtered scanlines, compressed as one IDAT.
  png_builder_t& idat(const bytes_t& scanlines) {
    zlib_compress_settings_t s;
    zlib_compress_settings_init(&s);
    uint8_t* z = nullptr;
    size_t n = 0;
    zlib_stream_encode(&z, &n, scanlines.data(), scanlines.size(), &s);
    chunk("IDAT", bytes_t(z, z + n));
    png_free(z);
    return *this;
  }
  png_builder_t& iend() { return chunk("IEND", {}); }
};

struct decoded_t {
  unsigned error = 0;
  uint32_t w = 0, h = 0;
  bytes_t pixels;
  png_color_mode_t file_mode = {};
};

// Decodes into `color_type`/`depth`, or the file's layout when depth is 0.
inline decoded_t decode_png(const bytes_t& file, uint32_t color_type = PNG_COLOR_RGBA, uint32_t depth = 8,
                            void (*adjust)(png_state_t*) = nullptr) {
  png_state_t s;
  png_state_init(&s);
  if (depth) {
    s.raw.color_type = color_type;
    s.raw.bit_depth = depth;
  } else {
    s.decoder.convert_output = 0;
  }
  // Runs last before the decode, so a test can override the settings chosen above.
  if (adjust) adjust(&s);
  decoded_t r;
  uint8_t* px = nullptr;
  r.error = png_decode(&px, &r.w, &r.h, &s, file.data(), file.size());
  // The size follows from s.raw, so it is taken before the cleanup; after an error `pixels` stays
  // empty.
  if (!r.error) r.pixels.assign(px, px + png_raw_size(r.w, r.h, &s.raw));
  png_free(px);
  r.file_mode = s.info.color;
  // The struct copy shares its palette pointer with s, so it is cleared here and does not outlive
  // the cleanup.
  r.file_mode.palette = nullptr;
  png_state_cleanup(&s);
  return r;
}

}  // namespace codec_test
