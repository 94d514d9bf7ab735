// Fitting a card picture into a face's card band: its size from the key
// columns and the skin's card scale, its place, and the copy into the band.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "peripherals/cards/card_render.h"

namespace {

// Sizes a card picture to match the key columns of a face and copies it into the caller's band of
// a by b pixels. card_picture_fit works out the card width from the span dA to dE. A translated
// picture is then shrunk until it lies inside the polygon, with row_limits giving the room at each
// height, while others keep their width and may be squeezed in height. The picture is rendered
// into a buffer of its own and then copied row by row.
struct extent_t {
  double left, right;
};

// The polygon's left and right limits over rows y0..y1 (0 and a without one).
extent_t row_limits(const double* poly, int32_t n, double y0, double y1, double a) {
  if (!poly || n < 3) return {0, a};
  // Twice the signed area; its sign alone is used, to tell left edges from right ones.
  double area = 0;
  for (int32_t i = 0; i < n; i++) {
    const int32_t j = (i + 1) % n;
    area += poly[2 * i] * poly[2 * j + 1] - poly[2 * j] * poly[2 * i + 1];
  }
  double left = -std::numeric_limits<double>::infinity(), right = std::numeric_limits<double>::infinity();
  for (int32_t i = 0; i < n; i++) {
    const int32_t j = (i + 1) % n;
    const double ax = poly[2 * i], ay = poly[2 * i + 1], bx = poly[2 * j], by = poly[2 * j + 1];
    if (ay == by) continue;
    const double lo = std::max(y0, std::min(ay, by)), hi = std::min(y1, std::max(ay, by));
    if (lo > hi) continue;
    const double xa = ax + (lo - ay) * (bx - ax) / (by - ay), xb = ax + (hi - ay) * (bx - ax) / (by - ay);
    // With y downwards, a clockwise outline (positive area) goes up its left side.
    const bool left_edge = (by < ay) == (area > 0);
    // The innermost crossing counts on each side, so a box between the limits clears the edges
    // over all its rows.
    if (left_edge) left = std::max(left, std::max(xa, xb));
    else right = std::min(right, std::min(xa, xb));
  }
  return {std::ceil(left), std::floor(right)};
}

}  // namespace

