#include "render/frame/render_state.h"

#include <cstdlib>
#include <cstring>

#include "instance/calc.h"
#include "render/argb_composite.h"
#include "render/dm/dm_display.h"
#include "render/frame/frame_paint.h"
#include "render/render_alloc.h"
#include "render/segments/segment_atlas.h"
#include "skins/face_services.h"

void render_drop_pressed_keys(render_state_t* state) {
  for (uint32_t*& key : state->pressed_keys) {
    free(key);
    key = nullptr;
  }
}

void render_state_free(render_state_t* state) {
  if (!state) return;
  kml_image_set_free(&state->images);
  free(state->frame);
  segment_atlas_free(state->atlas);
  render_drop_pressed_keys(state);
  dm_cache_free(state->dm);
  memset(state, 0, sizeof *state);
}

bool render_frame_alloc(render_state_t* state) {
  free(state->frame);
  state->frame = nullptr;
  const kml_picture_t& base = state->images.base;
  if (!base.pixels || base.width < 1 || base.height < 1) return false;
  state->frame = static_cast<uint32_t*>(render_alloc(size_t(base.width) * size_t(base.height), 4));
  if (!state->frame) return false;
  memcpy(state->frame, base.pixels, size_t(base.width) * size_t(base.height) * 4);
  state->frame_version = 0;
  return true;
}

void frame_set_pixel(calc_t* calc, int32_t x, int32_t y, uint32_t color) {
  if (!calc) return;
  render_state_t* r = &calc->render;
  frame_store_pixel(r->frame, r->images.base.width, r->images.base.height, x, y, color);
}

int composite_argb_block(calc_t* calc, const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (!calc || !pixels || !calc->render.images.base.pixels) return 0;
  kml_picture_t* base = &calc->render.images.base;
  return composite_argb_over(base->pixels, base->width, base->height, pixels, width, height, x, y);
}

int32_t backbuffer_width(const calc_t* calc) {
  if (!calc) return 0;
  if (calc->render.face) return face_content_width(calc->render.face);
  return calc->render.images.base.width;
}

int32_t backbuffer_height(const calc_t* calc) {
  if (!calc) return 0;
  if (calc->render.face) return face_content_height(calc->render.face);
  return calc->render.images.base.height;
}
