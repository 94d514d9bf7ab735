// Running instructions paced by an HP-IL TCP link, and closing a window's links.
#include "instance/calc_links.h"

#include "hpil/hpil_links.h"
#include "instance/calc.h"
#include "instance/calc_run.h"

namespace {

// Adapter that gives the pacing code the calculator's clock through an untyped pointer, so
// `clock_data` in hpil_run_paced must be the calc_t itself.
uint64_t calc_clock_us(void* calc) { return calc_now_us((calc_t*)calc); }

}  // namespace

void hpil_run_paced(calc_t* calc, int64_t n) {
  sim_t* sim = calc->sim;
  if (!calc->tcp_link || !calc->hpil_chip) {
    sim_advance(sim, n);
    return;
  }
  const hpil_paced_target_t target = {
      .sim = sim,
      .port = calc->hpil_chip,
      .link = calc->tcp_link,
      .now_us = calc_clock_us,
      .clock_data = calc,
      .advance = sim_advance,
  };
  hpil_tcp_run_paced(&target, n);
}

void calc_close_links(calc_t* calc) {
  printer_link_close(calc->serial_printer_link);
  // Each field is cleared straight after its close because the run loop keeps passing the serial
  // printer, PIL-Box and TCP fields to their poll functions.
  calc->serial_printer_link = nullptr;
  for (int i = 0; i < CALC_UDP_LINKS; i++) {
    udp_link_close(calc->udp_links[i]);
    calc->udp_links[i] = nullptr;
  }
  pilbox_close(calc->pilbox_link);
  calc->pilbox_link = nullptr;
  hpil_tcp_close(calc->tcp_link);
  calc->tcp_link = nullptr;
}