bool card_picture_fit(const card_picture_t* pic, uint32_t* pixels, int32_t a, int32_t b, bool slot, double dA,
                      double dE, const double* polygon, int32_t polygon_count, int32_t* counters) {
  if (!pic || !pixels || a < 16 || a > CARD_MASK_SIDE_MAX || b < 4 || b > CARD_MASK_SIDE_MAX) return false;
  if (polygon && (polygon_count < 3 || polygon_count > CARD_POLYGON_MAX)) return false;
  if (!polygon) polygon_count = 0;
  const bool hp65 = pic->template_hp65 != 0;
  const double p = pic->column_pitch ? pic->column_pitch / 10000.0 : hp65 ? 0.1705 : 0.172;
  const double c = pic->column_a ? pic->column_a / 10000.0 : hp65 ? 0.147 : 0.142;
  // Written as a negated condition so that a NaN is refused too.
  if (!(dA >= 0 && dA < dE && dE <= a && p > 0 && c >= 0 && c < 1)) return false;
  // The span covers four column pitches: dA 20, dE 192 and p 0.172 give 172 / 0.688 = 250 pixels
  // of card width.
  const double L = (dE - dA) / (4 * p);
  if (!(L >= 16 && L <= 32768)) return false;
  const int32_t s = pic->scale ? pic->scale : 100;
  int32_t T = int32_t(std::round(s * L / 100));
  if (T <= 15) return false;
  // Scaling keeps the middle of the columns in place: at 80 percent the span 20..192 starts at
  // 37.2 and is 137.6 long, still centred on 106.
  const double u = dA + (100 - s) * (dE - dA) / 200;
  // From here on a failure leaves the band cleared.
  std::fill(pixels, pixels + int64_t(a) * b, 0u);

  card_band_fit_t fit{};
  fit.polygon_count = polygon_count;
  if (polygon_count) memcpy(fit.polygon, polygon, sizeof(double) * 2 * size_t(polygon_count));
  fit.picture = pic;
  fit.counters = counters;
  fit.dest_width = a;
  fit.dest_height = b;
  fit.turned = pic->rotate;
  fit.band_mode = 1;

  int32_t W = T, H = 0, x = 0, rows = 0, top = 0, skip = 0;
  // drawn must not go to card_picture_clear, which would free the caller's path texts.
  card_picture_t drawn = *pic;  // shallow: the graphics stay the caller's
  double pitch = 0;
  if (pic->translated) {
    double ytop = 0, ybottom = b;
    if (polygon_count) {
      ytop = 1e300;
      ybottom = -1e300;
      for (int32_t i = 0; i < polygon_count; i++) {
        ytop = std::min(ytop, polygon[2 * i + 1]);
        ybottom = std::max(ybottom, polygon[2 * i + 1]);
      }
      ytop = std::max(0.0, std::ceil(ytop));
      ybottom = std::min(double(b), std::floor(ybottom));
    }
    // Tests one width: its height must fit the free rows and its width the narrowest of them. The
    // first column is put at u, then moved just enough to stay inside.
    auto place = [&](int32_t w, int32_t* at, int32_t* y) {
      const int32_t hh = int32_t(std::round(w / 6.45));
      if (hh > ybottom - ytop) return false;
      *y = int32_t(std::floor((ytop + ybottom - hh) / 2));
      const extent_t e = row_limits(polygon, polygon_count, *y, *y + hh, a);
      if (e.right - e.left < w) return false;
      *at = int32_t(std::clamp(std::round(u - c * w), e.left, e.right - w));
      return true;
    };
    // Binary search for the largest width up to T, taking it that a width below a fitting one fits
    // too. best stays 0 when none does.
    int32_t lo = 16, hi = T, best = 0, best_x = 0, best_y = 0;
    while (lo <= hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      int32_t at = 0, y = 0;
      if (place(mid, &at, &y)) {
        best = mid;
        best_x = at;
        best_y = y;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (best == 0) return false;
    W = best;
    H = int32_t(std::round(W / 6.45));
    x = best_x;
    top = best_y;
    rows = H;
    drawn.badge_none = true;
    drawn.column_a = drawn.column_pitch = 0;
    polygon_count = 0;
    fit.polygon_count = 0;
  } else {
    if (!slot && T > a) T = a;
    W = T;
    H = int32_t(std::round(T / 6.45));
    // In a slot the top 3.5 percent of the picture is left out of the copy, and top_limit keeps
    // fitted elements below it.
    if (slot) skip = int32_t(std::round(0.035 * H));
    x = int32_t(std::round(u - c * T));
    if (!slot) x = std::clamp(x, 0, a - T);
    // A scaled HP-65 card keeps its labels at the real key spacing, not at the spacing of the
    // scaled card.
    if (hp65 && s != 100) pitch = (dE - dA) / 4;
    rows = std::min(H, b);
    top = (b - rows + 1) / 2;
  }
  if (H <= 3) return false;
  fit.x_offset = x;
  fit.y_offset = top;
  fit.band_height = rows;
  fit.top_limit = skip;
  std::vector<uint32_t> picture(size_t(W) * size_t(H));
  const card_band_fit_t* context = pic->translated ? nullptr : &fit;
  if (!card_picture_render(&drawn, picture.data(), W, H, 0, CARD_COLOR_IN_FACE, context, dA - x, pitch)) return false;
  // x may be negative or run past the band in a slot; these limits keep each copied row inside it.
  const int32_t first = std::max(0, -x), last = std::min(W, a - x);
  const bool average = H > rows && polygon_count > 0 && slot;
  for (int32_t i = 0; i < rows && top + i < b; i++) {
    uint32_t* dst = pixels + int64_t(top + i) * a + x;
    if (!average) {
      // Takes the source row under the middle of the band row: with H 39 and 30 rows, band rows 0,
      // 1, 2 read 0, 1, 3.
      const int32_t src_row = int32_t((2 * int64_t(i) + 1) * H / (2 * int64_t(rows)));
      if (src_row < skip) continue;
      const uint32_t* src = picture.data() + int64_t(src_row) * W;
      for (int32_t k = first; k < last; k++) dst[k] = src[k];
      continue;
    }
    // Averages by overlap: with H 39 and 30 rows, band row 0 takes all of source row 0 and 0.3 of
    // row 1.
    const double y0 = double(i) * H / rows, y1 = double(i + 1) * H / rows;
    for (int32_t k = first; k < last; k++) {
      double sum[4] = {0, 0, 0, 0}, weight = 0;
      for (int32_t r = int32_t(std::floor(y0)); r < int32_t(std::ceil(y1)) && r < H; r++) {
        if (r < skip) continue;
        const double wgt = std::min(y1, double(r + 1)) - std::max(y0, double(r));
        const uint32_t px = picture[size_t(r) * size_t(W) + size_t(k)];
        // Clear pixels add no weight, so they lower the alpha but do not darken the colour.
        if (wgt <= 0 || (px >> 24) == 0) continue;
        weight += wgt;
        for (int ch = 0; ch < 3; ch++) sum[ch] += wgt * double((px >> (8 * ch)) & 0xFF);
      }
      if (weight <= 0) continue;
      const uint32_t alpha = uint32_t(std::min(255.0, std::floor((weight * rows * 255 + H / 2) / H)));
      uint32_t out = alpha << 24;
      for (int ch = 0; ch < 3; ch++) out |= uint32_t(std::lround(sum[ch] / weight)) << (8 * ch);
      dst[k] = out;
    }
  }
  return true;
}
