// What the frame composition asks of the face rasteriser.
#pragma once
#include <cstdint>

struct face_t;
struct face_layout_t;
struct render_rect_t;

// The face inside the rectangle with layout key `key` pressed, into
// rect->w x rect->h pixels; false for an empty rectangle or when the
// picture could not be made whole (it must then not be used).
bool face_render_pressed_key(const face_t* face, const face_layout_t* layout, int32_t key, const render_rect_t* rect,
                             uint32_t* pixels);
// Annunciator `index` as an alpha mask of its rectangle's size (colour 0,
// alpha = coverage); false when it could not be made whole.
bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels);
