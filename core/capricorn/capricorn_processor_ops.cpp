// The capricorn family's processor interface: the HP-75 machine as the
// simulator's only chip, its register table, its events and the 28 slots.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/capricorn_debug_facts.h"
#include "core/capricorn/capricorn_disasm.h"
#include "core/debug/disasm_style.h"
#include "core/capricorn/hp75_clock.h"
#include "core/capricorn/hp75_loop.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/hp75_state.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

// Serves both ARP and DRP and keeps only six bits, the range of a register number.
bool set_pointer(sim_t*, chip_t* chip, void* element, size_t, uint64_t value, int) {
  hp75_machine_t* m = (hp75_machine_t*)chip->data;
  *(uint8_t*)element = (uint8_t)(value & 63);
  // len_dr is derived from DRP, and the element just stored may be DRP, so this has to come after
  // the store.
  m->len_dr = capricorn_len_for(m->drp);
  return true;
}

// Here count is the number of low bits to keep: with 4, a value of 1F hex is stored as F. It must
// stay below 64, or the shift is undefined.
bool set_masked(sim_t*, chip_t*, void* element, size_t size, uint64_t value, int count) {
  register_default_set(element, size, value & ((1ull << count) - 1));
  return true;
}

// Clamps instead of masking, so 9 becomes 7 and not 1.
bool set_len_dr(sim_t*, chip_t*, void* element, size_t, uint64_t value, int) {
  *(uint32_t*)element = (uint32_t)(value > 7 ? 7 : value);
  return true;
}

// The element size is the field's size divided by n, so n must equal the array length, or 1 for a
// scalar. A wrong n gives a wrong element size.
#define REG(name, width, n, radix, field) \
  {#name, width, n, radix, offsetof(hp75_machine_t, field), sizeof(((hp75_machine_t*)nullptr)->field) / (n), nullptr, nullptr, 0}
// As REG, with a setter that guards the value and the count handed to it, which set_masked takes
// as a bit width.
#define REG_SET(name, width, n, radix, field, setter, count)                                                        \
  {#name, width, n, radix, offsetof(hp75_machine_t, field), sizeof(((hp75_machine_t*)nullptr)->field) / (n), nullptr, \
   setter, count}

// Rows bind a name to a machine field by offset. Several fields are wider than the value they
// hold, such as the 8-bit timer_low in 32 bits, and those rows use a setter to keep stray high
// bits out.
const register_descriptor_t capricorn_registers[] = {
    REG(r, 8, 72, 16, r),
    REG_SET(arp, 8, 1, 8, arp, set_pointer, 0),
    REG_SET(drp, 8, 1, 8, drp, set_pointer, 0),
    REG_SET(e, 4, 1, 16, e, set_masked, 4),
    REG(flags, 8, 1, 2, flags),
    REG(rom_slot, 8, 1, 16, rom_slot),
    REG_SET(len_dr, 32, 1, 10, len_dr, set_len_dr, 0),
    REG(timer_status, 32, 1, 16, timer_status),
    REG(comparator_status, 32, 1, 16, comparator_status),
    REG(timer, 32, 1, 16, timer),
    REG_SET(timer_low, 32, 1, 16, timer_low, set_masked, 8),
    REG(comparator, 32, 1, 16, comparator),
    REG_SET(comparator_low, 32, 1, 16, comparator_low, set_masked, 8),
    REG(interrupts, 32, 1, 10, interrupts),
    REG(lcd, 8, 34, 16, lcd),
    REG(key, 32, 1, 16, key),
    REG(hpil, 8, 10, 16, hpil),
    REG_SET(deep_sleep, 1, 1, 2, deep_sleep, set_masked, 1),
    REG_SET(light_sleep, 1, 1, 2, light_sleep, set_masked, 1),
    REG_SET(ram_module, 1, 1, 2, ram_module, set_masked, 1),
    REG(port_files, 8, 780, 16, port_files),
    REG(diagnostic_timer, 32, 4, 16, diagnostic_timer),
    REG(pod_kb, 32, 1, 10, pod_kb),
    REG(pod_registers, 8, 16, 16, pod_registers),
    REG(pod_status, 8, 4, 16, pod_status),
    REG_SET(pod_memic, 32, 1, 10, pod_memic, set_masked, 2),
};

#undef REG
#undef REG_SET

// Returns 1 for an event it handled and 0 for others. Clearing memory is treated as a reset.
int capricorn_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void*) {
  hp75_machine_t* m = (hp75_machine_t*)chip->data;
  switch (event) {
    case EVENT_RESET:
    case EVENT_CLEAR_MEMORY: hp75_reset(m); return 1;
    // The sounding tone belongs to the state about to be replaced, so it is cancelled while
    // tone_id still names it.
    case EVENT_RESTORE_STARTING: hp75_beeper_stop(m); return 1;
    case EVENT_RESTORE_COMPLETED: hp75_after_state_load(m); return 1;
    case EVENT_KEY: hp75_key_event(m, arg1, arg2 != 0); return 1;
    default: return 0;
  }
}

