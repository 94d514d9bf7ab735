// The Nut processor (HP-41 and Voyager): its private state, ROM page records
// and the hooks through which the chips of its bus attach themselves.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/chips/chip.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"

struct nut_cpu_t;
struct phineas_t;

// What the family's definitions may hold (its processor table points here).
extern const struct definition_rules_t nut_definition_rules;

enum {
  NUT_WSIZE = 14,          // digits per register
  NUT_BANKS = 5,           // banks per page
  NUT_PAGES = 16,          // pages of 4096 words
  NUT_PAGE_SIZE = 4096,
  NUT_ROM_SPACE = 0x10000,
  NUT_RAM_MAX = 1024,      // data registers
  NUT_PF_MAX = 256,        // peripheral addresses
  NUT_PF_NUMBERS = 16,     // select-peripheral numbers
  NUT_STACK_DEPTH = 4,
  NUT_KEYS = 256,
  NUT_OPCODES = 1024,
  NUT_STEP_CHIPS = 32      // chips whose step events the processor keeps in a table
};

// What the next word is (register "inst_state").
enum nut_inst_state_t : uint8_t {
  NUT_INST_NORMAL = 0,
  NUT_INST_LONG_SECOND = 3,  // second word of a long jump or call
  NUT_INST_CXISA = 4,        // operand of a ROM fetch
  NUT_INST_LDI = 5,          // operand of a load-immediate
  NUT_INST_PERIPHERAL = 6    // words after a select-peripheral instruction
};

// Keyboard states (register "kb_state").
enum nut_kb_state_t : uint8_t {
  NUT_KB_IDLE = 0,
  NUT_KB_PRESSED = 1,
  NUT_KB_RELEASED = 2,
  NUT_KB_WAIT_CHECK = 3,
  NUT_KB_DEBOUNCE = 4
};

enum { NUT_KEY_ON = 24, NUT_KB_DEBOUNCE_STEPS = 32 };

// How far an operation of the opcode table reaches.
enum nut_op_reach_t : uint8_t {
  NUT_REACH_REGISTERS = 0,  // registers, RAM contents, stack, pointers, flags
  NUT_REACH_SEQUENCE = 1,   // also what the next word is, a pause, the flag-out tone
  NUT_REACH_BUS = 2,        // also banks, pages, peripherals, chips, keys or sleep
  NUT_REACH_NEXT_WORD = 3,  // registers and what the next word is, nothing else
  NUT_REACH_RAM = 4,        // data registers and selects: the bus only when a chip's
                            // handler, hook or event runs (the operation sets bus_touched)
  NUT_REACH_SHORT_JUMP = 5  // the short conditional jump, which a burst runs itself
};

// One operation of the opcode table.
typedef void (*nut_op_fn)(sim_t* sim, nut_cpu_t* cpu, int opcode);
// Peripheral-address handler: (cpu chip, register number or peripheral
// address, peripheral address); true when it handled the access.
typedef bool (*nut_pf_fn)(chip_t* cpu_chip, int reg, int pf_addr);
typedef bool (*nut_pf_packed_fn)(chip_t* cpu_chip, int reg, int pf_addr, uint64_t c);
// Handler of the words after a select-peripheral instruction; the result is
// the carry of a peripheral flag test.
typedef bool (*nut_pf_instr_fn)(sim_t* sim, int word);
// Data-register hooks: a read hook fills the 14 digits of `digits`, a write
// hook receives the 14 digits of C.
typedef void (*nut_ram_read_fn)(sim_t* sim, nut_cpu_t* cpu, int reg, uint8_t* digits);
typedef void (*nut_ram_write_fn)(sim_t* sim, nut_cpu_t* cpu, int reg, const uint8_t* digits);

struct nut_page_t {
  plugged_module_t* module;  // none for the calculator's own ROM
  nut_page_t* below;         // the record underneath in the same slot
  uint32_t bank_group;
  uint32_t ordinal;          // page number in the module file + 1, 0 unset
  bool ram;
  bool write_enable;
  rom_word_t words[NUT_PAGE_SIZE];
};

