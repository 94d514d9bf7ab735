// Placeholder until the face rasteriser is built: nothing can be rendered,
// so pressed face keys are darkened and annunciators come from the
// annunciator image.
#include "render/face/face_render.h"

bool face_render_pressed_key(const face_t* face, const face_layout_t* layout, int32_t key, const render_rect_t* rect,
                             uint32_t* pixels) {
  return false;
}

bool face_annunciator_mask(const face_t* face, const face_layout_t* layout, int32_t index, uint32_t* pixels) {
  return false;
}
