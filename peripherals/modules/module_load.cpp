/*
 * Plugs a module file into the simulator and gives access to the pages it brought.
 * module_load_file makes its checks and chooses places before it creates pages, then the chip,
 * then RAM; if it fails, module_load undoes what was made. The module joins the simulator's list
 * only after success, so checks that walk the list during a load see earlier modules alone. RAM is
 * tracked as a mask, with bits 0 to 3 for main and 4 to 6 for extended regions. The page accessors
 * find a record by module and file page index, even when another page covers it.
 */
#include "peripherals/modules/module_load.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/sim_recorder.h"
#include "core/calcdef/calcdef.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/platform_file.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_place.h"
#include "peripherals/modules/module_symbols.h"

const memory_region_t memory_regions[MEMORY_REGION_COUNT] = {
    {256, 64}, {320, 64}, {384, 64}, {448, 64}, {64, 128}, {513, 239}, {769, 239}};

// The ranges leave gaps that give -1: address 512 lies after region 3 (448 to 511) and before
// region 5, which starts at 513.
int memory_region_of(int address) {
  for (int i = 0; i < MEMORY_REGION_COUNT; i++)
    if (address >= memory_regions[i].first && address < memory_regions[i].first + memory_regions[i].count) return i;
  return -1;
}

// Goes by what can be read, so memory that no module brought also blocks a region;
// modules_memory_mask counts plugged modules alone.
uint32_t memory_regions_installed(sim_t* sim) {
  uint32_t mask = 0;
  for (int i = 0; i < MEMORY_REGION_COUNT; i++) {
    uint64_t v;
    if (sim_read_ram(sim, memory_regions[i].first, &v)) mask |= 1u << i;
  }
  return mask;
}

// a and b count the regions present without a gap from the bottom of each kind, and the grant
// starts right above them. With n = 1, m = 1 and present = 0x11, both are 1, so regions 1 and 5
// are granted as 0x22. If either kind runs out the result is 0, not a partial grant.
uint32_t memory_regions_next_free(int n, int m, uint32_t present) {
  int a = 0, b = 0;
  while (a < 4 && (present & (1u << a))) a++;
  while (b < 3 && (present & (1u << (4 + b)))) b++;
  if (n + a > 4 || m + b > 3) return 0;
  uint32_t mask = 0;
  for (int i = a; i < a + n; i++) mask |= 1u << i;
  for (int i = 4 + b; i < 4 + b + m; i++) mask |= 1u << i;
  return mask;
}

// Four main modules need regions 0 to 3, and two named modules have a region tied to their port:
// an 82106A in port 3 takes region 2, an 82181A takes region 5 in an odd port and 6 in an even
// one. If a tied region is already present the result is 0, with no search for another. With port
// 0 these two take the next free region.
uint32_t module_memory_regions(int n, int m, const char* name, int port, uint32_t present) {
  if (n == 0 && m == 0) return 0;
  uint32_t chosen = 0;
  bool in_port = port >= 1 && port <= 4;
  if (n == 4 && m == 0)
    chosen = 0xF;
  else if (n == 1 && m == 0 && in_port && name && strcmp(name, "82106A") == 0)
    chosen = 1u << (port - 1);
  else if (n == 0 && m == 1 && in_port && name && strcmp(name, "82181A") == 0)
    chosen = (port & 1) ? 1u << 5 : 1u << 6;
  else
    return memory_regions_next_free(n, m, present);
  return (chosen & present) ? 0 : chosen;
}

uint32_t modules_memory_mask(sim_t* sim) {
  uint32_t mask = 0;
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    mask |= m->memory_mask;
  return mask;
}

// The chip kind that plugging a module of this hardware type adds, 0 none.
static int module_chip_kind(int hardware, int rom_pages) {
  switch (hardware) {
    case MOD_HW_PRINTER: return CHIP_KIND_HELIOS;
    case MOD_HW_CARD_READER: return CHIP_KIND_HYSTER;
    case MOD_HW_TIMER: return CHIP_KIND_PHINEAS;
    case MOD_HW_HPIL: return CHIP_KIND_HPIL;
    case MOD_HW_INFRARED: return CHIP_KIND_BLINKY;
    // A file of this type without ROM pages gets no chip.
    case MOD_HW_HEPAX: return rom_pages > 0 ? CHIP_KIND_HEPAX : 0;
    default: return 0;
  }
}