struct nut_cpu_t {
  // Registers, in the order of the register table.
  uint8_t a[NUT_WSIZE];
  uint8_t b[NUT_WSIZE];
  uint8_t c[NUT_WSIZE];
  uint8_t m[NUT_WSIZE];
  uint8_t n[NUT_WSIZE];
  uint8_t g[2];
  uint8_t p;
  uint8_t q;
  uint8_t q_sel;
  uint8_t fo;
  uint8_t s[NUT_WSIZE];
  uint16_t pc;
  uint16_t stack[NUT_STACK_DEPTH];
  uint8_t decimal;
  uint8_t carry;
  uint8_t awake;
  uint8_t key_down;
  uint8_t held_keys[NUT_KEYS];
  uint8_t min_clrkey;
  uint8_t kb_state;
  uint8_t key_buf;
  uint32_t kb_debounce;
  uint8_t prev_carry;
  uint8_t xq_nop_return;
  uint8_t inst_state;
  uint16_t first_word;
  uint16_t cxisa_addr;
  uint8_t pf_addr;
  uint16_t ram_addr;
  uint8_t active_bank[NUT_PAGES];
  uint32_t ce_pause_cycles;
  uint8_t selpf;
  uint8_t ext_flag[NUT_WSIZE];

  // Not registers.
  chip_t* chip;  // the "Nut" chip that carries this state
  bool is_hp41;
  bool is_voyager;
  uint16_t inst_addr;
  nut_op_fn op_table[NUT_OPCODES];
  // Per opcode: how far its operation reaches (nut_op_reach_t). A burst
  // keeps what it found out about the processor and the bus across the
  // operations that cannot change it.
  uint8_t op_reach[NUT_OPCODES];
  // Per opcode: what the fast burst does with it (nut_op_kind_t).
  uint8_t op_kind[NUT_OPCODES];
  // Taken afresh, unique among all processors, whenever op_kind changes, so
  // that what the fast burst keeps made from it knows when it is stale.
  uint32_t op_kind_generation;

  nut_page_t* pages[NUT_BANKS][NUT_PAGES];
  uint32_t bank_group[NUT_PAGES];

  bool ram_present[NUT_RAM_MAX];
  uint8_t ram[NUT_RAM_MAX][NUT_WSIZE];
  nut_ram_read_fn ram_read_hook[NUT_RAM_MAX];
  nut_ram_write_fn ram_write_hook[NUT_RAM_MAX];

  int pf_count;  // size of the peripheral tables
  bool pf_present[NUT_PF_MAX];
  nut_pf_fn pf_read[NUT_PF_MAX];
  nut_pf_fn pf_write_reg[NUT_PF_MAX];
  nut_pf_fn pf_write_data[NUT_PF_MAX];
  // A register write of the peripheral as its pf_write_reg does it, with C
  // given packed one digit per nibble (digit 0 lowest), for a peripheral
  // whose writes read nothing of the processor but C and change nothing but
  // its own chip: a burst that keeps C packed calls it without writing C
  // back. Cleared by every attach; none where the peripheral has none.
  nut_pf_packed_fn pf_write_reg_packed[NUT_PF_MAX];
  nut_pf_instr_fn pf_instr[NUT_PF_NUMBERS];

  // Flag-out tone bookkeeping.
  uint64_t fo_last_change;   // cycle of the last fo change, 0 none
  uint64_t fo_half_period;   // cycles
  int32_t tone_request;      // sequence number of the sound request, -1 none

