// The ACT chip: its register tables, creation, and the processor-table
// operations on ROM, RAM and the program counter.
#include <cstddef>
#include <cstdio>

#include "core/calcdef/calcdef.h"
#include "core/chips/register_bounds.h"
#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_crc.h"
#include "core/woodstock/woodstock_debug_facts.h"
#include "core/woodstock/woodstock_state.h"

typedef woodstock_state_t ws_t;

// A register of 14 digits shown as one value of 56 bits, 4 per digit. The state keeps a digit per
// byte, so the get and set functions pack and unpack it.
#define WS_DIGITS(name, field) \
  {name, 56, 1, 16, offsetof(ws_t, field), sizeof(digit_reg_t), digits_get, digits_set, DIGIT_REG_DIGITS}
// Flags stored one per byte but shown as a single number of n bits.
#define WS_BITS(name, field, n) {name, n, 1, 2, offsetof(ws_t, field), n, bits_get, bits_set, n}
// A plain scalar field. The last entry is the highest value the field may take and is handed to
// bounded_set.
#define WS_VALUE(name, field, width, radix, max) \
  {name, width, 1, radix, offsetof(ws_t, field), sizeof(ws_t::field), nullptr, bounded_set, max}
// Signed fields, single or in an array; the element size comes from dividing the field's size.
// Negative values carry meaning here: key_buf is -1 when no key is held, and p_change holds -1 for
// a step down.
#define WS_SIGNED(name, field, width, elements, max)                                                  \
  {name, width, elements, 16, offsetof(ws_t, field), sizeof(ws_t::field) / (elements), nullptr, \
   bounded_signed_set, max}

// Several limits guard array indexes: sp stops at 1 because the stack has two entries, and
// ram_addr stops at the last data register. Raising one means enlarging the array behind it.
#define WS_BASE_REGISTERS                                                                                \
  WS_DIGITS("a", a), WS_DIGITS("b", b), WS_DIGITS("c", c), WS_DIGITS("y", y), WS_DIGITS("z", z),         \
      WS_DIGITS("t", t), WS_DIGITS("m1", m1), WS_DIGITS("m2", m2), WS_VALUE("p", p, 4, 16, 15),          \
      WS_VALUE("f", f, 4, 16, 15), WS_VALUE("decimal", decimal, 1, 2, 1),                                \
      WS_VALUE("carry", carry, 1, 2, 1), WS_BITS("s", s, WOODSTOCK_STATUS_BITS),                         \
      WS_BITS("ext_flag", ext_flag, WOODSTOCK_EXT_FLAGS), WS_VALUE("bank", bank, 1, 2, 1),               \
      WS_VALUE("pc", pc, 12, 8, WOODSTOCK_PC_MASK),                                                      \
      {"stack", 12, 2, 8, offsetof(ws_t, stack), sizeof(uint16_t), nullptr, bounded_set, WOODSTOCK_PC_MASK}, \
      WS_VALUE("del_rom_flag", del_rom_flag, 1, 2, 1), WS_VALUE("del_rom", del_rom, 4, 8, 15),           \
      WS_VALUE("display_enable", display_enable, 1, 2, 1),                                               \
      WS_VALUE("display_14_digit", display_14_digit, 1, 2, 1),                                           \
      WS_VALUE("inst_state", inst_state, 8, 16, 2), WS_VALUE("prev_carry", prev_carry, 1, 2, 1),         \
      WS_VALUE("sp", sp, 8, 16, 1), WS_SIGNED("p_change", p_change, 32, 3, 1),                           \
      WS_SIGNED("key_buf", key_buf, 32, 1, 255), WS_VALUE("key_flag", key_flag, 1, 2, 1),                \
      WS_VALUE("crc", crc, 32, 16, 1023), WS_VALUE("ram_addr", ram_addr, 8, 16, WOODSTOCK_RAM_SLOTS - 1)

#define WS_BANK_REGISTERS WS_VALUE("bank2", bank2, 1, 2, 1), WS_VALUE("bank3", bank3, 1, 2, 1)

