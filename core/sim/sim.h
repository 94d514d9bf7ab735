// A simulator: one emulated calculator without a window, driven only through
// request records that sim_handle_message performs at once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

struct calcdef_t;
struct plugged_module_t;
struct sim_recorder_t;
struct panamatik_t;

enum { SIM_DISPLAY_WORDS = 15, SIM_SWITCHES = 4 };

// Display callback: (callback data, display word count, display words).
typedef void (*sim_display_fn)(void* data, int count, const uint64_t* words);
// Instruction kinds that the families mark in the instruction in progress.
enum instr_kind_t : int32_t {
  INSTR_KIND_PLAIN = 0,
  INSTR_KIND_CALL = 1,
  INSTR_KIND_RETURN = 2,
  INSTR_KIND_STACK_EDIT = 3
};

// The instruction hook: what the families report of each instruction while a
// hook is installed (the debugger's record and the instruction trace install
// it, see core/debug/sim_recorder.h). Every slot is filled.
struct sim_instruction_hook_t {
  // Before each instruction word; first_word marks an instruction's first word.
  void (*begin)(sim_t* sim, void* data, bool first_word, uint8_t bank, uint32_t address, uint16_t word);
  // After a whole instruction, with the address of the next one.
  void (*end)(sim_t* sim, void* data, uint32_t next_address);
  // The kind of the instruction in progress (a call, a return, ...).
  void (*mark)(sim_t* sim, void* data, int32_t kind);
  // A step in which the processor sleeps.
  void (*asleep)(sim_t* sim, void* data);
};
// What a replacement logic board takes over from the calculator's own chips.
// Each slot answers false to leave the matter to the chips.
struct sim_board_ops_t {
  // The board's display words (SIM_DISPLAY_WORDS of them).
  bool (*display)(sim_t* sim, uint64_t* words);
  // The board's own handling of a slide switch.
  bool (*set_switch)(sim_t* sim, int sw, int position);
};

// The instruction trace's callback, before each instruction.
typedef void (*sim_trace_fn)(sim_t* sim, void* data);
// What a family's fast path hands the instruction trace for the duration of
// its call: the address and bank of the instruction about to run and the
// words of its page as the processor fetches them there. The caller clears
// `page` after the call; with none the trace reads the machine through the
// register and ROM interfaces.
struct sim_trace_fetch_t {
  const rom_word_t* page;  // the page's first word; none: nothing handed over
  uint32_t address;
  uint32_t page_mask;  // words per page - 1
  uint8_t bank;
};
// CPU-state text callback.
typedef void (*sim_text_fn)(void* user_data, const char* text);

struct sim_t {
  chip_t* first_chip;
  chip_t* last_chip;
  uint32_t chip_list_changes;  // counts additions and removals of chips
  plugged_module_t* first_module;
  plugged_module_t* last_module;

  uint8_t quit_flag;
  uint8_t hold_flag;
  uint8_t run_flag;
  uint8_t deferred_step;
  uint8_t deferred_instruction;
  uint64_t* time_record;  // microsecond time of the last hold/run change

  char* definition_path;  // its own copy (freed by sim_quit), none without a definition file
  calcdef_t* calcdef;

  uint32_t arch;        // arch_t
  uint32_t arch_variant;
  int32_t platform;     // platform_t
  const processor_ops_t* ops;
  // The chip types that request 1 makes (chip_type_lookup). A pointer, so
  // that the dispatcher, which every family calls, does not itself reach
  // every family's chips.
  const chip_type_t* (*chip_types)(int n);

  double instruction_rate_us;  // instructions per microsecond
  uint64_t cycle_count;        // executed instruction steps
  // Run slices begun: each sim_advance and each deferred step or instruction
  // starts one. Families that follow host time read it once per slice.
  uint64_t run_slices;

  const uint64_t* char_gen;  // display character generator of the processor

  uint32_t display_word_count;
  uint8_t display_changed;
  uint64_t display_words[SIM_DISPLAY_WORDS];

  int32_t debug_flags;
  uint8_t switches[SIM_SWITCHES];

  panamatik_t* lp_board;
  const sim_board_ops_t* board_ops;  // with lp_board: what the board takes over

