/*
 * Copies a rectangle of a 32-bit picture into a bitmap in memory; display_dib_size checks the
 * rectangle and gives the buffer size, and display_dib_write runs the same check before it touches
 * the buffer.
 */
#include "native/display_image.h"

#include <cstring>

namespace {

void put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

}  // namespace

size_t display_dib_size(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0 || x < 0 || y < 0 || width <= 0 || height <= 0) return 0;
  // Widened to 64 bits so that x + w cannot overflow before the comparison.
  if ((int64_t)x + w > width || (int64_t)y + h > height) return 0;
  return DISPLAY_DIB_HEADER + (size_t)w * (size_t)h * 4;
}

bool display_dib_write(const uint32_t* picture, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w,
                       int32_t h, uint8_t* out) {
  const size_t size = display_dib_size(width, height, x, y, w, h);
  if (!picture || size == 0) return false;
  memset(out, 0, DISPLAY_DIB_HEADER);
  put32(out, DISPLAY_DIB_HEADER);
  put32(out + 4, (uint32_t)w);
  put32(out + 8, (uint32_t)h);
  out[12] = 1;   // planes
  out[14] = 32;  // bits per pixel; compression 0
  put32(out + 20, (uint32_t)(size - DISPLAY_DIB_HEADER));
  uint8_t* row = out + DISPLAY_DIB_HEADER;
  // At 4 bytes a pixel a row already ends on a 4-byte boundary, so no padding goes between rows.
  for (int32_t r = h - 1; r >= 0; r--, row += (size_t)w * 4) {
    const uint32_t* src = picture + (size_t)(y + r) * (size_t)width + x;
    for (int32_t c = 0; c < w; c++) put32(row + 4 * c, src[c]);
  }
  return true;
}