const chip_descriptor_t capricorn_descriptor = {
    "Capricorn CPU",
    CHIP_KIND_CAPRICORN_CPU,
    (int32_t)(sizeof capricorn_registers / sizeof capricorn_registers[0]),
    capricorn_registers,
    capricorn_event,
};

// Builds the machine from zeroed memory and then sets the fields whose idle value is not zero. It
// returns true even when the ROMs do not load; in that case the reset is skipped.
bool capricorn_new(sim_t* sim) {
  hp75_machine_t* m = (hp75_machine_t*)alloc_zeroed(sizeof(hp75_machine_t));
  memset(m->lcd, ' ', sizeof m->lcd);
  hp75_hpil_reset(m);
  // Zero is not the idle value here: -1 marks that no beeper request is outstanding.
  m->tone_id = -1;
  m->io_hook = hp75_beeper_hook;
  m->io_hook_data = m;
  // The chip record carries the machine as its data, which is how capricorn_machine finds it
  // again.
  m->chip = install_chip_record(sim, nullptr, &capricorn_descriptor, m);
  // The rate acts as instructions per microsecond: 0.1 gives 0.00001 s, the same as the fallback
  // for a rate of zero or less.
  m->seconds_per_instruction = sim->instruction_rate_us > 0 ? 0.000001 / sim->instruction_rate_us : 0.00001;
  hp75_map_banks(m);
  if (hp75_load_roms(m, sim->definition_path)) hp75_reset(m);
  return true;
}

// The beeper, loop devices and modules are released while the machine still exists.
void capricorn_free(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return;
  hp75_beeper_stop(m);
  hp75_loop_free_devices(m);
  hp75_free_modules(m);
  // The pointer is copied out first, since it lives inside the memory freed next.
  chip_t* chip = m->chip;
  free(m);
  chip_record_free(chip);
}

// This and the other no_ functions refuse operations that this processor does not offer through
// the simulator interface.
bool no_line(const char*, int*, int*, rom_word_t*) { return false; }
bool no_bank_group(sim_t*, int, uint32_t) { return false; }
uint8_t banks_per_page(sim_t*) { return 1; }
int page_size(sim_t*) { return HP75_BANK_SIZE; }
int rom_space(sim_t*) { return 65536; }
bool no_create_page(sim_t*, uint8_t, uint8_t, bool, plugged_module_t*) { return false; }
bool no_remove_page(sim_t*, uint8_t, uint8_t) { return false; }

// Each output pointer may be null; those given are cleared before it reports that there is no
// page.
bool page_info(sim_t*, uint8_t, uint8_t, plugged_module_t** module, bool* ram, bool* write_enable) {
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return false;
}

// Gives the machine only while it is up, for callers that read its memory or PC. The RAM and
// set_pc calls use capricorn_machine and so also work on one that is not up.
hp75_machine_t* up_machine(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && m->up ? m : nullptr;
}