// hp10_position may equal HP10_PLACES, one past the last place of the buffer. hp10_lines has
// neither a get nor a set function.
#define WS_HP10_REGISTERS                                                                                    \
  {"hp10_buffer", 6, HP10_PLACES, 16, offsetof(ws_t, hp10_buffer), 1, nullptr, bounded_set, HP10_BLANK}, \
      WS_VALUE("hp10_position", hp10_position, 5, 10, HP10_PLACES),                                      \
      {"hp10_lines", 32, 1, 10, offsetof(ws_t, hp10_lines), sizeof(uint32_t), nullptr, nullptr, 0}

static const register_descriptor_t act_registers[] = {WS_BASE_REGISTERS};
static const register_descriptor_t act_registers_banks[] = {WS_BASE_REGISTERS, WS_BANK_REGISTERS};
static const register_descriptor_t act_registers_hp10[] = {WS_BASE_REGISTERS, WS_HP10_REGISTERS};
static const register_descriptor_t act_registers_banks_hp10[] = {WS_BASE_REGISTERS, WS_BANK_REGISTERS,
                                                                 WS_HP10_REGISTERS};

// The count is taken with sizeof, so the argument must be the array itself and not a pointer to
// it. The descriptors share one event function, which is_act uses to recognise them.
#define ACT_DESCRIPTOR(table)                                                             \
  {.name = "ACT",                                                                          \
   .kind = CHIP_KIND_ACT,                                                                  \
   .register_count = (int32_t)(sizeof(table) / sizeof(table[0])),                          \
   .registers = table,                                                                     \
   .event = woodstock_act_event}

// The order is fixed by the index act_descriptor computes: bit 0 for the four-bank registers, bit
// 1 for the HP10 ones.
static const chip_descriptor_t act_descriptors[4] = {
    ACT_DESCRIPTOR(act_registers), ACT_DESCRIPTOR(act_registers_banks), ACT_DESCRIPTOR(act_registers_hp10),
    ACT_DESCRIPTOR(act_registers_banks_hp10)};

static const chip_descriptor_t* act_descriptor(uint32_t variant) {
  // Four banks alone give 1, HP10 alone gives 2 and both give 3.
  int n = (variant & WS_VARIANT_FOUR_BANKS ? 1 : 0) + (variant & WS_VARIANT_HP10 ? 2 : 0);
  return &act_descriptors[n];
}

static bool is_act(const chip_t* chip) {
  // Comparing the event function covers all four descriptors at once, and it must match before the
  // chip's data may be cast to this family's state.
  return chip && chip->descriptor && chip->descriptor->event == woodstock_act_event;
}

woodstock_state_t* woodstock_state_lookup(sim_t* sim) {
  chip_t* chip = sim ? chip_lookup_kind(sim, CHIP_KIND_ACT) : nullptr;
  return is_act(chip) ? (woodstock_state_t*)chip->data : nullptr;
}

int woodstock_effective_bank(sim_t* sim, uint32_t address) {
  woodstock_state_t* st = woodstock_state_of(sim);
  return st ? woodstock_bank_at(st, address) : 0;
}

// --- creation ---

