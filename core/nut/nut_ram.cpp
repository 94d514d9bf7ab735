// Nut data registers and the peripheral bus: the register-read, register-write
// and data-write instructions, and the hooks chips attach to them.
#include <cstdio>
#include <cstring>

#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

bool nut_create_ram(sim_t* sim, int first, int count) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || first < 0 || count < 0 || count > NUT_RAM_MAX - first) return false;
  for (int r = first; r < first + count; r++) cpu->ram_present[r] = true;
  return true;
}

void nut_remove_ram(sim_t* sim, int first, int count) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || first < 0 || count < 0 || count > NUT_RAM_MAX - first) return;
  for (int r = first; r < first + count; r++) cpu->ram_present[r] = false;
}

// Registers above the last one are refused rather than ending the program:
// editors and state files can ask for them.
static bool nut_ram_index_valid(int address) { return address >= 0 && address < NUT_RAM_MAX; }

bool nut_read_ram(sim_t* sim, int address, uint64_t* value) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !nut_ram_index_valid(address) || !cpu->ram_present[address]) return false;
  uint64_t v = 0;
  for (int i = NUT_WSIZE - 1; i >= 0; i--) v = (v << 4) | (cpu->ram[address][i] & 15u);
  *value = v;
  return true;
}

bool nut_write_ram(sim_t* sim, int address, const uint64_t* value) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !nut_ram_index_valid(address) || !cpu->ram_present[address]) return false;
  for (int i = 0; i < NUT_WSIZE; i++) cpu->ram[address][i] = (uint8_t)((*value >> (4 * i)) & 15u);
  return true;
}

bool nut_pf_attach(nut_cpu_t* cpu, int pf_addr, nut_pf_fn read, nut_pf_fn write_reg, nut_pf_fn write_data) {
  if (pf_addr < 0 || pf_addr >= cpu->pf_count) return false;
  cpu->pf_present[pf_addr] = true;
  cpu->pf_read[pf_addr] = read;
  cpu->pf_write_reg[pf_addr] = write_reg;
  cpu->pf_write_data[pf_addr] = write_data;
  cpu->pf_write_reg_packed[pf_addr] = nullptr;
  return true;
}

void nut_pf_attach_packed_write(nut_cpu_t* cpu, int pf_addr, nut_pf_packed_fn write_reg) {
  if (pf_addr >= 0 && pf_addr < cpu->pf_count) cpu->pf_write_reg_packed[pf_addr] = write_reg;
}

void nut_pf_detach(nut_cpu_t* cpu, int pf_addr) {
  if (!nut_pf_attach(cpu, pf_addr, nullptr, nullptr, nullptr)) return;
  cpu->pf_present[pf_addr] = false;
}

bool nut_pf_instr_attach(nut_cpu_t* cpu, int number, nut_pf_instr_fn handler) {
  if (number < 0 || number >= NUT_PF_NUMBERS) return false;
  cpu->pf_instr[number] = handler;
  return true;
}

bool nut_ram_hook(nut_cpu_t* cpu, int reg, nut_ram_read_fn read, nut_ram_write_fn write) {
  if (!nut_ram_index_valid(reg)) return false;
  cpu->ram_read_hook[reg] = read;
  cpu->ram_write_hook[reg] = write;
  return true;
}

static void nut_select_reg(nut_cpu_t* cpu, int n) { cpu->ram_addr = (uint16_t)((cpu->ram_addr & ~15u) | (unsigned)n); }

// The plain case of the three instructions: no peripheral at the selected
// address, and a data register that is there without a hook.
static inline bool nut_plain_register(const nut_cpu_t* cpu, int r) {
  return !cpu->pf_present[cpu->pf_addr] && cpu->ram_present[r];
}

