// The HEPAX chip: moving the four ROM bank records between pages, parking a
// HEPAX RAM page in the fifth bank while the ROM covers it, ROMBLK and WPTOG.
#include "core/nut/hepax.h"

#include <cstddef>
#include <cstdlib>
#include <cstdio>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "core/modules/plugged_module.h"

namespace {

// Moves the HEPAX ROM, one record in each of its banks, from page to page of the address space.
// Each bank and page holds a stack of page records linked by below, and a move pops the ROM
// records off one page and pushes them on another. RAM on the home page is parked in a spare bank
// while the ROM is there and put back when it leaves. ROMBLK, the rom_page register, placement and
// the return home all go through hepax_move, which refuses unless the ROM records lie on top.
enum { OP_ROMBLK = 0x030, OP_WPTOG = 0x1F0, FREE_FIRST = 5 };

hepax_t* hepax_of_cpu(nut_cpu_t* cpu) { return cpu && cpu->hepax_chip ? (hepax_t*)cpu->hepax_chip->data : nullptr; }

bool is_rom_of(const nut_page_t* r, const hepax_t* hx) { return r && !r->ram && r->module == hx->module; }
bool is_ram_of(const nut_page_t* r, const hepax_t* hx) { return r && r->ram && r->module == hx->module; }

nut_page_t* pop_page(nut_cpu_t* cpu, int bank, int page) {
  nut_page_t* top = cpu->pages[bank][page];
  if (top) {
    // Clearing below detaches the record fully; hepax_restore_pages relies on this to recognise a
    // loose record.
    cpu->pages[bank][page] = top->below;
    top->below = nullptr;
  }
  return top;
}

// r must not be on any stack, since its below link is overwritten.
void push_page(nut_cpu_t* cpu, int bank, int page, nut_page_t* r) {
  r->below = cpu->pages[bank][page];
  cpu->pages[bank][page] = r;
}

void refresh_page(nut_cpu_t* cpu, int page) {
  // A bank left without a record cannot stay active, so the page falls back to bank 0. Needed
  // after each change to a page's stacks, before the processor runs on.
  if (!cpu->pages[cpu->active_bank[page]][page]) cpu->active_bank[page] = 0;
  sync_page_bank(cpu, page);
}

// The HEPAX RAM of the home page goes into bank 4 while the ROM covers it.
void park_home_ram(nut_cpu_t* cpu, const hepax_t* hx, int page) {
  // Parks only RAM that is on top of bank 0 of the home page, and only into an empty slot;
  // otherwise the ROM is simply stacked over what is there.
  if (page != hx->home_page || !is_ram_of(cpu->pages[0][page], hx) || cpu->pages[HEPAX_PARK_BANK][page]) return;
  push_page(cpu, HEPAX_PARK_BANK, page, pop_page(cpu, 0, page));
}

void unpark_ram(nut_cpu_t* cpu, const hepax_t* hx, int page) {
  if (!is_ram_of(cpu->pages[HEPAX_PARK_BANK][page], hx)) return;
  push_page(cpu, 0, page, pop_page(cpu, HEPAX_PARK_BANK, page));
}

// Moving pops the top record of each bank, so a foreign record lying over the ROM would be moved
// in its place; this check prevents that.
bool rom_intact(const nut_cpu_t* cpu, const hepax_t* hx) {
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++)
    if (!is_rom_of(cpu->pages[bank][hx->rom_page], hx)) return false;
  return true;
}

bool move_rom(nut_cpu_t* cpu, hepax_t* hx, int t) {
  int s = hx->rom_page;
  if (t == s) return true;
  nut_page_t* parked = is_ram_of(cpu->pages[HEPAX_PARK_BANK][s], hx) ? cpu->pages[HEPAX_PARK_BANK][s] : nullptr;
  // Must come before the ROM is pushed, because parking looks at the top record of bank 0.
  park_home_ram(cpu, hx, t);
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++) {
    nut_page_t* r = pop_page(cpu, bank, s);
    if (r) push_page(cpu, bank, t, r);
  }
  // Must wait until the ROM is popped, or the RAM would land on top of it in bank 0.
  if (parked) unpark_ram(cpu, hx, s);
  hx->rom_page = (uint8_t)t;
  refresh_page(cpu, s);
  refresh_page(cpu, t);
  return true;
}

