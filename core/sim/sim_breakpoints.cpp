// Breakpoint list, the stop test of the run loop, run-to and debugger stops.
// The stop test runs before every instruction while breakpoints are set, so
// it reads the processor's registers through the chip accessors directly,
// not through requests.
#include "core/debug/breakpoint.h"

#include <cstdlib>
#include <cstring>

#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// Keeps a short array of breakpoints sorted by address and then bank, and answers before a step
// whether the run must stop there. Edits to the list only mark the bitmap stale;
// sim_breakpoint_map rebuilds it when the run loop next asks for it. The bitmap knows addresses
// but not banks, so it merely ends a burst early, and sim_breakpoint_hit makes the real decision.
// The stop functions drop stepping state, count the stop and clear run_flag, which ends the loop
// in sim_advance.
int sim_breakpoint_count(sim_t* sim) { return sim->breakpoint_count; }

bool sim_breakpoint_get(sim_t* sim, int i, uint32_t* address, int32_t* bank, bool* enabled) {
  if (i < 0 || i >= sim->breakpoint_count) return false;
  const breakpoint_t& b = sim->breakpoints[i];
  if (address) *address = b.address;
  if (bank) *bank = b.bank;
  if (enabled) *enabled = b.enabled;
  return true;
}

void sim_breakpoint_set_enabled(sim_t* sim, int i, bool enabled) {
  if (i >= 0 && i < sim->breakpoint_count) sim->breakpoints[i].enabled = enabled;
  sim->breakpoint_map_stale = true;
}

// Bank -1 means any bank and sorts before 0 to 3. With (0x10, -1), (0x10, 2) and (0x20, -1)
// listed, adding (0x10, 0) stops at index 1 and is inserted there. A pair already listed is only
// enabled again, which works even when the list is full; a new pair is then ignored.
void sim_set_breakpoint_bank(sim_t* sim, uint32_t address, int32_t bank) {
  if ((int64_t)address >= (int64_t)sim_get_max_rom(sim) || bank < -1 || bank > 3) return;
  breakpoint_find_registers(sim);
  int at = sim->breakpoint_count;
  for (int i = 0; i < sim->breakpoint_count; i++) {
    breakpoint_t& b = sim->breakpoints[i];
    if (b.address == address && b.bank == bank) {
      b.enabled = true;
      sim->breakpoint_map_stale = true;
      return;
    }
    if (b.address > address || (b.address == address && b.bank > bank)) {
      at = i;
      break;
    }
  }
  if (sim->breakpoint_count >= BREAKPOINT_MAX) return;
  memmove(&sim->breakpoints[at + 1], &sim->breakpoints[at], (size_t)(sim->breakpoint_count - at) * sizeof(breakpoint_t));
  sim->breakpoints[at] = breakpoint_t{address, bank, true};
  sim->breakpoint_count++;
  sim->breakpoint_map_stale = true;
}

void sim_set_breakpoint(sim_t* sim, uint32_t address) { sim_set_breakpoint_bank(sim, address, -1); }

static void breakpoint_remove(sim_t* sim, int i) {
  memmove(&sim->breakpoints[i], &sim->breakpoints[i + 1], (size_t)(sim->breakpoint_count - i - 1) * sizeof(breakpoint_t));
  sim->breakpoint_count--;
  sim->breakpoint_map_stale = true;
}

void sim_clear_breakpoint(sim_t* sim, uint32_t address, int32_t bank) {
  for (int i = 0; i < sim->breakpoint_count; i++)
    if (sim->breakpoints[i].address == address && sim->breakpoints[i].bank == bank) {
      breakpoint_remove(sim, i);
      return;
    }
}

void sim_clear_breakpoints_at(sim_t* sim, uint32_t address) {
  // The index stays put after a removal, because the next entry has moved into that place.
  for (int i = 0; i < sim->breakpoint_count;) {
    if (sim->breakpoints[i].address == address)
      breakpoint_remove(sim, i);
    else
      i++;
  }
}

void sim_breakpoints_enable(sim_t* sim, bool on) {
  // Must come before the assignment: the first lookup turns breakpoints on and would otherwise
  // overwrite a later "off".
  breakpoint_find_registers(sim);
  sim->breakpoints_enabled = on;
  sim->breakpoint_map_stale = true;
}

