// The Woodstock family's processor interface: the ACT's ROM, RAM and program
// counter slots and the table that holds them.
#include <cstddef>
#include <cstdio>

#include "core/calcdef/calcdef.h"
#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_debug_facts.h"
#include "core/woodstock/woodstock_state.h"

// --- ROM ---

static uint8_t woodstock_banks_per_page(sim_t* sim) {
  // A count of banks, not the highest number. The ROM slots below check against WOODSTOCK_BANKS
  // instead, so they accept banks 2 and 3 in every variant.
  return sim->arch_variant & WS_VARIANT_FOUR_BANKS ? 4 : 2;
}
static int woodstock_page_size(sim_t*) { return WOODSTOCK_PAGE_WORDS; }
static int woodstock_rom_space(sim_t*) { return WOODSTOCK_ROM_WORDS; }

// Each output may be null, and none is written when the page does not hold the bank.
static bool woodstock_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                                bool* write_enable) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st || bank >= WOODSTOCK_BANKS || page >= WOODSTOCK_PAGES || !((st->bank_mask[page] >> bank) & 1)) return false;
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return true;
}

static bool woodstock_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st || bank >= WOODSTOCK_BANKS || address >= WOODSTOCK_ROM_WORDS) return false;
  if (!((st->bank_mask[address / WOODSTOCK_PAGE_WORDS] >> bank) & 1)) return false;
  // Banks lie one after another: bank 2, address 512 is index 2 * 4096 + 512 = 8704.
  uint32_t i = bank * WOODSTOCK_ROM_WORDS + address;
  *word = st->rom_words[i];
  // In a page that holds the bank, the word is delivered even if it was never written; only the
  // result tells the difference.
  return st->rom_present[i] != 0;
}

static bool woodstock_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st || bank >= WOODSTOCK_BANKS || address >= WOODSTOCK_ROM_WORDS) return false;
  // Writing one word makes the whole 1K page count as present in this bank.
  st->bank_mask[address / WOODSTOCK_PAGE_WORDS] |= 1u << bank;
  // Until this is set, woodstock_bank_at answers 0 for every address without looking at the masks.
  if (bank) st->banked = 1;
  uint32_t i = bank * WOODSTOCK_ROM_WORDS + address;
  st->rom_words[i] = *word & 01777;
  st->rom_present[i] = 1;
  // Must follow the store, since the predecoded word is made from rom_words and would otherwise
  // keep the old opcode.
  woodstock_decode_word(st, (int)i);
  return true;
}

// --- RAM ---

static int woodstock_ram_count(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  return st ? st->ram_count : 0;
}

static bool woodstock_create_ram(sim_t* sim, int base, int count) {
  woodstock_state_t* st = woodstock_state_of(sim);
  // Compares count with the room left, so base + count cannot overflow: base 250 with count 10
  // fails because only 6 slots remain.
  if (!st || base < 0 || count < 0 || base > WOODSTOCK_RAM_SLOTS || count > WOODSTOCK_RAM_SLOTS - base) return false;
  // The count only grows and is one past the highest register created. Creating 16 registers at 32
  // first gives 48, with slots 0 to 31 counted but not present.
  if (base + count > st->ram_count) st->ram_count = base + count;
  // Registers a peripheral chip already stands behind stay its own.
  for (int i = base; i < base + count; i++)
    if (!st->ram_present[i]) woodstock_claim_register(st, i, woodstock_ram_load_plain, woodstock_ram_store_plain);
  return true;
}

static bool woodstock_read_ram(sim_t* sim, int address, uint64_t* value) {
  woodstock_state_t* st = woodstock_state_of(sim);
  *value = 0;
  if (!st || address < 0 || address >= st->ram_count) return false;
  // Reads the stored digits directly and not through ram_read, so looking at a register behind a
  // peripheral chip does not run that chip's load, such as taking a key from the PICK.
  return digits_get(sim, st->chip, st->ram[address], sizeof(digit_reg_t), value, DIGIT_REG_DIGITS);
}

static bool woodstock_write_ram(sim_t* sim, int address, const uint64_t* value) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st || address < 0 || address >= st->ram_count) {
    report_warning("woodstock_write_ram: address %d out of range\n", address);
    return false;
  }
  return digits_set(sim, st->chip, st->ram[address], sizeof(digit_reg_t), *value, DIGIT_REG_DIGITS);
}

