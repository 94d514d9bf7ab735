/*
 * Chooses a page for each record of a module file without changing the simulator.
 * module_place_pages copies the occupied slots into a survey, then places fixed pages, page groups
 * and the remaining floating pages, in that order because fixed pages cannot move. Each placement
 * marks the survey, so later records see earlier ones. Slots 0 to 3 stand for banks 1 to 4, and
 * slot 4 takes bank-1 RAM that lies over a ROM page.
 */
#include "peripherals/modules/module_place.h"

#include <cstdlib>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "peripherals/modules/mod_file.h"

namespace {

enum { SLOTS = 5, PAGES = 16, RAM_SLOT = 4 };

struct survey_t {
  bool taken[SLOTS][PAGES];
  bool ram[SLOTS][PAGES];
  bool type8[SLOTS][PAGES];
  bool own_rom[PAGES];  // this module put a ROM page into slot 0 there
  bool any_type8;
};

struct record_t {
  uint8_t code;   // the Page byte
  uint8_t group;  // PageGroup
  uint8_t slot;   // Bank - 1
  bool ram;
  bool placed;
  uint8_t page;
};

void survey_take(survey_t* s, sim_t* sim) {
  memset(s, 0, sizeof *s);
  for (int slot = 0; slot < SLOTS; slot++)
    for (int page = 0; page < PAGES; page++) {
      plugged_module_t* module = nullptr;
      bool ram = false;
      if (!sim_get_page_info(sim, (uint8_t)slot, (uint8_t)page, &module, &ram, nullptr)) continue;
      bool type8 = module_hardware(module) == MODULE_HARDWARE_BANKED;
      // RAM pages of a banked module count as free, so other pages can be placed over them; their
      // flags are still kept for the slot rules.
      s->taken[slot][page] = !(type8 && ram);
      s->ram[slot][page] = ram;
      s->type8[slot][page] = type8;
      if (type8) s->any_type8 = true;
    }
}

void survey_mark(survey_t* s, int slot, int page, bool ram) {
  s->taken[slot][page] = true;
  s->ram[slot][page] = ram;
  // With type8 cleared, a fixed page can cover a banked module's page once, but a second record
  // for the same slot and page is refused.
  s->type8[slot][page] = false;
  if (slot == 0 && !ram) s->own_rom[page] = true;
}

bool code_accepted(uint8_t code) {
  return code == 0x1F || code == 0x2F || code == 0x3F || code == 0x4F || code == 0x5F || code == 0x6F;
}

enum group_kind_t { KIND_LOWER_UPPER, KIND_PAIR, KIND_ORDERED };

group_kind_t kind_of(uint8_t code) {
  if (code == 0x4F || code == 0x5F) return KIND_PAIR;
  if (code == 0x6F) return KIND_ORDERED;
  return KIND_LOWER_UPPER;
}

// Places the group whose first member is record `first`; false when no base page fits.
bool place_group(survey_t* s, record_t* r, int n, int first, int start) {
  group_kind_t kind = kind_of(r[first].code);
  int members[MOD_MAX_PAGES], offsets[MOD_MAX_PAGES], count = 0;
  bool has_lower = false, has_upper = false;
  for (int i = first; i < n; i++) {
    // Members share both group number and kind. One number used with two kinds forms two groups,
    // and the caller's loop starts the second at its first unplaced record.
    if (r[i].placed || r[i].group != r[first].group || kind_of(r[i].code) != kind) continue;
    members[count] = i;
    // Offsets count from the base page k. Ordered groups run 0, 1, 2 in file order; elsewhere 0x3F
    // and 0x5F go one page up, so 0x2F and 0x3F at base 10 land on 10 and 11.
    offsets[count] = kind == KIND_ORDERED ? count : (r[i].code == 0x3F || r[i].code == 0x5F) ? 1 : 0;
    has_lower |= r[i].code == 0x2F;
    has_upper |= r[i].code == 0x3F;
    count++;
  }
  // Without a lower page, the upper ones start at the base itself and leave no gap.
  if (kind == KIND_LOWER_UPPER && has_upper && !has_lower)
    for (int j = 0; j < count; j++) offsets[j] = 0;
  for (int k = start; k < PAGES; k++) {
    // An even base keeps a pair in one port, such as pages 10 and 11 in port 2.
    if (kind == KIND_PAIR && (k & 1)) continue;
    int slots[MOD_MAX_PAGES];
    bool fits = true;
    for (int j = 0; j < count && fits; j++) {
      const record_t& m = r[members[j]];
      int page = k + offsets[j];
      if (page >= PAGES) {
        fits = false;
        break;
      }
      int slot = m.slot;
      // Bank-1 RAM may share a page with this module's own ROM by moving to slot 4. Over another
      // module's ROM it does not move, and the group tries a higher base.
      if (m.ram && slot == 0 && s->own_rom[page] && s->taken[0][page] && !s->ram[0][page]) slot = RAM_SLOT;
      slots[j] = slot;
      if (s->taken[slot][page]) fits = false;
      // Two members of one trial must not share a slot either.
      for (int q = 0; q < j && fits; q++)
        if (slots[q] == slot && k + offsets[q] == page) fits = false;
    }
    if (!fits) continue;
    // Marking waits until the whole group fits, so a failed trial leaves the survey as it was.
    for (int j = 0; j < count; j++) {
      record_t& m = r[members[j]];
      m.page = (uint8_t)(k + offsets[j]);
      m.placed = true;
      survey_mark(s, slots[j], m.page, m.ram);
    }
    return true;
  }
  return false;
}

}  // namespace

