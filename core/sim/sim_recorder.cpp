// The debugger record: histories, stopwatch, step-out checks, and the
// instruction hook through which the families report to it and to the trace.
#include "core/debug/sim_recorder.h"

#include <cstdlib>
#include <cstring>

#include <cstdio>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/util/clock.h"

static void recorder_instr_begin(sim_t* sim, bool first_word, uint8_t bank, uint32_t address, uint16_t word);
static void recorder_instr_end(sim_t* sim, uint32_t next_address);

// The recorder goes first, so the trace callback finds the current instruction already entered.
// The trace is called once per instruction, the recorder for each word.
static void hook_begin(sim_t* sim, void*, bool first_word, uint8_t bank, uint32_t address, uint16_t word) {
  if (sim->recorder) recorder_instr_begin(sim, first_word, bank, address, word);
  if (first_word && sim->trace_hook) sim->trace_hook(sim, sim->trace_hook_data);
}

static void hook_end(sim_t* sim, void*, uint32_t next_address) {
  if (sim->recorder) recorder_instr_end(sim, next_address);
}

static void hook_mark(sim_t* sim, void*, int32_t kind) {
  if (sim->recorder) sim->recorder->current.kind = kind;
}

// Sleeping steps have no instruction to record, so they are only counted, separately for the idle
// count and the profile.
static void hook_asleep(sim_t* sim, void*) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec) return;
  if (rec->count_idle_steps) rec->idle_steps++;
  if (rec->profile_recording) rec->sleep_ticks++;
}

static const sim_instruction_hook_t debug_hook = {
    .begin = hook_begin,
    .end = hook_end,
    .mark = hook_mark,
    .asleep = hook_asleep,
};

// The hook listens while the record or the trace is there.
static void update_hook(sim_t* sim) {
  // Must run again after each change to the recorder or the trace hook. With neither present the
  // pointer is null and the families have nothing to call.
  sim->instruction_hook = sim->recorder || sim->trace_hook ? &debug_hook : nullptr;
  sim->instruction_hook_data = nullptr;
}

sim_recorder_t* sim_recorder_get(sim_t* sim) { return sim->recorder; }

// May be called repeatedly: an existing record is returned unchanged. The result is null when the
// allocation fails, so callers test it.
sim_recorder_t* sim_recorder_create(sim_t* sim) {
  if (sim->recorder) return sim->recorder;
  sim_breakpoints_enabled(sim);
  sim->recorder = (sim_recorder_t*)calloc(1, sizeof(sim_recorder_t));
  update_hook(sim);
  return sim->recorder;
}

// The profile table is a separate allocation and goes before the record that points to it. The
// hook stays installed if a trace still needs it.
void sim_recorder_destroy(sim_t* sim) {
  if (sim->recorder) free(sim->recorder->profile);
  free(sim->recorder);
  sim->recorder = nullptr;
  update_hook(sim);
}

bool sim_recorder_stepping(const sim_recorder_t* rec) {
  return rec->program_memory || rec->step_mode || rec->step_pending || rec->run_pending[0] || rec->run_pending[1];
}

// The position is the slot to write next, so once the ring is full it is also the oldest entry.
// The count stops at the ring size while the position keeps wrapping.
static void ring_append(history_entry_t* ring, uint32_t* pos, uint32_t* count, const history_entry_t& e) {
  ring[*pos] = e;
  *pos = (*pos + 1) % RECORDER_RING_SIZE;
  if (*count < RECORDER_RING_SIZE) (*count)++;
}

