// The card band's geometry in the window.
#include <algorithm>
#include <cmath>

#include "peripherals/cards/card_face_geometry.h"

namespace {

// Halves round away from zero: v 5, num 300, den 200 and base 10 give 7.5, then 8, so 18.
int32_t scaled(int64_t v, int64_t num, int64_t den, int32_t base) {
  return base + int32_t(std::lround(double(v) * double(num) / double(den)));
}

}  // namespace

card_window_rect_t card_face_rect(const render_rect_t& r, const card_window_rect_t& f, int32_t pw, int32_t ph) {
  // An empty picture collapses to a point at the face's top left and avoids the division by zero.
  if (pw <= 0 || ph <= 0) return {f.left, f.top, f.left, f.top};
  const int64_t fw = f.right - f.left, fh = f.bottom - f.top;
  // The right and bottom edges are scaled as positions, not as widths, so rectangles that touch in
  // the picture still touch in the window. The 64-bit sum keeps x + w from overflowing.
  return {scaled(r.x, fw, pw, f.left), scaled(r.y, fh, ph, f.top), scaled(int64_t(r.x) + r.w, fw, pw, f.left),
          scaled(int64_t(r.y) + r.h, fh, ph, f.top)};
}

void card_band_polygon_scale(const double* polygon, int32_t count, const card_window_rect_t& f, int32_t pw,
                             int32_t ph, double dx, double dy, double* out) {
  // Here out stays unwritten, so the caller can't rely on its contents for an empty picture.
  if (pw <= 0 || ph <= 0) return;
  const double sx = double(f.right - f.left) / pw, sy = double(f.bottom - f.top) / ph;
  for (int32_t i = 0; i < count; i++) {
    out[2 * i] = polygon[2 * i] * sx + f.left - dx;
    out[2 * i + 1] = polygon[2 * i + 1] * sy + f.top - dy;
  }
}

void card_band_polygon_extent(card_band_layout_t* l) {
  if (l->polygon_count < 3) return;
  double lo = l->polygon[0], hi = l->polygon[0];
  for (int32_t i = 1; i < l->polygon_count; i++) {
    lo = std::min(lo, l->polygon[2 * i]);
    hi = std::max(hi, l->polygon[2 * i]);
  }
  // Rounding outward keeps the whole polygon in the band: 10.2 to 50.1 gives x 10 and width 41.
  l->band[0] = int32_t(std::floor(lo));
  l->band[2] = int32_t(std::ceil(hi)) - l->band[0];
}

bool card_band_hit(const card_band_layout_t* l, int32_t x, int32_t y) {
  if (x < l->band[0] || x >= l->band[0] + l->band[2] || y < l->band[1] || y >= l->band[1] + l->band[3]) return false;
  if (l->polygon_count < 3) return true;
  int32_t winding = 0;
  for (int32_t i = 0; i < l->polygon_count; i++) {
    const int32_t j = (i + 1) % l->polygon_count;
    const double x0 = std::round(l->polygon[2 * i]), y0 = std::round(l->polygon[2 * i + 1]);
    const double x1 = std::round(l->polygon[2 * j]), y1 = std::round(l->polygon[2 * j + 1]);
    const double cross = (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0);
    // Each edge takes in its upper end but not its lower one, so a vertex shared by two edges
    // isn't counted twice.
    if (y0 <= y && y1 > y && cross > 0) winding++;
    if (y1 <= y && y0 > y && cross < 0) winding--;
  }
  return winding != 0;
}
