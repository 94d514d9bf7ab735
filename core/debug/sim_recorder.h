// The debugger record of a simulator: instruction and call histories, the
// stop reason, the stopwatch, the step-out state, device breakpoints and the
// program debugger's stepping state. Made on first use; while it exists it
// listens on the simulator's instruction hook.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/sim/sim.h"

struct sim_t;

enum {
  RECORDER_RING_SIZE = 256,
  PROFILE_SLOTS = 65536,
  PROFILE_SLOTS_MAX_USED = 0xC000,  // 49,152
  PROFILE_MODULE_NAME = 64,
  PROGRAM_BREAKPOINT_MAX = 100
};

struct history_entry_t {
  uint64_t cycle;
  uint64_t change_count;
  uint32_t address;
  uint8_t bank;
  uint16_t words[2];
  uint32_t word_count;
  const char* reason;  // a note's fixed text; none for an instruction
  int32_t kind;        // instr_kind_t
  uint32_t next_address;
  uint8_t next_bank;
};

// One slot of the execution profile; executions 0 is a free slot.
struct profile_slot_t {
  uint32_t address;
  uint8_t bank;
  uint32_t module;  // HP-41 port 1 to 4 of the page's module, else 0
  uint64_t executions;
  uint64_t cycles;  // sum of the instructions' word counts
};

// A breakpoint of the program debugger on a program step.
struct program_breakpoint_t {
  uint32_t position;
  uint32_t step;
  uint8_t enabled;
};

struct sim_recorder_t {
  history_entry_t last[RECORDER_RING_SIZE];
  history_entry_t current;  // the instruction in progress
  uint32_t last_pos, last_count;
  history_entry_t calls[RECORDER_RING_SIZE];
  uint32_t calls_pos, calls_count;

  uint32_t device_watch_mask;
  uint32_t device_fired;
  uint8_t device_stop_pending;

  program_breakpoint_t program_breakpoints[PROGRAM_BREAKPOINT_MAX];
  uint32_t program_breakpoint_count;
  uint8_t program_breakpoints_off;

  // Program debugger stepping state (the program debugger fills it).
  const void* program_memory;  // attached program-memory descriptor, none when detached
  int32_t step_mode;           // 0 run, 1 into, 2 over, 3 out, 4 to cursor
  uint8_t step_pending;
  uint8_t run_pending[2];      // [0]: a run asked for while a key-started step was under way
  uint8_t stop_pending;        // pass the breakpoint at the pc once on the next continue
  uint8_t progdbg_hold;        // the program debugger holds the calculator's keys
  uint8_t progdbg_attached;    // the program debugger window is bound to this simulator
  uint8_t stop_decided;        // the last arrival at a step decided to stop
  uint8_t in_step;             // arrived at a step, not yet back at the step-done address
  uint8_t skip_first_arrival;  // an Over started away from a step
  uint8_t follow_live;         // the shown step follows the firmware's program pointer
  uint8_t pair_key_seen;       // the first key of a two-key SST was pressed
  uint8_t key_started_step;    // the step under way came from the calculator's SST key
  uint64_t arrival_key;        // program keys: position low, step number high
  uint64_t target_key;
  uint64_t key_after_step;
  uint32_t start_depth;
  uint64_t arrival_cycles;     // cycle count at the last arrival, 0 before the first

  uint64_t cycle_at_command;

  uint8_t stopwatch_running;
  uint64_t stopwatch_time;    // start time while running, elapsed when stopped
  uint64_t stopwatch_cycles;  // start cycles while running, elapsed when stopped

  uint8_t step_out_armed;
  uint32_t step_out_depth;
  uint8_t step_out_uses_hook;
  uint32_t step_out_saved_depth;
  uint32_t step_out_address;
  uint8_t step_out_bank;

  const char* stop_reason;
  uint8_t instr_in_progress;
  uint8_t profile_recording;
  uint8_t profiling_this;

  profile_slot_t* profile;  // owned; made by the first profile start
  uint32_t current_module;
  char module_names[5][PROFILE_MODULE_NAME];  // by port 1 to 4
  uint32_t profile_slots_used;
  const char* profile_message;  // why the profile stopped; none while recording

  uint8_t count_idle_steps;
  uint64_t idle_steps;
  uint64_t sleep_ticks;
  uint64_t change_count;
};

sim_recorder_t* sim_recorder_get(sim_t* sim);
// The record, made (zeroed) on first use; none only when memory is short.
sim_recorder_t* sim_recorder_create(sim_t* sim);
void sim_recorder_destroy(sim_t* sim);
// Whether any of the program debugger's stepping states is active.
bool sim_recorder_stepping(const sim_recorder_t* rec);

// Notes an event (reason: a fixed text) in the history; nothing without a record.
void sim_recorder_note(sim_t* sim, const char* reason);
// The same for a change of the code at some address (counts a change first).
void sim_recorder_touch(sim_t* sim, const char* reason);


// Stopwatch of the last run; nothing without a record.
void sim_stopwatch_start(sim_t* sim);
void sim_stopwatch_stop(sim_t* sim);
bool sim_stopwatch_read(sim_t* sim, uint64_t* microseconds, uint64_t* cycles);

// Starts a new profile (making the record and the table when needed);
// false when either cannot be allocated. Stopping is clearing
// profile_recording; the table stays for viewing.
bool profile_start(sim_t* sim);

// The stopwatch as "%llu.%03u ms (%llu cycles)"; an empty text without a record.
void stopwatch_text(sim_t* sim, char* buffer, size_t size);

// Index of the program-step breakpoint of the key (position in the low 32
// bits, step number in the high 32 bits); -1 when none or no record.
int program_breakpoint_find(const sim_recorder_t* rec, uint64_t key);

// Arms a step out back to (address, bank) and starts the machine.
void sim_arm_step_out(sim_t* sim, uint8_t bank, uint32_t address);

// Per instruction while program stepping is active: whether to stop.
bool sim_usercode_step_check(sim_t* sim, uint32_t address);

// The instruction trace: called before each instruction (none: off). It
// listens on the instruction hook beside the debugger record.
void sim_set_instruction_hook(sim_t* sim, sim_trace_fn hook, void* data);
