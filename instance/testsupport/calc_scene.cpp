/*
 * Builds calculator windows around a calc_t, either from KML text over a one-colour base picture
 * or from a KML file with its own pictures. Both ways start from a blank calculator with no mouse
 * key held and the repaint flag set, and both end in calc_scene_free. The class passes its
 * simulator and key calls on to the free functions, so windows made either way behave alike.
 */
#include "instance/testsupport/calc_scene.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/testsupport/fake_processor.h"
#include "instance/frame/display_layout.h"
#include "render/frame/render_state.h"
#include "skins/kml_skin.h"

kml_picture_t scene_picture(int32_t width, int32_t height, uint32_t fill) {
  kml_picture_t p{static_cast<uint32_t*>(malloc(size_t(width) * size_t(height) * 4)), width, height};
  // The product is taken in 64 bits, so a large width and height cannot overflow the loop bound.
  for (int64_t i = 0; i < int64_t(width) * height; i++) p.pixels[i] = fill;
  return p;
}

kml_picture_t scene_picture(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
  kml_picture_t p = scene_picture(width, height, 0u);
  // A list shorter than the picture leaves the remaining pixels 0, and a longer one is cut at the
  // picture's size.
  memcpy(p.pixels, pixels.data(), std::min(pixels.size(), size_t(width) * size_t(height)) * 4);
  return p;
}

calc_scene::calc_scene(const std::string& kml, int32_t width, int32_t height, uint32_t fill) {
  calc_ = calc_alloc();
  calc_->mouse_key = CALC_NO_KEY;
  kml_diag_t diag = {};
  diag.silent = true;
  calc_->skin = kml_load_memory(kml.data(), kml.size(), &diag);
  // A failed parse leaves the skin null, but the picture and frame are still made; callers check
  // ok() first.
  if (!calc_->skin) error_ = diag.first_message;
  calc_->render.images.base = scene_picture(width, height, fill);
  render_frame_alloc(&calc_->render);
  calc_->repaint = 1;
}

calc_scene::~calc_scene() { calc_scene_free(calc_); }

uint32_t calc_scene::pixel(int32_t x, int32_t y) const {
  // Rows are packed without padding: with a base 100 wide, pixel (3, 2) is word 203.
  return calc_->render.frame[int64_t(y) * calc_->render.images.base.width + x];
}

sim_t* calc_scene::add_sim() { return calc_scene_attach_sim(calc_); }

void calc_scene::hold_key(int32_t code) { calc_scene_hold_key(calc_, code); }

sim_t* calc_scene_attach_sim(calc_t* calc) {
  if (!calc->sim) calc->sim = fake_sim_new(nullptr, ARCH_NUT);
  return calc->sim;
}

void calc_scene_hold_key(calc_t* calc, int32_t code) {
  if (calc->key_queue_length >= CALC_KEY_QUEUE_MAX) return;
  key_entry_t& e = calc->key_queue[calc->key_queue_length++];
  // The length has already grown by one, so the first key queued gets 1001 and the second 1002.
  e = {1000 + calc->key_queue_length, code, 0, 0.0};
}

calc_t* calc_scene_open_skin(const char* kml_path, std::string* error) {
  calc_t* calc = calc_alloc();
  calc->mouse_key = CALC_NO_KEY;
  calc->repaint = 1;
  const char* why = nullptr;
  calc->skin = kml_load(kml_path);
  // The first step that fails gives the reason and keeps the later ones from running. The atlas
  // step is skipped for a skin with matrix columns.
  if (!calc->skin) why = "the KML file cannot be read";
  else if (calc->skin->face) why = "face skins are not supported";
  else if (!kml_load_images(&calc->render.images, calc->skin, kml_path)) why = "the skin's pictures cannot be loaded";
  else if (!render_frame_alloc(&calc->render)) why = "no memory for the frame";
  else if (calc->skin->matrix_cols <= 0 && !display_prepare(calc)) why = "the display atlas cannot be built";
  if (!why) return calc;
  if (error) *error = why;
  calc_scene_free(calc);
  return nullptr;
}

void calc_scene_free(calc_t* calc) {
  if (!calc) return;
  calc->key_queue_length = 0;  // the keys were never pressed in the simulator
  calc_free(calc);
}
