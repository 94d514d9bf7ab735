/*
 * Reduces shapes to paths with 16-bit coordinates in 1/10000 of unit_width, then fills them or
 * only widens the canvas bounds. Rectangles and rounded rectangles become point lists for
 * fill_polygon, which prints them as path text and hands that to fill_path. There the text is
 * parsed, raised past the notch if needed, and measured or filled. Coordinates in pixels are thus
 * rounded to the path unit on the way.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "render/markup/picture_canvas.h"
#include "render/raster/path_fill.h"

namespace {

// Reads one integer after optional spaces; false when there is none or it
// does not fit 16 bits.
bool path_read_int(const char** p, int16_t* out) {
  const char* s = *p;
  while (*s == ' ') ++s;
  // strtol would skip tabs and line breaks too; this test admits only spaces before a number.
  if (!(*s == '-' || *s == '+' || (*s >= '0' && *s <= '9'))) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older error would otherwise reject a
  // good number.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno != 0 || v < INT16_MIN || v > INT16_MAX) return false;
  *out = int16_t(v);
  *p = end;
  return true;
}

struct path_text_t {
  std::vector<uint8_t> commands;
  std::vector<int16_t> coords;
};

// Bad text raises no error: parsing stops there, and the commands read so far are kept and used.
void path_parse(const char* text, path_text_t* path) {
  const char* p = text;
  for (;;) {
    while (*p == ' ') ++p;
    const char letter = *p;
    if (letter == 'Z') {
      path->commands.push_back(path_close);
      ++p;
      continue;
    }
    if (letter != 'M' && letter != 'L') return;
    ++p;
    bool first = true;
    for (;;) {
      // Numbers are read through a copy, so p stays behind the last complete pair and the outer
      // loop can pick up the next letter.
      const char* q = p;
      int16_t x = 0, y = 0;
      if (!path_read_int(&q, &x)) {
        while (*q == ' ') ++q;
        if (*q == 'M' || *q == 'L' || *q == 'Z' || *q == 0) break;
        return;  // a pair that does not read: stop here
      }
      if (!path_read_int(&q, &y)) return;
      // Only the first pair after an M moves; further pairs draw lines. "M 0 0 5 0" is a move to
      // 0,0 and a line to 5,0.
      path->commands.push_back(letter == 'M' && first ? path_move : path_line);
      path->coords.push_back(x);
      path->coords.push_back(y);
      first = false;
      p = q;
    }
    while (*p == ' ') ++p;
    if (*p == 0) return;
  }
}

}  // namespace

// Only widens the box, so b must already hold a starting box, such as one with very large minima
// and very small maxima.
void bbox_add(double* b, double x0, double y0, double x1, double y1) {
  b[0] = std::min(b[0], x0);
  b[1] = std::min(b[1], y0);
  b[2] = std::max(b[2], x1);
  b[3] = std::max(b[3], y1);
}

bool fill_path(picture_canvas_t* canvas, const char* text, uint32_t color, bool even_odd) {
  path_text_t path;
  path_parse(text, &path);
  const double unit = canvas->unit_width / 10000;
  const size_t points = path.coords.size() / 2;
  if (canvas->notch_shift > 0 && points > 0) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (size_t i = 0; i < points; ++i) {
      lo = std::min<int32_t>(lo, path.coords[2 * i + 1]);
      hi = std::max<int32_t>(hi, path.coords[2 * i + 1]);
    }
    // The middle of the path's height decides, and every point moves by the same amount, so the
    // shape is not distorted. With unit_width 1000 a unit is 0.1 pixel, and a shift of 12 raises
    // the path by 120. A zero unit is ruled out before the division.
    if ((lo + hi) / 2.0 * unit > canvas->notch_line && unit > 0) {
      const long up = std::lround(canvas->notch_shift / unit);
      for (size_t i = 0; i < points; ++i) {
        path.coords[2 * i + 1] = int16_t(std::clamp<long>(path.coords[2 * i + 1] - up, INT16_MIN, INT16_MAX));
      }
    }
  }
  // Measuring returns before the pixels are touched, so a canvas used only for bounds needs none.
  if (canvas->bounds != nullptr) {
    for (size_t i = 0; i < points; ++i) {
      const double x = path.coords[2 * i] * unit, y = path.coords[2 * i + 1] * unit;
      bbox_add(canvas->bounds, x, y, x, y);
    }
    return true;
  }
  return path_fill(canvas->pixels, canvas->width, canvas->height, path.commands.data(), path.commands.size(),
                   path.coords.data(), path.coords.size(), 64 * unit, canvas->origin_x, canvas->origin_y, color,
                   even_odd);
}

bool fill_polygon(picture_canvas_t* canvas, const picture_point_t* points, int32_t count, uint32_t color) {
  char text[picture_path_capacity];
  int32_t used = 0;
  // Without a unit width every coordinate becomes 0 instead of dividing by zero.
  const double per_unit = canvas->unit_width > 0 ? 10000 / canvas->unit_width : 0;
  // A point within the 16-bit range prints at most 16 characters, so one begun below the stop
  // still leaves room for the Z. Points after the stop are dropped.
  for (int32_t i = 0; i < count && used < picture_path_stop; ++i) {
    used += std::snprintf(text + used, size_t(picture_path_capacity - used), "%c %ld %ld ", i == 0 ? 'M' : 'L',
                          std::lround(points[i].x * per_unit), std::lround(points[i].y * per_unit));
  }
  std::snprintf(text + used, size_t(picture_path_capacity - used), "Z");
  return fill_path(canvas, text, color, false);
}

bool fill_rect(picture_canvas_t* canvas, double x0, double y0, double x1, double y1, uint32_t color) {
  const picture_point_t p[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return fill_polygon(canvas, p, 4, color);
}

bool fill_rounded_rect(picture_canvas_t* canvas, double x, double y, double w, double h, double r) {
  const double pi = 3.14159265358979323846;
  const picture_point_t centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
  picture_point_t p[36];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j <= 8; ++j) {
      // Each corner is a quarter circle of nine points. With y downwards, i = 0 runs from -90 to 0
      // degrees at the top right, and the next corners continue clockwise; i = 1, j = 4 is 45
      // degrees.
      const double a = (j / 8.0 + i - 1) * pi / 2;
      p[9 * i + j] = {centres[i].x + r * std::cos(a), centres[i].y + r * std::sin(a)};
    }
  }
  return fill_polygon(canvas, p, 36, 0xFFFBFAF6u);
}
