// The Classic family's processor interface: its memories, its slots and the
// table that holds them.
#include <cstdlib>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/classic/classic_debug_facts.h"
#include "core/classic/classic_state.h"
#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

namespace {

bool classic_new(sim_t* sim);
void classic_free(sim_t* sim);

uint8_t classic_get_max_rom_bank(sim_t*) { return 1; }
int classic_get_rom_page_size(sim_t*) { return CLASSIC_ROM_WORDS; }
int classic_get_max_rom_addr(sim_t*) { return CLASSIC_ROM_WORDS; }

bool classic_get_page_info(sim_t*, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                           bool* write_enable) {
  if (bank > 1 || page > 1) return false;
  // Each output pointer is optional. The pages are plain ROM: no plugged module, no RAM and no
  // write enable.
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return true;
}

bool classic_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || bank != 0 || address >= CLASSIC_ROM_WORDS) return false;
  // A position never written fails instead of reading as 0, because 0 is a valid opcode (no
  // operation). On failure the caller's word is left untouched.
  if (!cpu->rom_present[address]) return false;
  *word = cpu->rom_words[address];
  return true;
}

// Words of CLASSIC_OPCODES or more are refused because the opcode tables have only that many
// entries.
bool classic_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || bank != 0 || address >= CLASSIC_ROM_WORDS || *word >= CLASSIC_OPCODES) return false;
  cpu->rom_words[address] = *word;
  cpu->rom_present[address] = 1;
  // The decoded form of this position must be refreshed with the word, or it would still describe
  // the old contents.
  classic_predecode_word(cpu, address);
  return true;
}

int classic_get_max_ram_addr(sim_t* sim) {
  classic_state_t* cpu = classic_state_of(sim);
  return cpu ? cpu->ram_count : 0;
}

bool classic_create_ram(sim_t* sim, int first, int count) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return false;
  // A definition can ask for more registers than the model has: refuse it
  // and let the loader report the failure instead of ending the process.
  if (first < 0 || count < 0 || first + count > cpu->ram_max) {
    report_warning("ram addresses out of range\n");
    return false;
  }
  // The count only grows here, covering the highest register requested. classic_new already starts
  // it at ram_max.
  if (cpu->ram_count < first + count) cpu->ram_count = first + count;
  // Marks just the requested registers: first 10 and count 5 mark 10..14. A count of 0 succeeds
  // and marks none.
  for (int i = first; i < first + count; i++) cpu->ram_present[i] = 1;
  return true;
}

bool classic_ram_present(sim_t* sim, int address) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || address < 0 || address >= cpu->ram_count) return false;
  // Only for variant value 1 do the marks from classic_create_ram decide. In the others, every
  // address below ram_count is present.
  if (sim->arch_variant == 1) return cpu->ram_present[address] != 0;
  return true;
}

bool classic_read_ram(sim_t* sim, int address, uint64_t* value) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || address < 0 || address >= cpu->ram_count) {
    report_warning("classic_read_ram: address %d out of range\n", address);
    *value = 0;
    return false;
  }
  uint64_t v = 0;
  // Packs one digit into each four bits, digit 13 in bits 55..52 and digit 0 in bits 3..0. Low
  // digits 2 and 5 read as hexadecimal 25.
  for (int i = DIGIT_REG_DIGITS - 1; i >= 0; i--) v = (v << 4) | cpu->ram[address][i];
  *value = v;
  return true;
}

bool classic_write_ram(sim_t* sim, int address, const uint64_t* value) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu || address < 0 || address >= cpu->ram_count) {
    report_warning("classic_write_ram: address %d out of range\n", address);
    return false;
  }
  // The reverse of classic_read_ram. Bits 56 and up are ignored, and a digit may hold any value
  // from 0 to 15, not just decimal ones.
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) cpu->ram[address][i] = (uint8_t)((*value >> (4 * i)) & 15);
  return true;
}

// Splits a flat address into its parts: 2643 is 2048 + 2 * 256 + 83, giving group 1, ROM 2 and pc
// 83. Pending delayed selects are dropped so that they cannot redirect execution away from the
// address just set.
void classic_set_pc(sim_t* sim, uint32_t address) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return;
  cpu->pc = (uint8_t)(address & 0xFF);
  cpu->rom = (uint8_t)((address >> 8) & 7);
  cpu->group = (uint8_t)((address >> 11) & 1);
  cpu->del_rom_flag = 0;
  cpu->del_group_flag = 0;
}

// Works out where a return or a key branch would go without executing it. Pending delayed selects
// take precedence over the current group and ROM. For other opcodes it returns false and leaves
// target alone.
bool classic_transfer_target(sim_t* sim, uint32_t opcode, uint32_t* target) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return false;
  unsigned group = cpu->del_group_flag ? cpu->del_group : cpu->group;
  unsigned rom = cpu->del_rom_flag ? cpu->del_rom : cpu->rom;
  unsigned pc;
  if (opcode == 0060) {
    pc = cpu->ret_pc;
  } else if (opcode == 0320) {
    int code = cpu->key_buf;
    // Keys that are still waiting to be latched decide the code ahead of key_buf. An unusable code
    // gives 0, the same fallback as in op_keys_to_rom_address.
    if (cpu->latch_countdown >= 0 && cpu->keys_pending_count)
      code = classic_key_code(cpu->keys_pending, cpu->keys_pending_count);
    pc = (code >= 0 && code < CLASSIC_NO_KEY) ? (unsigned)code : 0;
  } else {
    return false;
  }
  *target = group * 2048u + rom * 256u + pc;
  return true;
}

