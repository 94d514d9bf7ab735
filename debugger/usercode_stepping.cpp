// Stopping at user-program steps: the arrival test at the firmware's step
// addresses, the per-instruction decision by step mode and program-step
// breakpoint, the step commands and the breakpoint list.
#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/debug/usercode_hooks.h"
#include "core/sim/sim.h"
#include "debugger/usercode.h"

namespace {

// Looks up an existing record and never makes one. The record is handed out even when no row is
// attached, which usercode_shown_step relies on.
const usercode_desc_t* attached_row(sim_t* sim, sim_recorder_t** rec_out = nullptr) {
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  if (rec_out) *rec_out = rec;
  return rec ? (const usercode_desc_t*)rec->program_memory : nullptr;
}

// The step number when the firmware begins a step with an enabled
// breakpoint at the address; the run loop's breakpoint test asks it.
uint32_t step_point(sim_t* sim, uint32_t address) {
  sim_recorder_t* rec;
  if (!attached_row(sim, &rec) || rec->program_breakpoints_off) return 0;
  uint64_t k = usercode_step_arrival(sim, address);
  return program_key_step(k) && program_breakpoint_state(sim, k) == 1 ? program_key_step(k) : 0;
}

// Static because usercode_attach hands its address to the run loop's hooks.
const usercode_step_ops_t step_ops = {
    .step_check = usercode_step_check,
    .step_point = step_point,
};

uint32_t step_limit(const usercode_desc_t* row, uint64_t key) {
  return program_key_position(key) > 65535 ? (uint32_t)USERCODE_ROM_PROGRAM_LIMIT : row->size;
}

// Orders by position first and step second: position 0, step 50 comes before position 1, step 2.
// program_breakpoint_set keeps the list in this order.
bool key_before(const program_breakpoint_t& b, uint64_t key) {
  uint32_t p = program_key_position(key), s = program_key_step(key);
  return b.position < p || (b.position == p && b.step < s);
}

}  // namespace

sim_recorder_t* usercode_attach(sim_t* sim) {
  sim_recorder_t* rec = sim ? sim_recorder_create(sim) : nullptr;
  // The row is attached once, and only after the ROM words match. The record is returned even
  // without a row, so callers must look at program_memory before stepping.
  if (rec && !rec->program_memory && usercode_desc_usable(sim)) {
    usercode_set_step_ops(&step_ops);
    rec->program_memory = usercode_desc_find(sim);
  }
  return rec;
}

uint64_t usercode_step_arrival(sim_t* sim, uint32_t a) {
  const usercode_desc_t* row = attached_row(sim);
  if (!row || a == 0) return 0;
  for (int i = 0; i < USERCODE_STEP_ADDRESSES && row->step_addresses[i]; i++) {
    if (row->step_addresses[i] != a) continue;
    // The same address in another bank is different code, so the bank in effect must be the row's.
    if (sim_effective_bank(sim, a) != row->bank) return 0;
    rom_word_t word = 0;
    if (!sim_read_rom(sim, (uint8_t)row->bank, a, &word) || word != row->expected_words[i]) return 0;
    if (row->kind == 2 || row->kind == 8 || row->kind == 11) {
      uint64_t s = 0;
      chip_t* cpu = sim_get_next_chip(sim, nullptr);
      int reg = cpu ? sim_find_chip_register(sim, cpu, "s") : -1;
      // For these kinds reaching the address is not enough: the low three bits of s must also be 2
      // or 4, otherwise it is not the start of a step.
      if (reg < 0 || !sim_read_register(sim, cpu, reg, 0, &s) || ((s & 7) != 2 && (s & 7) != 4)) return 0;
    }
    return program_current_step(sim, row, true);
  }
  return 0;
}

// Works in two phases: the done address closes the step in progress, and a step address opens the
// next one. Opening a step records its key and cycle count, then decides by mode and breakpoint
// whether to stop.
bool usercode_step_check(sim_t* sim, uint32_t a) {
  sim_recorder_t* rec;
  const usercode_desc_t* row = attached_row(sim, &rec);
  if (!row) return false;
  bool run_pending = rec->run_pending[0];
  if (row->step_done_address && a == row->step_done_address && rec->in_step) {
    // The key after the step is saved so that usercode_shown_step can tell whether the pointer has
    // moved since. A pending run keeps its mode and stopwatch, because its first arrival is still
    // to come.
    rec->follow_live = !rec->key_started_step;
    rec->key_after_step = program_current_step(sim, row, false);
    if (!run_pending) sim_stopwatch_stop(sim);
    rec->in_step = 0;
    rec->key_started_step = 0;
    if (!run_pending) rec->step_mode = 0;
  }
  uint64_t k = usercode_step_arrival(sim, a);
  // Most instructions leave here, with the step mode and the skip flag still waiting for the next
  // arrival.
  if (program_key_step(k) == 0) return false;
  if (run_pending) {
    rec->key_started_step = 0;
    rec->run_pending[0] = 0;
  }
  if (!rec->stopwatch_running) sim_stopwatch_start(sim);
  rec->in_step = 1;
  rec->arrival_key = k;
  rec->arrival_cycles = sim_get_cycle_count(sim);
  bool bp = !rec->program_breakpoints_off && program_breakpoint_state(sim, k) == 1;
  bool stop = bp;
  switch (rec->step_mode) {
    case 1: stop = true; break;
    // Started at depth 1, a call raises the depth to 2 and its steps run through; the arrival back
    // at depth 1 stops. A breakpoint inside the subroutine still stops.
    case 2: stop = (!rec->skip_first_arrival && rec->start_depth >= program_return_depth(sim, row->kind)) || bp; break;
    // The depth must fall below the starting one, so returns from deeper calls made on the way out
    // don't stop.
    case 3: stop = program_return_depth(sim, row->kind) < rec->start_depth || bp; break;
    case 4: stop = k == rec->target_key || bp; break;
    default: break;
  }
  rec->skip_first_arrival = 0;
  rec->stop_decided = stop;
  return stop;
}