bool read_rom(sim_t* sim, uint8_t, uint32_t address, rom_word_t* word) {
  hp75_machine_t* m = up_machine(sim);
  // The range is tested before the cast to 16 bits, which would turn 65536 into address 0.
  if (!m || address >= 65536) return false;
  *word = hp75_byte(m, (uint16_t)address);
  return true;
}

bool write_rom(sim_t*, uint8_t, uint32_t, const rom_word_t*) { return false; }
bool write_enable(sim_t*, uint8_t, uint32_t, bool) { return false; }
// RAM positions here are indexes into a state image, not HP-75 addresses. Those from
// HP75_STATE_PRESENT upward are reported as not present.
int ram_registers(sim_t*) { return HP75_STATE_IMAGE_SIZE; }
bool create_ram(sim_t*, int, int) { return true; }
bool ram_present(sim_t*, int position) { return position >= 0 && position < HP75_STATE_PRESENT; }

bool read_ram(sim_t* sim, int position, uint64_t* value) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && hp75_state_read(m, position, value);
}

bool write_ram(sim_t* sim, int position, const uint64_t* value) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && hp75_state_write(m, position, *value);
}

// The address is cut to 16 bits. Clearing step_countdown keeps a count begun at the old PC from
// carrying over.
void set_pc(sim_t* sim, uint32_t address) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return;
  hp75_set_pc(m, (uint16_t)address);
  m->step_countdown = 0;
}

// Resolves the two transfers whose target depends on live contents, the return and the indexed
// call. It looks at the current PC and ignores the address passed in; for other instructions it
// returns false and leaves the target alone.
bool transfer_target(sim_t* sim, uint32_t, uint32_t* target) {
  hp75_machine_t* m = up_machine(sim);
  if (!m) return false;
  uint16_t pc = hp75_pc(m);
  int arp = m->arp & 63;
  for (int i = 0; i < 2; i++) {  // prefixes before the instruction
    uint8_t b = hp75_byte(m, pc);
    if (b >= 0200) break;
    // The prefix has not run yet, so its register replaces the live ARP; 001 takes the number from
    // R0.
    if (b < 0100) arp = b == 001 ? (m->r[0] & 63) : b;
    pc++;
  }
  uint8_t g = hp75_byte(m, pc);
  // SP points just past the last word pushed, so with SP at 8102 hex the return address is read
  // from 8100.
  if (g == 0236) {
    *target = hp75_word(m, (uint16_t)(hp75_sp(m) - 2));
    return true;
  }
  if (g == 0306) {
    // The index is a register pair, low byte first, and the sum wraps at 64K: a pair of 0100 and
    // an operand of 6000 give 6100 hex.
    uint16_t ar_pair = (uint16_t)(m->r[arp] | m->r[arp + 1] << 8);
    *target = (uint16_t)(hp75_word(m, (uint16_t)(pc + 1)) + ar_pair);
    return true;
  }
  return false;
}

bool at_boundary(sim_t*) { return true; }

bool code_address(sim_t* sim, uint32_t* address) {
  hp75_machine_t* m = up_machine(sim);
  if (!m) return false;
  *address = hp75_pc(m);
  return true;
}

// The depth is the stack pointer itself, an address and not a count of calls. The stack grows
// upward, so a larger value means deeper nesting.
bool return_depth(sim_t* sim, int* depth) {
  hp75_machine_t* m = up_machine(sim);
  if (!m) return false;
  *depth = hp75_sp(m);
  return true;
}