// Marks a break in the history: ends whatever was in progress, then adds an entry with the reason
// to both rings. The pointer is kept and not copied, so the text must outlive the record.
void sim_recorder_note(sim_t* sim, const char* reason) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec) return;
  if (rec->step_out_armed) sim_debug_stop(sim, reason);
  rec->step_pending = 0;
  rec->run_pending[0] = rec->run_pending[1] = 0;
  rec->step_mode = 0;
  rec->stopwatch_running = 0;
  // Discards the measurement, unlike sim_stopwatch_stop, which keeps the elapsed values.
  rec->stopwatch_time = rec->stopwatch_cycles = 0;
  rec->instr_in_progress = 0;
  if (rec->profile_recording) {
    rec->profile_recording = 0;
    rec->profile_message = reason;
  }
  if (rec->last_count) {
    // The newest entry lies one slot behind the write position. Adding the ring size first keeps
    // the index from going below zero: position 0 gives the last slot.
    const history_entry_t& newest = rec->last[(rec->last_pos + RECORDER_RING_SIZE - 1) % RECORDER_RING_SIZE];
    // Compares pointers, not text, so repeated notes with the same string leave a single marker.
    if (newest.reason == reason) return;
  }
  history_entry_t e{};
  e.cycle = sim->cycle_count;
  e.change_count = rec->change_count;
  e.reason = reason;
  ring_append(rec->last, &rec->last_pos, &rec->last_count, e);
  ring_append(rec->calls, &rec->calls_pos, &rec->calls_count, e);
}

void sim_recorder_touch(sim_t* sim, const char* reason) {
  if (!sim->recorder) return;
  // Raised before the note, so the marker and the instructions after it carry the new count.
  sim->recorder->change_count++;
  sim_recorder_note(sim, reason);
}

// The HP-41 port whose module holds the page of the address, with the
// first name seen in that port since the profile started.
static void note_module(sim_t* sim, sim_recorder_t* rec, uint8_t bank, uint32_t address) {
  plugged_module_t* module = nullptr;
  // Pages are 4096 words, so address 0x5123 lies in page 5.
  if (!sim_get_page_info(sim, bank, (uint8_t)(address / 4096), &module, nullptr, nullptr) || !module) return;
  // Other ports leave current_module at 0, and the limit also keeps the index into module_names
  // within ports 1 to 4.
  if (module->port < 1 || module->port > 4) return;
  rec->current_module = (uint32_t)module->port;
  char* name = rec->module_names[module->port];
  if (!name[0] && module->name) snprintf(name, PROFILE_MODULE_NAME, "%s", module->name);
}

// Called once per word: the first word opens a fresh entry, later words add to it, and
// recorder_instr_end closes it.
static void recorder_instr_begin(sim_t* sim, bool first_word, uint8_t bank, uint32_t address, uint16_t word) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec) return;
  if (first_word) {
    memset(&rec->current, 0, sizeof rec->current);
    rec->current.cycle = sim->cycle_count;
    rec->current.change_count = rec->change_count;
    rec->current.address = address;
    rec->current.bank = bank;
    rec->instr_in_progress = 1;
    // Latched at the first word, so a profile started in the middle of an instruction does not
    // count that instruction.
    rec->profiling_this = rec->profile_recording;
    rec->current_module = 0;
    if (rec->profiling_this && sim->platform == PLATFORM_COCONUT) note_module(sim, rec, bank, address);
  }
  // Drops the remaining words of an instruction whose start was not seen, or whose entry
  // sim_recorder_note has cancelled.
  if (!rec->instr_in_progress) return;
  // Only the first two words are kept, but the count goes on because the profile adds it up as
  // cycles.
  if (rec->current.word_count < 2) rec->current.words[rec->current.word_count] = word;
  rec->current.word_count++;
}

static void step_out_stop_on_return(sim_t* sim, sim_recorder_t* rec, const history_entry_t& e) {
  bool home = e.next_address == rec->step_out_address && e.next_bank == rec->step_out_bank;
  sim_debug_stop(sim, home ? "Returned to continuation" : "Returned to a different address or bank");
}

