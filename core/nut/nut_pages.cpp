// Nut ROM pages: five banks of sixteen 4096-word pages, each slot a stack of
// page records; bank groups and the bank-select instructions.
#include <cstdio>
#include <cstdlib>

#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// ROM contents are reached by bank and page: each such slot heads a linked stack of records, and
// reads, writes and queries act on the top one. Two per-page arrays steer what the processor sees:
// active_bank holds the bank in use, and bank_group holds the group number of the visible record.
// Bank selection, page removal and power-off change active_bank and then call sync_page_bank, so
// that the group follows the newly visible record. nut_enbank is the entry for the bank-select
// instructions and passes banked modules to their own parity-based routine.
static bool nut_module_is_type8(const plugged_module_t* module) {
  return module && module_hardware(module) == MODULE_HARDWARE_BANKED;
}

static bool nut_slot_valid(int bank, int page) { return bank >= 0 && bank < NUT_BANKS && page >= 0 && page < NUT_PAGES; }

// With no visible record the group becomes 0, which nut_enbank takes as ungrouped.
void sync_page_bank(nut_cpu_t* cpu, int page) {
  const nut_page_t* record = nut_visible_page(cpu, page);
  cpu->bank_group[page] = record ? record->bank_group : 0;
}

// An empty slot is refused and the page keeps its current bank.
void nut_select_bank(nut_cpu_t* cpu, int page, int bank) {
  if (!nut_slot_valid(bank, page) || !cpu->pages[bank][page]) {
    diag_error("bank %d select for page %x: nonexistent!\n", bank, page);
    return;
  }
  cpu->active_bank[page] = (uint8_t)bank;
  sync_page_bank(cpu, page);
}

// The address must be the first word of a page: 0x3000 selects page 3, while 0x3001 is refused.
bool nut_set_bank_group(sim_t* sim, int group, uint32_t address) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || address >= NUT_ROM_SPACE || address % NUT_PAGE_SIZE) return false;
  int page = (int)(address / NUT_PAGE_SIZE);
  cpu->bank_group[page] = (uint32_t)group;
  for (int bank = 0; bank < NUT_BANKS; bank++) {
    nut_page_t* top = cpu->pages[bank][page];
    // Records without a module take the group too, so a later sync_page_bank brings the same
    // number back; a module's records keep their own.
    if (top && !top->module) top->bank_group = (uint32_t)group;
  }
  return true;
}

// The record starts zeroed: its words read as 0, it has no group and it is not write-enabled. It
// hides the previous top until it is removed.
static nut_page_t* nut_push_page(nut_cpu_t* cpu, int bank, int page, bool ram, plugged_module_t* module) {
  nut_page_t* record = (nut_page_t*)alloc_zeroed(sizeof(nut_page_t));
  record->module = module;
  record->ram = ram;
  record->below = cpu->pages[bank][page];
  cpu->pages[bank][page] = record;
  return record;
}

// Stacking is allowed only on a banked module's page; any other occupant, including a page made by
// nut_write_rom, blocks the slot.
bool nut_create_page(sim_t* sim, uint8_t bank, uint8_t page, bool ram, plugged_module_t* module) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !nut_slot_valid(bank, page)) return false;
  nut_page_t* top = cpu->pages[bank][page];
  if (top && !nut_module_is_type8(top->module)) {
    diag_error("create bank %d page %x failed\n", bank, page);
    return false;
  }
  nut_push_page(cpu, bank, page, ram, module);
  return true;
}

// Pops one record and uncovers the one below; the module it pointed to is not freed here.
bool nut_remove_page(sim_t* sim, uint8_t bank, uint8_t page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !nut_slot_valid(bank, page)) return false;
  nut_page_t* top = cpu->pages[bank][page];
  if (!top) return false;
  cpu->pages[bank][page] = top->below;
  free(top);
  if (cpu->active_bank[page] == bank) {
    // If records remain, the page stays in this bank and shows the uncovered one; an emptied slot
    // sends it back to bank 0.
    if (!cpu->pages[bank][page]) cpu->active_bank[page] = 0;
    sync_page_bank(cpu, page);
  }
  return true;
}

bool nut_page_info(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                   bool* write_enable) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !nut_slot_valid(bank, page) || !cpu->pages[bank][page]) return false;
  const nut_page_t* top = cpu->pages[bank][page];
  if (module) *module = top->module;
  if (ram) *ram = top->ram;
  if (write_enable) *write_enable = top->write_enable;
  return true;
}

// The top record holding a ROM address, or none when out of range or empty.
static nut_page_t* nut_rom_slot(nut_cpu_t* cpu, uint8_t bank, uint32_t address) {
  if (!cpu || address >= NUT_ROM_SPACE || bank >= NUT_BANKS) return nullptr;
  return cpu->pages[bank][address / NUT_PAGE_SIZE];
}

// On failure the caller's word is left untouched.
bool nut_read_rom(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) {
  const nut_page_t* record = nut_rom_slot(nut_cpu_of_sim(sim), bank, address);
  if (!record) return false;
  *word = record->words[address % NUT_PAGE_SIZE];
  return true;
}

