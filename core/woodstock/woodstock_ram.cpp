// Data registers of the ACT: 256 slots, each present or not, each with its
// own load and store operation so that peripheral chips can stand behind a
// register number; and the other hooks those chips use.
#include <cstdio>

#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/woodstock/woodstock_state.h"

void woodstock_ram_load_plain(sim_t*, woodstock_state_t* st, int address) {
  reg_copy(st->c, st->ram[address], 0, DIGIT_REG_DIGITS - 1);
}

void woodstock_ram_store_plain(sim_t*, woodstock_state_t* st, int address) {
  reg_copy(st->ram[address], st->c, 0, DIGIT_REG_DIGITS - 1);
}

void woodstock_ram_store_nothing(sim_t*, woodstock_state_t*, int) {}

static void print_c(const woodstock_state_t* st) {
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) diag_trace("%x", st->c[i]);
  diag_trace("\n");
}

// The texts of one data instruction: its range message and its trace line.
struct data_texts_t {
  const char* missing;  // address, pc
  const char* trace;    // address, or register number and address
};

static const data_texts_t load_texts[2] = {
    {"data -> c: address 0x%02x out of range, loading 0, pc %05o\n", "DATA -> C, addr 0x%02x  data "},
    {"register -> c: address 0x%02x out of range, loading 0, pc %05o\n", "REGISTER -> C %d, addr 0x%02x  data "}};
static const data_texts_t store_texts[2] = {
    {"c -> data: address 0x%02x out of range, pc %05o\n", "C -> DATA, addr 0x%02x  data "},
    {"c -> register: address 0x%02x out of range, pc %05o\n", "C -> REGISTER %d, addr 0x%02x  data "}};

static void trace_data(const woodstock_state_t* st, const data_texts_t& texts, int address, int reg_number) {
  if (reg_number < 0)
    diag_trace(texts.trace, (unsigned)address);
  else
    diag_trace(texts.trace, reg_number, (unsigned)address);
  print_c(st);
}

// Register `reg_number` of "register -> c n" and "c -> register n"; -1 for
// the "data" forms. A register without the operation loads 0 or stores
// nothing, with a message.
void woodstock_load_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number) {
  const data_texts_t& texts = load_texts[reg_number >= 0];
  woodstock_ram_fn load = st->ram_present[address] ? st->ram_read[address] : nullptr;
  if (!load) {
    diag_trace(texts.missing, (unsigned)address, (unsigned)st->inst_address);
    reg_zero(st->c, 0, DIGIT_REG_DIGITS - 1);
    return;
  }
  load(sim, st, address);
  if (sim->debug_flags & 2) trace_data(st, texts, address, reg_number);
}

void woodstock_store_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number) {
  const data_texts_t& texts = store_texts[reg_number >= 0];
  woodstock_ram_fn store = st->ram_present[address] ? st->ram_write[address] : nullptr;
  if (!store) {
    diag_trace(texts.missing, (unsigned)address, (unsigned)st->inst_address);
    return;
  }
  if (sim->debug_flags & 2) trace_data(st, texts, address, reg_number);
  store(sim, st, address);
}

void woodstock_claim_register(woodstock_state_t* st, int address, woodstock_ram_fn load, woodstock_ram_fn store) {
  st->ram_present[address] = 1;
  st->ram_read[address] = load;
  st->ram_write[address] = store;
}

void woodstock_release_register(woodstock_state_t* st, int address) {
  bool plain = address < st->ram_count;
  st->ram_present[address] = plain;
  st->ram_read[address] = plain ? woodstock_ram_load_plain : nullptr;
  st->ram_write[address] = plain ? woodstock_ram_store_plain : nullptr;
}

void woodstock_clear_memory(woodstock_state_t* st) {
  for (int i = 0; i < st->ram_count; i++) reg_zero(st->ram[i], 0, DIGIT_REG_DIGITS - 1);
}

woodstock_state_t* woodstock_host(sim_t* sim, const char* chip_name) {
  woodstock_state_t* st = sim->arch == ARCH_WOODSTOCK ? woodstock_state_of(sim) : nullptr;
  if (!st) diag_error("%s only supports Woodstock architecture\n", chip_name);
  return st;
}

void woodstock_hook_ops(woodstock_state_t* st, const int* opcodes, int count, const woodstock_op_fn* handlers,
                        woodstock_op_fn* saved) {
  for (int i = 0; i < count; i++) {
    saved[i] = st->op_table[opcodes[i]];
    st->op_table[opcodes[i]] = handlers[i];
  }
  woodstock_fill_kinds(st);
}

void woodstock_unhook_ops(woodstock_state_t* st, const int* opcodes, int count, const woodstock_op_fn* saved) {
  for (int i = 0; i < count; i++) st->op_table[opcodes[i]] = saved[i];
  woodstock_fill_kinds(st);
}