  breakpoint_t breakpoints[BREAKPOINT_MAX];
  int breakpoint_count;
  uint64_t debugger_stops;
  bool run_to_flag;
  uint32_t run_to_address;
  int32_t run_to_bank;
  bool breakpoints_enabled;
  bool pass_once_flag;
  uint32_t pass_once_address;
  int32_t pass_once_bank;
  bool executing;
  // One bit per code address of each enabled breakpoint, for the burst slot;
  // rebuilt on the next run after the list changes.
  uint8_t* breakpoint_map;
  uint32_t breakpoint_map_bytes;
  bool breakpoint_map_stale;
  // Counts the rebuilds, so that a family that copies the marks elsewhere
  // (into a predecoded ROM) sees when they changed.
  uint32_t breakpoint_map_version;

  // Register indices the debugger looks up once (-1 when absent).
  int reg_index_pc;
  int reg_index_inst_state;
  int reg_index_group;
  int reg_index_rom;
  int reg_index_active_bank;
  bool reg_indices_found;

  // Idle-loop data.
  int32_t idle_address;        // -1 none
  uint8_t idle_bank;
  int32_t idle_window;         // instructions, -1 none
  int64_t idle_seen_at;        // cycle count when pc last reached the idle address, -1 never
  // Set by the run loop while it watches for the idle loop: sim_advance then
  // returns after a step at the idle address (sim_idle_just_seen).
  bool stop_at_idle;
  // Set by the run loop while it watches for the idle loop of a family whose
  // bursts do not end at the idle address: sim_advance then tests
  // sim_is_waiting every SIM_WAIT_TEST_STEPS steps, and on entry, and
  // returns when it holds.
  bool stop_when_waiting;
  uint64_t quiet_until;        // cycle count until which the machine counts as waiting
  int32_t idle_address2;       // second idle address of the HP-41C family, -1 none
  bool idle_address2_flag;

  const sim_instruction_hook_t* instruction_hook;  // none when nothing listens
  void* instruction_hook_data;
  sim_trace_fn trace_hook;  // the instruction trace, before each instruction
  void* trace_hook_data;
  sim_trace_fetch_t trace_fetch;  // see sim_trace_fetch_t

  sim_recorder_t* recorder;  // made on first use

  char** listing_lines;  // per ROM word, filled only by the listing check
  size_t listing_line_count;

  sim_display_fn display_callback;
  void* display_data;

  sim_text_fn text_callback;
  void* text_user_data;
  char* text_buffer;
  uint32_t text_used;
  uint32_t text_free;
};

enum sim_msg_kind_t : uint32_t {
  MSG_ADD_CHIP = 1,
  MSG_REMOVE_CHIP = 2,
  MSG_CHIP_EVENT = 3,
  MSG_QUIT = 4,
  MSG_GET_HOLD = 5,
  MSG_SET_HOLD = 6,
  MSG_WRITE_REGISTER = 7,
  MSG_READ_REGISTER = 8,
  MSG_SET_BANK_GROUP = 9,
  MSG_WRITE_ROM = 10,
  MSG_READ_ROM = 11,
  MSG_WRITE_ENABLE = 12,
  MSG_WRITE_RAM = 13,
  MSG_READ_RAM = 14,
  MSG_GET_CYCLE_COUNT = 15,
  MSG_SET_CYCLE_COUNT = 16,
  MSG_RUN = 17,
  MSG_RUNNING = 18,
  MSG_SET_DEBUG_FLAG = 19,
  MSG_GET_DEBUG_FLAG = 20,
  MSG_DEFER_STEP = 21,
  MSG_DEFER_INSTRUCTION = 22,
  MSG_NOTHING = 23,
  MSG_DISPLAY = 24
};

enum sim_msg_status_t : int32_t {
  MSG_STATUS_DONE = 0,
  MSG_STATUS_PENDING = 1,
  MSG_STATUS_UNKNOWN_KIND = 2,
  MSG_STATUS_FAILED = 3
};

struct sim_msg_t {
  uint32_t kind;
  int32_t status;
  uint8_t flag;
  uint64_t value;
  uint32_t address;
  plugged_module_t* module;
  uint32_t chip_type;
  chip_t* chip;
  uint32_t event;
  int32_t arg1;
  int32_t arg2;
  void* data;
};

// --- the dispatcher ---
bool sim_handle_message(sim_t* sim, sim_msg_t* msg);

