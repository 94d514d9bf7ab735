/*
 * Turns debugger commands into simulator operations, in a machine mode that works on processor
 * instructions and a program mode that hands execution to the program_stepping functions.
 * debugger_control first settles the commands that change a setting, then tests the others against
 * debugger_command_mask, so one that is unavailable now fails before keys are released or anything
 * runs. Single steps go through debugger_step_n, while Over and Out arm a stop at a return address
 * taken from the disassembled call or the return stack. Differences between models, such as the
 * sleep register or the width of a return address, come from debug_facts_of.
 */
#include "debugger/execution_control.h"

#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/debug/debug_facts.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/sim/sim_ops.h"
#include "debugger/breakpoint_text.h"
#include "debugger/program_stepping.h"
#include "debugger/report_lines.h"

namespace {

uint64_t cpu_value(sim_t* sim, const char* name, int element = 0) {
  uint64_t v = 0;
  named_register_element(sim, sim->first_chip, name, element, &v);
  return v;
}

bool cpu_has(sim_t* sim, const char* name) { return sim_find_chip_register(sim, sim->first_chip, name) >= 0; }

void release_keys(const debug_target_t* target) {
  if (target->host && target->host->release_all_keys) target->host->release_all_keys(target->owner);
}

const debug_facts_t* facts_of(sim_t* sim) { return debug_facts_of(sim); }

bool processor_sleeps(sim_t* sim) {
  const debug_facts_t* facts = facts_of(sim);
  // A model without a sleep register counts as awake.
  if (!facts->sleep_register || !cpu_has(sim, facts->sleep_register)) return false;
  bool flag = cpu_value(sim, facts->sleep_register) != 0;
  // Some models hold an awake flag instead, so the value is inverted: an awake flag of 0 means
  // asleep.
  return facts->sleep_register_is_awake ? !flag : flag;
}

// Packs the position into the low half and the step into the high half: position 2, step 3 gives
// 0x300000002. The uint32_t cast keeps a negative position from sign-extending over the step.
uint64_t program_key(int32_t position, int32_t step) { return (uint32_t)position | (uint64_t)(uint32_t)step << 32; }

// The address after a subroutine call at the program counter, when the
// instruction there is one.
bool call_at_pc(sim_t* sim, uint32_t pc, uint32_t* next) {
  if (!sim->ops || !sim->ops->disassemble) return false;
  disasm_args_t args = {};
  args.bank = sim_effective_bank(sim, pc);
  args.address = (int)pc;
  uint64_t state = cpu_value(sim, "inst_state");
  args.continuation = state > 6 ? 0 : (int)state;
  args.branch_hint = (int)cpu_value(sim, "carry");
  char text[128];
  if (!sim_disassemble(sim, &args, text, sizeof text) || args.transfer_kind != TRANSFER_CALL) return false;
  *next = (uint32_t)args.address;
  return true;
}

bool machine_step(const debug_target_t* target, sim_recorder_t* rec, int command) {
  sim_t* sim = target->sim;
  uint32_t next = 0;
  uint32_t pc = 0;
  // The return address must be read before stepping, because the step itself moves the program
  // counter into the subroutine.
  bool over_call = command == DEBUGGER_OVER && sim_current_pc(sim, &pc) && call_at_pc(sim, pc, &next);
  if (debugger_step_n(target, 1) == 0) return false;
  // Over steps into the call, then runs until it returns. The recorded instruction must also be a
  // call, and a breakpoint hit on entry leaves the machine stopped there.
  if (over_call && rec->current.kind == INSTR_KIND_CALL && !sim_breakpoint_hit(sim))
    sim_arm_step_out(sim, (uint8_t)sim_effective_bank(sim, next), next);
  return true;
}

}  // namespace

uint32_t device_break_mask(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  return sim_ops(sim)->device_break_mask | (sim_find_chip(sim, "Phineas clock") ? 3u : 0u);
}

bool debugger_running(const debug_target_t* target, int mode) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return false;
  bool running = sim_running(sim);
  if (mode != DEBUGGER_MODE_PROGRAM) return running;
  sim_recorder_t* rec = sim_recorder_get(sim);
  // A running machine is not enough in program mode: the recorder must also have a run pending.
  return running && rec && rec->run_pending[0];
}

uint32_t return_stack_entry(const debug_target_t* target, int i) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  const debug_facts_t* facts = facts_of(sim);
  if (!facts->return_register) return 0;
  if (facts->return_address_bits > 0 && facts->return_address_bits < 32) {
    // A register narrower than an address supplies only the low bits, the rest coming from the
    // current address. With 8 bits, address 0x1234 and register 0x56 give 0x1256.
    uint32_t low = (1u << facts->return_address_bits) - 1;
    int32_t here = breakpoint_current_address(sim);
    uint32_t high = here < 0 ? 0 : (uint32_t)here & ~low;
    return high | ((uint32_t)cpu_value(sim, facts->return_register) & low);
  }
  int element = i;
  int64_t levels = sim->ops->return_stack_levels;
  if (facts->return_pointer && levels > 0) {
    int64_t sp = (int64_t)cpu_value(sim, facts->return_pointer);
    // The next return sits one above the pointer in a circular stack; adding levels turns a
    // negative remainder positive. With 4 levels, pointer 0 and i 2, -1 becomes element 3.
    element = (int)(((sp - i + 1) % levels + levels) % levels);
  }
  return (uint32_t)cpu_value(sim, facts->return_register, element);
}

