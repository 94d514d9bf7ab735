/*
 * Finds names for addresses in the simulator's HP-41 ROM pages, and addresses for names. Two
 * sources are used: symbols attached to a plugged module, matched by file page, bank and offset,
 * and the page's own function table, whose entries point at code with the name stored in the words
 * before it. Lookup by address prefers the symbol, while lookup by name searches both and insists
 * on a single place. Listing and reading the RAM pages of plugged modules is done here as well.
 */
#include "peripherals/modules/rom_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/nut/nut_cpu.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/rom_page.h"

static bool is_hp41(sim_t* sim) { return sim && sim->platform == PLATFORM_COCONUT && nut_cpu_of_sim(sim); }

static bool read_word(sim_t* sim, int bank, uint32_t address, uint32_t* out) {
  rom_word_t w = 0;
  if (!sim_read_rom(sim, (uint8_t)bank, address, &w)) return false;
  *out = w;
  return true;
}

// Null also stands for a page that is occupied but has no plugged module behind it.
static plugged_module_t* page_module(sim_t* sim, int bank, int page) {
  plugged_module_t* m = nullptr;
  if (!sim_get_page_info(sim, (uint8_t)bank, (uint8_t)page, &m, nullptr, nullptr)) return nullptr;
  return m;
}

static bool names_equal_folded(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return false;
  return *a == *b;
}

bool rom_fat_name_at(sim_t* sim, int bank, uint32_t address, char* text, size_t cap) {
  if (!text || cap == 0) return false;
  text[0] = 0;
  if (!is_hp41(sim) || bank < 0 || bank >= sim_get_max_rom_bank(sim) || address > 0xFFFF) return false;
  uint32_t offset = address & 0xFFF, base = address & 0xF000;
  if (offset == 0 || !page_module(sim, bank, (int)(base >> 12))) return false;
  uint32_t xrom, count, t0, t1;
  if (!read_word(sim, bank, base, &xrom) || !read_word(sim, bank, base + 1, &count) || xrom >= 32 || count < 1 ||
      count > 64)
    return false;
  // A table counts only if two zero words follow its entries: three entries fill words 2 to 7, so
  // words 8 and 9 must be zero.
  if (!read_word(sim, bank, base + 2 * count + 2, &t0) || !read_word(sim, bank, base + 2 * count + 3, &t1) || t0 ||
      t1)
    return false;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t high, low;
    if (!read_word(sim, bank, base + 2 + 2 * i, &high) || !read_word(sim, bank, base + 3 + 2 * i, &low)) return false;
    // The two low bytes join into the offset, so 003 and 045 (hex) point at 0x345. Entries with
    // bit 0x200 set are passed over.
    if ((high & 0x200) || ((((high << 8) & 0xFF00) | (low & 0xFF)) != offset)) continue;
    uint32_t words[12] = {0};
    // The name is taken from the words just before the code, at most 11 here. They are stored as
    // if the code began at word 11: at offset 5, words 6 to 10 are filled and the lower ones stay
    // zero.
    uint32_t before = offset < 11 ? offset : 11;
    for (uint32_t k = 1; k <= before; k++)
      if (!read_word(sim, bank, address - k, &words[11 - k])) return false;
    char name[64] = "";
    report_buf_t out{name, sizeof name, 0, false};
    rom_fat_name(words, 11, &out);
    snprintf(text, cap, "%s", name);
    return text[0] != 0;
  }
  return false;
}

const module_symbol_t* page_symbols(sim_t* sim, int bank, int page, int* count, int* file_index) {
  if (count) *count = 0;
  if (file_index) *file_index = -1;
  plugged_module_t* m = is_hp41(sim) ? page_module(sim, bank, page) : nullptr;
  if (!m) return nullptr;
  if (file_index) *file_index = page_file_index(sim, bank, page);
  return module_symbols(m, count);
}

static const module_symbol_t* symbol_of(sim_t* sim, int bank, uint32_t address) {
  int count = 0, index = -1;
  const module_symbol_t* s = page_symbols(sim, bank, (int)(address >> 12), &count, &index);
  // The module's symbols are not limited to one page, so the page index within the file must match
  // too.
  for (int i = 0; i < count; i++)
    if ((int)s[i].page_index == index && (int)s[i].bank == bank && s[i].address == (address & 0xFFF)) return &s[i];
  return nullptr;
}

bool rom_symbol_at(sim_t* sim, int bank, uint32_t address, char* text, size_t cap) {
  if (!sim || !text || cap == 0 || address > 0xFFFF) return false;
  if (is_hp41(sim) && bank >= 0 && bank < sim_get_max_rom_bank(sim))
    if (const module_symbol_t* s = symbol_of(sim, bank, address)) {
      snprintf(text, cap, "%s", s->name);
      return true;
    }
  return rom_fat_name_at(sim, bank, address, text, cap);
}

