#include "native/capabilities.h"

#include "core/lp_board/panamatik.h"
#include "hp75/hp75_services.h"
#include "instance/calc.h"

bool calc_has_beeper(calc_t* calc) {
  if (!calc || !calc->sim) return false;
  return calc->sim->platform == PLATFORM_COCONUT || is_hp75(calc) || panamatik_present(calc->sim);
}
