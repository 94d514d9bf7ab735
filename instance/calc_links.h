// A calculator window's links in its run loop and at its close.
#pragma once
#include <cstdint>

struct calc_t;

// Runs n instructions; with both an HP-IL TCP link and an HP-IL port chip,
// paced by the frames out on the link (hpil_tcp_run_paced) on the
// calculator's clock.
void hpil_run_paced(calc_t* calc, int64_t n);
// Shuts down every link of the calculator (serial printer, both UDP links,
// PIL-Box, TCP) and forgets them.
void calc_close_links(calc_t* calc);
