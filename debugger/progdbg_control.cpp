// While the program debugger holds the calculator at a step, its R/S key
// continues the program under the debugger and its SST key steps it; a run
// or step asked for while the calculator is idle presses those keys.
#include "debugger/progdbg_control.h"

#include <cstdlib>

#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/usercode.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keymap/keymap.h"
#include "programs/keyrun/key_calc.h"
#include "programs/keyrun/key_runner.h"

namespace {

const keycode_desc_t* descriptor(const key_calc_t* calc) { return keycode_model_find(key_calc_model(calc)); }

const keymap_t* key_map(const key_calc_t* calc) { return keymap_model_find(key_calc_model(calc)); }

// The two key codes of an SST made of two keys ("25 24"); false otherwise.
bool sst_pair(const keycode_desc_t* desc, int32_t* first, int32_t* second) {
  // Only text of exactly two numbers counts as a pair. A single key or further text after the
  // second number gives false and leaves the outputs unset, so they may be read only after true.
  if (!desc || !desc->sst_keys) return false;
  char* end = nullptr;
  long a = strtol(desc->sst_keys, &end, 10);
  if (end == desc->sst_keys || *end != ' ') return false;
  char* rest = end;
  long b = strtol(rest, &end, 10);
  if (end == rest || *end) return false;
  *first = (int32_t)a;
  *second = (int32_t)b;
  return true;
}

}  // namespace

bool progdbg_press_keys(const key_calc_t* calc, bool step) {
  const keycode_desc_t* desc = descriptor(calc);
  uint32_t rate = key_calc_instruction_rate(calc);
  // A model without its own timing presses for a twelfth of the instruction rate and settles for a
  // quarter of it: a rate of 1200 gives 100 and 300.
  uint32_t press = desc && desc->press_cycles ? (uint32_t)desc->press_cycles : rate / 12;
  uint32_t settle = desc && desc->settle_cycles ? (uint32_t)desc->settle_cycles : rate / 4;
  key_runner_t runner;
  key_runner_init(&runner, calc, desc, press, settle);
  if (step && desc && desc->sst_keys) return key_runner_keys(&runner, desc->sst_keys);
  return key_runner_press(&runner, keymap_code_by_name(runner.map, step ? "SST" : "R/S"));
}

bool progdbg_request(const key_calc_t* calc, int32_t mode, uint64_t key) {
  sim_t* sim = calc->sim;
  sim_recorder_t* rec = usercode_attach(sim);
  if (!rec || !rec->program_memory) return false;
  // These flags are read before usercode_step_start, so they describe the stop from which the
  // request came.
  bool at_step = rec->stop_decided || rec->in_step;
  bool key_started = rec->stop_decided && rec->key_started_step;
  if (!usercode_step_start(sim, mode, key)) return false;
  rec->run_pending[0] = key_started;
  // A program held at a step goes on without a key press; R/S or SST is pressed only when no step
  // was in progress.
  if (at_step) return true;
  rec->key_started_step = mode == 1;
  if (mode == 1) rec->step_mode = 0;  // the calculator's SST makes exactly one step
  bool pressed = progdbg_press_keys(calc, mode == 1);
  if (!rec->in_step) sim_stopwatch_stop(sim);
  // A failed key press still counts as success when the simulator is no longer running.
  return pressed || !sim_running(sim);
}

bool progdbg_take_key(const key_calc_t* calc, int32_t code) {
  sim_t* sim = calc->sim;
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  if (!rec || !rec->program_memory) return false;
  bool stopped = rec->stop_decided && !sim_running(sim);
  if (rec->in_step && !stopped) return false;
  const keymap_t* map = key_map(calc);
  bool sst = code == keymap_code_by_name(map, "SST");
  int32_t first, second;
  if (sst_pair(descriptor(calc), &first, &second)) {
    // The first key of a two-key SST is remembered, and kept from the calculator while stopped.
    // The second counts as SST only if that memory is set, and another key arriving here clears
    // it.
    if (code == first) {
      rec->pair_key_seen = 1;
      return stopped;
    }
    sst = rec->pair_key_seen && code == second;
    rec->pair_key_seen = 0;
  }
  if (stopped) {
    if (code == keymap_code_by_name(map, "R/S")) return progdbg_request(calc, 0, 0);
    if (sst) return progdbg_request(calc, 1, 0);
    return false;
  }
  // Outside a stop the calculator handles the key itself; this notes whether an SST starts what
  // follows.
  rec->key_started_step = sst;
  return false;
}

void progdbg_resume(const key_calc_t* calc) {
  sim_t* sim = calc->sim;
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  if (!rec || !rec->run_pending[0] || rec->in_step || !sim_running(sim)) return;
  // Cleared before the press, so one request presses R/S once even if pressing leads back here.
  rec->run_pending[0] = 0;
  progdbg_press_keys(calc, false);
}