bool sim_breakpoints_enabled(sim_t* sim) {
  breakpoint_find_registers(sim);
  return sim->breakpoints_enabled;
}

// Runs its lookups once, on the first chip, so that chip must exist before the first call. It also
// sets the default of breakpoints being on.
void breakpoint_find_registers(sim_t* sim) {
  if (sim->reg_indices_found) return;
  chip_t* cpu = sim->first_chip;
  sim->reg_index_pc = sim_find_chip_register(sim, cpu, "pc");
  sim->reg_index_inst_state = sim_find_chip_register(sim, cpu, "inst_state");
  sim->reg_index_group = sim_find_chip_register(sim, cpu, "group");
  sim->reg_index_rom = sim_find_chip_register(sim, cpu, "rom");
  sim->reg_index_active_bank = sim_find_chip_register(sim, cpu, "active_bank");
  sim->reg_indices_found = true;
  sim->breakpoints_enabled = true;
}

// Gives -1 when the address can't be had. A family's code_address takes precedence over the "pc"
// register.
int32_t breakpoint_current_address(sim_t* sim) {
  if (sim->ops && sim->ops->code_address) {
    uint32_t a;
    return sim->ops->code_address(sim, &a) ? (int32_t)a : -1;
  }
  breakpoint_find_registers(sim);
  if (sim->reg_index_pc < 0) return -1;
  uint64_t pc;
  if (!sim->first_chip || !chip_register_get(sim, sim->first_chip, sim->reg_index_pc, 0, &pc)) return -1;
  return (int32_t)pc;
}

// Whether an enabled list entry has the address, whatever its bank.
static bool listed_address(const sim_t* sim, uint32_t address) {
  if (!sim->breakpoints_enabled) return false;
  for (int i = 0; i < sim->breakpoint_count; i++)
    if (sim->breakpoints[i].enabled && sim->breakpoints[i].address == address) return true;
  return false;
}

// Three things can stop the run: the run-to target, program stepping and the list. Only the list
// depends on breakpoints_enabled, so the other two still work with breakpoints switched off.
bool sim_breakpoint_hit(sim_t* sim) {
  bool stepping = sim->recorder && sim->recorder->program_breakpoint_count > 0;
  if (!sim->run_to_flag && !stepping && (sim->breakpoint_count == 0 || !sim->breakpoints_enabled)) return false;
  breakpoint_find_registers(sim);
  // The address first: at an address that nothing names, the instruction
  // state and the bank need not be read.
  int32_t address = breakpoint_current_address(sim);
  if (address < 0 || address >= sim_get_max_rom(sim)) return false;
  bool run_to_here = sim->run_to_flag && sim->run_to_address == (uint32_t)address;
  if (!stepping && !run_to_here && !listed_address(sim, (uint32_t)address)) return false;
  // A nonzero inst_state prevents a stop; a processor without that register skips this test.
  if (sim->reg_index_inst_state >= 0) {
    uint64_t state;
    if (!sim->first_chip || !chip_register_get(sim, sim->first_chip, sim->reg_index_inst_state, 0, &state) ||
        state != 0)
      return false;
  }
  int32_t bank = sim_effective_bank(sim, (uint32_t)address);
  // The run-to bank must match exactly; unlike in a list entry, -1 is no wildcard here.
  if (run_to_here && sim->run_to_bank == bank) return true;
  if (stepping && sim_usercode_step_point(sim, (uint32_t)address) != 0) return true;
  if (!sim->breakpoints_enabled) return false;
  for (int i = 0; i < sim->breakpoint_count; i++) {
    const breakpoint_t& b = sim->breakpoints[i];
    if (b.enabled && b.address == (uint32_t)address && (b.bank == -1 || b.bank == bank)) return true;
  }
  return false;
}

