// Placeholder until KML skins are in the build: instances are opened from
// their definitions alone and have no skin.
#include "core/calc/calc.h"
#include "core/calc/calc_skin.h"
#include "core/calcdef/calcdef.h"

const char* calc_skin_model(const calc_t* calc) {
  if (!calc || !calc->sim || !calc->sim->calcdef) return nullptr;
  return calcdef_get_model(calc->sim->calcdef);
}

bool calc_skin_has_paper_button(const calc_t* calc) { return false; }

bool calc_skin_suits(const calc_t* calc, sim_t* sim) { return true; }

void calc_skin_free(calc_t* calc) { calc->skin = nullptr; }
