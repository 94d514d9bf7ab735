// The Nut family's processor interface.
#include <cstdio>
#include <cstring>

#include "core/debug/disasm_style.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_debug_facts.h"
#include "core/nut/nut_ops.h"
#include "core/nut/phineas_clock.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/util/strings.h"

// The simulator drives the Nut core through one constant table of functions and limits, which
// nut_processor_ops hands out. Most entries point into the core's other parts; those defined here
// report sizes, move the program counter, foretell where a word will transfer control and read
// object-file lines. Functions that need processor state fetch it from the sim first and, when
// there is none, do nothing or return false.
static uint8_t nut_banks_per_page(sim_t* sim) { return NUT_BANKS; }
static int nut_page_size(sim_t* sim) { return NUT_PAGE_SIZE; }
static int nut_rom_space(sim_t* sim) { return NUT_ROM_SPACE; }
static int nut_ram_registers(sim_t* sim) { return NUT_RAM_MAX; }

static void nut_set_pc(sim_t* sim, uint32_t address) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return;
  cpu->pc = (uint16_t)address;
  // A pending return must not survive the move, or a 0x000 word at the new address would be
  // reported as a transfer to stack[0].
  cpu->xq_nop_return = 0;
}

static bool nut_at_boundary(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  return cpu && cpu->inst_state == NUT_INST_NORMAL;
}

// Works out the destination from current registers without changing them. False means the word
// does not transfer now, or is not one of those listed; *target is then left alone.
bool nut_transfer_target(sim_t* sim, uint32_t word, uint32_t* target) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return false;
  switch (word) {
    case 0x000:
      if (!cpu->xq_nop_return) return false;
      *target = cpu->stack[0];
      return true;
    case 0x1E0: *target = nut_c_address(cpu); return true;
    // The high byte comes from pc + 1, so a word at the end of a 256-word block lands in the next:
    // pc 0x12FF with key 0x34 gives 0x1334.
    case 0x230: *target = (uint32_t)(((cpu->pc + 1) & 0xff00) | cpu->key_buf); return true;
    case 0x360:
      if (!cpu->carry) return false;
      *target = cpu->stack[0];
      return true;
    case 0x3A0:
      if (cpu->carry) return false;
      *target = cpu->stack[0];
      return true;
    case 0x3E0: *target = cpu->stack[0]; return true;
    default: return false;
  }
}

// The hexadecimal field text[0..count-1]; on failure *value holds the digits
// before the first bad character, for the message.
static bool nut_hex_field(const char* text, int count, uint32_t* value) {
  if (hex_digits(text, count, value)) return true;
  // For "12G4" the run of good digits is 2, so the message shows the value of "12".
  int good = (int)strspn(text, "0123456789abcdefABCDEF");
  if (good > count || !hex_digits(text, good, value)) *value = 0;
  return false;
}

// Accepts exactly eight characters, four hex digits, a colon and three more: "0123:3E0" is word
// 0x3E0 at address 0x0123. Comments and lines of other lengths, even through a trailing newline,
// fail silently; outputs are written only once both fields parse.
bool nut_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word) {
  if (!line || line[0] == '#') return false;
  // Counting stops at nine, enough to tell a longer line from one of eight.
  size_t len = 0;
  while (line[len] && len < 9) len++;
  if (len != 8) return false;
  if (line[4] != ':') {
    diag_error("invalid object file format\n");
    return false;
  }
  uint32_t a, w;
  if (!nut_hex_field(line, 4, &a)) {
    diag_error("invalid address %o\n", a);
    return false;
  }
  if (!nut_hex_field(line + 5, 3, &w)) {
    diag_error("invalid opcode %o\n", w);
    return false;
  }
  if (bank) *bank = 1;  // bank mask: bank 0
  *address = (int)a;
  *word = (rom_word_t)w;
  return true;
}

// No listing format is recognised, so each line is refused and the outputs stay untouched.
bool nut_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word) { return false; }

// The table is constant and shared by all Nut simulators, so per-simulator state belongs in the
// cpu. dialects is a mask with one bit per mnemonic set.
static const processor_ops_t nut_ops = {
    .new_processor = nut_new,
    .free_processor = nut_free,
    .parse_object_line = nut_parse_object_line,
    .parse_listing_line = nut_parse_listing_line,
    .execute_cycle = nut_execute_cycle,
    .execute_instruction = nut_execute_instruction,
    .set_bank_group = nut_set_bank_group,
    .get_max_rom_bank = nut_banks_per_page,
    .get_rom_page_size = nut_page_size,
    .get_max_rom_addr = nut_rom_space,
    .create_page = nut_create_page,
    .destroy_page = nut_remove_page,
    .get_page_info = nut_page_info,
    .read_rom = nut_read_rom,
    .write_rom = nut_write_rom,
    .set_rom_write_enable = nut_write_enable,
    .get_max_ram_addr = nut_ram_registers,
    .create_ram = nut_create_ram,
    .read_ram = nut_read_ram,
    .write_ram = nut_write_ram,
    .set_pc = nut_set_pc,
    .get_transfer_target = nut_transfer_target,
    .at_instruction_boundary = nut_at_boundary,
    .disassemble = nut_disassemble,
    .print_state = nut_print_state,
    .effective_bank = nut_effective_bank,
    .run_burst = nut_run_burst,
    .return_stack_levels = 4,
    .dialects = 1u << MNEMONIC_VANTREL | 1u << MNEMONIC_HP | 1u << MNEMONIC_MCODE | 1u << MNEMONIC_ZENCODE,
    .is_waiting = phineas_fast_timer,
    .definition = &nut_definition_rules,
    .debug = &nut_debug_facts,
    .copy_chip_registers = true,
};

// The pointer refers to static storage and must not be freed.
const processor_ops_t* nut_processor_ops() { return &nut_ops; }
