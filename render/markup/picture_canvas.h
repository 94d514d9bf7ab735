// The drawing target of the legend markup and the card pictures, and the
// simple shapes drawn on it through path texts ("M x y L x y ... Z" in
// 1/10000 of the picture width).
#pragma once
#include <cstdint>

struct picture_canvas_t {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  double unit_width = 0;      // path coordinates are in 1/10000 of this many pixels
  double* bounds = nullptr;   // min x, min y, max x, max y: measure only, draw nothing
  int32_t origin_x = 0, origin_y = 0;
  double notch_line = 0;      // shapes and glyphs centred below it ...
  double notch_shift = 0;     // ... are raised by this many pixels (0: none)
};

struct picture_point_t {
  double x, y;
};

// Parses and fills a path text with the even-odd or the non-zero rule;
// false when memory runs out.
bool fill_path(picture_canvas_t* canvas, const char* text, uint32_t color, bool even_odd);
// A polygon in pixels, filled with the non-zero rule.
bool fill_polygon(picture_canvas_t* canvas, const picture_point_t* points, int32_t count, uint32_t color);
bool fill_rect(picture_canvas_t* canvas, double x0, double y0, double x1, double y1, uint32_t color);
// A rounded rectangle in the card colour 0xFFFBFAF6.
bool fill_rounded_rect(picture_canvas_t* canvas, double x, double y, double w, double h, double r);
void bbox_add(double* bounds, double x0, double y0, double x1, double y1);

// The path text room of fill_polygon and where it stops adding points.
inline constexpr int32_t picture_path_capacity = 2048;
inline constexpr int32_t picture_path_stop = 2008;
