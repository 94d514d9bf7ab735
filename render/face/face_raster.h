// The face rasteriser: laid-out face items drawn into ARGB pictures (the
// whole face, one pressed key, one switch position) and annunciator labels
// as alpha masks; the font checks and text widths of faces.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/text/font_engine.h"
#include "skins/face/face.h"
#include "skins/face/face_layout.h"

struct render_rect_t;

// Where one call draws: the picture, the face-picture coordinates of its
// top-left pixel, and an optional cancel byte (non-zero stops the drawing
// and fails the call).
struct face_target_t {
  uint32_t* pixels;
  int32_t origin_x, origin_y;
  int32_t stride;
  int32_t width, height;
  const volatile uint8_t* cancel;
};

// The face's four weight slots opened (a slot without a font uses slot 0).
struct face_fonts_t {
  font_info_t slot[FACE_FONT_SLOTS];
};

// The slot's font data; slot 0's when the slot is empty or not 1..3.
font_ref_t face_font_slot(const face_t* face, int32_t slot);
bool face_fonts_open(const face_t* face, face_fonts_t* fonts);

// What is being drawn: switch positions by switch number and the key code
// drawn pressed (has_pressed false: none).
struct face_state_t {
  int32_t switch_position[FACE_MAX_SWITCHES];
  bool has_pressed;
  int32_t pressed_code;
  bool overlay_applied;  // a keyboard overlay is laid onto the face
};
// The layout's default switch positions and no key pressed.
face_state_t face_default_state(const face_layout_t* layout);
bool face_item_applies(const face_layout_item_t* item, const face_state_t* state);

// The background (made opaque), then the items.
bool face_render_region(const face_fonts_t* fonts, const face_t* face, const face_layout_t* layout,
                        const face_state_t* state, const face_target_t* target);
// The items alone, moved by (-dx, -dy).
bool face_render_items(const face_fonts_t* fonts, const face_t* face, const face_layout_t* layout,
                       const face_state_t* state, const face_target_t* target, double dx, double dy);

// The whole picture (layout width x height) in the default state.
bool face_render_image(const face_t* face, const face_layout_t* layout, uint32_t* pixels);
// The face inside the rectangle with layout key `key` pressed, into
// rect->w x rect->h pixels; false for an empty rectangle or when the
// picture could not be made whole (it must then not be used).
bool face_render_pressed_key(const face_t* face, const face_layout_t* layout, int32_t key, const render_rect_t* rect,
                             uint32_t* pixels);
// The switch's area with switch row `row` at `position` (the others at
// their defaults), into area width x height pixels.
bool face_render_switch(const face_t* face, const face_layout_t* layout, int32_t row, int32_t position,
                        uint32_t* pixels);
// The printer paper's pictures of a face: the strip (the paper rectangle and
// what the print head sweeps, within the picture) with the face beneath the
// paper (background included, opaque) and the face parts after the print
// head drawn over it (premultiplied, transparent elsewhere); the print head's
// artwork in its cover rectangle at rest (premultiplied); and the head's
// geometry: the paper's left edge and width (168 dot columns), the y where
// the paper leaves the printer and the pixels per dot row. The pixel buffers
// are owned (face_paper_layers_free).
struct face_paper_layers_t {
  bool present;
  face_px_rect_t strip;
  face_px_rect_t head;
  int32_t paper_x, paper_width;
  double exit_y, row_height;
  uint32_t* under;       // strip.w x strip.h
  uint32_t* head_layer;  // head.w x head.h
  uint32_t* over;        // strip.w x strip.h
};
// The layers in the default state; true without drawing (present false)
// when the face has no paper or no print head. False when the paper
// rectangle is empty or leaves the picture, the print head's cover is empty
// or starts above the paper, the paper overlaps the display, the paper
// button, a key or a switch's area, or memory runs out (nothing is kept).
bool face_render_paper_area(const face_t* face, const face_layout_t* layout, face_paper_layers_t* out);
void face_paper_layers_free(face_paper_layers_t* layers);

// Annunciator `index` as an alpha mask of its rectangle's size (colour 0,
// alpha = coverage); false when it could not be made whole.
bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels);
// Every annunciator label in one alpha mask of the display's size.
bool face_render_text_alpha(const face_t* face, const face_layout_t* layout, uint32_t* pixels);

// The ink boxes of text items (any other kind gets its point): the glyph
// boxes, refined by drawing the text at four times its size and keeping the
// pixels at least half lit, in quarter pixels; a text without glyph boxes
// gets its point. False when a font cannot be used or memory runs out.
struct face_text_box_t {
  double x0, y0, x1, y1;
};
bool face_measure_text(const face_t* face, const face_layout_item_t* items, int64_t count, face_text_box_t* boxes);
// The ink box of annunciator `index`'s label in picture coordinates (all
// zero without ink): drawn over the display, or for the overhang over three
// times its rectangle about its centre, so that ink beyond it counts.
bool face_text_bounds(const face_t* face, const face_layout_t* layout, int32_t index, face_px_rect_t* box);
bool face_text_overhang_bounds(const face_t* face, const face_layout_t* layout, int32_t index, face_px_rect_t* box);

// The outline of the first character of text in the font of weight 0..3 as
// path commands (move, line and quadratic steps keep their kinds, others
// become cubic), scaled so that the font's cap height becomes size, with the
// glyph box's left edge at x and the baseline at y. Writes at most capacity
// commands and returns how many; the box's width at that scale in *width.
// 0 for an empty text, another weight, a character without a glyph or a
// glyph with an empty box.
int32_t face_glyph_to_path(const face_t* face, int32_t weight, const char* text, double size, double x, double y,
                           face_path_cmd_t* out, int32_t capacity, double* width);

// The fonts of the four slots and every text's glyphs; false with the
// message in text.
bool face_fonts_validate(const face_t* face, const char* path, char* text, size_t size);
// The text's advance in the face's regular font at a size; 0 when the
// font cannot be used.
double face_text_advance(const face_t* face, const char* text, double size);
// Installs the font checks and text widths into face loading.
void face_raster_install();