// Follows the return in one of two ways, chosen when the step-out was armed: by the stack depth
// the processor reports, or by counting calls and returns.
static void step_out_check(sim_t* sim, sim_recorder_t* rec, const history_entry_t& e) {
  if (rec->step_out_uses_hook) {
    int depth;
    // Stops once a return leaves the stack shallower than at arming. Armed at depth 2, a call to 3
    // and its return to 2 pass; the return to 1 stops.
    if (e.kind == INSTR_KIND_RETURN && sim->ops->return_stack_depth && sim->ops->return_stack_depth(sim, &depth) &&
        (uint32_t)depth < rec->step_out_saved_depth)
      step_out_stop_on_return(sim, rec, e);
    return;
  }
  if (e.kind == INSTR_KIND_STACK_EDIT) {
    sim_debug_stop(sim, "Return stack edited by firmware");
  } else if (e.kind == INSTR_KIND_CALL) {
    // Nested calls as deep as the hardware stack push out the return address being waited for, so
    // the return would never be seen.
    if (++rec->step_out_depth >= (uint32_t)sim->ops->return_stack_levels) sim_debug_stop(sim, "Hardware return slot overwritten");
  } else if (rec->step_out_depth == 0) {
    step_out_stop_on_return(sim, rec, e);
  } else {
    rec->step_out_depth--;
  }
}

// Counts one instruction in the profile's open-addressed table; a full
// table stops the profile.
static void profile_count(sim_recorder_t* rec, const history_entry_t& e) {
  // The key only picks the starting slot: module 1, bank 2, address 0x0123 give 0x01020123. The
  // slot's own fields decide a match, so colliding keys cost extra probes but are never merged.
  uint32_t m = rec->current_module;
  uint32_t key = m << 24 | (uint32_t)e.bank << 16 | e.address;
  uint32_t h = (uint32_t)(key * 0x9E3779B1u) >> 16;
  for (uint32_t probe = 0; probe < PROFILE_SLOTS; probe++) {
    profile_slot_t& slot = rec->profile[(h + probe) % PROFILE_SLOTS];
    // A slot with zero executions is free, so the fields of an unused slot are not trusted as a
    // match.
    bool same = slot.executions && slot.address == e.address && slot.bank == e.bank && slot.module == m;
    if (!same && slot.executions) continue;
    if (!same) {
      // The limit stops the profile at the first new address beyond it; addresses already in the
      // table are still counted until then.
      if (rec->profile_slots_used >= PROFILE_SLOTS_MAX_USED) break;
      rec->profile_slots_used++;
      slot.address = e.address;
      slot.bank = e.bank;
      slot.module = m;
    }
    slot.executions++;
    slot.cycles += e.word_count;
    return;
  }
  rec->profile_recording = 0;
  rec->profile_message = "Address table full";
}

// Closes the entry and files it. Instructions of a plain kind go only to the general ring, the
// others to the call ring as well.
static void recorder_instr_end(sim_t* sim, uint32_t next_address) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec || !rec->instr_in_progress) return;
  rec->instr_in_progress = 0;
  // Works on a copy, so the entry stays intact if stopping the simulator changes the record.
  history_entry_t e = rec->current;
  if (e.kind != INSTR_KIND_PLAIN) {
    e.next_address = next_address;
    // Looked up after the instruction has run, so a bank switch it made is taken into account.
    e.next_bank = (uint8_t)sim_effective_bank(sim, next_address);
    ring_append(rec->calls, &rec->calls_pos, &rec->calls_count, e);
    if (rec->step_out_armed) step_out_check(sim, rec, e);
  }
  ring_append(rec->last, &rec->last_pos, &rec->last_count, e);
  // Both flags are needed: one says the profile is still on, the other that it was on when this
  // instruction began.
  if (rec->profile_recording && rec->profiling_this) profile_count(rec, e);
}

// While running, the two fields hold the starting time and cycle count; once stopped, they hold
// the elapsed amounts. Starting again begins a new measurement.
void sim_stopwatch_start(sim_t* sim) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec || rec->stopwatch_running) return;
  rec->stopwatch_time = get_microseconds();
  rec->stopwatch_cycles = sim->cycle_count;
  rec->stopwatch_running = 1;
}

