// libFuzzer harness of the PNG decoder. Every input is decoded in the file's
// own layout and as RGBA 8; a decoded RGBA picture is encoded again and must
// decode to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/png/png_decode.h"
#include "image/png/png_encode.h"

// Large pictures only slow the search down; their size checks are reached anyway.
static const uint64_t PIXEL_LIMIT = 1u << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  png_state_t s;
  png_state_init(&s);
  uint32_t w = 0, h = 0;
  unsigned error = png_inspect(&w, &h, &s, data, size);
  if (error || (uint64_t)w * h > PIXEL_LIMIT) {
    png_state_cleanup(&s);
    return 0;
  }
  s.decoder.skip_crc = size > 40 && (data[size - 1] & 1);  // reach past the CRCs too
  s.decoder.allow_missing_end = size > 40 && (data[size - 1] & 2);

  uint8_t* pixels = nullptr;
  s.decoder.convert_output = 0;
  png_decode(&pixels, &w, &h, &s, data, size);
  png_free(pixels);

  s.decoder.convert_output = 1;
  png_color_mode_cleanup(&s.raw);
  s.raw = png_color_mode_make(PNG_COLOR_RGBA, 8);
  error = png_decode(&pixels, &w, &h, &s, data, size);
  png_state_cleanup(&s);
  if (error) {
    png_free(pixels);
    return 0;
  }

  uint8_t* file = nullptr;
  size_t file_size = 0;
  png_state_init(&s);
  s.info.interlace_method = data[size - 1] >> 7;
  error = png_encode(&file, &file_size, pixels, w, h, &s);
  png_state_cleanup(&s);
  if (error) abort();
  uint8_t* again = nullptr;
  uint32_t w2 = 0, h2 = 0;
  error = png_decode_memory(&again, &w2, &h2, file, file_size, PNG_COLOR_RGBA, 8);
  if (error || w2 != w || h2 != h || std::memcmp(again, pixels, (size_t)w * h * 4) != 0) abort();
  png_free(again);
  png_free(file);
  png_free(pixels);
  return 0;
}