// A second chip of a kind is refused, and the Blinky and Helios kinds also exclude each other.
// Kind 0 means no chip is needed and passes.
static bool chip_kind_refused(sim_t* sim, int kind) {
  if (!kind) return false;
  if (chip_lookup_kind(sim, kind)) return true;
  if (kind == CHIP_KIND_BLINKY && chip_lookup_kind(sim, CHIP_KIND_HELIOS)) return true;
  return kind == CHIP_KIND_HELIOS && chip_lookup_kind(sim, CHIP_KIND_BLINKY);
}

static bool any_type8_module(sim_t* sim) {
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    if (module_hardware(m) == MODULE_HARDWARE_BANKED) return true;
  return false;
}

// One page record at its placed page; bank_groups maps the file's groups 1..8.
static bool module_load_page(sim_t* sim, FILE* f, plugged_module_t* module, int index, int page,
                             int bank_groups[9], mod_page_t* record) {
  if (!mod_read_page(f, &module->header, record)) {
    fprintf(stderr, "Can't read MOD1 page\n");
    return false;
  }
  if (!mod_page_valid(record)) {
    fprintf(stderr, "Unrecognized or inconsistent values in MOD1 page\n");
    return false;
  }
  int slot = record->bank - 1;
  // Bank-1 RAM over an occupied page goes to slot 4 so that both pages stay, unless the page on
  // top belongs to a banked module; then slot 0 is used. module_place_pages picks pages with this
  // slot choice in mind, so the two must agree.
  if (record->ram && slot == 0 && sim_get_page_info(sim, 0, (uint8_t)page, nullptr, nullptr, nullptr))
    slot = page_is_type8(sim, 0, page) ? 0 : 4;
  if (!sim_create_page(sim, (uint8_t)slot, (uint8_t)page, record->ram != 0, module)) {
    fprintf(stderr, "Can't load ROM page as bank %d page %x, address space occupied\n", slot + 1, page);
    return false;
  }
  if (!nut_page_set_file_index(sim, slot, page, index)) return false;
  int group = 0;
  if (record->bank_group) {
    int g = record->bank_group;
    // Group numbers are local to the file. The first page of a group allocates a new number and
    // later pages reuse it; otherwise two files that both use group 1 would be tied together.
    if (!bank_groups[g]) bank_groups[g] = sim_alloc_bank_group();
    group = bank_groups[g];
    if (!sim_set_bank_group(sim, group, (uint32_t)page * 4096)) return false;
  }
  nut_page_set_bank_group(sim, slot, page, group);
  uint16_t words[MOD_PAGE_WORDS];
  mod_unpack_words(record->image, words);
  for (int i = 0; i < MOD_PAGE_WORDS; i++) {
    uint32_t address = (uint32_t)page * 4096 + (uint32_t)i;
    rom_word_t w = words[i];
    if (!sim_write_rom(sim, (uint8_t)slot, address, &w)) {
      fprintf(stderr, "Can't load ROM word at bank %d address %o\n", slot, address);
      return false;
    }
  }
  sim_set_rom_write_enable(sim, (uint8_t)slot, (uint32_t)page * 4096, record->ram && !record->write_protect);
  return true;
}

