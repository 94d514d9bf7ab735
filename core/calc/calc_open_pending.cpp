// Placeholder until the calculator instance opens KML skins itself: the skin,
// its definition (beside the faceplates or beside the skin), the machine
// from the definition, then the pictures, the display layout and the slide
// switches of a bitmap skin.
#include <cstdio>
#include <cstring>

#include "core/calc/calc.h"
#include "core/util/save_temp.h"
#include "render/frame/render_state.h"
#include "render/segments/display_layout.h"
#include "skins/kml_images.h"
#include "skins/kml_skin.h"
#include "skins/skin_catalog.h"
#include "skins/slide_switch.h"

calc_t* calc_open_model(const char* skin_path, const char* fallback) {
  if (!skin_path || !skin_path[0] || strlen(skin_path) > CALC_SKIN_PATH_MAX) return nullptr;
  kml_skin_t* skin = kml_load(skin_path);
  if (!skin || !skin->model || !skin->model[0] || skin->face) {
    kml_free(skin);
    return nullptr;
  }
  char definition[CALC_PATH_MAX];
  if (!faceplate_definition_path(skin_path, skin->model, definition, sizeof definition)) {
    const char* dot = strrchr(skin_path, '.');
    snprintf(definition, sizeof definition, "%.*s.vcd", (int)(dot ? dot - skin_path : (long)strlen(skin_path)),
             skin_path);
  }
  if (!is_regular_file(definition)) {
    if (!fallback || !is_regular_file(fallback)) {
      kml_free(skin);
      return nullptr;
    }
    snprintf(definition, sizeof definition, "%s", fallback);
  }
  calc_t* calc = calc_open_definition(definition);
  if (!calc) {
    kml_free(skin);
    return nullptr;
  }
  calc->hidden = 0;
  calc->skin = skin;
  if (!kml_load_images(&calc->render.images, skin, skin_path) || !render_frame_alloc(&calc->render) ||
      (skin->matrix_cols <= 0 && !display_prepare(calc))) {
    calc_free(calc);
    return nullptr;
  }
  for (int j = 0; j < KML_SWITCHES; j++)
    if (skin->switches[j]) sim_set_switch(calc->sim, j, (uint8_t)skin->switches[j]->default_position);
  switch_sync_from_ext_flag(calc->sim);
  calc->repaint = 1;
  return calc;
}

calc_t* calc_open(const char* skin_path) { return calc_open_model(skin_path, nullptr); }