bool disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len) {
  hp75_machine_t* m = up_machine(sim);
  if (!m || args->address < 0 || args->address > 0xFFFF) return false;
  capricorn_disasm_ctx_t ctx;
  uint16_t address = (uint16_t)args->address;
  // The live pointers hold only at the PC. At other addresses they are unknown, and a multi-byte
  // literal without its own DRP prefix prints with its length open.
  if (address == hp75_pc(m))
    capricorn_live_context(m, &ctx);
  else
    capricorn_unknown_context(&ctx);
  capricorn_instr_t in;
  capricorn_disassemble_machine(m, &ctx, address, &in);
  if (buf && len) snprintf(buf, len, "%s", in.text);
  args->transfer_kind = TRANSFER_NONE;
  // An indexed call has no known target and is reported as no transfer. A return is reported
  // although its target is zero here; transfer_target supplies the real one.
  if (in.target_known || in.kind == CAPRICORN_KIND_RETURN) {
    switch (in.kind) {
      case CAPRICORN_KIND_JUMP: args->transfer_kind = TRANSFER_JUMP; break;
      case CAPRICORN_KIND_BRANCH: args->transfer_kind = TRANSFER_COND_BRANCH; break;
      case CAPRICORN_KIND_CALL: args->transfer_kind = TRANSFER_CALL; break;
      case CAPRICORN_KIND_RETURN: args->transfer_kind = TRANSFER_RETURN; break;
      default: break;
    }
    args->target_address = in.target;
  }
  // Advances by this line's own bytes and not by in.continuation, which would skip the inline
  // words after a call. The cast wraps past FFFF.
  args->address = (uint16_t)(address + in.length);
  return true;
}

void print_state(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return;
  diag_trace("PC=%04X SP=%04X ARP=%02o DRP=%02o E=%X flags=%02X\n", hp75_pc(m), hp75_sp(m), m->arp, m->drp, m->e & 15,
         m->flags);
}

// C++ wants designated initializers in the order the fields are declared, so a new slot has to go
// in at its matching place.
const processor_ops_t capricorn_ops = {
    .new_processor = capricorn_new,
    .free_processor = capricorn_free,
    .parse_object_line = no_line,
    .parse_listing_line = no_line,
    .execute_cycle = capricorn_execute_cycle,
    .execute_instruction = capricorn_execute_instruction,
    .set_bank_group = no_bank_group,
    .get_max_rom_bank = banks_per_page,
    .get_rom_page_size = page_size,
    .get_max_rom_addr = rom_space,
    .create_page = no_create_page,
    .destroy_page = no_remove_page,
    .get_page_info = page_info,
    .read_rom = read_rom,
    .write_rom = write_rom,
    .set_rom_write_enable = write_enable,
    .get_max_ram_addr = ram_registers,
    .create_ram = create_ram,
    .get_ram_address_present = ram_present,
    .read_ram = read_ram,
    .write_ram = write_ram,
    .set_pc = set_pc,
    .get_transfer_target = transfer_target,
    .at_instruction_boundary = at_boundary,
    .code_address = code_address,
    .return_stack_depth = return_depth,
    .disassemble = disassemble,
    .print_state = print_state,
    .run_burst = capricorn_run_burst,
    // The return stack lives in RAM: a call never overwrites a hardware slot.
    .return_stack_levels = INT32_MAX,
    .dialects = 1u << MNEMONIC_VANTREL,
    .keys_to_processor = true,
    .hp75_machine = true,
    .definition = &capricorn_definition_rules,
    .debug = &capricorn_debug_facts,
};

}  // namespace

const processor_ops_t* capricorn_processor_ops() { return &capricorn_ops; }

// The other functions reach the machine through here. The descriptor's kind is checked before the
// cast, because another kind of chip would have different data; a mismatch gives null.
hp75_machine_t* capricorn_machine(sim_t* sim) {
  if (!sim || sim->arch != ARCH_CAPRICORN || !sim->first_chip) return nullptr;
  chip_t* chip = sim->first_chip;
  if (!chip->descriptor || chip->descriptor->kind != CHIP_KIND_CAPRICORN_CPU) return nullptr;
  return (hp75_machine_t*)chip->data;
}

hp75_machine_t* capricorn_cpu_state(sim_t* sim) { return capricorn_machine(sim); }