// The name field may fill its 20 bytes without a NUL, hence the added one. Trailing spaces go
// because the name is later compared exactly with part numbers such as 82106A.
static void name_trimmed(const mod_header_t* h, char out[21]) {
  memcpy(out, h->name, 20);
  out[20] = 0;
  size_t n = strlen(out);
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Everything of the load that reads the file; the caller undoes the pages
// and RAM when this fails.
static bool module_load_file(sim_t* sim, FILE* f, plugged_module_t* module, int port, uint32_t* created_ram,
                             chip_t** chip) {
  int bank_groups[9] = {0};
  if (fseek(f, 0, SEEK_END) != 0) return false;
  long size = ftell(f);
  if (size < 0 || fseek(f, 0, SEEK_SET) != 0) return false;
  mod_header_t* h = &module->header;
  if (!mod_read_header(f, h)) {
    fprintf(stderr, "Can't read MOD1 file header\n");
    return false;
  }
  if (!mod_header_valid(h, (uint64_t)size)) {
    fprintf(stderr, "Unrecognized or inconsistent values in MOD1 file header\n");
    return false;
  }
  // The digest leaves the stream at the first page record. Counting and placing the pages both
  // return it there, so the load loop below starts with record 0.
  if (!mod_file_digest(f, module->digest)) return false;
  if (h->hardware == MODULE_HARDWARE_BANKED && (h->custom[0] > 3 || any_type8_module(sim))) return false;
  if (h->hardware == MOD_HW_MLDL2000 || h->hardware == MOD_HW_CLONIX) return false;
  int rom_pages = mod_count_rom_pages(f, h, nullptr);
  if (rom_pages < 0) return false;
  int kind = module_chip_kind(h->hardware, rom_pages);
  if (chip_kind_refused(sim, kind)) return false;
  char name[21];
  name_trimmed(h, name);
  // Regions are chosen before any page is made, so a request for memory that cannot be granted is
  // refused with the simulator unchanged.
  uint32_t wanted = module_memory_regions(h->mem_modules, h->xmem_modules, name, port, memory_regions_installed(sim));
  if ((h->mem_modules || h->xmem_modules) && !wanted) return false;
  uint8_t placed[MOD_MAX_PAGES];
  if (!module_place_pages(sim, f, h, port, placed)) return false;
  mod_page_t* record = (mod_page_t*)malloc(sizeof(mod_page_t));
  bool ok = record != nullptr;
  for (int i = 0; ok && i < h->page_count; i++) ok = module_load_page(sim, f, module, i, placed[i], bank_groups, record);
  free(record);
  if (!ok) return false;
  // The chip before the RAM: a chip that cannot be made leaves nothing to undo but the pages.
  if (kind) {
    *chip = sim_add_chip_plain(sim, module, kind, kind == CHIP_KIND_HEPAX ? port : 0, 0);
    // A missing chip of this kind refuses the module; with other kinds the load goes on without
    // the chip.
    if (!*chip && kind == CHIP_KIND_HYSTER) return false;
  }
  for (int i = 0; i < MEMORY_REGION_COUNT; i++) {
    if (!(wanted & (1u << i))) continue;
    // The bit is set after the region exists, so the caller removes just the regions made here and
    // leaves memory that was there before.
    if (!sim_create_ram(sim, memory_regions[i].first, memory_regions[i].count)) return false;
    *created_ram |= 1u << i;
  }
  module->memory_mask = wanted;
  return true;
}

// Hardware-type-8 modules select their banks by their bank setting.
void module_refresh_rambox_banks(sim_t* sim) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  if (!cpu) return;
  for (int page = 0; page < NUT_PAGES; page++) {
    const nut_page_t* b0 = cpu->pages[0][page];
    const nut_page_t* b1 = cpu->pages[1][page];
    // A page can switch only when the same banked module fills slots 0 and 1 in one nonzero bank
    // group.
    if (!b0 || !b1 || b0->module != b1->module || module_hardware(b0->module) != MODULE_HARDWARE_BANKED) continue;
    if (!b0->bank_group || b0->bank_group != b1->bank_group) continue;
    // Bit 1 of the setting moves even pages to slot 1 and bit 0 moves odd pages. Setting 2
    // therefore switches page 8 and leaves page 9 on the bank it had, while 0 returns both to slot
    // 0.
    int setting = module_bank_setting(b0->module);
    if (setting == 0)
      cpu->active_bank[page] = 0;
    else if (((setting & 2) && !(page & 1)) || ((setting & 1) && (page & 1)))
      cpu->active_bank[page] = 1;
    sync_page_bank(cpu, page);
  }
}

plugged_module_t* module_load(sim_t* sim, const char* path, int port) {
  if (!sim || !path || port < 0 || port > 4) return nullptr;
  // Loading the same path again at an occupied port returns the module already there; another path
  // is refused, not swapped in.
  if (plugged_module_t* there = module_at_port(sim, port))
    return there->path && strcmp(there->path, path) == 0 ? there : nullptr;
  if (!nut_cpu_of_sim(sim)) return nullptr;
  FILE* f = platform_file_open_read(path);
  if (!f) return nullptr;
  plugged_module_t* module = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  char* path_copy = (char*)malloc(strlen(path) + 1);
  // One zeroed byte more than the copy below, so the name ends in a NUL even when the title fills
  // its field.
  char* name = (char*)calloc(MODULE_NAME_MAX + 1, 1);
  uint32_t created_ram = 0;
  chip_t* chip = nullptr;
  bool ok = module && path_copy && name && module_load_file(sim, f, module, port, &created_ram, &chip);
  fclose(f);
  if (!ok) {
    if (chip) sim_remove_chip(sim, chip);
    for (int i = 0; i < MEMORY_REGION_COUNT; i++)
      if (created_ram & (1u << i)) nut_remove_ram(sim, memory_regions[i].first, memory_regions[i].count);
    // The pages are found through the module's pointer, so they must go before the module is
    // freed.
    if (module) nut_remove_module_pages(sim, module);
    free(path_copy);
    free(name);
    free(module);
    return nullptr;
  }
  strcpy(path_copy, path);
  memcpy(name, module->header.title, MODULE_NAME_MAX);
  // The module takes over both strings. They and the port are set before the module joins the
  // list, where other code can find it.
  module->path = path_copy;
  module->name = name;
  module->port = port;
  sim_append_module(sim, module);
  module_read_symbols(module);
  module_refresh_rambox_banks(sim);
  return module;
}

