// The glyph painters and the one-line text painter.
#pragma once
#include <cstdint>

#include "render/raster/raster_target.h"
#include "render/text/font_engine.h"

// One glyph blended into the target with its pen at pixel (x, y) (target
// pixels, not item coordinates); for sizes of 16 pixels and above.
void glyph_draw(raster_target_t* target, const font_info_t* font, int glyph, double scale_x, double scale_y, double x,
                double y, uint32_t color);

// The same for small sizes: rendered at four times the scale and summed
// over 4 x 4 blocks.
void glyph_draw_small(raster_target_t* target, const font_info_t* font, int glyph, double scale_x, double scale_y,
                      double x, double y, uint32_t color);

// Glyph boxes wider or higher than this are not drawn.
inline constexpr int32_t glyph_max_side = 4096;

enum text_align_t : int32_t { text_align_left = 0, text_align_center = 1, text_align_right = 2 };

// A text item: UTF-8 text at (x, y) in item coordinates, size in pixels, an
// optional vertical scale (0: none), alignment, and whether y is the
// baseline (otherwise y is the middle of the cap height).
struct text_item_t {
  const char* text = "";
  double x = 0, y = 0;
  double size = 0;
  double y_scale = 0;
  text_align_t align = text_align_left;
  bool baseline = false;
};

// The painter used for a size.
inline bool text_uses_small_painter(double size) { return size < 16; }

// One line of text with kerning; U+2277 is composed from ">" and "<".
// False when a glyph could not be drawn.
bool text_draw(raster_target_t* target, const font_info_t* font, const text_item_t* item, uint32_t color);