// A read that involves a peripheral, a hook or a missing register.
[[gnu::noinline]] static void nut_reg_read_bus(sim_t* sim, nut_cpu_t* cpu, int n) {
  int r = cpu->ram_addr;
  int p = cpu->pf_addr;
  bool present = cpu->ram_present[r];
  memset(cpu->c, 0, NUT_WSIZE);
  if (cpu->pf_present[p] && cpu->pf_read[p]) {
    cpu->bus_touched = true;
    bool handled = cpu->pf_read[p](cpu->chip, n, p);
    if (!present) {
      if (!handled) diag_trace("warning: stray read RAM %03x PF %02x reg %01x\n", r, p, n);
      return;
    }
    if (handled) diag_trace("warning: conflicting read RAM %03x PF %02x reg %01x\n", r, p, n);
  } else if (!present) {
    diag_trace("warning: stray read RAM %03x PF %02x reg %01x\n", r, p, n);
    return;
  }
  if (cpu->ram_read_hook[r]) {
    cpu->bus_touched = true;
    cpu->ram_read_hook[r](sim, cpu, r, cpu->c);
  } else {
    memcpy(cpu->c, cpu->ram[r], NUT_WSIZE);
  }
}

void nut_reg_read(sim_t* sim, nut_cpu_t* cpu, int n) {
  if (n) nut_select_reg(cpu, n);
  int r = cpu->ram_addr;
  if (nut_plain_register(cpu, r) && !cpu->ram_read_hook[r]) {
    memcpy(cpu->c, cpu->ram[r], NUT_WSIZE);
    return;
  }
  nut_reg_read_bus(sim, cpu, n);
}

// The common tail of the two write instructions: the peripheral at pf_addr
// takes the write through `handler` (with `arg`), then the data register.
[[gnu::noinline]] static void nut_write_bus(sim_t* sim, nut_cpu_t* cpu, nut_pf_fn handler, int arg, bool with_reg) {
  int r = cpu->ram_addr;
  int p = cpu->pf_addr;
  bool present = cpu->ram_present[r];
  if (cpu->pf_present[p]) {
    if (handler) {
      cpu->bus_touched = true;
      bool handled = handler(cpu->chip, arg, p);
      if (!present) return;
      if (handled) {
        if (with_reg)
          diag_trace("warning: conflicting write RAM %03x PF %02x reg %01x\n", r, p, arg);
        else
          diag_trace("warning: conflicting write RAM %03x PF %02x\n", r, p);
      }
    } else if (!present) {
      return;
    }
  } else if (!present) {
    return;
  }
  if (cpu->ram_write_hook[r]) {
    cpu->bus_touched = true;
    cpu->ram_write_hook[r](sim, cpu, r, cpu->c);
  } else {
    memcpy(cpu->ram[r], cpu->c, NUT_WSIZE);
  }
}

static inline bool nut_write_plain(nut_cpu_t* cpu) {
  int r = cpu->ram_addr;
  if (!nut_plain_register(cpu, r) || cpu->ram_write_hook[r]) return false;
  memcpy(cpu->ram[r], cpu->c, NUT_WSIZE);
  return true;
}

// The other plain case: a peripheral at pf_addr takes the write and no data
// register is there (as nut_write_bus does it, without its checks).
static inline bool nut_write_peripheral_only(nut_cpu_t* cpu, nut_pf_fn handler, int arg) {
  const int p = cpu->pf_addr;
  if (!handler || !cpu->pf_present[p] || cpu->ram_present[cpu->ram_addr]) return false;
  cpu->bus_touched = true;
  handler(cpu->chip, arg, p);
  return true;
}

void nut_reg_write(sim_t* sim, nut_cpu_t* cpu, int n) {
  nut_select_reg(cpu, n);
  if (nut_write_plain(cpu)) return;
  nut_pf_fn handler = cpu->pf_write_reg[cpu->pf_addr];
  if (!nut_write_peripheral_only(cpu, handler, n)) nut_write_bus(sim, cpu, handler, n, true);
}

void nut_data_write(sim_t* sim, nut_cpu_t* cpu) {
  if (nut_write_plain(cpu)) return;
  nut_pf_fn handler = cpu->pf_write_data[cpu->pf_addr];
  if (!nut_write_peripheral_only(cpu, handler, cpu->pf_addr)) nut_write_bus(sim, cpu, handler, cpu->pf_addr, false);
}
