// Test machines for the register and memory tools: a Nut calculator (an
// HP-41 or a Voyager) or a Classic one built from a small definition, with
// a debug target whose host gives a display text and records key presses,
// and a way to make chosen RAM writes fail.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/sim/processor_ops.h"
#include "debugger/debug_target.h"

struct sim_t;

struct report_machine_t {
  sim_t* sim = nullptr;
  std::string skin_model;
  std::string display;                 // what the host says the display shows
  std::vector<int32_t> keys;           // key codes pressed, in order
  std::function<void(int32_t)> on_key;  // runs at each key press
  std::set<int> failing;               // RAM writes to these registers fail
  int writes_left = -1;                // RAM writes that succeed before all fail (-1: no limit)
  debug_host_ops_t host;
  debug_target_t target;
  processor_ops_t ops;

  // platform "coconut" or "voyager"; ram registers from 0.
  report_machine_t(const char* platform, const char* definition_model, const char* skin, uint32_t ram);
  // A Classic machine of the model with `ram` registers and the processor
  // variant's flags.
  static report_machine_t* classic(const char* model, uint32_t ram, uint32_t variant);
  ~report_machine_t();
  report_machine_t(const report_machine_t&) = delete;
  report_machine_t& operator=(const report_machine_t&) = delete;

  void set_ram(int reg, uint64_t value);
  uint64_t ram(int reg) const;
  void set_named(const char* name, uint64_t value);
  uint64_t named(const char* name) const;
  // Makes RAM writes go through the failure rules above.
  void guard_writes();

 private:
  report_machine_t() = default;
  void bind();
};