static bool woodstock_new(sim_t* sim) {
  // Zeroed memory is the starting point; the fields set below are those that need another value or
  // depend on the variant and platform.
  ws_t* st = (ws_t*)alloc_zeroed(sizeof(ws_t));
  // Zero would name a real word, address 0 of bank 0, so -1 stands for no idle mark.
  st->decoded_idle = -1;
  st->variant = sim->arch_variant;
  st->platform = sim->platform;
  st->sense_s5 = st->platform != PLATFORM_SPICE && !(st->variant & WS_VARIANT_HP10);
  st->sense_s15 = !(st->variant & WS_VARIANT_HP10);
  // Bank 1 reaches only addresses from bank_low up to, but not including, bank_high; a fetch
  // outside that window clears the bank bit. Outside the Spice platform the first 1K page
  // therefore lies below it.
  st->bank_low = st->platform == PLATFORM_SPICE ? 0 : WOODSTOCK_PAGE_WORDS;
  st->bank_high = WOODSTOCK_ROM_WORDS;
  // This variant narrows the window to the second 1K page, addresses 1024 to 2047, whatever the
  // platform chose above.
  if (st->variant & WS_VARIANT_BANK_2K) {
    st->bank_low = WOODSTOCK_PAGE_WORDS;
    st->bank_high = 2 * WOODSTOCK_PAGE_WORDS;
  }
  // The descriptor depends on st->variant, so the variant must be stored before this call.
  st->chip = install_chip_record(sim, nullptr, act_descriptor(st->variant), st);
  st->as_flags = sim->calcdef && calcdef_get_as_flags(sim->calcdef);
  st->key_buf = -1;
  woodstock_display_setup(sim, st);
  woodstock_build_op_table(st);
  if (st->as_flags) woodstock_set_ext_flag(sim, st, 16, 1);
  // Reset comes last, when the chip record, display and operation table are in place.
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

// The chips' private states are freed by the simulator; what the ACT holds
// beyond its own state is the CRC's card.
static void woodstock_free(sim_t* sim) {
  ws_t* st = woodstock_state_of(sim);
  if (st && st->crc_chip) crc_drop_card(st->crc_chip);
}

chip_t* woodstock_act_create(sim_t* sim, plugged_module_t*, int, int32_t, int32_t) {
  ws_t* st = woodstock_host(sim, "ACT");
  return st ? st->chip : nullptr;
}

chip_t* woodstock_chip_add(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  return sim_add_chip(sim, module, type, arg1, arg2, nullptr, nullptr);
}

// --- ROM ---

static uint8_t woodstock_banks_per_page(sim_t* sim) {
  // A number of banks, not the highest bank index. It reads the simulator's variant and so needs
  // no processor state.
  return sim->arch_variant & WS_VARIANT_FOUR_BANKS ? 4 : 2;
}
static int woodstock_page_size(sim_t*) { return WOODSTOCK_PAGE_WORDS; }
static int woodstock_rom_space(sim_t*) { return WOODSTOCK_ROM_WORDS; }

static bool woodstock_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                                bool* write_enable) {
  ws_t* st = woodstock_state_of(sim);
  // A page exists in a bank once a word has been written there, which sets its bit in bank_mask.
  // The output pointers are optional and stay untouched on failure.
  if (!st || bank >= WOODSTOCK_BANKS || page >= WOODSTOCK_PAGES || !((st->bank_mask[page] >> bank) & 1)) return false;
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return true;
}

static bool woodstock_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  ws_t* st = woodstock_state_of(sim);
  if (!st || bank >= WOODSTOCK_BANKS || address >= WOODSTOCK_ROM_WORDS) return false;
  // Two kinds of absence differ here: for a page that does not exist the output is left alone,
  // while for an unwritten word in an existing page the stored value is copied and the result is
  // still false.
  if (!((st->bank_mask[address / WOODSTOCK_PAGE_WORDS] >> bank) & 1)) return false;
  // Banks lie one after another, so address 5 of bank 1 is at WOODSTOCK_ROM_WORDS + 5.
  uint32_t i = bank * WOODSTOCK_ROM_WORDS + address;
  *word = st->rom_words[i];
  return st->rom_present[i] != 0;
}

static bool woodstock_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  ws_t* st = woodstock_state_of(sim);
  if (!st || bank >= WOODSTOCK_BANKS || address >= WOODSTOCK_ROM_WORDS) return false;
  // One word is enough to make its whole page exist in this bank.
  st->bank_mask[address / WOODSTOCK_PAGE_WORDS] |= 1u << bank;
  // Until this is set the bank lookup answers 0 at once, so a word in a higher bank would never
  // run.
  if (bank) st->banked = 1;
  uint32_t i = bank * WOODSTOCK_ROM_WORDS + address;
  // ROM words have ten bits; higher bits are dropped, which also keeps the opcode within the
  // tables indexed by it.
  st->rom_words[i] = *word & 01777;
  st->rom_present[i] = 1;
  // The burst runs from the predecoded copy, so it must be renewed after the word is stored, or
  // the old instruction would still execute.
  woodstock_decode_word(st, (int)i);
  return true;
}

// --- RAM ---

static int woodstock_ram_count(sim_t* sim) {
  ws_t* st = woodstock_state_of(sim);
  return st ? st->ram_count : 0;
}

