// face_fit_display: the magnified display fit, the largest scale of the
// digit row that the display rectangle holds beside its annunciators.
#include <algorithm>
#include <cmath>

#include "image/pixels/pixel_rect.h"
#include "skins/face/face_layout.h"
#include "skins/face_services.h"

namespace {

enum { kMaxObstacles = 16, kMaxTries = 64 };

struct box_t {
  double x0, y0, x1, y1;
};

box_t box_of(const render_rect_t& r, double dx, double dy) {
  return {r.x + dx, r.y + dy, r.x + dx + r.w, r.y + dy + r.h};
}

bool rows_overlap(const box_t& a, const box_t& b) { return a.y0 < b.y1 && a.y1 > b.y0; }
bool columns_overlap(const box_t& a, double x0, double x1) { return a.x0 < x1 && a.x1 > x0; }
bool meets(const box_t& a, const box_t& b) { return rows_overlap(a, b) && columns_overlap(a, b.x0, b.x1); }

}  // namespace

// Starts from the largest scales the free area around the row allows and shrinks both by 3% a try
// until the row, centred on its old place where possible, meets no annunciator. When the search
// fails, fit holds the digits as given, at scale 1.
bool face_fit_display(const render_rect_t* display, const render_rect_t* digits, double pitch, int32_t count,
                      const render_rect_t* annunciators, int32_t annunciator_count, face_fit_t* fit) {
  if (display == nullptr || digits == nullptr || fit == nullptr) return false;
  const render_rect_t& D = *display;
  const double cw = digits->w, ch = digits->h;
  const int32_t n = count;
  if (D.w <= 3 || D.h <= 3 || cw <= 0 || ch <= 0 || n <= 0) return false;
  double p = pitch;
  if (n == 1 || p < cw) p = std::max(p, cw);
  *fit = {double(digits->x), double(digits->y), 1, 1, p};

  const double l = digits->x, m = digits->y, r = l + (n - 1) * p + cw, b = m + ch;
  const box_t row_box{l, m, r, b};
  const int32_t ty = std::max(face_nearest(std::min(D.w, D.h) * 0.06), 1);
  const int32_t u = std::max(ty / 2, 1);
  const int32_t tx = std::max(face_nearest(D.w * 0.03), ty);
  double A = std::min(l, double(D.x + tx)), B = std::max(double(D.x + D.w - tx), r);
  double T = std::min(m, double(D.y + ty)), E = std::max(double(D.y + D.h - ty), b);

  // The annunciators beside the digits, in the display rectangle's frame.
  box_t kept[kMaxObstacles];
  int32_t kept_count = 0;
  const int32_t used = annunciators == nullptr ? 0 : std::clamp(annunciator_count, 0, int32_t(kMaxObstacles));
  for (int32_t i = 0; i < used; i++) {
    box_t a = box_of(annunciators[i], D.x, D.y);
    // An annunciator that already meets the unscaled row could not be cleared by any larger one,
    // so it is ignored.
    if (!meets(a, row_box)) kept[kept_count++] = a;
  }
  for (int32_t i = 0; i < kept_count; i++) {
    const box_t& a = kept[i];
    if (!rows_overlap(a, row_box)) continue;
    if (a.x1 <= l) A = std::max(A, a.x1 + u);
    if (a.x0 >= r) B = std::min(B, a.x0 - u);
  }
  // The sides are settled first because only annunciators within A to B limit the height.
  for (int32_t i = 0; i < kept_count; i++) {
    const box_t& a = kept[i];
    if (!columns_overlap(a, A, B)) continue;
    if (a.y1 <= m) T = std::max(T, a.y1 + u);
    if (a.y0 >= b) E = std::min(E, a.y0 - u);
  }
  // The area must hold at least the unscaled row, whatever the gaps took away.
  A = std::min(l, A), B = std::max(B, r), T = std::min(m, T), E = std::max(E, b);

  // g is the gap between cells as a share of their width, at most 0.45. Cells 20 wide at pitch 25
  // give 0.25; ten of them take 20 * (1.25 * 9 + 1) = 245, so a width of 490 allows J = 2 if the
  // height does too.
  const double g = std::max(std::min((p - cw) / cw, 0.45), 0.0);
  const double v = (E - T) / ch;
  double J = std::max(std::min(v, (B - A) / (((g + 1) * (n - 1) + 1) * cw)), 1.0);
  // The height may grow more than the width: K starts at 1.75 or more wherever the area is high
  // enough, even if J is lower.
  double K = std::max(std::min(std::max(J, 1.75), v), 1.0);
  for (int32_t attempt = 0; attempt < kMaxTries && (J >= 1.02 || K >= 1.02); attempt++) {
    const double w = J * cw, h = K * ch;
    // The pitch is cut to what the width leaves over; with one digit, n - 1 would divide by zero.
    const double q = n == 1 ? p : std::min((B - A - w) / (n - 1), J * p);
    const double row = (n - 1) * q + w;
    const double x = std::min(std::max((r + l) / 2 - row / 2, A), B - row);
    const double y = std::min(std::max((b + m) / 2 - h / 2, T), E - h);
    const double grow = u / 2.0;
    const box_t placed{x - grow, y - grow, x + row + grow, y + h + grow};
    bool clear = true;
    for (int32_t i = 0; i < kept_count && clear; i++) clear = !meets(kept[i], placed);
    if (clear) {
      *fit = {x, y, J, K, q};
      return true;
    }
    J = std::max(0.97 * J, 1.0);
    K = std::max(0.97 * K, 1.0);
  }
  return false;
}
