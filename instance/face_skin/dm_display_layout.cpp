// The display of a DM-style skin: the 84 x 16 dot matrix at the left of the
// display rectangle and the annunciator labels in a three-by-three grid
// right of it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "instance/face_skin/skin_build.h"
#include "render/face/face_raster.h"

namespace {

struct cell_place_t {
  const char* label;
  int32_t row, column;
};

// Some labels share a cell: f with g, and G with RAD. The layout below places them side by side
// within it.
const cell_place_t KNOWN[] = {
    {"f", 0, 0},   {"g", 0, 0},   {"C", 0, 1},    {"PRGM", 0, 2}, {"G", 1, 0},
    {"RAD", 1, 0}, {"USER", 1, 2}, {"*", 1, 1},   {"D.MY", 2, 0}, {"BEGIN", 2, 2},
};

// Number 1 is shown as a star whatever its text; a missing text becomes an empty label, which has
// no known place.
const char* label_of(const face_layout_t* L, int32_t i) {
  if (L->ann_number[i] == 1) return "*";
  return L->ann_text[i] ? L->ann_text[i] : "";
}

bool known_place(const char* label, int32_t* row, int32_t* column) {
  for (const cell_place_t& k : KNOWN)
    if (strcmp(k.label, label) == 0) {
      *row = k.row;
      *column = k.column;
      return true;
    }
  return false;
}

// The advance at size 1 of a known label, 0 when no annunciator shows it.
double known_advance(const double* advance, const face_layout_t* L, const char* label) {
  for (int32_t i = 0; i < L->ann_count; i++)
    if (strcmp(label_of(L, i), label) == 0) return advance[i];
  return 0;
}

}  // namespace

// The dot matrix goes into the left f pixels. The labels are measured at size 1, one common size
// is lowered until each column's share of the remaining width holds, and then the rectangles are
// placed. The layout must hold no more than FACE_MAX_ANNUNCIATORS annunciators.
void face_layout_dm_display(const face_t* face, skin_build_t* build, bool magnify) {
  face_layout_t* L = &build->layout;
  const int32_t x = L->display.x, y = L->display.y, w = L->display.w, h = L->display.h;
  const double d = std::max(std::min(w, h) * 0.0625, 1.0), e = 2 * d;
  const int32_t f = magnify ? w * 7 / 10 : w * 2 / 3;
  // The matrix takes the tighter of the height and width limits. For a 300 x 60 display without
  // magnify, e is 7.5 and f is 200, so the limits are 275.6 and 192.5; g becomes 192 and m 37.
  const int32_t g = std::max(int32_t(std::min((h - e) * 84 / 16, double(f) - e)), 1);
  const int32_t m = std::max(face_nearest(g * 16.0 / 84), 1);
  int32_t l = (h - m) / 2;
  // Room of a sixteenth of the matrix height, rounded up, is kept below it. With h = 40 and m = 37
  // centring gives l = 1, but 3 rows are needed below, so l drops to 0.
  if (h < m + l + (m + 15) / 16) l = std::max(h - (m + (m + 15) / 16), 0);
  L->dot_area = {x + (f - g) / 2, y + l, g, m};

  int32_t row[FACE_MAX_ANNUNCIATORS], column[FACE_MAX_ANNUNCIATORS];
  double advance[FACE_MAX_ANNUNCIATORS];
  double widest[3][3] = {};
  int32_t next_unknown = 0;
  for (int32_t i = 0; i < L->ann_count; i++) {
    const char* label = label_of(L, i);
    if (!known_place(label, &row[i], &column[i])) {
      // Labels without a known place go down the middle column in turn, wrapping back to the first
      // row after the third.
      row[i] = next_unknown++ % 3;
      column[i] = 1;
    }
    advance[i] = face_text_advance(face, label, 1);
    widest[row[i]][column[i]] = std::max(widest[row[i]][column[i]], advance[i]);
  }
  const double adv_G = known_advance(advance, L, "G"), adv_RAD = known_advance(advance, L, "RAD");
  // RAD starts where G ends, so their widths count together.
  widest[1][0] = std::max(widest[1][0], adv_G + adv_RAD);
  const double adv_f = known_advance(advance, L, "f"), adv_g = known_advance(advance, L, "g");
  const double adv_C = known_advance(advance, L, "C");

  const double o = std::max(double(w - f) - e, 1.0), t = std::max(double(h) - e, 1.0);
  double size = 0.85 * t / 3;
  for (int r = 0; r < 3; r++) {
    if (widest[r][2] > 0) size = std::min(size, 0.4 * o / widest[r][2]);
    // The first column must stop short of the middle label, centred at 0.45 of the width, or of
    // the third column at 0.6 when the middle is empty. Row 0 is left to the f, g and C limits
    // below.
    if (r >= 1 && widest[r][0] > 0) {
      const double k = widest[r][1] > 0 ? 0.45 : 0.6;
      size = std::min(size, k * o / (0.5 * widest[r][1] + widest[r][0] + 0.4));
    }
    if (widest[r][1] > 0) size = std::min(size, 0.14999999999999997 * o / (0.5 * widest[r][1] + 0.4));
  }
  if (adv_f > 0) size = std::min(size, 0.16 * o / (0.4 + adv_f));
  // g starts at 0.16 and C is centred at 0.45, which leaves 0.29 for g, half of C and two gaps of
  // 0.4.
  if (adv_g > 0 || adv_C > 0) size = std::min(size, 0.29000000000000004 * o / (adv_g + 0.5 * adv_C + 0.8));
  size = std::max(size, 1.0);

  for (int32_t i = 0; i < L->ann_count; i++) {
    const char* label = label_of(L, i);
    const double a = advance[i] * size;
    const bool is_G = strcmp(label, "G") == 0, is_RAD = strcmp(label, "RAD") == 0;
    double J = 0;
    if (column[i] == 2)
      J = 0.6 * o;
    else if (column[i] == 1)
      J = 0.45 * o - 0.5 * a;
    else if (strcmp(label, "g") == 0)
      J = 0.16 * o;
    else if (is_RAD)
      J = adv_G * size;
    // Rectangles get a spare pixel on each side, except where G meets RAD: there both edges round
    // the same value, so they touch without overlapping.
    const int32_t left = face_nearest(J + d + f) - (is_RAD ? 0 : 1);
    const int32_t right = face_nearest(J + d + f + a);
    const int32_t width = std::max(right - left + (is_G ? 0 : 1), 1);
    const int32_t top = int32_t(d) + face_nearest(row[i] * t / 3);
    // Subtracting rounded row edges leaves no gaps: t = 50 gives edges 0, 17, 33 and 50.
    const int32_t height = std::max(face_nearest((row[i] + 1) * t / 3) - face_nearest(row[i] * t / 3), 1);
    // These positions are relative to the display rectangle, unlike dot_area, which includes its x
    // and y.
    L->ann_rect[i] = {left, top, width, height};
    L->ann_text_size[i] = size;
  }
}
