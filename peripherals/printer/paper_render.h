// Drawing the printed paper with the printer font: the lines whose
// characters can be read are drawn with the font's glyphs, carrying as much
// ink as the dots they stand for; the others, and characters the font has no
// glyph for, are drawn as their dots.
#pragma once
#include <cstdint>

struct printer_view_t;

// The geometry of one rendering: the target's size, pixels per dot column
// and per dot row, and the paper row (in dot rows: 10 blank rows on top, then
// 10 rows per line) shown at the top of the target.
struct paper_view_t {
  int32_t width;
  int32_t height;
  double x_scale;
  double y_scale;
  double scroll;
};

enum { PAPER_RENDER_WORK_MAX = 32000000 };  // bytes of the oversampled work picture at most

// The paper is drawn with the printer font: printers of kinds 1 and 2 unless
// the dot-matrix style is chosen, dot-line printers only when the printer
// font is chosen for them, never without a paper printer or a usable font.
bool paper_uses_font(const printer_view_t* view, bool dot_matrix_style, bool printer_font_style);

// Renders the paper of the view's printer (kind 1 to 3) into width x height
// pixels 0x00RRGGBB, blending from the paper colour to the ink colour
// (0x00RRGGBB both); false without a font, paper, pixels or a sane view, or
// when memory is short.
bool paper_render(const printer_view_t* view, int kind, const paper_view_t* geometry, uint32_t* pixels,
                  uint32_t paper_rgb, uint32_t ink_rgb);
