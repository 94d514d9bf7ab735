// Cricket simulators for tests, made from a definition text with an
// assembled program. Display hand-overs are recorded in the fixture, and
// the fixture's own clocks can stand in for the computer's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/cricket/cricket_state.h"

struct cricket_options_t {
  uint32_t variant = 0;
  uint32_t rom_base = 0;  // the ROM memory: rom_size words from rom_base
  uint32_t rom_size = 4096;
  std::string calcdef_xml;  // more elements inside calcdef (keyboard ...)
};

struct cricket_fixture_t {
  sim_t* sim = nullptr;
  cricket_state_t* st = nullptr;
  int display_count = 0;          // display hand-overs
  std::vector<uint64_t> display;  // the last one
  std::string definition;
  // The stand-in clocks (cricket_fake_clock).
  double wall = 0, monotonic = 0;
  cricket_host_clock_t clock = {};
};

// Assembles the source and opens the simulator; false (with the reason on
// stderr) when either fails.
bool cricket_open(cricket_fixture_t* fx, const char* source, const cricket_options_t& options = {});
void cricket_close(cricket_fixture_t* fx);
// Puts the fixture's clocks in place of the computer's, starting at the
// given wall-clock and monotonic seconds; tests then move fx->wall and
// fx->monotonic.
void cricket_fake_clock(cricket_fixture_t* fx, double wall, double monotonic);
// Runs n steps through the run loop's stepping (one run slice), starting
// the simulator when it is stopped.
void cricket_advance(cricket_fixture_t* fx, int64_t n);

// A 12-digit register from a number (digit 11 in the top nibble), and back.
void cricket_set_reg(uint8_t* reg, uint64_t value);
uint64_t cricket_get_reg(const uint8_t* reg);
