// Inputs shared by the codec benchmarks: a skin-like picture and text.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench_inputs {

inline uint32_t next_random(uint32_t* s) {
  *s ^= *s << 13;
  *s ^= *s >> 17;
  *s ^= *s << 5;
  return *s;
}

// Something like a calculator skin in RGBA: a shaded body, rows of keys of
// cell_w x cell_h with soft edges and a little noise, a display window, a
// transparent margin.
inline std::vector<uint8_t> skin_rgba(uint32_t w, uint32_t h, uint32_t cell_w, uint32_t cell_h) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  uint32_t seed = 12345;
  const double kx0 = cell_w / 10.0, kx1 = cell_w - kx0, ky0 = cell_h * 3 / 16.0, ky1 = cell_h - ky0;
  const uint32_t margin = w / 100 + 1;
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      double shade = 40 + 30 * std::sin(y * 0.005) + x * 0.02;
      double r = shade, g = shade + 4, b = shade + 10;
      const double kx = x % cell_w, ky = y % cell_h;
      if (y > h * 3 / 8 && kx > kx0 && kx < kx1 && ky > ky0 && ky < ky1) {
        double d = std::min(std::min(kx - kx0, kx1 - kx), std::min(ky - ky0, ky1 - ky));
        double edge = d < 4 ? d / 4 : 1;
        double key = (x / cell_w + y / cell_h) % 3 == 0 ? 200 : 60;
        r += (key - r) * edge;
        g += (key - g) * edge;
        b += ((key == 200 ? 40 : 160) - b) * edge;
        if (kx > cell_w * 0.3 && kx < cell_w * 0.7 && ky > cell_h * 0.37 && ky < cell_h * 0.63 &&
            (next_random(&seed) & 3) == 0)
          r = g = b = 240;
      }
      if (y > h / 16 && y < h * 7 / 24 && x > w / 12 && x < w - w / 12) {
        r = 150 + (next_random(&seed) & 7);
        g = 170 + (next_random(&seed) & 7);
        b = 140;
      }
      uint8_t a = 255;
      if (x < margin || x >= w - margin || y < margin || y >= h - margin) a = (uint8_t)(x * 7 + y * 3);
      p[0] = (uint8_t)r;
      p[1] = (uint8_t)g;
      p[2] = (uint8_t)b;
      p[3] = a;
    }
  }
  return px;
}

// Words of a small vocabulary with a capital letter now and then.
inline std::vector<uint8_t> text_data(size_t n) {
  static const char* words[] = {"register ", "carry ", "digit ", "keyboard ", "display ", "woodstock ",
                                "nut ",      "0x3F ",  "ROM ",   "bank\n",    "the ",     "of ",
                                "sum ",      "Adler ", "page ",  "module ",   "state ",   "(int) "};
  uint32_t seed = 99;
  std::vector<uint8_t> v;
  while (v.size() < n) {
    const char* w = words[next_random(&seed) % 18];
    while (*w && v.size() < n) v.push_back((uint8_t)*w++);
    if ((next_random(&seed) & 63) == 0) v.push_back((uint8_t)('A' + next_random(&seed) % 26));
  }
  return v;
}

}  // namespace bench_inputs