// Returns none when the list is empty or switched off, but an all-clear map when every entry is
// disabled. The simulator owns the map, and a change of size frees the old one.
const uint8_t* sim_breakpoint_map(sim_t* sim) {
  if (sim->breakpoint_count == 0 || !sim->breakpoints_enabled) return nullptr;
  int max_rom = sim_get_max_rom(sim);
  // Rounds up to whole bytes: 4096 addresses take 512 bytes, 4097 take 513.
  uint32_t bytes = max_rom > 0 ? (uint32_t)(max_rom + 7) / 8 : 1;
  if (!sim->breakpoint_map_stale && sim->breakpoint_map && bytes == sim->breakpoint_map_bytes)
    return sim->breakpoint_map;
  if (bytes != sim->breakpoint_map_bytes) {
    free(sim->breakpoint_map);
    sim->breakpoint_map = (uint8_t*)alloc_zeroed(bytes);
    sim->breakpoint_map_bytes = bytes;
  }
  memset(sim->breakpoint_map, 0, bytes);
  for (int i = 0; i < sim->breakpoint_count; i++) {
    const breakpoint_t& b = sim->breakpoints[i];
    // Address 0x123 sets bit 3 of byte 0x24. The bound keeps an entry beyond the present ROM limit
    // from writing past the map.
    if (b.enabled && b.address < bytes * 8u) sim->breakpoint_map[b.address >> 3] |= (uint8_t)(1u << (b.address & 7));
  }
  sim->breakpoint_map_stale = false;
  sim->breakpoint_map_version++;
  return sim->breakpoint_map;
}

// Holds one target, which a later call replaces. Any debugger stop clears it through
// sim_cancel_stepping, even one elsewhere.
void sim_run_to(sim_t* sim, int32_t bank, uint32_t address) {
  sim_defer_break_continue(sim);
  sim->run_to_flag = true;
  sim->run_to_address = address;
  sim->run_to_bank = bank;
}

void sim_cancel_run_to(sim_t* sim) {
  sim->run_to_flag = false;
  if (sim->recorder) sim->recorder->step_out_armed = 0;
}

void sim_cancel_stepping(sim_t* sim) {
  sim_cancel_run_to(sim);
  if (sim_recorder_t* rec = sim->recorder) {
    rec->step_mode = 0;
    rec->run_pending[0] = rec->run_pending[1] = 0;
  }
}

void sim_debug_stop(sim_t* sim, const char* reason) {
  if (sim_recorder_t* rec = sim->recorder) {
    rec->step_out_armed = 0;
    rec->stop_reason = reason;
  }
  sim_cancel_stepping(sim);
  sim->debugger_stops++;
  sim_stopwatch_stop(sim);
  sim->run_flag = 0;
}

// Creates the recorder first so that the reason can be kept. If that fails, the run still ends,
// but sim_halt_count does not change.
void sim_halt(sim_t* sim, const char* reason) {
  if (!sim_recorder_create(sim)) {
    sim->run_flag = 0;
    return;
  }
  sim_debug_stop(sim, reason);
}

uint64_t sim_halt_count(sim_t* sim) { return sim->debugger_stops; }

void sim_device_breakpoint(sim_t* sim, uint32_t bits) {
  sim_recorder_t* rec = sim->recorder;
  if (!rec || !(bits & rec->device_watch_mask) || !sim->breakpoints_enabled || !sim->run_flag) return;
  rec->device_fired |= bits;
  rec->stop_reason = "Device breakpoint";
  bool boundary = sim->ops && sim->ops->at_instruction_boundary && sim->ops->at_instruction_boundary(sim);
  // During a step the machine may be midway through an instruction, so the stop is left pending
  // and advance_one_step carries it out at the next boundary.
  if (!sim->executing && boundary)
    sim_debug_stop(sim, "Device breakpoint");
  else
    rec->device_stop_pending = 1;
}

bool sim_set_pc_at(sim_t* sim, int32_t bank, uint32_t address) {
  if ((int64_t)address >= (int64_t)sim_get_max_rom(sim) || sim_running(sim)) return false;
  if (!sim->ops->at_instruction_boundary || !sim->ops->at_instruction_boundary(sim)) return false;
  // set_pc takes no bank, so the requested one must already be in effect at the address.
  if (sim_effective_bank(sim, address) != bank) return false;
  rom_word_t word;
  // Only the success of the read matters; the word is not used.
  if (!sim_read_rom(sim, (uint8_t)bank, address, &word)) return false;
  sim_cancel_stepping(sim);
  sim->pass_once_flag = false;
  sim->ops->set_pc(sim, address);
  sim_recorder_note(sim, "PC set at cursor");
  return true;
}
