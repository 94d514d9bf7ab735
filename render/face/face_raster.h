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
// Annunciator `index` as an alpha mask of its rectangle's size (colour 0,
// alpha = coverage); false when it could not be made whole.
bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels);
// Every annunciator label in one alpha mask of the display's size.
bool face_render_text_alpha(const face_t* face, const face_layout_t* layout, uint32_t* pixels);

// The fonts of the four slots and every text's glyphs; false with the
// message in text.
bool face_fonts_validate(const face_t* face, const char* path, char* text, size_t size);
// The text's advance in the face's regular font at a size; 0 when the
// font cannot be used.
double face_text_advance(const face_t* face, const char* text, double size);
// Installs the font checks and text widths into face loading.
void face_raster_install();