bool page_intact(nut_cpu_t* cpu, hepax_t* hx, int page) {
  // Asking for the page the ROM is already on passes without the stack check, since move_rom then
  // does nothing.
  return hx && page >= 0 && page < NUT_PAGES && (page == hx->rom_page || rom_intact(cpu, hx));
}

// The target page is the lowest digit of C; a refused move leaves everything as it was.
void op_romblk(sim_t* sim, nut_cpu_t* cpu, int opcode) { hepax_move(sim, cpu->c[0]); }

void op_wptog(sim_t* sim, nut_cpu_t* cpu, int opcode) {
  hepax_t* hx = hepax_of_cpu(cpu);
  if (!hx) return;
  int p = cpu->c[0];
  nut_page_t* taken = nullptr;
  // Searches down the stack, so RAM covered by other records is still found; the one nearest the
  // top is toggled.
  for (nut_page_t* r = cpu->pages[0][p]; r && !taken; r = r->below)
    if (r->ram && (r->module == hx->module || module_hardware(r->module) == HEPAX_RAM_HARDWARE)) taken = r;
  // With the ROM over its home page the module's RAM is in the parking bank, and its write
  // protection can still be switched there.
  if (!taken && cpu->pages[HEPAX_PARK_BANK][p] && cpu->pages[HEPAX_PARK_BANK][p]->module == hx->module)
    taken = cpu->pages[HEPAX_PARK_BANK][p];
  if (taken && taken->ram) taken->write_enable = !taken->write_enable;
}

void unhook(nut_cpu_t* cpu, chip_t* chip, hepax_t* hx) {
  // If another HEPAX has since become the current one, the opcode handlers are left alone.
  if (cpu->hepax_chip != chip) return;
  cpu->hepax_chip = nullptr;
  nut_install_op(cpu, OP_ROMBLK, hx->replaced_romblk);
  nut_install_op(cpu, OP_WPTOG, hx->replaced_wptog);
}

int hepax_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  hepax_t* hx = (hepax_t*)chip->data;
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!hx || !cpu) return 0;
  switch (event) {
    case EVENT_RESET: hepax_restore_home(sim); break;
    case EVENT_SLEEP:
    case EVENT_WAKE:
      // Goes home on sleep or wake only while the display is off.
      if (!cpu->display_on) hepax_restore_home(sim);
      break;
    case EVENT_REMOVING:
      // Unhooking comes before the free, because the opcode handlers reach hx through
      // cpu->hepax_chip.
      unhook(cpu, chip, hx);
      free(hx);
      chip->data = nullptr;
      break;
    default: break;
  }
  return 0;
}

bool set_rom_page(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  // Checked at full width before narrowing to int. The write then performs a real move rather than
  // storing the number, and fails if the move is refused.
  if (value > NUT_PAGES - 1) return false;
  return hepax_move(sim, (int)value);
}

const register_descriptor_t hepax_registers[] = {
    {"rom_page", 4, 1, 16, offsetof(hepax_t, rom_page), 1, nullptr, set_rom_page, 0},
};

const chip_descriptor_t hepax_descriptor = {"HEPAX", CHIP_KIND_HEPAX, 1, hepax_registers, hepax_event};

// The page of the module's RAM record with the smallest ordinal, or -1.
int home_of_module_ram(const nut_cpu_t* cpu, const plugged_module_t* module) {
  // While home is negative any RAM record is accepted, so the starting value of best is not
  // compared.
  int home = -1;
  uint32_t best = 0;
  for (int page = 0; page < NUT_PAGES; page++)
    for (int bank = 0; bank < NUT_BANKS; bank++)
      for (const nut_page_t* r = cpu->pages[bank][page]; r; r = r->below)
        if (r->ram && r->module == module && (home < 0 || r->ordinal < best)) {
          home = page;
          best = r->ordinal;
        }
  return home;
}

}  // namespace

