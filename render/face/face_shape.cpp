// face_draw_shape: rectangles (with corner radius) and ellipses with
// gradients, strokes and textures, anti-aliased by signed distance; the
// pixels they paint fully (their inner spans). Each row is drawn as runs:
// the fully covered middle as plain fills (colours once per row, the
// angle-0 brushed noise once per segment), the edges pixel by pixel.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "render/face/face_draw.h"
#include "render/face/face_grain.h"
#include "render/pixel_blend.h"

namespace {

// The run of columns of [lo, hi) around `pivot` where `holds` is true, for a
// test that holds on one run about the shape's centre column (each side
// found by bisection); empty (first >= end) when it fails at the pivot.
template <typename F>
raster_span_t centred_run(int32_t lo, int32_t hi, int32_t pivot, F&& holds) {
  if (pivot < lo || pivot >= hi || !holds(pivot)) return {hi, hi};
  int32_t a = pivot, b = hi;  // a holds, b is past the run
  while (b - a > 1) {
    int32_t m = a + (b - a) / 2;
    (holds(m) ? a : b) = m;
  }
  const int32_t end = a + 1;
  a = lo - 1, b = pivot;  // a before the run, b holds
  while (b - a > 1) {
    int32_t m = a + (b - a) / 2;
    (holds(m) ? b : a) = m;
  }
  return {b, end};
}

}  // namespace

double ellipse_distance(double x, double y, double cx, double cy, double rx, double ry) {
  double u = (x - cx) / rx, v = (y - cy) / ry;
  double g = std::sqrt(u * u + v * v);
  if (g == 0) return -std::min(rx, ry);
  double den = g * std::sqrt((u / rx) * (u / rx) + (v / ry) * (v / ry));
  return den > 0 ? (g * g - g) / den : g * g - g;
}

void ellipse_span(double cx, double cy, double rx, double ry, double y, double threshold, int32_t lo, int32_t hi,
                  int32_t* first, int32_t* end) {
  if (lo >= hi) return;
  auto inside = [&](int32_t c) { return ellipse_distance(c + 0.5, y, cx, cy, rx, ry) <= threshold; };
  const int32_t pivot = int32_t(std::clamp(std::floor(cx - 0.5) + 1, double(lo), double(hi - 1)));
  const raster_span_t run = centred_run(lo, hi, pivot, inside);
  if (run.x0 >= run.x1) return;
  *first = run.x0;
  *end = run.x1;
}

namespace {

// One shape in target pixels.
struct shape_t {
  double x, y, w, h;
  bool ellipse;
  double r, s, m;  // radius, stroke width, inner margin
  double cx, cy;
  bool ellipse_inner;
  int32_t x0, y0, x1, y1;  // pixel bounds
};

shape_t shape_of(const face_paint_t* paint, const face_layout_item_t* it) {
  shape_t g{};
  g.x = it->x - paint->origin_x, g.y = it->y - paint->origin_y, g.w = it->w, g.h = it->h;
  g.ellipse = it->kind == FACE_ITEM_ELLIPSE;
  g.r = g.ellipse ? 0 : std::max(std::min({it->radius, g.w / 2, g.h / 2}), 0.0);
  g.s = it->stroke != 0 ? it->width : 0;
  g.m = 1.5 + std::max(g.r, g.s);
  g.cx = g.x + g.w / 2, g.cy = g.y + g.h / 2;
  g.ellipse_inner = g.ellipse && std::min(g.w, g.h) / 2 > g.s + 2.5;
  const face_target_t* t = paint->target;
  g.x0 = std::max(int32_t(std::floor(g.x - 1)), 0), g.y0 = std::max(int32_t(std::floor(g.y - 1)), 0);
  g.x1 = std::min(int32_t(std::ceil(g.x + g.w + 1)), t->width);
  g.y1 = std::min(int32_t(std::ceil(g.y + g.h + 1)), t->height);
  return g;
}

// The columns of row painted with full coverage (empty: first >= end).
raster_span_t inner_span(const shape_t& g, int32_t row) {
  raster_span_t span{g.x1, g.x1};
  const double v = row + 0.5;
  if (g.ellipse) {
    if (g.ellipse_inner)
      ellipse_span(g.cx, g.cy, g.w / 2, g.h / 2, v, -0.01 - (g.s + 0.5), g.x0, g.x1, &span.x0, &span.x1);
    return span;
  }
  if (v < g.y + g.m || v > g.y + g.h - g.m) return span;
  span.x0 = std::max(int32_t(std::ceil(g.x + g.m)), g.x0);
  span.x1 = std::min(int32_t(std::floor(g.x + g.w - g.m)) + 1, g.x1);
  return span;
}

uint32_t gradient_mix(uint32_t a, uint32_t b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  uint32_t k = uint32_t(std::lround(256 * t));
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= (((ca * (256 - k) + cb * k + 128) >> 8) & 0xFF) << shift;
  }
  return out;
}