// --- creation and shutdown ---
sim_t* sim_init(const char* definition_path, sim_display_fn display, void* display_data);
// Sends quit, calls slot 1, then frees the debugger record, every chip's
// private state (with free()) and record, the definition, the modules, the
// listing lines and the simulator. Slot 1 therefore leaves the private state
// of the chips it made to sim_quit.
void sim_quit(sim_t* sim);
// A zeroed simulator for the given family table with every "none" value set;
// sim_init builds on it, and tests use it with processor tables of their own.
sim_t* sim_alloc(uint32_t arch, const processor_ops_t* ops);
// The idle-loop row of a model (matched ignoring case); models beginning
// "41c" also get the second idle address. Sets the "none" values first.
void sim_apply_idle_rows(sim_t* sim, const char* model);
double instruction_rate(sim_t* sim);

// --- wrappers ---
chip_t* sim_add_chip(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2,
                     chip_output_fn output, void* output_data);
chip_t* sim_add_chip_plain(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
bool sim_remove_chip(sim_t* sim, chip_t* chip);
// The request status: 0 done, 3 (failed) when the one chip named refused the event.
int sim_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);
void sim_reset(sim_t* sim);
void sim_clear_memory(sim_t* sim);
bool sim_get_hold(sim_t* sim);
void sim_set_hold(sim_t* sim, bool hold);
bool sim_write_register(sim_t* sim, chip_t* chip, int reg, int element, const uint64_t* value);
bool sim_read_register(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value);
bool sim_set_bank_group(sim_t* sim, int group, uint32_t address);
bool sim_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word);
bool sim_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word);
bool sim_set_rom_write_enable(sim_t* sim, uint8_t bank, uint32_t address, bool enable);
bool access_ram(sim_t* sim, int address, uint64_t* data, uint32_t kind, bool force);
bool sim_write_ram_logged(sim_t* sim, int address, const uint64_t* value);
bool sim_write_unchecked_ram(sim_t* sim, int address, const uint64_t* value);
bool sim_read_ram(sim_t* sim, int address, uint64_t* value);
bool sim_read_unchecked_ram(sim_t* sim, int address, uint64_t* value);
uint64_t sim_ram_value(sim_t* sim, int n);
uint64_t sim_ram_value_of(sim_t** sim, int n);
uint64_t sim_get_cycle_count(sim_t* sim);
void sim_set_cycle_count(sim_t* sim, uint64_t count);
void sim_start(sim_t* sim);
void sim_stop(sim_t* sim);
bool sim_running(sim_t* sim);
bool sim_single_cycle(sim_t* sim);
bool sim_single_instruction(sim_t* sim);
void sim_set_debug_flag(sim_t* sim, int bit, bool value);
bool sim_get_debug_flag(sim_t* sim, int bit);
void sim_request_display(sim_t* sim);
int sim_get_max_ram(sim_t* sim);
int sim_get_max_rom(sim_t* sim);
int sim_get_max_rom_bank(sim_t* sim);
int sim_get_rom_page_size(sim_t* sim);
bool sim_create_page(sim_t* sim, uint8_t bank, uint8_t page, bool ram, plugged_module_t* module);
bool sim_delete_page(sim_t* sim, uint8_t bank, uint8_t page);
bool sim_get_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                       bool* write_enable);
bool sim_create_ram(sim_t* sim, int base, int count);
bool sim_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);
calcdef_t* sim_get_calcdef(sim_t* sim);
const char* sim_get_definition_path(sim_t* sim);
plugged_module_t* sim_get_next_module(sim_t* sim, plugged_module_t* module);
bool sim_get_switch(sim_t* sim, int n, uint8_t* position);
bool sim_set_switch(sim_t* sim, int n, uint8_t position);
bool sim_current_pc(sim_t* sim, uint32_t* address);
int sim_effective_bank(sim_t* sim, uint32_t address);
bool sim_decode_at_pc(sim_t* sim, uint32_t* target);
void sim_defer_break_continue(sim_t* sim);

// --- hand-offs ---
void sim_send_display(sim_t* sim);
void sim_send_chip_output(sim_t* sim, chip_t* chip, void* buffer);

// Marks the kind of the instruction in progress for the instruction hook.
inline void sim_mark_instruction(sim_t* sim, int32_t kind) {
  if (sim->instruction_hook) sim->instruction_hook->mark(sim, sim->instruction_hook_data, kind);
}

// Whether the last step run was at the idle address (it noted the cycle
// count before it).
inline bool sim_idle_just_seen(const sim_t* sim) {
  return sim->idle_seen_at >= 0 && (uint64_t)sim->idle_seen_at + 1 == sim->cycle_count;
}

// --- execution ---
void sim_advance(sim_t* sim, int64_t n);
