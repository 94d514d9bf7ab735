/*
 * Keeps the heap buffers of a render_state_t: the frame starts as a copy of the base picture, so
 * the images must be loaded before render_frame_alloc, and render_state_free zeroes the struct
 * last, leaving no stale pointer.
 */
#include "render/frame/render_state.h"

#include <cstdlib>
#include <cstring>

#include "render/dm/dm_display.h"
#include "render/frame/frame_paint.h"
#include "render/render_alloc.h"
#include "render/segments/segment_atlas.h"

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
  // The old frame goes first, so a failed call leaves a null frame.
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