// lround(255 c) for 0 < c < 1, without the library call: the integer part
// and the exact fraction, rounded half away from zero.
uint32_t coverage_byte(double c) {
  if (c >= 1) return 255;
  if (c <= 0) return 0;
  const double x = 255 * c;
  const uint32_t whole = uint32_t(x);
  return whole + (x - double(whole) >= 0.5 ? 1 : 0);
}

// Signed distance of a pixel centre from the shape's edge.
double shape_distance(const shape_t& g, double px, double v) {
  if (g.ellipse) return ellipse_distance(px, v, g.cx, g.cy, g.w / 2, g.h / 2);
  double ax = std::fabs(px - g.cx) - (g.w / 2 - g.r), ay = std::fabs(v - g.cy) - (g.h / 2 - g.r);
  if (ax > 0 || ay > 0)
    return std::sqrt(std::max(ax, 0.0) * std::max(ax, 0.0) + std::max(ay, 0.0) * std::max(ay, 0.0)) - g.r;
  return std::max(ax, ay) - g.r;
}

// The coverage of a pixel centre: fill (cf) and inside the stroke (ci).
struct coverage_t {
  uint32_t cf, ci;
};
coverage_t shape_coverage(const shape_t& g, double px, double v) {
  const double d = shape_distance(g, px, v);
  const uint32_t cf = coverage_byte(0.5 - d);
  return {cf, g.s > 0 ? coverage_byte(0.5 - (d + g.s)) : cf};
}

// A rectangle's row splits about its centre column into runs of equal
// coverage: along a row the distance only grows with |px - cx| (every step
// of shape_distance is monotonic in it), so the fully covered columns form
// one run; and in the rows of the rounded ends (ay > 0) the columns with
// ax <= 0 all have the same distance, ay - r.
struct row_run_t {
  raster_span_t span;
  coverage_t coverage;  // of every column of span
};
row_run_t rect_row_run(const shape_t& g, int32_t row, raster_span_t inner) {
  const double v = row + 0.5;
  const int32_t pivot = std::clamp(int32_t(std::floor(g.cx)), g.x0, g.x1 - 1);
  auto full = [&](int32_t col) {
    const coverage_t c = shape_coverage(g, col + 0.5, v);
    return c.cf == 255 && c.ci == 255;
  };
  raster_span_t run = centred_run(g.x0, g.x1, pivot, full);
  if (run.x0 < run.x1) {
    // The inner span is full by construction; it lies inside the run.
    if (inner.x0 < inner.x1 && inner.x0 <= run.x1 && run.x0 <= inner.x1)
      run = {std::min(run.x0, inner.x0), std::max(run.x1, inner.x1)};
    return {run, {255, 255}};
  }
  if (inner.x0 < inner.x1) return {inner, {255, 255}};
  const double ay = std::fabs(v - g.cy) - (g.h / 2 - g.r);
  if (!(ay > 0)) return {{g.x1, g.x1}, {0, 0}};
  auto flat = [&](int32_t col) { return std::fabs(col + 0.5 - g.cx) - (g.w / 2 - g.r) <= 0; };
  run = centred_run(g.x0, g.x1, pivot, flat);
  if (run.x0 >= run.x1) return {{g.x1, g.x1}, {0, 0}};
  return {run, shape_coverage(g, run.x0 + 0.5, v)};
}