// --- program counter ---

static void woodstock_set_pc(sim_t* sim, uint32_t address) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st) return;
  st->pc = (uint16_t)(address & WOODSTOCK_PC_MASK);
  // Drops a pending delayed ROM selection, which would otherwise redirect the first transfer after
  // the jump.
  st->del_rom_flag = 0;
}

// Works out where a return, keys-to-ROM or A-to-ROM word would go without changing the processor.
// Other opcodes give false and leave the target unwritten.
static bool woodstock_transfer_target(sim_t* sim, uint32_t opcode, uint32_t* target) {
  woodstock_state_t* st = woodstock_state_of(sim);
  if (!st) return false;
  // The 256-word page comes from the following word: at pc 0x0FF the next address is 0x100, so a
  // key code is added to 0x100.
  uint32_t next = (st->pc + 1u) & WOODSTOCK_PC_MASK;
  uint32_t t;
  switch (opcode) {
    // Peeks at the return address in the two-entry stack; sp itself does not move.
    case 01020: t = st->stack[(st->sp + 1) & 1]; break;
    case 00020: t = (next & 0xF00) + (uint32_t)(st->key_buf < 0 ? 0 : st->key_buf); break;
    // A[2] = 3 and A[1] = 7 give offset 0x37.
    case 00220: t = (next & 0xF00) + 16u * st->a[2] + st->a[1]; break;
    default: return false;
  }
  // A delayed ROM selection replaces everything above the low eight bits: del_rom 5 turns 0x237
  // into 0x537.
  if (st->del_rom_flag) t = ((uint32_t)st->del_rom << 8) | (t & 0xFF);
  *target = t & WOODSTOCK_PC_MASK;
  return true;
}

static bool woodstock_at_boundary(sim_t* sim) {
  woodstock_state_t* st = woodstock_state_of(sim);
  // A nonzero state means the next word is a branch target or belongs to the ROM checksum, so it
  // does not start an instruction.
  return st && st->inst_state == 0;
}

// These functions are defined in other source files, so a changed signature must be changed here
// too.
bool woodstock_execute_cycle(sim_t* sim);
bool woodstock_execute_instruction(sim_t* sim);
bool woodstock_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);
bool woodstock_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word);
bool woodstock_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word);

// The two return levels match the two-entry stack, whose index is taken modulo 2 above.
static const processor_ops_t woodstock_ops = {
    .new_processor = woodstock_new,
    .free_processor = woodstock_free,
    .parse_object_line = woodstock_parse_object_line,
    .parse_listing_line = woodstock_parse_listing_line,
    .execute_cycle = woodstock_execute_cycle,
    .execute_instruction = woodstock_execute_instruction,
    .get_max_rom_bank = woodstock_banks_per_page,
    .get_rom_page_size = woodstock_page_size,
    .get_max_rom_addr = woodstock_rom_space,
    .get_page_info = woodstock_page_info,
    .read_rom = woodstock_read_rom,
    .write_rom = woodstock_write_rom,
    .get_max_ram_addr = woodstock_ram_count,
    .create_ram = woodstock_create_ram,
    .read_ram = woodstock_read_ram,
    .write_ram = woodstock_write_ram,
    .set_pc = woodstock_set_pc,
    .get_transfer_target = woodstock_transfer_target,
    .at_instruction_boundary = woodstock_at_boundary,
    .disassemble = woodstock_disassemble,
    .print_state = woodstock_print_state,
    .effective_bank = woodstock_effective_bank,
    .run_burst = woodstock_run_burst,
    .return_stack_levels = 2,
    .dialects = 1u << MNEMONIC_VANTREL | 1u << MNEMONIC_HP,
    .switch_ext_flag_bit = 17,
    .lp_board_variant = WS_VARIANT_LP_BOARD,
    .burst_ends_at_idle = true,
    .definition = &woodstock_definition_rules,
    .debug = &woodstock_debug_facts,
};

// All callers share this one constant table, which lives as long as the program and must not be
// freed.
const processor_ops_t* woodstock_processor_ops() { return &woodstock_ops; }
