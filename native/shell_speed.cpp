/*
 * Holds the shell's speed choice for the whole process. The setters only store, so
 * calc_apply_speed must follow a change before the current calculator runs at it.
 */
#include "native/shell_speed.h"

#include "instance/calc_run.h"

namespace {
double multiplier = 1.0;
bool turbo;
calc_t* current;
}  // namespace

double shell_speed_multiplier() { return multiplier; }
void shell_set_speed_multiplier(double m) { multiplier = m; }
bool shell_turbo_held() { return turbo; }
void shell_set_turbo_held(bool held) { turbo = held; }
calc_t* shell_current_calc() { return current; }
void shell_set_current_calc(calc_t* calc) { current = calc; }

void calc_apply_speed() {
  if (current) set_speed_factor(current, calc_speed_for(multiplier, turbo));
}