chip_t* hepax_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || sim->arch != ARCH_NUT) {
    diag_error("HEPAX only supports Nut architecture\n");
    return nullptr;
  }
  // Without a module, instance 0 gives page 6 and instance 1 gives page 8, with home on the same
  // page.
  int rom_page = arg1 * 2 + 6, home = rom_page;
  if (module) {
    rom_page = -1;
    for (int page = 0; page < NUT_PAGES; page++) {
      const nut_page_t* r = cpu->pages[0][page];
      // There is no early exit: if the module's ROM tops several pages, the highest one is used.
      if (r && !r->ram && r->module == module) rom_page = page;
    }
    if (rom_page < 0) return nullptr;
    home = home_of_module_ram(cpu, module);
    // A module without RAM records treats its ROM page as home.
    if (home < 0) home = rom_page;
  }
  hepax_t* hx = (hepax_t*)alloc_zeroed(sizeof(hepax_t));
  hx->instance = arg1;
  hx->module = module;
  hx->rom_page = (uint8_t)rom_page;
  hx->home_page = (uint8_t)home;
  chip_t* chip = install_chip_record(sim, module, &hepax_descriptor, hx);
  cpu->hepax_chip = chip;
  // The handlers replaced here are kept so that unhook can put them back.
  hx->replaced_romblk = nut_install_op(cpu, OP_ROMBLK, op_romblk);
  hx->replaced_wptog = nut_install_op(cpu, OP_WPTOG, op_wptog);
  return chip;
}

bool hepax_page_intact(sim_t* sim, int page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  return page_intact(cpu, hepax_of_cpu(cpu), page);
}

bool hepax_move(sim_t* sim, int page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  hepax_t* hx = hepax_of_cpu(cpu);
  if (!page_intact(cpu, hx, page)) return false;
  return move_rom(cpu, hx, page);
}

// Moves the ROM to the first page from 5 up with nothing in bank 0. With no such page it stays
// where it is and that still counts as success; false means the move was refused.
bool hepax_place_free(sim_t* sim, bool keep) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (keep || !hepax_of_cpu(cpu)) return true;
  for (int page = FREE_FIRST; page < NUT_PAGES; page++)
    if (!cpu->pages[0][page]) return hepax_move(sim, page);
  return true;
}

void hepax_restore_home(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  hepax_t* hx = hepax_of_cpu(cpu);
  // The result is ignored, so the ROM stays where it is if other records cover it.
  if (hx && hx->rom_page != hx->home_page) hepax_move(sim, hx->home_page);
}

bool hepax_take_pages(sim_t* sim, hepax_saved_pages_t* saved) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  hepax_t* hx = hepax_of_cpu(cpu);
  if (!hx || !saved) return false;
  // Refuses a holder that still has records, which would otherwise be overwritten and lost.
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++)
    if (saved->pages[bank]) return false;
  if (!rom_intact(cpu, hx)) return false;
  int page = hx->rom_page;
  // From here the records belong to the holder. hx->rom_page keeps the old number until
  // hepax_restore_pages sets it.
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++) saved->pages[bank] = pop_page(cpu, bank, page);
  saved->page = page;
  unpark_ram(cpu, hx, page);
  refresh_page(cpu, page);
  return true;
}

bool hepax_restore_pages(sim_t* sim, hepax_saved_pages_t* saved) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  hepax_t* hx = hepax_of_cpu(cpu);
  if (!hx || !saved || saved->page < 0 || saved->page >= NUT_PAGES) return false;
  // All records are checked before anything is changed, so a refusal leaves both the pages and the
  // holder untouched.
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++) {
    const nut_page_t* r = saved->pages[bank];
    if (!is_rom_of(r, hx) || r->below) return false;
  }
  int page = saved->page;
  park_home_ram(cpu, hx, page);
  for (int bank = 0; bank < HEPAX_ROM_BANKS; bank++) {
    push_page(cpu, bank, page, saved->pages[bank]);
    // Emptied so that the records have one owner and the holder can be used for another take.
    saved->pages[bank] = nullptr;
  }
  hx->rom_page = (uint8_t)page;
  refresh_page(cpu, page);
  return true;
}
