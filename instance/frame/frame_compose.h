// Composing the calculator window's picture, the frame, from the base
// picture and the calculator's visible state.
#pragma once
#include <cstdint>

struct calc_t;
struct kml_skin_t;
struct paper_t;
struct render_state_t;
struct face_paper_layers_t;

// Recomposes the frame when the repaint flag is set (or redraws only the
// paper when only the paper changed); false when there was nothing to do.
// A frame that a painter could not finish gets content version 0 and the
// repaint flag stays set, so that it is composed again at the next paint.
bool render_compose_frame(calc_t* calc);

// The paper painter the composition calls (paper_render_in_face unless
// replaced; tests put one of their own in place). Returns the previous one;
// none puts the default back.
typedef bool (*frame_paper_painter_fn)(paper_t* paper, const kml_skin_t* skin, render_state_t* render,
                                       const face_paper_layers_t* area);
frame_paper_painter_fn render_set_paper_painter(frame_paper_painter_fn painter);

// The display colours of the window's skin: colour 0 (background, default
// 0xFFA5AF91) and colour 2 (foreground, default 0xFF000000).
uint32_t render_display_background(const calc_t* calc);
uint32_t render_display_foreground(const calc_t* calc);

// Stores a colour word into the frame; points outside are ignored.
void frame_set_pixel(calc_t* calc, int32_t x, int32_t y, uint32_t color);
// Composites a straight-alpha block over the base picture at (x, y); returns
// the number of rows that touched it.
int composite_argb_block(calc_t* calc, const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y);

// Size of a window's calculator picture: for a face skin the face's content
// size, else the picture size; 0 without a calculator.
int32_t backbuffer_width(const calc_t* calc);
int32_t backbuffer_height(const calc_t* calc);
// Size in pixels of the composed frame: a face skin's picture as it was
// built for the window (its client size), else the picture size; 0 without
// a calculator.
int32_t frame_width(const calc_t* calc);
int32_t frame_height(const calc_t* calc);

// Draws annunciator `index` of a face skin from the face's own mask; false
// when the face has none or it could not be made.
bool face_annunciator_blend(calc_t* calc, int32_t index, uint32_t color);
// The pressed picture of button slot `slot` of a face skin (cached), or none.
const uint32_t* pressed_key_bitmap(calc_t* calc, int32_t slot);