  chip_t* lcd_chip;
  // Chips of the bus, recorded when they attach (none when absent).
  chip_t* clock_chip;        // "Phineas clock"
  phineas_t* counting_clock;  // the clock's state while it counts steps (not frozen), else none
  chip_t* printer_chip;      // "Helios printer"
  chip_t* card_reader_chip;  // "Hyster card reader"
  chip_t* hepax_chip;        // "HEPAX"
  chip_t* infrared_chip;     // "Blinky infrared"
  chip_t* hpil_chip;         // "HP-IL controller"
  // The chips that take step events through their event handler, gathered
  // from the chip list when it changes (the clock steps directly, the printer
  // has nothing to do on a step). With more than NUT_STEP_CHIPS the list is
  // walked instead.
  uint32_t step_list_changes;
  bool step_list_valid;
  int step_chip_count;
  chip_t* step_chips[NUT_STEP_CHIPS];
  // Some chip besides the processor and its display chip takes events
  // (gathered with the step list).
  bool select_listeners;
  // Set by a data-register or select operation that ran a chip's handler,
  // hook or event.
  bool bus_touched;
  bool display_on;
  uint8_t on_combo_key;
  uint8_t pending_combo_key;
};

// --- finding the state ---
// The state of a simulator whose first chip is the "Nut", else none.
inline nut_cpu_t* nut_cpu_of_sim(sim_t* sim) {
  if (!sim || !sim->first_chip || !sim->first_chip->descriptor) return nullptr;
  if (sim->first_chip->descriptor->kind != CHIP_KIND_NUT) return nullptr;
  return (nut_cpu_t*)sim->first_chip->data;
}

// --- the processor interface ---
bool nut_new(sim_t* sim);
void nut_free(sim_t* sim);
bool nut_execute_cycle(sim_t* sim);
bool nut_execute_instruction(sim_t* sim);
int64_t nut_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
// Whether nut_run_burst runs the fast burst (registers packed in locals, one
// dispatch per word) where it can, or always the burst through the step code
// (the differential tests run both); the fast one by default.
void nut_select_fast_burst(bool on);
bool nut_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);
void nut_print_state(sim_t* sim);
int nut_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);

// --- ROM pages and banks ---
bool nut_set_bank_group(sim_t* sim, int group, uint32_t address);
bool nut_create_page(sim_t* sim, uint8_t bank, uint8_t page, bool ram, plugged_module_t* module);
bool nut_remove_page(sim_t* sim, uint8_t bank, uint8_t page);
bool nut_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                   bool* write_enable);
bool nut_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word);
bool nut_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word);
bool nut_write_enable(sim_t* sim, uint8_t bank, uint32_t address, bool enable);
void sync_page_bank(nut_cpu_t* cpu, int page);
void nut_select_bank(nut_cpu_t* cpu, int page, int bank);
// The record visible at a page in its active bank, or none.
inline nut_page_t* nut_visible_page(const nut_cpu_t* cpu, int page) { return cpu->pages[cpu->active_bank[page]][page]; }
// The word at an address in its page's active bank (0 when the slot is empty).
inline rom_word_t nut_fetch(const nut_cpu_t* cpu, uint32_t address) {
  address &= NUT_ROM_SPACE - 1;
  const nut_page_t* record = nut_visible_page(cpu, (int)(address >> 12));
  return record ? record->words[address & (NUT_PAGE_SIZE - 1)] : 0;
}
// Bank-select instruction k (0..3) executed at `inst_addr`.
void nut_enbank(nut_cpu_t* cpu, int k);
// Banks after power-off: every page not held by a type-8 module shows bank 0.
void nut_banks_power_off(nut_cpu_t* cpu);
void nut_free_pages(nut_cpu_t* cpu);
// The bank selected in the page of an address.
int nut_effective_bank(sim_t* sim, uint32_t address);
// The top page record of a slot (bank 0..4, page 0..15) belongs to a module
// of hardware type 8; false for any other simulator.
bool page_is_type8(sim_t* sim, int bank, int page);
// Page records of plugged modules (slot 0..4, page 0..15; file page index 0..254).
bool nut_page_set_file_index(sim_t* sim, int slot, int page, int index);
// Stores the bank group in the slot's top record and refreshes the page's selection.
bool nut_page_set_bank_group(sim_t* sim, int slot, int page, int group);
// The file page index of the top record of a slot, -1 without a module.
int nut_page_file_index(sim_t* sim, int slot, int page);
// The first record of the module with that file page index (slot order, then page, then chain).
bool nut_page_record_find(sim_t* sim, const plugged_module_t* module, int index, int* slot, int* page);
// Unlinks and frees every record of the module; pages whose selected slot
// empties select slot 0 and take the bank group of their selected record.
void nut_remove_module_pages(sim_t* sim, const plugged_module_t* module);