uint32_t debugger_command_mask(const debug_target_t* target, int mode, bool selection, int flag) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  bool program = mode == DEBUGGER_MODE_PROGRAM;
  if (program && !program_stepping_available(target)) return 0;
  uint32_t base = 1u << DEBUGGER_SWITCH | (selection ? 1u << DEBUGGER_TOGGLE : 0);
  uint32_t to_cursor = selection ? 1u << DEBUGGER_TO_CURSOR : 0;
  // While running, machine mode leaves only Break and the breakpoint switch; program mode also
  // keeps the toggle when a row is selected.
  if (debugger_running(target, mode))
    return program ? base | 1u << DEBUGGER_BREAK : 1u << DEBUGGER_BREAK | 1u << DEBUGGER_SWITCH;
  uint32_t steps = 1u << DEBUGGER_RUN | 1u << DEBUGGER_INTO | 1u << DEBUGGER_OVER;
  if (program) {
    if (flag != 1) return base;
    return base | steps | (program_stepping_can_step_out(target) ? 1u << DEBUGGER_OUT : 0) | to_cursor;
  }
  if (processor_sleeps(sim)) return base | 1u << DEBUGGER_RUN | to_cursor;
  return base | steps | (return_stack_entry(target, 0) != 0 ? 1u << DEBUGGER_OUT : 0) | to_cursor;
}

bool debugger_control(const debug_target_t* target, int mode, int command, int32_t b, int32_t c) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || command < 0 || command > DEBUGGER_DEVICE_WATCH) return false;
  bool program = mode == DEBUGGER_MODE_PROGRAM;
  // Only machine mode creates a missing recorder; program mode needs an existing one that already
  // has program memory.
  sim_recorder_t* rec = program ? sim_recorder_get(sim) : sim_recorder_create(sim);
  if (!rec || (program && !rec->program_memory)) return false;

  switch (command) {
    case DEBUGGER_SET_PC: return !program && c >= 0 && sim_set_pc_at(sim, b & 0xFF, (uint32_t)c);
    case DEBUGGER_PROFILE:
      if (program) return false;
      if (c != 0) return profile_start(sim);
      rec->profile_recording = 0;
      return true;
    case DEBUGGER_DEVICE_WATCH: {
      uint32_t bits = (uint32_t)b;
      // One unsupported bit rejects the whole request: with a mask of 3, b = 5 leaves 4 and no
      // watch changes.
      if (program || bits == 0 || (bits & ~device_break_mask(target))) return false;
      if (c != 0)
        rec->device_watch_mask |= bits;
      else
        rec->device_watch_mask &= ~bits;
      return true;
    }
    case DEBUGGER_SWITCH:
      if (program)
        rec->program_breakpoints_off = c == 0;
      else
        sim_breakpoints_enable(sim, c != 0);
      return true;
    default: break;
  }

  // A negative c counts as no selection, which removes the toggle and To cursor bits, so those
  // commands fail here before c is cast to an address.
  if (!(debugger_command_mask(target, mode, c >= 0, 1) & 1u << command)) return false;
  if (command == DEBUGGER_TOGGLE)
    return program ? program_stepping_toggle(target, program_key(b, c))
                   : breakpoint_toggle(target, b & 0xFF, (uint32_t)c) != BREAKPOINT_LIST_FULL;
  if (command == DEBUGGER_BREAK) {
    release_keys(target);
    sim_stop(sim);
    return true;
  }

  rec->cycle_at_command = sim_get_cycle_count(sim);
  if (program) {
    // Indexed by command, Run to To cursor; the -1 for Break is never used, since that command has
    // returned above.
    static const int step_modes[] = {0, -1, 1, 2, 3, 4};
    return program_stepping_command(target, step_modes[command], program_key(b, c));
  }
  switch (command) {
    case DEBUGGER_TO_CURSOR: {
      uint32_t pc = 0;
      int32_t bank = b & 0xFF;
      // Already at the chosen row, the command succeeds without running; otherwise the machine
      // would leave the row and stop only on reaching it again.
      if (sim_current_pc(sim, &pc) && (uint32_t)c == pc && sim_effective_bank(sim, (uint32_t)c) == bank) return true;
      sim_run_to(sim, bank, (uint32_t)c);
      return true;
    }
    case DEBUGGER_RUN: sim_defer_break_continue(sim); return true;
    case DEBUGGER_OUT: {
      uint32_t a = return_stack_entry(target, 0);
      sim_arm_step_out(sim, (uint8_t)sim_effective_bank(sim, a), a);
      return true;
    }
    default: return machine_step(target, rec, command);
  }
}

uint32_t debugger_step_n(const debug_target_t* target, int64_t n) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || n < 1 || n > STEP_N_MAX) return 0;
  release_keys(target);
  sim_stop(sim);
  bool stop_asleep = facts_of(sim)->step_stops_asleep;
  uint32_t i = 0;
  while (i < n) {
    if (stop_asleep && processor_sleeps(sim)) break;
    // Breakpoints are ignored before the first instruction, so stepping can leave an address that
    // has one.
    if (i > 0 && sim_breakpoint_hit(sim)) break;
    uint64_t before = sim_get_cycle_count(sim);
    sim_single_instruction(sim);
    // An unchanged cycle count is taken as nothing executed: the attempt is not counted and the
    // loop ends.
    if (sim_get_cycle_count(sim) == before) break;
    i++;
  }
  return i;
}

bool step_n_parse_count(const char* text, uint32_t* count) {
  if (!text || !*text || strlen(text) > 31) return false;
  uint32_t v = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (uint32_t)(*p - '0');
    // Testing after each digit keeps v at 1,000,009 or less, so a long text cannot overflow it.
    // Leading zeros pass: 0005 gives 5.
    if (v > STEP_N_MAX) return false;
  }
  if (v < 1) return false;
  if (count) *count = v;
  return true;
}

void step_n_result_text(uint32_t count, char* buffer, size_t size) {
  snprintf(buffer, size, "Stepped %u instruction(s); paused", count);
}
