// What the calculator reads of its KML skin.
#include "instance/calc_skin.h"

#include "core/calcdef/calcdef.h"
#include "instance/calc.h"
#include "instance/calc_open.h"
#include "skins/kml_skin.h"

namespace {

// Null covers both a missing simulator and one without a definition, so the callers need no test
// of their own.
const char* definition_model(const sim_t* sim) {
  if (!sim || !sim->calcdef) return nullptr;
  return calcdef_get_model(sim->calcdef);
}

}  // namespace

const char* calc_skin_model(const calc_t* calc) {
  if (!calc) return nullptr;
  // A skin that names no model counts like no skin here and falls through to the definition.
  if (calc->skin && calc->skin->model) return calc->skin->model;
  return definition_model(calc->sim);
}

bool calc_skin_has_paper_button(const calc_t* calc) { return calc && calc->skin && calc->skin->paper_button.given; }

// The simulator is a parameter of its own, so one that is not calc->sim can be tested as well.
bool calc_skin_suits(const calc_t* calc, sim_t* sim) {
  if (!calc || !calc->skin) return true;
  return calc_models_match(calc->skin->model, definition_model(sim));
}

// Unlike the readers above, this needs a calculator. Clearing the pointer makes later skin tests
// see none.
void calc_skin_free(calc_t* calc) {
  kml_free(calc->skin);
  calc->skin = nullptr;
  face_skin_state_free(&calc->faces);
}

void calc_skin_apply_switches(const calc_t* calc, sim_t* sim) {
  if (!calc->skin || !sim) return;
  // An empty switch slot leaves that switch of the simulator as it was.
  for (int i = 0; i < KML_SWITCHES; i++) {
    const kml_switch_t* sw = calc->skin->switches[i];
    if (sw) sim_set_switch(sim, i, (uint8_t)sw->default_position);
  }
}

void calc_skin_set_switches(calc_t* calc) { calc_skin_apply_switches(calc, calc->sim); }
