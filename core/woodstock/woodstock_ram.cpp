// Data registers of the ACT: 256 slots, each present or not, each with its
// own load and store operation so that peripheral chips can stand behind a
// register number.
#include <cstdio>

#include "core/sim/sim.h"
#include "core/woodstock/woodstock_state.h"

void woodstock_ram_load_plain(sim_t*, woodstock_state_t* st, int address) {
  reg_copy(st->c, st->ram[address], 0, DIGIT_REG_DIGITS - 1);
}

void woodstock_ram_store_plain(sim_t*, woodstock_state_t* st, int address) {
  reg_copy(st->ram[address], st->c, 0, DIGIT_REG_DIGITS - 1);
}

void woodstock_ram_store_nothing(sim_t*, woodstock_state_t*, int) {}

static void print_c(const woodstock_state_t* st) {
  for (int i = 0; i < DIGIT_REG_DIGITS; i++) printf("%x", st->c[i]);
  printf("\n");
}

void woodstock_load_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number) {
  woodstock_ram_fn load = st->ram_present[address] ? st->ram_read[address] : nullptr;
  if (!load) {
    if (reg_number < 0)
      printf("data -> c: address 0x%02x out of range, loading 0, pc %05o\n", (unsigned)address,
             (unsigned)st->inst_address);
    else
      printf("register -> c: address 0x%02x out of range, loading 0, pc %05o\n", (unsigned)address,
             (unsigned)st->inst_address);
    reg_zero(st->c, 0, DIGIT_REG_DIGITS - 1);
    return;
  }
  load(sim, st, address);
  if (sim->debug_flags & 2) {
    if (reg_number < 0)
      printf("DATA -> C, addr 0x%02x  data ", (unsigned)address);
    else
      printf("REGISTER -> C %d, addr 0x%02x  data ", reg_number, (unsigned)address);
    print_c(st);
  }
}

void woodstock_store_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number) {
  woodstock_ram_fn store = st->ram_present[address] ? st->ram_write[address] : nullptr;
  if (!store) {
    if (reg_number < 0)
      printf("c -> data: address 0x%02x out of range, pc %05o\n", (unsigned)address, (unsigned)st->inst_address);
    else
      printf("c -> register: address 0x%02x out of range, pc %05o\n", (unsigned)address,
             (unsigned)st->inst_address);
    return;
  }
  if (sim->debug_flags & 2) {
    if (reg_number < 0)
      printf("C -> DATA, addr 0x%02x  data ", (unsigned)address);
    else
      printf("C -> REGISTER %d, addr 0x%02x  data ", reg_number, (unsigned)address);
    print_c(st);
  }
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
