/*
 * Turns one character into built-in polygons or a font glyph and returns how far the pen moves.
 * markup_glyph tries the card shapes when they apply, then the fixed shapes, then the fonts; both
 * shape functions answer -1 to pass a character on. A null canvas takes the same path without
 * drawing, so measured and drawn advances agree. The style switches are shared process-wide state,
 * so they must hold the same values while a label is measured and while it is drawn.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "render/fonts/builtin_fonts.h"
#include "render/markup/markup.h"
#include "render/pixel_blend.h"

namespace {

// Process-wide, set and cleared by the card-picture painter.
struct markup_style_t {
  bool card_pictures = false;
  // Narrows font glyphs and the two card triangles; the arrows and the fixed shapes keep their
  // full width.
  double horizontal_scale = 1;
};

markup_style_t& markup_style() {
  static markup_style_t style;
  return style;
}

void markup_shape(picture_canvas_t* canvas, std::initializer_list<picture_point_t> points, uint32_t color) {
  if (canvas != nullptr) fill_polygon(canvas, points.begin(), int32_t(points.size()), color);
}

// Index 0 is the font's missing-glyph slot, so it counts as not having the character.
bool font_has(const font_info_t* f, uint32_t c) { return f != nullptr && stbtt_FindGlyphIndex(&f->tt, int(c)) != 0; }

// The card-picture arrows and triangles; returns the advance, or -1 when c
// is not one of them.
double markup_card_shape(picture_canvas_t* canvas, uint32_t c, double x, double y, double s, uint32_t color) {
  // g is half the shaft's thickness, h the height of the arrow's axis and l half the width of its
  // head.
  const double g = 0.13 * s, h = y - 0.46 * s, l = 0.36 * s;
  switch (c) {
    case 0x2190:
      // The shaft runs one pixel into the head, so rounding and edge blending leave no seam
      // between the two polygons.
      markup_shape(canvas, {{x + 0.56 * s - 1, h - g}, {x + 1.06 * s, h - g}, {x + 1.06 * s, h + g}, {x + 0.56 * s - 1, h + g}}, color);
      markup_shape(canvas, {{x + 0.56 * s, h - l}, {x + 0.04 * s, h}, {x + 0.56 * s, h + l}}, color);
      return 1.12 * s;
    case 0x2192:
    case 0x2794:
      markup_shape(canvas, {{x + 0.04 * s, h - g}, {x + 0.5 * s + 1, h - g}, {x + 0.5 * s + 1, h + g}, {x + 0.04 * s, h + g}}, color);
      markup_shape(canvas, {{x + 0.5 * s, h - l}, {x + 1.02 * s, h}, {x + 0.5 * s, h + l}}, color);
      return 1.12 * s;
    case 0x2193: {
      const double cx = x + 0.4 * s, v = y - 0.45 * s;
      markup_shape(canvas, {{cx - g, y - s}, {cx + g, y - s}, {cx + g, v + 1}, {cx - g, v + 1}}, color);
      markup_shape(canvas, {{cx - l, v}, {cx + l, v}, {cx, y + 0.02 * s}}, color);
      return 0.82 * s;
    }
    case 0x2191:
    case 0x2B06: {
      // t is the advance and w half the head's width. For 0x2191 the centre lies at 0.40 s, so the
      // head spans 0.04 s to 0.76 s within an advance of 0.82 s.
      const double t = c == 0x2191 ? 0.82 : 0.94, w = (c == 0x2191 ? 0.36 : 0.42) * s;
      const double cx = x + (0.5 * t - 0.01) * s, u = y - 0.55 * s;
      markup_shape(canvas, {{cx - g, u - 1}, {cx + g, u - 1}, {cx + g, y}, {cx - g, y}}, color);
      markup_shape(canvas, {{cx - w, u}, {cx + w, u}, {cx, y - 1.02 * s}}, color);
      return t * s;
    }
    case 0x25B8:
    case 0x25BC: {
      // Only horizontal measures use v; heights stay in s. With s = 20 and a scale of 0.5, 0x25B8
      // is 7.2 wide and advances 8.2.
      const double v = markup_style().horizontal_scale * s, w = v * (c == 0x25B8 ? 0.72 : 0.84), x0 = x + 0.05 * v;
      if (c == 0x25B8) {
        const double y0 = y - (s + 0.77 * s) / 2, y1 = y0 + 0.77 * s;
        markup_shape(canvas, {{x0, y0}, {x0, y1}, {x0 + w, (y0 + y1) / 2}}, color);
      } else {
        const double y0 = y - 0.91 * s, y1 = y0 + 0.79 * s;
        markup_shape(canvas, {{x0, y0}, {x0 + w, y0}, {x0 + w / 2, y1}}, color);
      }
      return 0.1 * markup_style().horizontal_scale * s + w;
    }
    default: return -1;
  }
}

// The shapes drawn in every picture; -1 when c is not one of them.
double markup_fixed_shape(picture_canvas_t* canvas, uint32_t c, double x, double y, double s, uint32_t color) {
  if (c == 0x21C6) {
    const double a = x + 0.08 * s, D = a + 0.62 * s, e = 0.17 * s, f = 1.3 * e, k = 0.07 * s;
    const double v = y - 0.78 * s, cy = y - 0.22 * s;
    // For this one text colour the upper arrow gets an accent colour; with any other colour both
    // arrows match.
    const uint32_t upper = color == 0xFFF3F1EAu ? 0xFFD0BF1Bu : color;
    markup_shape(canvas, {{a + e, v - k}, {D, v - k}, {D, v + k}, {a + e, v + k}}, upper);
    markup_shape(canvas, {{a, v}, {a + f, v - e}, {a + f, v + e}}, upper);
    markup_shape(canvas, {{a, cy - k}, {D - e, cy - k}, {D - e, cy + k}, {a, cy + k}}, color);
    markup_shape(canvas, {{D, cy}, {D - f, cy - e}, {D - f, cy + e}}, color);
    return 0.86 * s;
  }
  if (c == 0x21D4) {
    const double cx = x + 0.53 * s, cy = y - 0.49 * s, hw = 0.48 * s, hh = 0.28 * s, D = 0.073 * s;
    markup_shape(canvas, {{cx - D / 2, cy - hh + D / 2}, {cx + D / 2, cy - hh + D / 2}, {cx + D / 2, cy + hh - D / 2},
                          {cx - D / 2, cy + hh - D / 2}}, color);
    const picture_point_t corner[4] = {{cx - hw, cy}, {cx, cy - hh}, {cx + hw, cy}, {cx, cy + hh}};
    // Each side of the rhombus becomes a thin quadrilateral: its two ends are moved by D / 2 along
    // the side's unit normal, once each way.
    for (int i = 0; i < 4; ++i) {
      const picture_point_t p = corner[i], q = corner[(i + 1) % 4];
      const double len = std::hypot(q.x - p.x, q.y - p.y);
      const double nx = -(q.y - p.y) / len * D / 2, ny = (q.x - p.x) / len * D / 2;
      markup_shape(canvas, {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}},
                   color);
    }
    return 1.14 * s;
  }
  if (c == 0x25B5) {
    // The inner triangle is inset so that the outline is 0.1 s thick measured at right angles to
    // each side. The slant is about 1.10 s long, which puts the inner apex near 0.76 s above the
    // baseline and makes iw about 0.37 s.
    const double cx = x + 0.6 * s, hyp = std::sqrt(0.54 * 0.54 + 0.96 * 0.96) * s;
    const double iw = 0.54 * s - (hyp + 0.54 * s) * 0.1 / 0.96, iy = y - 0.96 * s + hyp * 0.1 * s / (0.54 * s);
    const double top = y - 0.96 * s, ow = 0.54 * s, base = y - 0.1 * s;
    // One polygon holds both triangles, joined by a doubled edge at the apex. The inner one runs
    // the opposite way round, so the non-zero rule leaves it empty; reversing either order would
    // fill the hole.
    markup_shape(canvas, {{cx, top}, {cx + ow, y}, {cx - ow, y}, {cx, top}, {cx, iy}, {cx - iw, base}, {cx + iw, base},
                          {cx, iy}, {cx, iy}, {cx, top}}, color);
    return 1.2 * s;
  }
  return -1;
}

}  // namespace

void markup_set_card_pictures(bool on) { markup_style().card_pictures = on; }
void markup_set_horizontal_scale(double scale) { markup_style().horizontal_scale = scale; }

double markup_glyph(picture_canvas_t* canvas, uint32_t c, double x, double y, double s, uint32_t color, bool variable) {
  // These two code points use the card shapes even with the switch off. Other characters come here
  // only while card pictures are on.
  if (markup_style().card_pictures || c == 0x2794 || c == 0x2B06) {
    const double advance = markup_card_shape(canvas, c, x, y, s, color);
    if (advance >= 0) return advance;
  }
  const double advance = markup_fixed_shape(canvas, c, x, y, s, color);
  if (advance >= 0) return advance;
  if (!fonts_load_builtin()) return 0;

  const font_info_t* regular = builtin_font_info(builtin_font_legend);
  double narrow = 1;
  // Reached only with card pictures off, since the card shapes would already have returned. The
  // arrow is swapped for a private-use glyph only when the legend font has one.
  if (c == 0x2191 && font_has(regular, 0xE109)) c = 0xE109;
  if (c == 0x2192 && font_has(regular, 0xE108)) c = 0xE108;
  if (c == 0x2277) {
    c = 0xE002;
    narrow = 0.8;
  }
  const font_info_t* font = nullptr;
  // The variables font is tried only on request, then the legend font, then the fallback. A
  // character found in none of them draws nothing and advances 0.
  if (variable && font_has(builtin_font_info(builtin_font_variables), c)) font = builtin_font_info(builtin_font_variables);
  else if (font_has(regular, c)) font = regular;
  else if (font_has(builtin_font_info(builtin_font_fallback), c)) font = builtin_font_info(builtin_font_fallback);
  if (font == nullptr) return 0;

  const int glyph = stbtt_FindGlyphIndex(&font->tt, int(c));
  // s is the height of a capital, not of the em: with a cap_height of 700 and s = 14, one font
  // unit is 0.02 pixels.
  double vs = s / font->cap_height;
  // The circled numbers 1 to 20 are enlarged and lowered a little.
  if (c >= 0x2460 && c <= 0x2473) {
    vs *= 1.32;
    y += 0.12 * s;
  }
  const double hs = vs * markup_style().horizontal_scale * narrow;
  int adv = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font->tt, glyph, &adv, &bearing);
  if (canvas == nullptr) return adv * hs;

  // The whole part of the pen places the bitmap and the fraction goes to the rasterizer: x = 10.3
  // splits into 10 and 0.3. Floor keeps the fraction non-negative left of zero as well.
  const double bx = std::floor(x), by = std::floor(y);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&font->tt, glyph, float(hs), float(vs), float(x - bx), float(y - by), &x0, &y0, &x1,
                                  &y1);
  const int w = x1 - x0, h = y1 - y0;
  // An oversized glyph is neither drawn nor added to the bounds, but the pen still moves past it.
  if (w > 4095 || h > 4095) return adv * hs;
  int32_t left = int32_t(bx) + x0, top = int32_t(by) + y0;
  // The notch test needs picture coordinates, so it comes before the origin is added.
  if (canvas->notch_shift > 0 && top + h / 2.0 > canvas->notch_line) top -= int32_t(std::lround(canvas->notch_shift));
  left += canvas->origin_x;
  top += canvas->origin_y;
  // Bounds are taken before the empty-size test, so a blank glyph such as a space still adds its
  // position.
  if (canvas->bounds != nullptr) {
    bbox_add(canvas->bounds, left, top, left + w, top + h);
    return adv * hs;
  }
  if (w <= 0 || h <= 0) return adv * hs;
  // One buffer for the glyphs of every legend, grown to the largest (UI thread only).
  static std::vector<uint8_t> coverage;
  if (coverage.size() < size_t(w) * size_t(h)) {
    try {
      coverage.resize(size_t(w) * size_t(h));
    } catch (...) {
      return adv * hs;  // no room: the glyph is skipped
    }
  }
  // Scales and fractions must equal those of the box call above, or the bitmap would not fit w x
  // h. Rows are packed w bytes apart, whatever size the buffer has grown to.
  stbtt_MakeGlyphBitmapSubpixel(&font->tt, coverage.data(), w, h, w, float(hs), float(vs), float(x - bx),
                                float(y - by), glyph);
  for (int j = 0; j < h; ++j) {
    const int32_t py = top + j;
    if (py < 0 || py >= canvas->height) continue;
    for (int i = 0; i < w; ++i) {
      const int32_t px = left + i;
      const uint8_t cov = coverage[size_t(j) * w + i];
      if (cov != 0 && px >= 0 && px < canvas->width) {
        blend_coverage_pixel(canvas->pixels + size_t(py) * size_t(canvas->width) + px, color, cov);
      }
    }
  }
  return adv * hs;
}
