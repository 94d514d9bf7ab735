// The window's frame and base picture reached through the calculator.
#include "instance/calc.h"
#include "instance/frame/frame_compose.h"
#include "render/frame/frame_paint.h"
#include "image/pixels/argb_composite.h"
#include "skins/face_services.h"

// Goes to the composed frame, whereas composite_argb_block changes the base picture.
void frame_set_pixel(calc_t* calc, int32_t x, int32_t y, uint32_t color) {
  if (!calc) return;
  render_state_t* r = &calc->render;
  frame_store_pixel(r->frame, r->images.base.width, r->images.base.height, x, y, color);
}

// Returns 0 without touching anything when the calculator, the source pixels or the base picture
// is absent.
int composite_argb_block(calc_t* calc, const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
  if (!calc || !pixels || !calc->render.images.base.pixels) return 0;
  kml_picture_t* base = &calc->render.images.base;
  return composite_argb_over(base->pixels, base->width, base->height, pixels, width, height, x, y);
}

// With a face this is the face's content width, which need not equal the base picture's; code that
// indexes frame pixels needs frame_width.
int32_t backbuffer_width(const calc_t* calc) {
  if (!calc) return 0;
  if (calc->render.face) return face_content_width(calc->render.face);
  return calc->render.images.base.width;
}

// Follows the same choice as backbuffer_width, so the pair describes one surface.
int32_t backbuffer_height(const calc_t* calc) {
  if (!calc) return 0;
  if (calc->render.face) return face_content_height(calc->render.face);
  return calc->render.images.base.height;
}

// Always the base picture's size, face or not; 0 without a calculator.
int32_t frame_width(const calc_t* calc) { return calc ? calc->render.images.base.width : 0; }

int32_t frame_height(const calc_t* calc) { return calc ? calc->render.images.base.height : 0; }
