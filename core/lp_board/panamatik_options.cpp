// Program-wide options of the LP boards: the board the settings act on and
// the supply conditions.
#include "core/lp_board/panamatik.h"

namespace {
sim_t* options_board = nullptr;
double supply_volts = 3.0;
double supply_temperature = 20.0;
}  // namespace

void panamatik_select_for_options(sim_t* sim) { options_board = panamatik_present(sim) ? sim : nullptr; }

bool panamatik_set_supply(double volts, double temperature) {
  if (!(volts >= 2.1 && volts <= 5.5) || !(temperature > -60.0 && temperature < 150.0)) return false;
  supply_volts = volts;
  supply_temperature = temperature;
  return true;
}

double panamatik_supply_volts() { return supply_volts; }
double panamatik_temperature() { return supply_temperature; }