static bool woodstock_create_ram(sim_t* sim, int base, int count) {
  ws_t* st = woodstock_state_of(sim);
  // Comparing count with the room left after base avoids the overflow that base + count could
  // cause with large arguments.
  if (!st || base < 0 || count < 0 || base > WOODSTOCK_RAM_SLOTS || count > WOODSTOCK_RAM_SLOTS - base) return false;
  // The count is the end of the highest range and never shrinks. Creating registers 0 to 15 and
  // then 32 to 47 gives 48, with 16 to 31 counted but not claimed.
  if (base + count > st->ram_count) st->ram_count = base + count;
  // Registers a peripheral chip already stands behind stay its own.
  for (int i = base; i < base + count; i++)
    if (!st->ram_present[i]) woodstock_claim_register(st, i, woodstock_ram_load_plain, woodstock_ram_store_plain);
  return true;
}

static bool woodstock_read_ram(sim_t* sim, int address, uint64_t* value) {
  ws_t* st = woodstock_state_of(sim);
  *value = 0;
  if (!st || address < 0 || address >= st->ram_count) return false;
  // Reads the stored digits directly and does not go through the register's ram_read operation, so
  // a peripheral chip's own load function is not run.
  return digits_get(sim, st->chip, st->ram[address], sizeof(digit_reg_t), value, DIGIT_REG_DIGITS);
}

static bool woodstock_write_ram(sim_t* sim, int address, const uint64_t* value) {
  ws_t* st = woodstock_state_of(sim);
  if (!st || address < 0 || address >= st->ram_count) {
    report_warning("woodstock_write_ram: address %d out of range\n", address);
    return false;
  }
  // As with reading, the digits are stored directly, without the register's ram_write operation.
  return digits_set(sim, st->chip, st->ram[address], sizeof(digit_reg_t), *value, DIGIT_REG_DIGITS);
}

// --- program counter ---

static void woodstock_set_pc(sim_t* sim, uint32_t address) {
  ws_t* st = woodstock_state_of(sim);
  if (!st) return;
  st->pc = (uint16_t)(address & WOODSTOCK_PC_MASK);
  // A delayed ROM select still pending would replace the upper four bits of the new address after
  // the next word, so it is dropped.
  st->del_rom_flag = 0;
}

// Predicts where a return, a key jump or a jump through A would go, without changing the state.
// Other opcodes give false and leave the target unset.
static bool woodstock_transfer_target(sim_t* sim, uint32_t opcode, uint32_t* target) {
  ws_t* st = woodstock_state_of(sim);
  if (!st) return false;
  // These jumps keep the 256-word page of the following word, not of their own: at pc 0x0FF the
  // next address is 0x100, so a key code of 0x25 leads to 0x125.
  uint32_t next = (st->pc + 1u) & WOODSTOCK_PC_MASK;
  uint32_t t;
  switch (opcode) {
    // The stack is a ring of two, so the entry below sp is also the one above it: sp 0 reads entry
    // 1 and sp 1 reads entry 0.
    case 01020: t = st->stack[(st->sp + 1) & 1]; break;
    // With no key held, key_buf is negative and counts as 0, which gives the start of the page.
    case 00020: t = (next & 0xF00) + (uint32_t)(st->key_buf < 0 ? 0 : st->key_buf); break;
    case 00220: t = (next & 0xF00) + 16u * st->a[2] + st->a[1]; break;
    default: return false;
  }
  // A pending delayed select replaces the upper four bits: with del_rom 3, a target of 0x125
  // becomes 0x325.
  if (st->del_rom_flag) t = ((uint32_t)st->del_rom << 8) | (t & 0xFF);
  *target = t & WOODSTOCK_PC_MASK;
  return true;
}

static bool woodstock_at_boundary(sim_t* sim) {
  ws_t* st = woodstock_state_of(sim);
  // A nonzero inst_state means an instruction is unfinished, for example a test whose target word
  // is still to come.
  return st && st->inst_state == 0;
}

bool woodstock_execute_cycle(sim_t* sim);
bool woodstock_execute_instruction(sim_t* sim);
bool woodstock_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);
bool woodstock_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word);
bool woodstock_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word);

// The get_max slots hold functions that return sizes, one past the last valid bank, ROM address or
// data register. return_stack_levels must agree with the two entries of the stack field, and
// dialects has one bit per mnemonic style.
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

// The table is constant and shared by all simulators of the family, so anything particular to one
// simulator belongs in its state.
const processor_ops_t* woodstock_processor_ops() { return &woodstock_ops; }