bool usercode_step_start(sim_t* sim, int32_t mode, uint64_t target) {
  sim_recorder_t* rec = usercode_attach(sim);
  const usercode_desc_t* row = rec ? (const usercode_desc_t*)rec->program_memory : nullptr;
  if (!row || mode < 0 || mode > 4) return false;
  uint32_t d = program_return_depth(sim, row->kind);
  if (mode == 3 && d == 0) return false;
  // Read before stop_decided is cleared below, since the skip flag depends on where execution
  // stood when the command came.
  bool at_step = rec->stop_decided || rec->in_step;
  sim_defer_break_continue(sim);
  sim_stopwatch_start(sim);
  rec->stop_decided = 0;
  rec->start_depth = d;
  rec->target_key = target;
  rec->step_mode = mode;
  // When no step has begun yet, the first arrival is the very step to be stepped over, so it must
  // not count as the stop.
  rec->skip_first_arrival = mode == 2 && !at_step;
  return true;
}

bool usercode_can_step_out(sim_t* sim) {
  const usercode_desc_t* row = attached_row(sim);
  return row && program_return_depth(sim, row->kind) != 0;
}

uint64_t usercode_current_key(sim_t* sim) {
  const usercode_desc_t* row = attached_row(sim);
  return row ? program_current_step(sim, row, false) : 0;
}

// While a step is open or stopped at, the key from its arrival is shown, since the firmware may
// already have moved the pointer. After the step that key stays until the live key differs;
// follow_live then latches and the live key is shown.
uint64_t usercode_shown_step(sim_t* sim) {
  sim_recorder_t* rec;
  attached_row(sim, &rec);
  uint64_t c = usercode_current_key(sim);
  if (!rec || rec->arrival_cycles == 0) return c;
  if (rec->stop_decided || rec->in_step || (!rec->follow_live && c == rec->key_after_step)) return rec->arrival_key;
  rec->follow_live = 1;
  return c;
}

int program_breakpoint_state(sim_t* sim, uint64_t key) {
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  int i = program_breakpoint_find(rec, key);
  if (i < 0) return 0;
  return rec->program_breakpoints[i].enabled ? 1 : 2;
}

bool program_breakpoint_set(sim_t* sim, uint64_t key, bool on) {
  const usercode_desc_t* row = usercode_desc_find(sim);
  if (!row || !usercode_desc_usable(sim)) return false;
  // Unsigned subtraction turns step 0 into a huge number, so one comparison rejects both ends:
  // with 49 steps, 49 passes as 48, while 50 and 0 fail.
  if (program_key_step(key) - 1u >= step_limit(row, key)) return false;
  sim_recorder_t* rec = sim_recorder_create(sim);
  if (!rec) return false;
  int i = program_breakpoint_find(rec, key);
  if (i >= 0) {
    if (on) {
      rec->program_breakpoints[i].enabled = 1;
    } else {
      // Closes the gap so that the list stays sorted and dense.
      memmove(&rec->program_breakpoints[i], &rec->program_breakpoints[i + 1],
              (rec->program_breakpoint_count - (uint32_t)i - 1) * sizeof(program_breakpoint_t));
      rec->program_breakpoint_count--;
    }
    return true;
  }
  // Switching off a breakpoint that isn't there reports false. The capacity test also guarantees
  // room for the shift by one below.
  if (!on || rec->program_breakpoint_count >= PROGRAM_BREAKPOINT_MAX) return false;
  uint32_t at = 0;
  while (at < rec->program_breakpoint_count && key_before(rec->program_breakpoints[at], key)) at++;
  memmove(&rec->program_breakpoints[at + 1], &rec->program_breakpoints[at],
          (rec->program_breakpoint_count - at) * sizeof(program_breakpoint_t));
  rec->program_breakpoints[at] = {program_key_position(key), program_key_step(key), 1};
  rec->program_breakpoint_count++;
  return true;
}

// Cycles through three states: absent becomes enabled, enabled becomes disabled, and disabled is
// removed, because set is then called with on false.
bool program_breakpoint_toggle(sim_t* sim, uint64_t key) {
  sim_recorder_t* rec = sim ? sim_recorder_get(sim) : nullptr;
  int i = program_breakpoint_find(rec, key);
  if (i >= 0 && rec->program_breakpoints[i].enabled) {
    rec->program_breakpoints[i].enabled = 0;
    return true;
  }
  return program_breakpoint_set(sim, key, i < 0);
}