// A name may carry a port prefix such as "3:" to search that port alone, and a *bank of -1
// searches every bank. bank and address are written only when exactly one place was found.
bool rom_function_find(sim_t* sim, const char* name, int* bank, uint32_t* address) {
  if (!is_hp41(sim) || !name || !name[0] || !bank || !address) return false;
  int port = 0;
  if (name[0] >= '1' && name[0] <= '4' && name[1] == ':') {
    port = name[0] - '0';
    name += 2;
  }
  bool found = false;
  int found_bank = 0;
  uint32_t found_address = 0;
  auto hit = [&](int b, uint32_t a) {
    // Finding the same place again, as symbol and as table entry, is accepted; a second place
    // makes the name ambiguous and ends the search.
    if (found && (b != found_bank || a != found_address)) return false;
    found = true;
    found_bank = b;
    found_address = a;
    return true;
  };
  int banks = sim_get_max_rom_bank(sim);
  for (int b = 0; b < banks; b++) {
    if (*bank != -1 && b != *bank) continue;
    for (int page = 0; page < 16; page++) {
      plugged_module_t* m = page_module(sim, b, page);
      if (!m || (port && m->port != port)) continue;
      uint32_t base = (uint32_t)page << 12;
      int count = 0, index = -1;
      const module_symbol_t* s = page_symbols(sim, b, page, &count, &index);
      for (int i = 0; i < count; i++)
        if ((int)s[i].page_index == index && (int)s[i].bank == b && names_equal_folded(s[i].name, name))
          if (!hit(b, base + s[i].address)) return false;
      uint32_t f = 0;
      if (!read_word(sim, b, base + 1, &f) || f > 64) f = 0;
      for (uint32_t i = 0; i < f; i++) {
        uint32_t high, low;
        if (!read_word(sim, b, base + 2 + 2 * i, &high) || !read_word(sim, b, base + 3 + 2 * i, &low)) continue;
        // A high word above 15 would lead outside the page or has other bits set.
        if (high > 15 || low >= 256) continue;
        uint32_t a = base + high * 256 + low;
        char text[64];
        if (rom_fat_name_at(sim, b, a, text, sizeof text) && names_equal_folded(text, name))
          if (!hit(b, a)) return false;
      }
    }
  }
  if (!found) return false;
  *bank = found_bank;
  *address = found_address;
  return true;
}

bool rom_xrom_matches(sim_t* sim, int xrom, int index, const char* name) {
  if (!is_hp41(sim) || !name) return false;
  rom_page_image_t* image = (rom_page_image_t*)malloc(sizeof(rom_page_image_t));
  if (!image) return false;
  bool result = false;
  for (int page = 0; page < 16; page++) {
    int bank = active_bank_of_page(sim, page);
    if (!page_module(sim, bank, page)) continue;
    uint32_t w0 = 0;
    if (!read_word(sim, bank, (uint32_t)page << 12, &w0) || (int)w0 != xrom) continue;
    rom_page_words(sim, bank, page, image);
    // A page that cannot be used is skipped, but the first usable page with this XROM number
    // decides the answer, and the comparison is case-sensitive.
    if (!image->complete || !rom_page_has_fat(image) || (int)(image->words[1] & 0x3FF) <= index) continue;
    uint32_t high = image->words[2 + 2 * index], low = image->words[3 + 2 * index];
    int e = (int)(((high & 0xFF) << 8) | (low & 0xFF));
    if (!(high & 0x200) && e >= 1 && e <= 4095) {
      char text[64] = "";
      report_buf_t out{text, sizeof text, 0, false};
      rom_fat_name(image->words, e, &out);
      result = strcmp(text, name) == 0;
    }
    break;
  }
  free(image);
  return result;
}

// Narrows the bounds around base with one address at a time. An address equal to base takes the
// lower branch, so a name exactly there can become the lower bound. The caller has to set below
// and above before the first call.
void addr_neighbours_cb(uint32_t address, const char*, addr_bounds_t* b) {
  if (address > b->base) {
    if (address < b->above) b->above = address;
  } else if (address > b->below) {
    b->below = address;
  }
}

// Higher pages come first; within a page the lower slot does.
int ram_page_ref_compare(const module_page_ref_t* a, const module_page_ref_t* b) {
  if (a->page != b->page) return a->page > b->page ? -1 : 1;
  if (a->slot != b->slot) return a->slot < b->slot ? -1 : 1;
  return 0;
}

int module_page_list(sim_t* sim, module_page_ref_t entries[MODULE_PAGE_LIST_MAX]) {
  if (!is_hp41(sim) || sim_get_rom_page_size(sim) != 4096) return 0;
  int n = 0;
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    for (int index = 0; index <= 254 && n < MODULE_PAGE_LIST_MAX; index++) {
      int slot, page;
      bool ram = false, we = false;
      if (module_page_info(sim, m, index, &slot, &page, &ram, &we) && ram) entries[n++] = {m, index, slot, page, we};
    }
  // Entries alike in page and slot keep the order of the module walk.
  std::stable_sort(entries, entries + n,
                   [](const module_page_ref_t& a, const module_page_ref_t& b) { return ram_page_ref_compare(&a, &b) < 0; });
  return n;
}

bool module_page_row(sim_t* sim, const module_page_ref_t* entry, int first, uint16_t words[8]) {
  bool ok = false;
  for (int i = 0; i < 8; i++) {
    // The row stands only if all eight words can be read; words before a failure have already been
    // written.
    ok = module_page_read(sim, entry->module, entry->index, first + i, &words[i]);
    if (!ok) break;
  }
  return ok;
}
