/*
 * Picks the text for the keyboard help: the machine's own function if its service table has one,
 * else the key map's text for the skin's model.
 */
#include "instance/calc_keymap_help.h"

#include "instance/calc.h"
#include "instance/machine_services.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"

// Gives an empty string, not null, when calculator, skin or model is absent, so the key map
// functions get a valid string.
static const char* skin_model(const calc_t* calc) {
  return calc && calc->skin && calc->skin->model ? calc->skin->model : "";
}

int keymap_mapping_text(const calc_t* calc, int mode, char* out, size_t size) {
  if (const auto mapping_text = calc_machine(calc)->mapping_text) return mapping_text(out, size);
  return keymap_describe(skin_model(calc), mode, out, size);
}

int keymap_keyboard_help(const calc_t* calc, int mode, char* out, size_t size) {
  if (const auto keyboard_help = calc_machine(calc)->keyboard_help) return keyboard_help(out, size);
  return keymap_list_text(skin_model(calc), mode, out, size);
}
