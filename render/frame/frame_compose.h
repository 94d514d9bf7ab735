// Composing the calculator window's picture, the frame, from the base
// picture and the calculator's visible state.
#pragma once
#include <cstdint>

struct calc_t;

// Recomposes the frame when the repaint flag is set (or redraws only the
// paper when only the paper changed); false when there was nothing to do.
// A frame that a painter could not finish gets content version 0 and the
// repaint flag stays set, so that it is composed again at the next paint.
bool render_compose_frame(calc_t* calc);

// The paper painter the composition calls (paper_render_in_face unless
// replaced; tests put one of their own in place). Returns the previous one;
// none puts the default back.
typedef bool (*frame_paper_painter_fn)(calc_t* calc);
frame_paper_painter_fn render_set_paper_painter(frame_paper_painter_fn painter);

// The display colours of the window's skin: colour 0 (background, default
// 0xFFA5AF91) and colour 2 (foreground, default 0xFF000000).
uint32_t render_display_background(const calc_t* calc);
uint32_t render_display_foreground(const calc_t* calc);

// Draws annunciator `index` of a face skin from the face's own mask; false
// when the face has none or it could not be made.
bool face_annunciator_blend(calc_t* calc, int32_t index, uint32_t color);
// The pressed picture of button slot `slot` of a face skin (cached), or none.
const uint32_t* pressed_key_bitmap(calc_t* calc, int32_t slot);