// The search gives a slot and page, and the walk down the chain then finds this module's record,
// which need not be on top. Ordinals count from 1, so file index 0 is ordinal 1. Any output may be
// null, and none is written on failure.
bool module_page_info(sim_t* sim, const plugged_module_t* module, int index, int* slot, int* page, bool* ram,
                      bool* write_enable) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  int s = 0, p = 0;
  if (!cpu || !nut_page_record_find(sim, module, index, &s, &p)) return false;
  const nut_page_t* r = cpu->pages[s][p];
  while (r && !(r->module == module && r->ordinal == (uint32_t)index + 1)) r = r->below;
  if (!r) return false;
  if (slot) *slot = s;
  if (page) *page = p;
  if (ram) *ram = r->ram;
  if (write_enable) *write_enable = r->write_enable;
  return true;
}

// The record itself, so that a page covered by another still answers.
static nut_page_t* module_page_record(sim_t* sim, const plugged_module_t* module, int index) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  int s = 0, p = 0;
  if (!cpu || !nut_page_record_find(sim, module, index, &s, &p)) return nullptr;
  for (nut_page_t* r = cpu->pages[s][p]; r; r = r->below)
    if (r->module == module && r->ordinal == (uint32_t)index + 1) return r;
  return nullptr;
}

bool module_page_read(sim_t* sim, const plugged_module_t* module, int index, int word_index, uint16_t* word) {
  if (word_index < 0 || word_index > 4095 || !word) return false;
  const nut_page_t* r = module_page_record(sim, module, index);
  if (!r) return false;
  *word = (uint16_t)r->words[word_index];
  return true;
}

// A word must fit ten bits, 0 to 1023. The RAM and write-enable flags are not consulted, so this
// can change ROM pages too. The recorder is told only after a successful write.
bool module_page_write(sim_t* sim, plugged_module_t* module, int index, int word_index, uint16_t word) {
  if (word_index < 0 || word_index > 4095 || word > 1023) return false;
  nut_page_t* r = module_page_record(sim, module, index);
  if (!r) return false;
  r->words[word_index] = word;
  sim_recorder_touch(sim, "Module page write");
  return true;
}

// Switching off works for any page found, RAM or not.
bool module_page_set_write(sim_t* sim, plugged_module_t* module, int index, bool on) {
  nut_page_t* r = module_page_record(sim, module, index);
  if (!r || (on && !r->ram)) return false;
  r->write_enable = on;
  return true;
}

// Same means an equal port and an equal path text, case included; two spellings of one file do not
// match.
plugged_module_t* module_find_same(sim_t* other, const plugged_module_t* module) {
  if (!other || !module || !module->path) return nullptr;
  for (plugged_module_t* m = sim_get_next_module(other, nullptr); m; m = sim_get_next_module(other, m))
    if (m->port == module->port && m->path && strcmp(m->path, module->path) == 0) return m;
  return nullptr;
}

// A bit stays when a module and its twin in the other simulator both brought that region; regions
// brought by different modules do not count.
uint32_t modules_shared_memory(sim_t* sim, sim_t* other) {
  uint32_t mask = 0;
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    if (plugged_module_t* twin = module_find_same(other, m)) mask |= m->memory_mask & twin->memory_mask;
  return mask;
}

// A null or unknown name gives 0, and the comparison is case-sensitive.
int hp41_model_index(const char* model) {
  if (!model) return 0;
  if (strcmp(model, "41c") == 0) return 1;
  if (strcmp(model, "41cv") == 0) return 2;
  if (strcmp(model, "41cx") == 0) return 3;
  return 0;
}