// --- data registers ---
bool nut_create_ram(sim_t* sim, int first, int count);
// Takes registers away again (a module load that failed after creating them).
void nut_remove_ram(sim_t* sim, int first, int count);
bool nut_read_ram(sim_t* sim, int address, uint64_t* value);
bool nut_write_ram(sim_t* sim, int address, const uint64_t* value);
// Data-register instructions (register read and write with number n, data write).
void nut_reg_read(sim_t* sim, nut_cpu_t* cpu, int n);
void nut_reg_write(sim_t* sim, nut_cpu_t* cpu, int n);
void nut_data_write(sim_t* sim, nut_cpu_t* cpu);

// --- return stack and status bits ---
inline void nut_stack_push(nut_cpu_t* cpu, uint16_t value) {
  for (int i = NUT_STACK_DEPTH - 1; i > 0; i--) cpu->stack[i] = cpu->stack[i - 1];
  cpu->stack[0] = value;
}

inline uint16_t nut_stack_pop(nut_cpu_t* cpu) {
  uint16_t value = cpu->stack[0];
  for (int i = 0; i < NUT_STACK_DEPTH - 1; i++) cpu->stack[i] = cpu->stack[i + 1];
  cpu->stack[NUT_STACK_DEPTH - 1] = 0;
  return value;
}
uint32_t nut_status_get(const nut_cpu_t* cpu, int first, int count);
void nut_status_set(nut_cpu_t* cpu, int first, int count, uint32_t value);

// --- keyboard ---
void nut_key_event(sim_t* sim, nut_cpu_t* cpu, int key, bool pressed);
void nut_op_check_key(sim_t* sim, nut_cpu_t* cpu, int opcode);
void nut_op_clear_key(sim_t* sim, nut_cpu_t* cpu, int opcode);
// Steps of keyboard state 4 (all but the HP-41).
void nut_kb_debounce_step(sim_t* sim, nut_cpu_t* cpu);
void nut_kb_debounce_end(sim_t* sim, nut_cpu_t* cpu);

// --- the opcode table ---
void nut_build_op_table(sim_t* sim, nut_cpu_t* cpu);
void nut_illegal_op(sim_t* sim, nut_cpu_t* cpu, int opcode);
// A chip takes over one opcode; the replaced operation is returned.
nut_op_fn nut_install_op(nut_cpu_t* cpu, int opcode, nut_op_fn op);
// The return of a call: pc = pop.
void nut_return(sim_t* sim, nut_cpu_t* cpu);
// Flag-out level change (drives the HP-41 beeper).
void nut_flag_out(sim_t* sim, nut_cpu_t* cpu, uint8_t level);

// --- peripheral bus ---
// Mark a peripheral address present with its three handlers (any may be none).
bool nut_pf_attach(nut_cpu_t* cpu, int pf_addr, nut_pf_fn read, nut_pf_fn write_reg, nut_pf_fn write_data);
// The packed form of the register write attached at pf_addr just before
// (see pf_write_reg_packed).
void nut_pf_attach_packed_write(nut_cpu_t* cpu, int pf_addr, nut_pf_packed_fn write_reg);
// The address is no longer present and has no handlers.
void nut_pf_detach(nut_cpu_t* cpu, int pf_addr);
bool nut_pf_instr_attach(nut_cpu_t* cpu, int number, nut_pf_instr_fn handler);
// Data-register hooks of one register; either may be none.
bool nut_ram_hook(nut_cpu_t* cpu, int reg, nut_ram_read_fn read, nut_ram_write_fn write);

// --- object files ---
bool nut_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word);
bool nut_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word);
bool nut_transfer_target(sim_t* sim, uint32_t word, uint32_t* target);
