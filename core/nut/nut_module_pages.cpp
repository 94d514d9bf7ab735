// The page records that plugged modules own: their file page index, their
// bank group, and taking all of a module's records out again.
#include <cstdlib>

#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"

// Keeps the records that modules place in the processor's page table, where each bank and page
// holds a chain linked through below. The setters and the index query work on the top record of a
// chain, while the search and the removal walk whole chains and so reach covered records too.
// After a change of bank group or a removal, sync_page_bank must run for that page.
static nut_page_t* nut_slot_head(sim_t* sim, int slot, int page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || slot < 0 || slot >= NUT_BANKS || page < 0 || page >= NUT_PAGES) return nullptr;
  return cpu->pages[slot][page];
}

bool nut_page_set_file_index(sim_t* sim, int slot, int page, int index) {
  nut_page_t* head = nut_slot_head(sim, slot, page);
  if (!head || index < 0 || index > 254) return false;
  // Stored one higher, so that 0 can mean no index: index 0 becomes 1 and 254 becomes 255.
  head->ordinal = (uint32_t)index + 1;
  return true;
}

bool nut_page_set_bank_group(sim_t* sim, int slot, int page, int group) {
  nut_page_t* head = nut_slot_head(sim, slot, page);
  if (!head) return false;
  head->bank_group = (uint32_t)group;
  sync_page_bank(nut_cpu_of_sim(sim), page);
  return true;
}

int nut_page_file_index(sim_t* sim, int slot, int page) {
  const nut_page_t* head = nut_slot_head(sim, slot, page);
  if (!head || !head->module || !head->ordinal) return -1;
  return (int)head->ordinal - 1;
}

bool nut_page_record_find(sim_t* sim, const plugged_module_t* module, int index, int* slot, int* page) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !module || index < 0 || index > 254) return false;
  for (int s = 0; s < NUT_BANKS; s++)
    for (int p = 0; p < NUT_PAGES; p++)
      for (const nut_page_t* r = cpu->pages[s][p]; r; r = r->below)
        if (r->module == module && r->ordinal == (uint32_t)index + 1) {
          // Either output pointer may be null, and both stay unwritten when nothing matches.
          if (slot) *slot = s;
          if (page) *page = p;
          return true;
        }
  return false;
}

void nut_remove_module_pages(sim_t* sim, const plugged_module_t* module) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu || !module) return;
  for (int p = 0; p < NUT_PAGES; p++) {
    bool removed = false;
    for (int s = 0; s < NUT_BANKS; s++) {
      // Pointing at the link rather than the record makes removing the top record and a covered
      // one the same step. After a removal the link stays put, since it already holds the next
      // record.
      nut_page_t** link = &cpu->pages[s][p];
      while (*link) {
        nut_page_t* r = *link;
        if (r->module == module) {
          *link = r->below;
          free(r);
          removed = true;
        } else {
          link = &r->below;
        }
      }
    }
    if (!removed) continue;
    // If the active bank has lost its last record here, bank 0 takes over before the page is
    // synchronized.
    if (!cpu->pages[cpu->active_bank[p]][p]) cpu->active_bank[p] = 0;
    sync_page_bank(cpu, p);
  }
}
