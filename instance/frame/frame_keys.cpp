// Keys drawn pressed, and the pressed pictures of face keys.
#include <cstdlib>

#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/frame/frame_compose.h"
#include "instance/frame/frame_compose_steps.h"
#include "instance/hit_test.h"
#include "instance/machine_services.h"
#include "render/face/face_raster.h"
#include "render/frame/frame_paint.h"
#include "render/frame/render_state.h"
#include "render/pixel_blend.h"
#include "render/render_alloc.h"
#include "skins/face_services.h"
#include "skins/kml_skin.h"

namespace {

// The rectangle a pressed button covers: its cover rectangle when it has
// one, else its own.
render_rect_t pressed_rect(const kml_button_t* b) {
  // A cover width of 0 is what marks a button without a cover rectangle.
  if (b->cover_w != 0) return {b->cover_x, b->cover_y, b->cover_w, b->cover_h};
  return {b->offset.x, b->offset.y, b->size.w, b->size.h};
}

bool key_shown_pressed(calc_t* calc, int slot, const kml_button_t* button, const machine_services_t* machine) {
  // paper_button_key counts from 1, so slot 0 is key 1. This button follows the pending printer
  // state and ignores the mouse and held keys.
  if (slot + 1 == calc->skin->paper_button_key) return calc->printer_pending != 0;
  const int32_t code = skin_button_code(button);
  if (code == calc->mouse_key) return true;
  if (calc->sim && keys_is_held(calc, code)) return true;
  // The machine's hook is optional and is asked last, after the mouse key and the held keys.
  return machine->key_shown_held && machine->key_shown_held(calc, code);
}

}  // namespace

// Gives the face's pressed picture for a slot, rendering it on first use and keeping it in
// pressed_keys. The render state holds the pixels, so the caller must not free them. Null tells
// the caller to darken the key instead.
const uint32_t* pressed_key_bitmap(calc_t* calc, int32_t slot) {
  if (!calc || slot < 0 || slot >= RENDER_BUTTON_SLOTS || !calc->skin) return nullptr;
  render_state_t* r = &calc->render;
  if (r->pressed_keys[slot]) return r->pressed_keys[slot];
  const kml_button_t* button = slot < calc->skin->button_count ? calc->skin->buttons[slot] : nullptr;
  // face_key_of_slot also counts from 1, with 0 for no face key; the renderer gets the number less
  // 1.
  if (!r->face || !r->layout || !button || r->face_key_of_slot[slot] == 0) return nullptr;
  const render_rect_t rect = pressed_rect(button);
  if (rect.w <= 0 || rect.h <= 0) return nullptr;
  uint32_t* pixels = static_cast<uint32_t*>(render_alloc(size_t(rect.w) * size_t(rect.h), 4));
  if (pixels && face_render_pressed_key(r->face, r->layout, r->face_key_of_slot[slot] - 1, &rect, pixels)) {
    r->pressed_keys[slot] = pixels;
    return pixels;
  }
  // Not made (or not whole): never kept; the key is darkened from now on.
  free(pixels);
  // Clearing the number makes later calls stop at the check above, so a failed picture is not
  // allocated and rendered again at every repaint.
  r->face_key_of_slot[slot] = 0;
  return nullptr;
}

// Blends an annunciator's mask in the given colour straight into the frame. Every false return
// comes before the first pixel is written, so draw_annunciators can fall back to the skin's
// picture without drawing twice.
bool face_annunciator_blend(calc_t* calc, int32_t index, uint32_t color) {
  if (!calc) return false;
  render_state_t* r = &calc->render;
  render_rect_t rect;
  if (!r->face || !r->layout || !face_layout_annunciator(r->layout, index, &rect) || rect.w <= 0 || rect.h <= 0)
    return false;
  uint32_t* mask = static_cast<uint32_t*>(render_alloc(size_t(rect.w) * size_t(rect.h), 4));
  if (!mask || !face_annunciator_mask(r->face, r->layout, index, mask)) {
    free(mask);
    return false;
  }
  const int32_t width = r->images.base.width, height = r->images.base.height;
  for (int32_t j = 0; j < rect.h; j++)
    for (int32_t i = 0; i < rect.w; i++) {
      // Just the top byte of a mask pixel counts, as the blend's strength; the colour comes from
      // the caller.
      const uint32_t a = mask[int64_t(j) * rect.w + i] >> 24;
      const int64_t x = int64_t(rect.x) + i, y = int64_t(rect.y) + j;
      // The rectangle may reach past the frame, so each point is clipped; the 64-bit sums keep a
      // large offset from wrapping round into range.
      if (a == 0 || x < 0 || y < 0 || x >= width || y >= height) continue;
      uint32_t* dst = r->frame + y * width + x;
      *dst = blend_colors(*dst, color, a);
    }
  free(mask);
  return true;
}

void frame_compose_pressed_keys(calc_t* calc) {
  const machine_services_t* machine = calc_machine(calc);
  if (calc->mouse_key == CALC_NO_KEY && !calc->printer_pending && !machine->key_shown_held) return;
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  const int32_t width = r->images.base.width, height = r->images.base.height;
  for (int slot = 0; slot < skin->button_count && slot < KML_MAX_BUTTONS; slot++) {
    const kml_button_t* button = skin->buttons[slot];
    if (!button || !key_shown_pressed(calc, slot, button, machine)) continue;
    // The same rectangle sizes the cached picture in pressed_key_bitmap, so both must keep coming
    // from pressed_rect.
    const render_rect_t rect = pressed_rect(button);
    const uint32_t* picture = pressed_key_bitmap(calc, slot);
    if (picture)
      frame_draw_pressed_picture(r->frame, r->images.base.pixels, width, height, picture, rect.x, rect.y, rect.w,
                                 rect.h);
    else
      frame_darken_rect(r->frame, width, height, rect.x, rect.y, rect.w, rect.h);
  }
}
