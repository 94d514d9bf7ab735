// What the link tests share: the platform's link layer with a clock the
// test moves, and an HP-41 test machine with its HP-IL controller chip and
// printer chip.
#pragma once
#include <cstdint>

#include "hpil/link_io.h"

struct sim_t;
struct chip_t;

// While it lives, links open on the platform's sockets and serial ports
// but read the time from `now` (milliseconds).
struct link_test_clock_t {
  static uint64_t now;
  link_io_t io;
  const link_io_t* previous;
  link_test_clock_t();
  ~link_test_clock_t();
};

// The HP-IL chip is made a listener (R0 bit 4), so that a data frame that
// comes back stays in R2 instead of being passed on.
struct link_test_hp41_t {
  sim_t* sim = nullptr;
  chip_t* hpil = nullptr;
  chip_t* printer = nullptr;
  link_test_hp41_t();
  ~link_test_hp41_t();
};
