// A processor family for tests of the calculator instance: every step counts
// one instruction, the program counter walks a loop (or sits in the idle
// loop of the model), and the processor chip records the events it gets
// (keys, flags, printer key) with the cycle count at which they came.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "instance/calc.h"

struct counting_event_t {
  uint64_t cycle;
  int event;
  int arg1;
  int arg2;
  bool operator==(const counting_event_t&) const = default;
};

struct counting_cpu_t {
  uint16_t pc;
  uint8_t inst_state;
  uint8_t awake;
  uint16_t loop_length;  // the pc runs 0 .. loop_length - 1 (0: 4096)
  uint8_t in_idle_loop;  // every step starts at the model's idle address ...
  uint64_t idle_from;    // ... or every step from this cycle count on (0: never)
};

// Events the processor chips received, in order, across all simulators.
extern std::vector<counting_event_t> counting_events;

const processor_ops_t* counting_family_ops();
counting_cpu_t* counting_cpu(sim_t* sim);
// A simulator maker for calc_set_sim_maker: the definition with this family.
sim_t* counting_sim_maker(const char* path, sim_display_fn display, void* data);

// A definition file written for a test (removed when the record goes away),
// and calculators opened from it with the counting family.
struct test_definition_t {
  std::string path;
  explicit test_definition_t(const std::string& text);
  ~test_definition_t();
  test_definition_t(const test_definition_t&) = delete;
  test_definition_t& operator=(const test_definition_t&) = delete;
};

// The text of a definition: the architecture, platform, model and clock, a
// processor chip, optional extra chips, keys 1..n mapped to hardware codes
// 0x10 + n, and the architecture variant bits.
std::string counting_definition(const char* arch, const char* platform, const char* model, double clock_hz,
                                int keys = 0, const std::string& extra = "", uint32_t arch_variant = 0);
// While it lives, calculators make their simulators with the counting
// family; the event log starts empty.
struct counting_family_scope_t {
  calc_sim_maker_fn previous;
  counting_family_scope_t();
  ~counting_family_scope_t();
  counting_family_scope_t(const counting_family_scope_t&) = delete;
  counting_family_scope_t& operator=(const counting_family_scope_t&) = delete;
};

// Opens the test definition (within a counting_family_scope_t: with the
// counting family).
inline calc_t* counting_calc_open(const test_definition_t& def) { return calc_open_definition(def.path.c_str()); }

// A calculator of the counting family opened from a definition of the
// architecture, platform, model and clock (4 keys), with a skin that names
// only the model; freed with the record. calc is none when the open failed.
struct counting_model_calc_t {
  counting_family_scope_t scope;
  test_definition_t def;
  calc_t* calc;
  counting_model_calc_t(const char* arch, const char* platform, const char* model, double clock_hz);
  ~counting_model_calc_t();
  counting_model_calc_t(const counting_model_calc_t&) = delete;
  counting_model_calc_t& operator=(const counting_model_calc_t&) = delete;
};
