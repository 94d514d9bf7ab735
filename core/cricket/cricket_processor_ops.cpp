// The Cricket family's processor interface: the ROM and program counter
// slots and the table that holds them.
#include <cstddef>
#include <cstdint>

#include "core/cricket/cricket_debug_facts.h"
#include "core/cricket/cricket_state.h"
#include "core/debug/disasm_style.h"
#include "core/util/diagnostics.h"

// The simulator frees the chip's state with the chip.
static void cricket_free(sim_t*) {}

// --- ROM ---

static uint8_t cricket_banks_per_page(sim_t*) { return 1; }
static int cricket_page_size(sim_t*) { return CRICKET_PAGE_WORDS; }
static int cricket_rom_space(sim_t*) { return CRICKET_ROM_WORDS; }
// The chip has no data space, so there are no registers to offer here.
static int cricket_ram_registers(sim_t*) { return 0; }

// A page exists when at least one of its 256 words was loaded. The three output pointers may be
// null and are written only on success.
static bool cricket_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                              bool* write_enable) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st || bank != 0 || page >= CRICKET_PAGES) return false;
  const uint8_t* present = &st->rom_present[page * CRICKET_PAGE_WORDS];
  bool any = false;
  for (int i = 0; i < CRICKET_PAGE_WORDS && !any; i++) any = present[i] != 0;
  if (!any) return false;
  if (module) *module = nullptr;
  if (ram) *ram = false;
  if (write_enable) *write_enable = false;
  return true;
}

static bool cricket_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st || bank != 0 || address >= CRICKET_ROM_WORDS) return false;
  *word = st->rom[address];
  // The presence mark, not the value, decides the result, because 0 is a valid word (nop). The
  // output is filled in even when the word is absent.
  return st->rom_present[address] != 0;
}

static bool cricket_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  cricket_state_t* st = cricket_state_of(sim);
  // Words wider than ten bits are refused, so a stored word fits the 1024-entry handler table.
  if (!st || bank != 0 || address >= CRICKET_ROM_WORDS || *word > CRICKET_WORD_MASK) return false;
  st->rom[address] = *word;
  // Must follow the store: the decoder gets only the address and makes its entry from the ROM.
  cricket_decode_at(st, address);
  st->rom_present[address] = 1;
  return true;
}

// --- program counter ---

static void cricket_set_pc(sim_t* sim, uint32_t address) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st) return;
  st->pc = (uint16_t)(address & CRICKET_PC_MASK);
  // Keeps the page in step with pc; otherwise the next jump would use the page selected before the
  // move.
  st->rom_page = (uint8_t)(st->pc / CRICKET_PAGE_WORDS);
}

// Foretells where a return or key jump will go, with pc still at that word and no state changed.
// Other words give false, their targets being found from the word by the disassembler.
static bool cricket_transfer_target(sim_t* sim, uint32_t word, uint32_t* target) {
  cricket_state_t* st = cricket_state_of(sim);
  if (!st) return false;
  // Reads the slot that the return in op_group4 would reach after flipping sp, but leaves sp
  // alone.
  if (word == CRICKET_OP_RETURN) {
    *target = st->stack[(st->sp + 1) & 1] & CRICKET_PC_MASK;
    return true;
  }
  if (word == CRICKET_OP_KEYS) {
    // Follows the step's own order, which advances pc first. Within a page rom_page counts,
    // including one set by "delayed rom"; across a page end the new page does: at 0x2FF with key
    // code 5 the target is 0x305.
    uint32_t next = (st->pc + 1u) & CRICKET_PC_MASK;
    uint32_t page = next / CRICKET_PAGE_WORDS == st->pc / CRICKET_PAGE_WORDS ? st->rom_page * CRICKET_PAGE_WORDS
                                                                                : (next & 0xF00);
    *target = (page + st->key_buf) & CRICKET_PC_MASK;
    return true;
  }
  return false;
}

// Instructions are one word long and a step runs the whole of one, so execution never stops inside
// an instruction.
static bool cricket_at_boundary(sim_t*) { return true; }

bool cricket_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);

// The watch starts from a reset once its definition is loaded.
static bool cricket_finish_init(sim_t* sim) {
  chip_event(sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  return true;
}

// One step is one whole instruction, so execute_cycle and execute_instruction share a function.
// The return_stack_levels value must match the two entries of stack in the state.
static const processor_ops_t cricket_ops = {
    .new_processor = cricket_new,
    .free_processor = cricket_free,
    .parse_object_line = nullptr,
    .parse_listing_line = nullptr,
    .execute_cycle = cricket_execute,
    .execute_instruction = cricket_execute,
    .set_bank_group = nullptr,
    .get_max_rom_bank = cricket_banks_per_page,
    .get_rom_page_size = cricket_page_size,
    .get_max_rom_addr = cricket_rom_space,
    .create_page = nullptr,
    .destroy_page = nullptr,
    .get_page_info = cricket_page_info,
    .read_rom = cricket_read_rom,
    .write_rom = cricket_write_rom,
    .set_rom_write_enable = nullptr,
    .get_max_ram_addr = cricket_ram_registers,
    .create_ram = nullptr,
    .get_ram_address_present = nullptr,
    .read_ram = nullptr,
    .write_ram = nullptr,
    .set_pc = cricket_set_pc,
    .get_transfer_target = cricket_transfer_target,
    .at_instruction_boundary = cricket_at_boundary,
    .code_address = nullptr,
    .return_stack_depth = nullptr,
    .disassemble = cricket_disassemble,
    .print_state = nullptr,
    .run_burst = cricket_run_burst,
    .return_stack_levels = 2,
    .dialects = 1u << MNEMONIC_VANTREL,
    .device_break_mask = 12,
    .finish_init = cricket_finish_init,
    .definition = &cricket_definition_rules,
    .debug = &cricket_debug_facts,
};

const processor_ops_t* cricket_processor_ops() { return &cricket_ops; }
