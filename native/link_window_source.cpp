/*
 * Fills a table with the calculator's simulator, chips and link slots, and hands the link windows
 * a function that does so. current_calc reads main_window_state.calc at each call, so a change of
 * calculator needs no second install.
 */
#include "native/link_window_source.h"

#include "core/hpil/hpil_port.h"
#include "hpil/link_windows.h"
#include "instance/calc.h"
#include "native/main_window_state.h"

namespace {

bool current_calc(link_window_calc_t* out) { return link_window_calc_of(main_window_state.calc, out); }

}  // namespace

bool link_window_calc_of(calc_t* calc, link_window_calc_t* out) {
  // On false, out is left as it was, so the result must be checked first.
  if (!calc || !calc_has_sim(calc)) return false;
  *out = {
      .sim = calc->sim,
      .port_chip = calc->hpil_chip,
      .printer_chip = calc->printer_chip,
      .ir_chip = calc->ir_chip,
      .is_hp75 = calc->hpil_chip && is_hp75_cpu_chip(calc->hpil_chip),
      .tcp = &calc->tcp_link,
      .pilbox = &calc->pilbox_link,
      .serial_printer = &calc->serial_printer_link,
      .udp_printer = &calc->udp_links[CALC_UDP_PRINTER],
      .udp_ir = &calc->udp_links[CALC_UDP_INFRARED],
  };
  return true;
}

void link_window_source_install() { link_windows_set_calc_source(current_calc); }
