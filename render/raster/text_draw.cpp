/*
 * Lays out one line of text and paints it glyph by glyph with the painter that suits its size. The
 * item's position becomes a pixel pen position, moved left by the measured width for centred or
 * right-aligned text; the text walk then calls back with each glyph and its place. One composed
 * sign is painted as two reduced glyphs instead.
 */
#include <cmath>

#include "render/raster/glyph_draw.h"
#include "render/text/text_measure.h"

namespace {

using glyph_painter_t = void (*)(raster_target_t*, const font_info_t*, int, double, double, double, double, uint32_t);

struct text_pen_t {
  raster_target_t* target;
  const font_info_t* font;
  glyph_painter_t paint;
  double sx, sy;
  double cap;  // cap height in font units
  uint32_t color;
};

// One of ">" and "<" at 0.62 times the scales, centred on mid_x with its box
// centre at centre_y.
void text_draw_part(const text_pen_t& pen, int glyph, double mid_x, double centre_y) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBox(&pen.font->tt, glyph, &x0, &y0, &x1, &y1);
  const double sx = 0.62 * pen.sx, sy = 0.62 * pen.sy;
  // Font y grows upwards and target y downwards, so the box centre is subtracted in x but added in
  // y.
  pen.paint(pen.target, pen.font, glyph, sx, sy, mid_x - (x0 + x1) / 2.0 * sx, centre_y + (y0 + y1) / 2.0 * sy,
            pen.color);
}

}  // namespace

bool text_draw(raster_target_t* target, const font_info_t* font, const text_item_t* item, uint32_t color) {
  const double sx = item->size / font->units_per_em;
  const double sy = item->y_scale != 0 ? sx * item->y_scale : sx;
  const double factor = item->align == text_align_center ? 0.5 : item->align == text_align_right ? 1.0 : 0.0;
  double x = item->x - target->origin_x;
  if (factor != 0) x -= text_advance_kerned(font, sx, item->text) * factor;
  double y = item->y - target->origin_y;
  // Moves y from the middle of the capitals down to the baseline: a cap height of 700 units at
  // 0.02 adds 7 pixels.
  if (!item->baseline) y += font->cap_height * sy / 2;
  const text_pen_t pen{target, font, text_uses_small_painter(item->size) ? glyph_draw_small : glyph_draw,
                       sx,     sy,   font->cap_height,
                       color};
  text_walk(font, sx, item->text, x, [&](uint32_t cp, int glyph, double at, double advance) {
    if (cp == text_greater_less) {
      const double mid = at + advance / 2;
      // With capitals 12 pixels high and the baseline at 100, ">" is centred at 91 and "<" at 97.
      text_draw_part(pen, stbtt_FindGlyphIndex(&font->tt, '>'), mid, y - 0.75 * pen.cap * sy);
      text_draw_part(pen, stbtt_FindGlyphIndex(&font->tt, '<'), mid, y - 0.25 * pen.cap * sy);
    } else {
      pen.paint(target, font, glyph, sx, sy, at, y, color);
    }
  });
  return true;
}