// The grain field of the shape's columns for bands of rows, fetched as the
// rows are drawn.
constexpr int32_t kGrainBand = 256;
struct grain_rows_t {
  const face_layout_item_t* item;
  int32_t x0, x1;  // target columns
  int32_t ox, oy;  // picture (item) coordinates of target pixel (0, 0), less the noise origin
  int32_t band_y0 = 0, band_y1 = 0;
  std::vector<int16_t> values;

  // Row `row` of the field (x0..x1-1), or none when memory runs out.
  const int16_t* row(int32_t row, int32_t y_end) {
    if (row < band_y0 || row >= band_y1) {
      band_y0 = row;
      band_y1 = std::min(row + kGrainBand, y_end);
      try {
        values.resize(size_t(x1 - x0) * size_t(band_y1 - band_y0));
      } catch (const std::bad_alloc&) {
        return nullptr;
      }
      if (!texture_sample_scaled(&item->texture, x1 - x0, x0 + ox, x1 + ox, band_y0 + oy, band_y1 + oy, values.data()))
        return nullptr;
    }
    return values.data() + size_t(row - band_y0) * size_t(x1 - x0);
  }
};

}  // namespace

bool target_clip_box(const face_paint_t* paint, const face_layout_item_t* item, int32_t* x0, int32_t* y0, int32_t* x1,
                     int32_t* y1) {
  shape_t g = shape_of(paint, item);
  *x0 = g.x0, *y0 = g.y0, *x1 = g.x1, *y1 = g.y1;
  return g.x0 < g.x1 && g.y0 < g.y1;
}

void face_shape_inner_spans(const face_paint_t* paint, const face_layout_item_t* item, int32_t y0, int32_t y1,
                            raster_span_t* spans) {
  shape_t g = shape_of(paint, item);
  for (int32_t row = y0; row < y1; row++) spans[row - y0] = g.x0 < g.x1 ? inner_span(g, row) : raster_span_t{0, 0};
}

namespace {

// A colour painted at full coverage over n pixels.
void fill_full(uint32_t* pixels, int32_t n, uint32_t color) {
  if ((color >> 24) == 255) {
    std::fill_n(pixels, n, color);
    return;
  }
  for (int32_t i = 0; i < n; i++) blend_color_pixel(pixels + i, color, 255);
}

// The columns [a, b) less the skipped span, as up to two runs.
template <typename F>
void visit_unskipped(int32_t a, int32_t b, raster_span_t skip, F&& run) {
  if (skip.x0 >= skip.x1 || skip.x1 <= a || skip.x0 >= b) {
    if (a < b) run(a, b);
    return;
  }
  if (a < skip.x0) run(a, skip.x0);
  if (skip.x1 < b) run(skip.x1, b);
}

}  // namespace