int forth41_page(sim_t* sim, const char* title, int page) {
  if (page != 5 || !title || strcmp(title, "FORTH 41") != 0) return page;
  // Asks the simulator, not the survey, so pages just placed for this file do not count and its
  // page-5 records in different banks get the same answer.
  for (int slot = 0; slot < SLOTS; slot++)
    if (sim_get_page_info(sim, (uint8_t)slot, 5, nullptr, nullptr, nullptr)) return 7;
  return page;
}

bool module_place_pages(sim_t* sim, FILE* f, const mod_header_t* h, int port, uint8_t placed[MOD_MAX_PAGES]) {
  if (!sim || !f || !h || !placed || port < 0 || port > 4) return false;
  // Ports 1 to 4 start at pages 8, 10, 12 and 14. The searches run from there up to page 15, so
  // they can pass the end of the port.
  int start = port ? 2 * port + 6 : 8;
  survey_t* s = (survey_t*)calloc(1, sizeof(survey_t));
  record_t* r = (record_t*)calloc(MOD_MAX_PAGES, sizeof(record_t));
  mod_page_t* page = (mod_page_t*)malloc(sizeof(mod_page_t));
  long position = ftell(f);
  bool ok = s && r && page && position >= 0;
  if (ok) {
    survey_take(s, sim);
    if (s->any_type8) start = 8;
  }
  int lowest = 16;
  int rom_pages = ok ? mod_count_rom_pages(f, h, &lowest) : -1;
  ok = ok && rom_pages >= 0;
  bool is_type8 = h->hardware == MODULE_HARDWARE_BANKED;
  bool is_hepax = h->hardware == MOD_HW_HEPAX;
  // Halving a page and taking 3 away gives its port: 10 and 11 both give 2. With no fixed page,
  // lowest is 16, which gives 5 and matches no port.
  bool hepax_in_port = is_hepax && rom_pages == 0 && port && lowest / 2 - 3 == port;
  char title[51];
  memcpy(title, h->title, 50);
  title[50] = 0;
  int n = h->page_count;

  // Fixed pages, in file order.
  for (int i = 0; ok && i < n; i++) {
    if (!mod_read_page(f, h, page) || !mod_page_valid(page)) {
      ok = false;
      break;
    }
    record_t& rec = r[i];
    rec = {page->page, page->page_group, (uint8_t)(page->bank - 1), page->ram != 0, false, 0};
    if (rec.code > 15) {
      ok = code_accepted(rec.code);
      continue;
    }
    int p = rec.code;
    if (p <= 7) p = forth41_page(sim, title, p);
    int slot = rec.slot;
    if (rec.ram && slot == 0 && s->taken[0][p] && !s->ram[0][p] && !s->type8[0][p]) slot = RAM_SLOT;
    if (p >= 8 && port && p / 2 - 3 != port) {
      bool goes_on = is_type8 || (is_hepax && s->any_type8) || hepax_in_port || s->type8[slot][p];
      if (!goes_on) {
        ok = false;
        break;
      }
    }
    // A banked file may not cover a taken slot at all, while other files may cover pages of a
    // banked module.
    if (is_type8 && s->taken[slot][p]) ok = false;
    if (s->taken[slot][p] && !s->type8[slot][p]) ok = false;
    if (!ok) break;
    survey_mark(s, slot, p, rec.ram);
    rec.page = (uint8_t)p;
    rec.placed = true;
  }
  // Page groups, in file order of their first member.
  for (int i = 0; ok && i < n; i++)
    if (!r[i].placed && r[i].group) ok = place_group(s, r, n, i, start);
  // The remaining floating pages.
  for (int i = 0; ok && i < n; i++) {
    if (r[i].placed) continue;
    ok = false;
    for (int p = start; p < PAGES && !ok; p++)
      if (!s->taken[r[i].slot][p]) {
        r[i].page = (uint8_t)p;
        r[i].placed = true;
        survey_mark(s, r[i].slot, p, r[i].ram);
        ok = true;
      }
  }
  // A HEPAX file has one ROM page in each bank on one page, or none.
  if (ok && is_hepax && rom_pages > 0) {
    // banks gets one bit per slot, so four ROM pages in bank order give 1, 3, 7 and 15. A repeated
    // bank, a second page or a missing bank refuses the file.
    int banks = 0, at = -1;
    for (int i = 0; i < n; i++) {
      if (r[i].ram) continue;
      if ((banks & (1 << r[i].slot)) || (at >= 0 && at != r[i].page)) ok = false;
      banks |= 1 << r[i].slot;
      at = r[i].page;
    }
    if (banks != 0xF) ok = false;
  }
  if (ok)
    for (int i = 0; i < n; i++) placed[i] = r[i].page;
  if (position >= 0 && fseek(f, position, SEEK_SET) != 0) ok = false;
  free(page);
  free(r);
  free(s);
  return ok;
}
