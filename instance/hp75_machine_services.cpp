// The HP-75 services of the calculator instance that the machine answers.
#include "instance/calc.h"
#include "core/capricorn/capricorn.h"
#include "hp75/hp75_services.h"

void hp75_clock_from_host(calc_t* calc) {
  if (is_hp75(calc)) capricorn_clock_from_host(calc->sim);
}

void hp75_clear_modifiers(calc_t* calc) {
  if (is_hp75(calc)) capricorn_clear_latches(calc->sim);
}
