// A calculator window's links in its run loop and at its close.
#pragma once
#include <cstdint>

struct calc_t;

// Runs n instructions; with both an HP-IL TCP link and an HP-IL chip, in
// slices of at most 4 while polling the link, giving up after 12 ms.
void hpil_run_paced(calc_t* calc, int64_t n);
// Shuts down every link of the calculator (serial printer, both UDP links,
// PIL-Box, TCP) and forgets them.
void calc_close_links(calc_t* calc);