// Neither the RAM flag nor write_enable is consulted here.
bool nut_write_rom(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || address >= NUT_ROM_SPACE || bank >= NUT_BANKS) return false;
  int page = (int)(address / NUT_PAGE_SIZE);
  nut_page_t* record = cpu->pages[bank][page];
  // An empty slot gets a ROM record with no module on its first write, so a loader need not create
  // pages beforehand.
  if (!record) record = nut_push_page(cpu, bank, page, false, nullptr);
  // A word holds ten bits: the bursts take a word as an index into the
  // opcode tables.
  record->words[address % NUT_PAGE_SIZE] = (rom_word_t)(*word & (NUT_OPCODES - 1));
  return true;
}

// Disabling is accepted for ROM and RAM alike; only enabling requires a RAM record.
bool nut_write_enable(sim_t* sim, uint8_t bank, uint32_t address, bool enable) {
  nut_page_t* record = nut_rom_slot(nut_cpu_of_sim(sim), bank, address);
  if (!record) return false;
  if (enable && !record->ram) {
    diag_error("attempting to write enable ROM in page %x bank %d", (unsigned)(address / NUT_PAGE_SIZE), bank);
    return false;
  }
  record->write_enable = enable;
  return true;
}

void nut_free_pages(nut_cpu_t* cpu) {
  for (int bank = 0; bank < NUT_BANKS; bank++)
    for (int page = 0; page < NUT_PAGES; page++) {
      nut_page_t* record = cpu->pages[bank][page];
      while (record) {
        // The link must be read before its record is freed.
        nut_page_t* below = record->below;
        free(record);
        record = below;
      }
      cpu->pages[bank][page] = nullptr;
    }
}

// Bank switching of a module of hardware type 8: the module keeps its own
// bank setting and its paired pages follow the parity rule.
static void nut_enbank_type8(nut_cpu_t* cpu, const nut_page_t* r, int k) {
  if (!r->bank_group) return;
  plugged_module_t* module = r->module;
  // Selections accumulate in the module until k = 0 clears them: 1 followed by 2 leaves 3.
  module_set_bank_setting(module, k == 0 ? 0 : (module_bank_setting(module) | k));
  // k = 3 alters the module's setting only; no page changes bank.
  if (k == 3) return;
  for (int i = 0; i < NUT_PAGES; i++) {
    const nut_page_t* b0 = cpu->pages[0][i];
    const nut_page_t* b1 = cpu->pages[1][i];
    // A page takes part only when banks 0 and 1 both hold records of the caller's group.
    if (!b0 || !b1 || b0->bank_group != r->bank_group || b1->bank_group != r->bank_group) continue;
    // k = 1 moves odd pages to bank 1 and k = 2 even ones, leaving the other half of a pair as it
    // was: with pages 8 and 9 in bank 0, k = 1 switches page 9 alone.
    if (k == 0)
      cpu->active_bank[i] = 0;
    else if (k == 1 && (i & 1))
      cpu->active_bank[i] = 1;
    else if (k == 2 && !(i & 1))
      cpu->active_bank[i] = 1;
    sync_page_bank(cpu, i);
  }
}

void nut_enbank(nut_cpu_t* cpu, int k) {
  // The page holding the instruction decides what is switched: address 0x5123 gives page 5.
  int x = cpu->inst_addr >> 12;
  const nut_page_t* r = nut_visible_page(cpu, x);
  if (r && nut_module_is_type8(r->module)) {
    nut_enbank_type8(cpu, r, k);
    return;
  }
  bool has_module = r && r->module;
  // Kept in a local because nut_select_bank rewrites bank_group entries while the loop below runs.
  uint32_t d = has_module ? r->bank_group : cpu->bank_group[x];
  if (d) {
    for (int i = 0; i < NUT_PAGES; i++) {
      const nut_page_t* t = cpu->pages[k][i];
      if (!t) continue;
      // Group numbers of modules count only within one module, so two modules using the same
      // number do not switch together.
      bool same = has_module ? (t->module == r->module && t->bank_group == d) : cpu->bank_group[i] == d;
      if (same) nut_select_bank(cpu, i, k);
    }
    return;
  }
  const nut_page_t* target = cpu->pages[k][x];
  // A module with no page of its own in bank k ignores the request silently; without a module,
  // nut_select_bank reports an empty slot.
  if (has_module && (!target || target->module != r->module)) return;
  nut_select_bank(cpu, x, k);
}

void nut_banks_power_off(nut_cpu_t* cpu) {
  for (int page = 0; page < NUT_PAGES; page++) {
    const nut_page_t* b0 = cpu->pages[0][page];
    // The record in bank 0 decides: a banked module's page keeps its active bank through
    // power-off.
    if (!b0 || !nut_module_is_type8(b0->module)) cpu->active_bank[page] = 0;
  }
  for (int page = 0; page < NUT_PAGES; page++) sync_page_bank(cpu, page);
}

int nut_effective_bank(sim_t* sim, uint32_t address) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  // The mask wraps addresses beyond the sixteen pages: 0x1A000 looks up page 10.
  return cpu ? cpu->active_bank[(address >> 12) & (NUT_PAGES - 1)] : 0;
}

bool page_is_type8(sim_t* sim, int bank, int page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT || bank < 0 || bank > 4 || page < 0 || page > 15) return false;
  const nut_page_t* top = cpu->pages[bank][page];
  return top && module_hardware(top->module) == MODULE_HARDWARE_BANKED;
}