// The table uses classic_execute for both a cycle and an instruction, so there is no state between
// instructions to report.
bool classic_at_instruction_boundary(sim_t*) { return true; }

// The code address joins the group, ROM and program counter.
bool classic_code_address(sim_t* sim, uint32_t* address) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return false;
  *address = classic_address(cpu);
  return true;
}


// The order matters: hp65 is set before the descriptor and opcode table are chosen from it, and
// the memories exist before predecoding and the reset event.
bool classic_new(sim_t* sim) {
  classic_state_t* cpu = (classic_state_t*)alloc_zeroed(sizeof(classic_state_t));
  cpu->sim = sim;
  cpu->variant = sim->arch_variant;
  cpu->hp65 = (cpu->variant & CLASSIC_VARIANT_HP65) != 0;
  cpu->chip = install_chip_record(sim, nullptr, classic_descriptor(cpu->hp65), cpu);

  cpu->rom_words = (uint16_t*)alloc_zeroed(sizeof(uint16_t) * CLASSIC_ROM_WORDS);
  cpu->rom_present = (uint8_t*)alloc_zeroed(CLASSIC_ROM_WORDS);
  // The HP-65 and RAM100 variants get the larger memory. Every register is usable at once, since
  // ram_count starts at the maximum.
  cpu->ram_max = (cpu->variant & (CLASSIC_VARIANT_RAM100 | CLASSIC_VARIANT_HP65)) ? CLASSIC_RAM_LARGE
                                                                                   : CLASSIC_RAM_SMALL;
  cpu->ram_count = cpu->ram_max;
  cpu->ram_present = (uint8_t*)alloc_zeroed((size_t)cpu->ram_max);
  cpu->ram = (digit_reg_t*)alloc_zeroed(sizeof(digit_reg_t) * (size_t)cpu->ram_max);

  if (sim->calcdef) sim->char_gen = calcdef_get_chargen(sim->calcdef, "anode_driver");
  sim->display_word_count = CLASSIC_DISPLAY_WORDS;
  // The scan covers the whole register, from digit 13 down to digit 0.
  cpu->scan_start = DIGIT_REG_DIGITS - 1;
  cpu->scan_end = 0;

  classic_fill_op_table(cpu);
  cpu->decoded = (classic_decoded_t*)alloc_zeroed(sizeof(classic_decoded_t) * CLASSIC_DECODED_WORDS);
  classic_predecode(cpu);
  // Reset comes last so that its handler finds the tables and arrays in place.
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

// The arrays go before the state that holds their pointers. scan_glyphs and decoded_marks are not
// allocated in classic_new; if they were never set they are still null from the zeroed allocation,
// which free accepts.
void classic_free(sim_t* sim) {
  classic_state_t* cpu = classic_state_of(sim);
  if (!cpu) return;
  free(cpu->rom_words);
  free(cpu->rom_present);
  free(cpu->decoded);
  free(cpu->scan_glyphs);
  free(cpu->decoded_marks);
  free(cpu->ram_present);
  free(cpu->ram);
  chip_record_free(cpu->chip);
  free(cpu);
}

// Binds the functions above to the common processor interface. return_stack_levels is 1 because
// the state has just ret_pc, and dialects is a bit mask with one bit per mnemonic style.
const processor_ops_t classic_ops = {
    .new_processor = classic_new,
    .free_processor = classic_free,
    .parse_object_line = classic_parse_object_line,
    .parse_listing_line = classic_parse_listing_line,
    .execute_cycle = classic_execute,
    .execute_instruction = classic_execute,
    .get_max_rom_bank = classic_get_max_rom_bank,
    .get_rom_page_size = classic_get_rom_page_size,
    .get_max_rom_addr = classic_get_max_rom_addr,
    .get_page_info = classic_get_page_info,
    .read_rom = classic_read_rom,
    .write_rom = classic_write_rom,
    .get_max_ram_addr = classic_get_max_ram_addr,
    .create_ram = classic_create_ram,
    .get_ram_address_present = classic_ram_present,
    .read_ram = classic_read_ram,
    .write_ram = classic_write_ram,
    .set_pc = classic_set_pc,
    .get_transfer_target = classic_transfer_target,
    .at_instruction_boundary = classic_at_instruction_boundary,
    .code_address = classic_code_address,
    .disassemble = classic_disassemble,
    .print_state = classic_print_state,
    .run_burst = classic_run_burst,
    .return_stack_levels = 1,
    .dialects = 1u << MNEMONIC_VANTREL | 1u << MNEMONIC_HP,
    .switch_ext_flag_bit = 2,
    .definition = &classic_definition_rules,
    .debug = &classic_debug_facts,
};

}  // namespace

// Hands out a pointer to one constant table shared by all simulations; the caller must not free
// it.
const processor_ops_t* classic_processor_ops() { return &classic_ops; }
