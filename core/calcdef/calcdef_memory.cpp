// Laying out a new simulator's memory from its definition: RAM registers,
// ROM words, ROM bank groups, and the definition's chips on the bus.
#include "core/calcdef/calcdef_record.h"
#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

int sim_alloc_bank_group() {
  static int last_group = 0;
  return ++last_group;
}

// Two ROM memories with different bank masks make a chip a bank group.
static bool chip_needs_bank_group(const calcdef_chip_t* chip) {
  const calcdef_memory_t* first = nullptr;
  for (const calcdef_memory_t* m = chip->memories; m; m = m->next) {
    if (m->space != CALCDEF_SPACE_INST) continue;
    if (!first) {
      first = m;
    } else if (m->banks != first->banks) {
      return true;
    }
  }
  return false;
}

// RAM is created only within the bounds the reader checked for the
// simulator's variant, so no family sees a range it cannot hold.
static bool create_ram(calcdef_t* c, const calcdef_memory_t* m) {
  sim_t* sim = c->sim;
  uint32_t limit = 0, banks = 0;
  bool within = calcdef_space_bounds(sim->arch, sim->arch_variant, CALCDEF_SPACE_DATA, &limit, &banks) &&
                m->base_addr < limit && limit - m->base_addr >= m->size;
  if (!within || !sim->ops->create_ram || !sim_create_ram(sim, (int)m->base_addr, (int)m->size)) {
    calcdef_set_error(c, "cannot create RAM at %05o\n", m->base_addr);
    return false;
  }
  return true;
}

static bool write_rom(calcdef_t* c, const calcdef_memory_t* m, int group) {
  sim_t* sim = c->sim;
  for (int bank = 0; bank < 32; bank++) {
    if (!(m->banks & (1u << bank))) continue;
    for (uint32_t i = 0; i < m->size; i++) {
      uint32_t addr = m->base_addr + i;
      rom_word_t word = m->words ? m->words[i] : 0;
      if (!sim_write_rom(sim, (uint8_t)bank, addr, &word)) {
        calcdef_set_error(c, "cannot initialize ROM bank %d address %05o\n", bank, addr);
        return false;
      }
      if (group && addr % 4096 == 0 && !sim_set_bank_group(sim, group, addr)) {
        calcdef_set_error(c, "cannot set ROM bank group at %04x\n", addr);
        return false;
      }
    }
  }
  return true;
}

static void add_chip(calcdef_chip_t* chip, sim_t* sim) {
  const chip_type_t* type = chip_type_lookup(chip->type);
  if (type->add) {
    chip->chip = type->add(sim, nullptr, chip->type, chip->index, chip->flags);
  } else if (type->create) {
    chip->chip = sim_add_chip(sim, nullptr, chip->type, chip->index, chip->flags, nullptr, nullptr);
  }
}

bool calcdef_init_memory(calcdef_t* c) {
  sim_t* sim = c->sim;
  for (calcdef_chip_t* chip = c->chips; chip; chip = chip->next) {
    // Bank groups exist only where the family can form them.
    int group = sim->ops->set_bank_group && chip_needs_bank_group(chip) ? sim_alloc_bank_group() : 0;
    for (const calcdef_memory_t* m = chip->memories; m; m = m->next) {
      if (m->space == CALCDEF_SPACE_DATA) {
        if (!create_ram(c, m)) return false;
      } else if (m->space == CALCDEF_SPACE_INST) {
        if (!write_rom(c, m, group)) return false;
      } else {
        report_warning("unknown address space '%s'\n", m->space_name ? m->space_name : "");
      }
    }
    add_chip(chip, sim);
  }
  return true;
}
