// A bare Nut of the HP-41 platform with 32 data registers from 0 and a debug
// target on it; the tests write its ROM words.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/sim/sim.h"
#include "debugger/debug_target.h"

struct nut_debug_sim_t {
  sim_t* sim = nullptr;
  debug_target_t target;
  nut_debug_sim_t();
  ~nut_debug_sim_t();
  nut_debug_sim_t(const nut_debug_sim_t&) = delete;
  nut_debug_sim_t& operator=(const nut_debug_sim_t&) = delete;
  // Writes the words from the address on in bank 0 (a failed write fails the test).
  void words(uint32_t address, std::initializer_list<rom_word_t> list);
};