bool sim_stopwatch_read(sim_t* sim, uint64_t* microseconds, uint64_t* cycles) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec) return false;
  uint64_t us = rec->stopwatch_time, cy = rec->stopwatch_cycles;
  if (rec->stopwatch_running) {
    us = get_microseconds() - us;
    cy = sim->cycle_count - cy;
  }
  if (microseconds) *microseconds = us;
  if (cycles) *cycles = cy;
  return true;
}

void sim_stopwatch_stop(sim_t* sim) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec || !rec->stopwatch_running) return;
  // Turns the start values into elapsed ones in place, which works because the read copies them
  // first. The running flag must still be set here, or the start values would be kept as the
  // result.
  sim_stopwatch_read(sim, &rec->stopwatch_time, &rec->stopwatch_cycles);
  rec->stopwatch_running = 0;
}

void sim_arm_step_out(sim_t* sim, uint8_t bank, uint32_t address) {
  sim_recorder_t* rec = sim_recorder_create(sim);
  if (!rec) return;
  sim_defer_break_continue(sim);
  int depth;
  // Depth tracking needs both the slot and a successful answer now; otherwise step_out_check
  // counts from zero.
  rec->step_out_uses_hook = sim->ops->return_stack_depth && sim->ops->return_stack_depth(sim, &depth);
  rec->step_out_saved_depth = rec->step_out_uses_hook ? (uint32_t)depth : 0;
  rec->step_out_depth = 0;
  rec->step_out_address = address;
  rec->step_out_bank = bank;
  rec->step_out_armed = 1;
}

// Begins an empty profile, reusing the table of an earlier one. False means there was no memory
// for the record or the table.
bool profile_start(sim_t* sim) {
  sim_recorder_t* rec = sim_recorder_create(sim);
  if (!rec) return false;
  if (rec->profile)
    memset(rec->profile, 0, sizeof(profile_slot_t) * PROFILE_SLOTS);
  else
    rec->profile = (profile_slot_t*)calloc(PROFILE_SLOTS, sizeof(profile_slot_t));
  if (!rec->profile) return false;
  memset(rec->module_names, 0, sizeof rec->module_names);
  rec->profile_slots_used = 0;
  rec->profile_message = nullptr;
  rec->profile_recording = 1;
  // Keeps an instruction already under way out of the new profile.
  rec->profiling_this = 0;
  rec->sleep_ticks = 0;
  return true;
}

void stopwatch_text(sim_t* sim, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  uint64_t us = 0, cycles = 0;
  if (!sim_stopwatch_read(sim, &us, &cycles)) {
    buffer[0] = 0;
    return;
  }
  // Writes at most 80 bytes, terminator included. The remainder is padded to three digits, so
  // 12005 microseconds read as 12.005 ms.
  snprintf(buffer, size < 80 ? size : 80, "%llu.%03u ms (%llu cycles)", (unsigned long long)(us / 1000),
           (unsigned)(us % 1000), (unsigned long long)cycles);
}

// The key holds the position in its low 32 bits and the step in its high 32 bits: step 2 at
// position 7 is 0x200000007. Returns the index, or -1 without a match or a record.
int program_breakpoint_find(const sim_recorder_t* rec, uint64_t key) {
  if (!rec) return -1;
  for (uint32_t i = 0; i < rec->program_breakpoint_count && i < PROGRAM_BREAKPOINT_MAX; i++) {
    const program_breakpoint_t& b = rec->program_breakpoints[i];
    if (b.position == (uint32_t)key && b.step == (uint32_t)(key >> 32)) return (int)i;
  }
  return -1;
}

// A null hook removes the trace; the shared hook then stays only if a recorder exists.
void sim_set_instruction_hook(sim_t* sim, sim_trace_fn hook, void* data) {
  sim->trace_hook = hook;
  sim->trace_hook_data = data;
  update_hook(sim);
}
