// Parts of a card picture shared by both card styles: notches, the emblem,
// graphics and legends, turned drawing and text measuring.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "peripherals/cards/card_render_draw.h"
#include "render/fonts/builtin_fonts.h"
#include "render/markup/markup.h"
#include "render/pixel_blend.h"

// Notch positions are ten-thousandths of the width. With W = 1000, position 2000 gives an HP-67
// notch from 200 to 211.6.
void card_draw_notches(card_draw_t* d, picture_canvas_t* canvas) {
  double at[CARD_NOTCHES_MAX];
  const int32_t n = card_notch_positions(d->pic, at);
  const bool hp65 = d->pic->template_hp65 != 0;
  const double depth = hp65 ? 0.071 / 6.726 * d->W : 0.08 * d->h;
  for (int32_t i = 0; i < n; i++) {
    const double x0 = at[i] * d->W / 10000, x1 = (at[i] + (hp65 ? 82 : 116)) * d->W / 10000;
    fill_rect(canvas, x0, 0, x1, depth, CARD_INK_LIGHT);
  }
}

// Draws the glyph U+E000 of the legend font turned by a quarter and centred in the box. Nothing is
// drawn if the font or the glyph is missing.
void card_draw_emblem(picture_canvas_t* canvas, double x, double y, double box_w, double box_h, uint32_t color,
                      bool mirror) {
  const font_info_t* font = builtin_font_info(builtin_font_legend);
  if (!font) return;
  const int glyph = stbtt_FindGlyphIndex(&font->tt, 0xE000);
  int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
  if (glyph == 0 || !stbtt_GetGlyphBox(&font->tt, glyph, &gx0, &gy0, &gx1, &gy1)) return;
  if (gx1 <= gx0 || gy1 <= gy0) return;
  // After the turn the glyph's width runs along the box height and its height along the box width,
  // so the limits are crossed.
  const double scale = std::min(box_h / (gx1 - gx0), box_w / (gy1 - gy0));
  int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  stbtt_GetGlyphBitmapBox(&font->tt, glyph, float(scale), float(scale), &bx0, &by0, &bx1, &by1);
  const int cols = bx1 - bx0, rows = by1 - by0;
  if (cols <= 0 || rows <= 0 || cols > 2048 || rows > 2048) return;
  // The bitmap is blended straight into the pixels, so the notch shift is applied here, to the
  // whole emblem, if its middle lies below the notch line.
  const double lift = canvas->notch_shift > 0 && y + box_h / 2 > canvas->notch_line ? canvas->notch_shift : 0;
  const int32_t left = int32_t(std::lround(x + box_w / 2 - rows / 2.0)) + canvas->origin_x;
  const int32_t top = int32_t(std::lround(y + box_h / 2 - cols / 2.0 - lift)) + canvas->origin_y;
  // With `bounds` set this is a measuring pass: the box is recorded without the origin and no
  // pixel is touched.
  if (canvas->bounds) {
    bbox_add(canvas->bounds, left - canvas->origin_x, top - canvas->origin_y, left - canvas->origin_x + rows,
             top - canvas->origin_y + cols);
    return;
  }
  std::vector<uint8_t> bitmap(size_t(cols) * size_t(rows));
  stbtt_MakeGlyphBitmap(&font->tt, bitmap.data(), cols, rows, cols, float(scale), float(scale), glyph);
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < cols; c++) {
      // Counter-clockwise: rows become columns, columns rows upward;
      // mirrored, clockwise.
      const int32_t px = left + (mirror ? rows - 1 - r : r);
      const int32_t py = top + (mirror ? c : cols - 1 - c);
      if (px < 0 || py < 0 || px >= canvas->width || py >= canvas->height) continue;
      blend_coverage_pixel(&canvas->pixels[size_t(py) * size_t(canvas->width) + size_t(px)], color,
                           bitmap[size_t(r) * size_t(cols) + size_t(c)]);
    }
  }
}

namespace {

void draw_legend(card_draw_t* d, picture_canvas_t* canvas, const card_picture_legend_t& l, uint32_t color,
                 uint32_t gold) {
  const double u = d->W / 10000;
  markup_draw(canvas, l.text, l.x * u, l.y * u, l.size * u, 0, l.gold ? gold : color);
}

}  // namespace

// Legends name their graphic by a number from 1. They are drawn in the same element as the graphic
// and so move or drop with it; number 0 marks a free legend, which is fitted alone.
void card_draw_graphics(card_draw_t* d, picture_canvas_t* canvas, uint32_t color, uint32_t gold) {
  const card_picture_t* p = d->pic;
  for (int32_t g = 0; g < p->graphic_count; g++) {
    const card_picture_graphic_t& graphic = p->graphics[g];
    card_fitted(d, canvas, [&](picture_canvas_t* c) {
      fill_path(c, graphic.path, graphic.gold ? gold : color, !graphic.winding);
      for (int32_t i = 0; i < p->legend_count; i++)
        if (p->legends[i].graphic == g + 1) draw_legend(d, c, p->legends[i], color, gold);
    });
  }
  for (int32_t i = 0; i < p->legend_count; i++) {
    if (p->legends[i].graphic != 0) continue;
    card_fitted(d, canvas, [&](picture_canvas_t* c) { draw_legend(d, c, p->legends[i], color, gold); });
  }
}

double card_text_width(const char* text, double size, double spacing) { return markup_width(text, size, spacing); }

// True only if the whole label is a plus, minus (U+2212), times or division sign; the ASCII hyphen
// does not count.
bool card_is_big_sign(const char* text) {
  return strcmp(text, "+") == 0 || strcmp(text, "\xE2\x88\x92") == 0 || strcmp(text, "\xC3\x97") == 0 ||
         strcmp(text, "\xC3\xB7") == 0;
}

// The result points into `text`, behind the separator or at the terminator if there is none, so it
// is never null and can be passed in again. The cut at 95 bytes affects only the copy.
const char* card_first_line(const char* text, char line[96]) {
  const char* split = strstr(text, "\\\\");
  size_t n = split ? size_t(split - text) : strlen(text);
  if (n > 95) n = 95;
  memcpy(line, text, n);
  line[n] = 0;
  return split ? split + 2 : text + strlen(text);
}
