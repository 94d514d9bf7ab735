/*
 * Writes the state of an HP-41 as a V41 text file, with the module files it names placed in the
 * same folder. v41_export brings the processor to an instruction boundary, then appends modules,
 * extended memory, registers, RAM and breakpoints to one text buffer in export_t. A module still
 * identical to its file is copied byte for byte; the others are written as a snapshot of their
 * live pages. The text file is saved last, and a failure during the export deletes the module
 * files created so far. Errors in the text build up in text.ok, which is checked before saving.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/modules/plugged_module.h"
#include "core/nut/hepax.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/file_read.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strbuf.h"
#include "instance/calc.h"
#include "instance/calc_registers.h"
#include "instance/hp41_exchange.h"
#include "instance/hp41_rebuild.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/v41_import.h"
#include "peripherals/modules/xmem_regions.h"

namespace {

enum : int {
  MODULES_MAX = 16,
  PAGE_RECORDS_MAX = 80,
  PAGE_INDEX_MAX = 255,
  BOUNDARY_CYCLES = 4096,
  STEM_MAX = 180,
  MODULE_FILE_MAX = 32 * 1024 * 1024,
  BREAKPOINT_TEXT_MAX = 8192,
};

// FNV-1a, xor before multiply. Its result goes into file names, so the same content gives the same
// name on each export and different content gets a different one, collisions aside.
uint64_t fnv1a64(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// The folder of a path and the separator that goes before a file name in it.
void path_split_dir(const char* path, std::string* dir, std::string* sep) {
  const std::string p = path;
  const size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos) {
    *dir = std::string(1, '.');
    *sep = std::string(1, '/');
  } else if (cut == 0 || (cut == 2 && p[1] == ':')) {
    *dir = p.substr(0, cut + 1);
    // A root keeps its separator as part of the folder and needs no second one: "/a.lod" gives "/"
    // and "C:\a.lod" gives "C:\", whereas "d/a.lod" gives "d" and "/".
    sep->clear();
  } else {
    *dir = p.substr(0, cut);
    *sep = p.substr(cut, 1);
  }
}

// Only the last extension goes: "x/b.c.mod" gives "b.c". Control characters and those in replaced
// become underscores, so "my;pac.mod" with "%;" gives "my_pac". A null path or a bare ".mod" gives
// an empty stem, which callers refuse.
std::string file_stem(const char* path, const char* replaced) {
  std::string name = path ? path : "";
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  for (char& c : name)
    if ((unsigned char)c < 0x20 || c == 0x7F || strchr(replaced, c)) c = '_';
  return name;
}

chip_t* hepax_chip(sim_t* sim) { return chip_lookup_kind(sim, CHIP_KIND_HEPAX); }

// Returns -1 on a machine without the HEPAX chip.
int hepax_current_page(sim_t* sim) {
  chip_t* chip = hepax_chip(sim);
  return chip ? static_cast<hepax_t*>(get_chip_data(chip))->rom_page : -1;
}

// The HEPAX ROM pages are exported at the chip's current page, so no other module may share it,
// except banked hardware. Each bank's chain is followed through below, which also finds pages
// hidden under the visible one.
bool hepax_pages_exportable(sim_t* sim) {
  chip_t* chip = hepax_chip(sim);
  if (!chip) return true;
  const hepax_t* hepax = static_cast<hepax_t*>(get_chip_data(chip));
  const nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  for (int slot = 0; slot < NUT_BANKS; slot++)
    for (const nut_page_t* p = cpu->pages[slot][hepax->rom_page]; p; p = p->below)
      if (p->module != hepax->module && module_hardware(p->module) != MODULE_HARDWARE_BANKED) return false;
  return true;
}

// Working state of one export. It owns the text buffer and the path strings in created, and frees
// both at the end. The text begins with ok at zero, so ok must be set before anything is appended.
struct export_t {
  sim_t* sim;
  std::string dir, sep;
  char* created[MATERIALIZE_CREATED_MAX];
  int created_count = 0;
  strbuf_t text{};

  ~export_t() {
    for (int i = 0; i < created_count; i++) free(created[i]);
    free(text.data);
  }
  // Deletes the files only; the path strings are still freed by the destructor.
  void remove_created() {
    for (int i = 0; i < created_count; i++) platform_file_remove(created[i]);
  }
  std::string path_of(const std::string& name) const { return dir + sep + name; }
  bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    return materialize_file(dir.c_str(), sep.c_str(), name.c_str(), bytes.data(), bytes.size(), created,
                            &created_count);
  }
};

bool module_line(strbuf_t* text, const std::string& file_name) {
  std::string name = file_name.substr(0, file_name.size() - 4);  // without ".mod"
  // In the text a percent sign starts an escape and a semicolon a comment, so a name with either
  // cannot be written. Clearing ok makes the export fail as a whole. A space is escaped: "my
  // pac.mod" becomes "$MODULE my%20pac".
  if (name.find_first_of("%;") != std::string::npos) {
    text->ok = 0;
    return false;
  }
  strbuf_append_str(text, "$MODULE ");
  for (char c : name) strbuf_append_str(text, c == ' ' ? "%20" : std::string(1, c).c_str());
  strbuf_append_str(text, "\n");
  return text->ok;
}

// Where a page sits in the running machine, as opposed to where its file asks for it. The slot
// counts from 0, while banks in module files count from 1.
struct page_record_t {
  int slot, page;
  bool ram, write_enable;
};

// Reads the file twice: once whole, for a byte-for-byte copy, and once page by page through the
// parser. The header is checked against the file size before any page is read. Pages keep their
// file order, so the module's page index also indexes this list.
bool read_module_file(const char* path, std::vector<uint8_t>* bytes, mod_header_t* header,
                      std::vector<mod_page_t>* pages) {
  char* data = nullptr;
  size_t size = 0;
  if (!path || file_read_all(path, MODULE_FILE_MAX, &data, &size) != FILE_READ_OK) return false;
  bytes->assign(data, data + size);
  free(data);
  FILE* f = platform_file_open_read(path);
  if (!f) return false;
  bool ok = mod_read_header(f, header) && mod_header_valid(header, size);
  for (int i = 0; ok && i < header->page_count; i++) {
    mod_page_t page;
    ok = mod_read_page(f, header, &page);
    if (ok) pages->push_back(page);
  }
  fclose(f);
  return ok;
}

// Appends one page in MOD2 layout: a 36-byte head, the words high byte first (0x1A3 becomes 01
// A3), then the custom bytes. Name and id come from the file, position and RAM state from the
// running machine.
void put_page_mod2(std::vector<uint8_t>* out, const mod_page_t& file_page, const page_record_t& at, int hepax_page,
                   bool hepax_rom, const std::vector<uint16_t>& words) {
  uint8_t head[36] = {};
  memcpy(head, file_page.name, 19);
  memcpy(head + 20, file_page.id, 8);
  head[29] = (uint8_t)(hepax_rom ? hepax_page : at.page);
  head[30] = 0;
  // Slots 0-3 become banks 1-4; slot 4 is written as bank 1.
  head[31] = (uint8_t)(at.slot == 4 ? 1 : at.slot + 1);
  head[32] = file_page.bank_group;
  head[33] = hepax_rom ? 0 : (uint8_t)at.ram;
  // The file stores protection, the inverse of write_enable: a writable RAM page gives 0, a locked
  // one 1. HEPAX ROM pages are written as plain ROM.
  head[34] = (uint8_t)(at.ram && !hepax_rom ? !at.write_enable : 0);
  head[35] = file_page.fat;
  out->insert(out->end(), head, head + sizeof head);
  for (uint16_t w : words) {
    out->push_back((uint8_t)(w >> 8));
    out->push_back((uint8_t)(w & 0xFF));
  }
  out->insert(out->end(), file_page.custom, file_page.custom + MOD_CUSTOM_SIZE);
}

// Exports one module and appends its line to the text, adding the file's extended memory count to
// xmem_claims for export_xmem. Fails if the module's file can no longer be read.
bool export_module(export_t* e, const plugged_module_t* module, int* xmem_claims) {
  std::vector<uint8_t> bytes;
  mod_header_t header;
  std::vector<mod_page_t> file_pages;
  if (!read_module_file(module_path(module), &bytes, &header, &file_pages)) return false;
  *xmem_claims += header.xmem_modules;
  std::vector<page_record_t> records;
  std::vector<int> indices;
  for (int i = 0; i < PAGE_INDEX_MAX; i++) {
    page_record_t r;
    if (!module_page_info(e->sim, module, i, &r.slot, &r.page, &r.ram, &r.write_enable)) continue;
    if ((int)records.size() == PAGE_RECORDS_MAX) return false;
    records.push_back(r);
    indices.push_back(i);
  }
  const bool hepax = header.hardware == MOD_HW_HEPAX;
  // The file can be reused only if loading it again would rebuild exactly this layout: no HEPAX,
  // no RAM, no page group, and each page at the fixed page and bank its file names. A file page 8,
  // bank 1, found in slot 0 of page 8 passes; found at page 10 it forces a snapshot.
  bool unchanged = !hepax && (int)records.size() == header.page_count;
  for (size_t k = 0; unchanged && k < records.size(); k++) {
    const int i = indices[k];
    if (i >= (int)file_pages.size()) {
      unchanged = false;
      break;
    }
    const mod_page_t& p = file_pages[(size_t)i];
    unchanged = p.page <= 15 && !p.ram && !p.page_group && p.bank == records[k].slot + 1 && p.page == records[k].page;
  }
  std::string name;
  std::vector<uint8_t> out;
  if (unchanged) {
    const std::string stem = file_stem(module_path(module), "%;");
    if (stem.empty() || stem.size() > STEM_MAX) return false;
    name = stem + ".mod";
    const std::string there = e->path_of(name);
    // A file of that name with other content must not be overwritten, so the copy then gets a name
    // with its hash. Equal content keeps the plain name.
    if (platform_path_kind(there.c_str()) != PLATFORM_PATH_NONE && !file_matches_buffer(there.c_str(), bytes.data(), bytes.size())) {
      char hashed[STEM_MAX + 32];
      snprintf(hashed, sizeof hashed, "%s-%016llX.mod", stem.c_str(), (unsigned long long)fnv1a64(bytes.data(), bytes.size()));
      name = hashed;
    }
    out = std::move(bytes);
  } else {
    // A snapshot keeps the file's header data but becomes MOD2 with the live page count, which
    // fits a byte because records stop at 80. The RAMBOX bank setting is stored as it is now.
    mod_header_t h = header;
    memcpy(h.magic, "MOD2", 5);
    h.original = 0;
    h.app_auto_update = 0;
    h.page_count = (uint8_t)records.size();
    if (h.hardware == MOD_HW_RAMBOX) h.custom[0] = (uint8_t)module_bank_setting(module);
    out.resize(MOD_HEADER_SIZE);
    memcpy(out.data(), &h, MOD_HEADER_SIZE);
    std::vector<bool> used(file_pages.size(), false);
    const int hepax_page = hepax_current_page(e->sim);
    for (size_t k = 0; k < records.size(); k++) {
      const int i = indices[k];
      // Each file page must occur exactly once among the live pages. A repeated or unknown index
      // fails here, a missing one in the check after the loop.
      if (i >= (int)file_pages.size() || used[(size_t)i]) return false;
      used[(size_t)i] = true;
      std::vector<uint16_t> words(MOD_PAGE_WORDS);
      for (int w = 0; w < MOD_PAGE_WORDS; w++)
        if (!module_page_read(e->sim, module, i, w, &words[(size_t)w])) return false;
      const bool hepax_rom = hepax && !records[k].ram && hepax_page >= 0;
      put_page_mod2(&out, file_pages[(size_t)i], records[k], hepax_page, hepax_rom, words);
    }
    for (bool u : used)
      if (!u) return false;
    // Spaces are replaced here too, unlike for reused files, so the module line needs no escapes.
    // The hash covers the finished snapshot.
    const std::string stem = file_stem(module_path(module), " %/;\\");
    if (stem.empty() || stem.size() > STEM_MAX) return false;
    char hashed[STEM_MAX + 32];
    snprintf(hashed, sizeof hashed, "%s-%016llX.mod", stem.c_str(), (unsigned long long)fnv1a64(out.data(), out.size()));
    name = hashed;
  }
  return e->write_file(name, out) && module_line(&e->text, name);
}

// Accounts for the extended memory that no exported module brings. The CX has one built in and
// module files may claim more; the rest goes into a MOD2 file of a header alone. A CX with two
// present and no claims writes a file for one. More claimed than present is a failure.
bool export_xmem(export_t* e, bool cx, int claims) {
  const int present = memory_module_count(e->sim);
  if (present < 0) return false;
  const int accounted = (cx ? 1 : 0) + claims;
  if (accounted > present) return false;
  if (accounted == present) return true;
  std::vector<uint8_t> header(MOD_HEADER_SIZE, 0);
  mod_header_t h{};
  memcpy(h.magic, "MOD2", 5);
  memcpy(h.title, "Vantrel extended memory", strlen("Vantrel extended memory"));
  h.xmem_modules = (uint8_t)(present - accounted);
  memcpy(header.data(), &h, MOD_HEADER_SIZE);
  char name[96];
  snprintf(name, sizeof name, "vantrel-xmem-%u-%016llX.mod", (unsigned)(present - accounted),
           (unsigned long long)fnv1a64(header.data(), header.size()));
  return e->write_file(name, header) && module_line(&e->text, name);
}

bool read_kind(sim_t* sim, int kind, const char* name, int element, uint64_t* value) {
  return chip_kind_register_read(sim, kind, name, element, value);
}

// Writes the registers of the chips that are present; a table row for an absent chip is skipped,
// but a register of a present chip that cannot be read fails the export.
bool export_registers(export_t* e) {
  sim_t* sim = e->sim;
  strbuf_t* t = &e->text;
  for (const v41_register_row_t& row : v41_register_rows) {
    if (!chip_lookup_kind(sim, row.chip_kind)) continue;
    uint64_t v = 0;
    if (!read_kind(sim, row.chip_kind, row.reg, row.element, &v)) return false;
    strbuf_appendf(t, "%s %0*llX", row.key, row.digits, (unsigned long long)v);
    if (strcmp(row.key, ":PC_REG") == 0 && hepax_chip(sim))
      strbuf_appendf(t, " ; Vantrel HEPAX ROM page %llX", (unsigned long long)hepax_current_page(sim));
    strbuf_append_str(t, "\n");
  }
  uint64_t s = 0, flags = 0, blinky = 0, awake = 0, decimal = 0, display = 0;
  if (!read_kind(sim, CHIP_KIND_NUT, "s", 0, &s) || !read_kind(sim, CHIP_KIND_NUT, "ext_flag", 0, &flags) ||
      !read_kind(sim, CHIP_KIND_NUT, "awake", 0, &awake) || !read_kind(sim, CHIP_KIND_NUT, "decimal", 0, &decimal))
    return false;
  if (chip_lookup_kind(sim, CHIP_KIND_BLINKY) && !read_kind(sim, CHIP_KIND_BLINKY, "flags", 0, &blinky)) return false;
  // The result is deliberately not checked: without this display, display stays 0 and a sleeping
  // machine is written as sleep mode 2, with display off, instead of 1.
  read_kind(sim, CHIP_KIND_COCONUT_LCD, "enable", 0, &display);
  const unsigned sleep = awake ? 0u : display ? 1u : 2u;
  // The 14 status bits are split in two: s = 0x1234 gives ST_REG 34 and XST_REG 12. hex_mode is
  // the inverse of the decimal flag.
  strbuf_appendf(t, ":ST_REG %02llX\n:XST_REG %02llX\n:FI_REG %04llX %04llX %04llX\n:BATTERY 0\n:sleep_mode %u\n"
                    ":hex_mode %u\n:perph_in_control 0\n",
                 (unsigned long long)(s & 0xFF), (unsigned long long)((s >> 8) & 0x3F), (unsigned long long)flags,
                 (unsigned long long)(flags & 0x3000), (unsigned long long)blinky, sleep, decimal ? 0u : 1u);
  const nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  strbuf_append_str(t, ":active_bank ");
  // One digit per page, from page 15 down to 0, counting banks from 1; with every page in its
  // first bank this gives sixteen ones.
  for (int page = 15; page >= 0; page--) strbuf_appendf(t, "%X", cpu->active_bank[page] + 1);
  strbuf_append_str(t, "\n");
  for (int r = 0; r < 1024; r++) {
    uint64_t v = 0;
    // Registers that do not exist are left out. The others are written as seven bytes, highest
    // first, so 0x10 ends in "00 10".
    if (!sim_read_ram(sim, r, &v)) continue;
    strbuf_appendf(t, ":RAM %03X", r);
    for (int b = 6; b >= 0; b--) strbuf_appendf(t, " %02X", (unsigned)((v >> (8 * b)) & 0xFF));
    strbuf_append_str(t, "\n");
  }
  if (chip_lookup_kind(sim, CHIP_KIND_HPIL)) {
    strbuf_append_str(t, ":HPIL_REG");
    for (int i = 0; i < 9; i++) {
      uint64_t v = 0;
      if (!read_kind(sim, CHIP_KIND_HPIL, "register", i, &v)) return false;
      strbuf_appendf(t, " %02llX", (unsigned long long)v);
    }
    strbuf_append_str(t, "\n");
  }
  return t->ok;
}

// Stops the simulator and steps it to the start of an instruction, because the text has no place
// for a half-executed one. It gives up after 4096 cycles, or earlier if the processor sleeps, and
// reports whether the state is 0. The simulator stays stopped; the caller restarts it.
bool boundary(calc_t* calc, bool* was_running) {
  sim_t* sim = calc->sim;
  *was_running = sim_running(sim);
  sim_stop(sim);
  for (int i = 0; i < BOUNDARY_CYCLES; i++) {
    if (cpu_register_value(calc, "inst_state", 0) == 0 || !cpu_is_awake(calc)) break;
    sim_single_cycle(sim);
  }
  return cpu_register_value(calc, "inst_state", 0) == 0;
}

}  // namespace

// Returns the text length without the terminator, or -1 when a breakpoint cannot be read, there
// are too many, or the buffer is too small.
int v41_breakpoints_text(calc_t* calc, char* buffer, size_t size) {
  sim_t* sim = calc->sim;
  struct pair_t {
    uint32_t address;
    int32_t bank;
    bool enabled;
  };
  std::vector<pair_t> pairs;
  const bool master = sim_breakpoints_enabled(sim);
  for (int i = 0; i < sim_breakpoint_count(sim); i++) {
    uint32_t address = 0;
    int32_t bank = 0;
    bool enabled = false;
    if (!sim_breakpoint_get(sim, i, &address, &bank, &enabled)) return -1;
    // A negative bank stands for all four and becomes four entries, each counting toward
    // BREAKPOINT_MAX. Entries with the same address and bank merge and are enabled if either was;
    // with the master switch off all are written as disabled.
    for (int b = bank < 0 ? 0 : bank; b <= (bank < 0 ? 3 : bank); b++) {
      bool merged = false;
      for (pair_t& p : pairs)
        if (p.address == address && p.bank == b) {
          p.enabled = p.enabled || (enabled && master);
          merged = true;
        }
      if (!merged) pairs.push_back({address, b, enabled && master});
    }
  }
  if (pairs.size() > BREAKPOINT_MAX) return -1;
  size_t len = 0;
  if (size) buffer[0] = '\0';
  for (const pair_t& p : pairs) {
    // The bank goes above the 16 address bits: bank 2 at 0x1234 prints as 21234.
    const int n = snprintf(buffer + len, size - len, ":BREAKPT %u %05X\r\n", p.enabled ? 1u : 0u,
                           (unsigned)((uint32_t)p.bank << 16 | p.address));
    if (n < 0 || (size_t)n >= size - len) return -1;
    len += (size_t)n;
  }
  return (int)len;
}

bool v41_export(calc_t* calc, const char* lod_path) {
  if (!calc || !hp41_with_nut(calc) || !lod_path || !lod_path[0]) return false;
  export_t e;
  e.sim = calc->sim;
  e.text.ok = 1;
  path_split_dir(lod_path, &e.dir, &e.sep);
  calc_release_all_keys(calc);
  // A held key is not part of the text, so keys are released first and the export is refused if
  // the processor still reports one down.
  if (!hepax_pages_exportable(e.sim) || cpu_register_value(calc, "key_down", 0)) return false;
  bool was_running = false;
  const bool at_boundary = boundary(calc, &was_running);
  // Restarted before the boundary result is examined, so a refused export does not leave a running
  // machine stopped.
  if (was_running) sim_start(e.sim);
  if (!at_boundary) return false;
  const char* model = calcdef_get_model(sim_get_calcdef(e.sim));
  if (!model) return false;
  // The leading "41" is dropped from the model: "41CX" gives NUT-CX, while a name without it is
  // used whole.
  strbuf_appendf(&e.text, "; Vantrel native V41 interchange\n$MODULE NUT-%s\n",
                 strncmp(model, "41", 2) == 0 ? model + 2 : model);
  int count = 0, claims = 0;
  bool ok = true;
  for (plugged_module_t* m = e.sim->first_module; ok && m; m = m->next) {
    ok = ++count <= MODULES_MAX && export_module(&e, m, &claims);
  }
  const bool cx = hp41_model_index(model) == 3;
  ok = ok && export_xmem(&e, cx, claims) && export_registers(&e);
  char breakpoints[BREAKPOINT_TEXT_MAX];
  const int n = ok ? v41_breakpoints_text(calc, breakpoints, sizeof breakpoints) : -1;
  if (n >= 0) strbuf_append(&e.text, breakpoints, (size_t)n);
  // The text goes out last and atomically, once the module files it names are in place.
  ok = ok && n >= 0 && e.text.ok && save_file_atomic(lod_path, e.text.data, (size_t)e.text.len);
  if (!ok) e.remove_created();
  return ok;
}