bool face_draw_shape(const face_paint_t* paint, const face_layout_item_t* it, const face_mask_t* mask) {
  const face_target_t* t = paint->target;
  shape_t g = shape_of(paint, it);
  if (mask != nullptr) {
    g.x0 = std::max(mask->x, 0), g.y0 = std::max(mask->y, 0);
    g.x1 = std::min(mask->x + mask->w, t->width), g.y1 = std::min(mask->y + mask->h, t->height);
  }
  if (g.x0 >= g.x1 || g.y0 >= g.y1) return true;
  const int32_t ox = int32_t(std::lround(paint->origin_x)), oy = int32_t(std::lround(paint->origin_y));
  const int32_t kind = it->texture.kind;
  grain_rows_t grain{it, g.x0, g.x1, ox - it->noise_x, oy - it->noise_y, 0, 0, {}};
  const int32_t S = it->texture.strength;
  face_brush_cache_t brush{};
  // A horizontal gradient gives every row the same colour per column.
  std::vector<uint32_t> column_colors;
  if (it->gradient && it->horizontal) {
    try {
      column_colors.resize(size_t(g.x1 - g.x0));
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int32_t col = g.x0; col < g.x1; col++)
      column_colors[size_t(col - g.x0)] = gradient_mix(it->fill, it->fill2, (col + 0.5 - g.x) / g.w);
  }
  // Inside the shape the colour is the row's along runs of columns: without
  // a texture over the whole row, with the brushed texture at angle 0 along
  // each segment of its noise.
  const bool brushed_runs = kind == FACE_TEXTURE_BRUSHED && it->texture.dx == 0 && it->texture.dy > 0;
  const bool inner_runs = column_colors.empty() && (kind == FACE_TEXTURE_NONE || brushed_runs);
  for (int32_t row = g.y0; row < g.y1; row++) {
    const double v = row + 0.5;
    uint32_t base = it->fill;
    if (it->gradient && !it->horizontal) base = gradient_mix(it->fill, it->fill2, (v - g.y) / g.h);
    uint32_t* line = t->pixels + int64_t(row) * t->stride;
    raster_span_t inner = mask != nullptr ? raster_span_t{g.x1, g.x1} : inner_span(g, row);
    if (inner.x0 >= inner.x1) inner = {g.x1, g.x1};
    // The columns drawn at one coverage, the others pixel by pixel.
    row_run_t middle{inner, {255, 255}};
    if (mask == nullptr && !g.ellipse) middle = rect_row_run(g, row, inner);
    const raster_span_t skip = paint->covered != nullptr ? paint->covered[row] : raster_span_t{0, 0};
    const int16_t* field = nullptr;
    if (kind == FACE_TEXTURE_GRAIN) {
      field = grain.row(row, g.y1);
      if (field == nullptr) return false;
    }
    // One pixel at fill coverage cf and inner coverage ci.
    auto put = [&](int32_t col, uint32_t cf, uint32_t ci) {
      uint32_t color = column_colors.empty() ? base : column_colors[size_t(col - g.x0)];
      if (field != nullptr)
        color = face_texture_apply(color, std::clamp(int32_t(field[col - g.x0]), -S, S));
      else if (kind != FACE_TEXTURE_NONE)
        color = face_texture_apply(color, face_texture_offset(it, col + ox, row + oy, v + oy, &brush));
      uint32_t* pixel = line + col;
      if (cf == 255 && ci == 255 && (color >> 24) == 255) {
        *pixel = color;  // what the blend gives at full coverage
        return;
      }
      if (g.s <= 0) {
        blend_color_pixel(pixel, color, cf);
        return;
      }
      if (ci > 0) blend_color_pixel(pixel, color, ci);
      if (cf > ci) blend_color_pixel(pixel, it->stroke, cf - ci);
    };
    // Columns near the edge: coverage from the mask or the distance.
    auto edge = [&](int32_t a, int32_t b) {
      for (int32_t col = a; col < b; col++) {
        uint32_t cf = 0, ci = 0;
        if (mask != nullptr) {
          cf = ci = mask->coverage[int64_t(row - mask->y) * mask->w + (col - mask->x)];
        } else {
          const coverage_t c = shape_coverage(g, col + 0.5, v);
          cf = c.cf, ci = c.ci;
        }
        if (cf != 0) put(col, cf, ci);
      }
    };
    // Columns painted fully.
    auto inside = [&](int32_t a, int32_t b) {
      if (!inner_runs) {
        for (int32_t col = a; col < b; col++) put(col, 255, 255);
      } else if (!brushed_runs) {
        fill_full(line + a, b - a, base);
      } else {
        for (int32_t col = a; col < b;) {
          int32_t run_end = 0;
          const int32_t offset = face_brushed_run(it, col + ox, row + oy, &run_end);
          const int32_t end = std::min(b, run_end - ox);
          fill_full(line + col, end - col, face_texture_apply(base, offset));
          col = end;
        }
      }
    };
    // Columns of the middle run at a coverage below full.
    auto partial = [&](int32_t a, int32_t b) {
      for (int32_t col = a; col < b; col++) put(col, middle.coverage.cf, middle.coverage.ci);
    };
    const raster_span_t m = middle.span.x0 < middle.span.x1 ? middle.span : raster_span_t{g.x1, g.x1};
    visit_unskipped(g.x0, m.x0, skip, edge);
    if (middle.coverage.cf == 255 && middle.coverage.ci == 255)
      visit_unskipped(m.x0, m.x1, skip, inside);
    else if (middle.coverage.cf != 0)
      visit_unskipped(m.x0, m.x1, skip, partial);
    visit_unskipped(m.x1, g.x1, skip, edge);
  }
  return true;
}
