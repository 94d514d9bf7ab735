// Running instructions paced by an HP-IL TCP link, and closing a window's links.
#include "instance/calc_links.h"

#include "core/util/clock.h"
#include "hpil/hpil_links.h"
#include "instance/calc.h"

constexpr int64_t PACED_SLICE = 4;
constexpr uint64_t PACED_LIMIT_US = 12000;

void hpil_run_paced(calc_t* calc, int64_t n) {
  sim_t* sim = calc->sim;
  if (!calc->tcp_link || !calc->hpil_chip) {
    sim_advance(sim, n);
    return;
  }
  uint64_t start = get_microseconds();
  while (n > 0 && sim->run_flag) {
    int64_t k = n < PACED_SLICE ? n : PACED_SLICE;
    sim_advance(sim, k);
    n -= k;
    hpil_tcp_poll(calc->tcp_link);
    if (get_microseconds() - start >= PACED_LIMIT_US) break;
  }
}

void calc_close_links(calc_t* calc) {
  printer_link_close(calc->serial_printer_link);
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
