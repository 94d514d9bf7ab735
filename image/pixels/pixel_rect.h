// A rectangle in pixels: corner and size.
#pragma once
#include <cstdint>

struct render_rect_t {
  int32_t x, y, w, h;
};
