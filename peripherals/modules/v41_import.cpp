/*
 * Sets up a simulated HP-41 from a parsed V41 configuration. After a reset it plans ports, plugs
 * the modules, writes registers, RAM and breakpoints, places the HEPAX and finally appends the raw
 * programs. The order matters, because registers and RAM can be written only where the chips and
 * memory are present, and programs go into the memory set up before them. The steps share one
 * v41_apply_t, which carries the paths, the plan's outcome and the first error text.
 */
#include "peripherals/modules/v41_import.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/modules/plugged_module.h"
#include "core/nut/hepax.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "core/util/device_name.h"
#include "core/util/platform_file.h"
#include "core/util/strings.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/port_rules.h"
#include "peripherals/modules/xmem_regions.h"
#include "programs/hp41/hp41_memory.h"

namespace {

enum { TEXT_MAX = 2047, HEADER_ONLY = 729, WARM_UP_INSTRUCTIONS = 100000, NUT_BANK_SLOTS = 4 };

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Keeps the closing separator, so a folder and a name join by plain concatenation. A path without
// a folder gives an empty string, which leaves the joined name relative.
std::string dir_of(const char* path) {
  std::string p = path ? path : "";
  const size_t cut = p.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

std::string name_of(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The path text needs its file name alone: empty, rooted, with a drive or
// stream ":" or with an empty, "." or ".." component.
bool needs_name_only(const std::string& t) {
  if (t.empty() || is_separator(t[0]) || t.find(':') != std::string::npos) return true;
  size_t start = 0;
  // The bound is inclusive so that a closing separator counts as an empty last component: "GAMES/"
  // gives "GAMES" and then "", and so needs its name alone.
  while (start <= t.size()) {
    size_t end = start;
    while (end < t.size() && !is_separator(t[end])) end++;
    const std::string part = t.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return true;
    start = end + 1;
  }
  return false;
}

// A component of the configuration's path text that Windows opens as a device.
bool names_a_device(const std::string& t) {
  size_t start = 0;
  while (start < t.size()) {
    size_t end = start;
    while (end < t.size() && !is_separator(t[end])) end++;
    if (end > start && device_name_is_reserved(t.substr(start, end - start).c_str())) return true;
    start = end + 1;
  }
  return false;
}

// Opens the file as well as checking its kind, so a candidate that exists but cannot be read is
// passed over and the search goes on.
bool opens_as_file(const std::string& path) {
  if (path.empty() || path.size() > V41_PATH_MAX - 1) return false;
  if (platform_path_kind(path.c_str()) != PLATFORM_PATH_FILE) return false;
  FILE* f = platform_file_open_read(path.c_str());
  if (!f) return false;
  fclose(f);
  return true;
}

bool base_name_is(const std::string& name, const char* prefix) {
  return name.size() >= strlen(prefix) && str_equal_nocase(name.substr(0, strlen(prefix)).c_str(), prefix);
}

std::string stem_of(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool set_error(v41_apply_t* a, const char* format, const char* arg = "") {
  // The first message is kept. A step can therefore report its precise cause, and a caller's more
  // general sentence does not replace it.
  if (!a->error[0]) snprintf(a->error, sizeof a->error, format, arg);
  return false;
}

std::string line_text(const v41_line_t& line, int i) { return std::string(line.tokens[i]); }

// A module file that only asks for extended memory: n regions, or 0.
int xmem_descriptor_regions(const char* path) {
  FILE* f = platform_file_open_read(path);
  if (!f) return 0;
  mod_header_t h;
  // The end of the file must follow the header directly, so a module with page data is not taken
  // for a mere request for memory.
  const bool ok = mod_read_header(f, &h) && fgetc(f) == EOF && mod_header_valid(&h, HEADER_ONLY);
  fclose(f);
  if (!ok || h.page_count != 0 || h.mem_modules != 0 || h.hardware != 0) return 0;
  return h.xmem_modules;
}

// The sentence for a module file whose fixed page (bank 1..4, page 0..F) is
// already occupied; false when none is.
bool fixed_page_taken(sim_t* sim, const char* path, const char* name, char* text, size_t cap) {
  FILE* f = platform_file_open_read(path);
  if (!f) return false;
  mod_header_t h;
  bool found = false;
  if (mod_read_header(f, &h))
    for (int i = 0; i < h.page_count && !found; i++) {
      mod_page_t page;
      if (!mod_read_page(f, &h, &page)) break;
      plugged_module_t* occupant = nullptr;
      bool ram = false, write = false;
      // Page numbers above 15 are not fixed positions and are skipped. The file counts banks from
      // 1 and the simulator from 0, hence the bank - 1.
      if (page.page > 15 || page.bank < 1 || page.bank > NUT_BANK_SLOTS ||
          !sim_get_page_info(sim, (uint8_t)(page.bank - 1), page.page, &occupant, &ram, &write))
        continue;
      const char* who = occupant && module_name(occupant) ? module_name(occupant) : "the operating system";
      snprintf(text, cap,
               "Module %s needs its fixed page %X (bank %d), which is already occupied by %s. V41 configurations "
               "with explicit pages are imported to those pages or rejected; nothing was relocated.",
               name, page.page, page.bank, who);
      found = true;
    }
  fclose(f);
  return found;
}

struct module_line_t {
  const v41_line_t* line;
  std::string path;
  module_file_info_t info;
};

// The ports the modules get when their memory must stay where the ports put it.
bool port_plan(sim_t* sim, v41_apply_t* a, int ports[PORT_COUNT]) {
  // Collects the same lines in the same order as first_pass counts them, so ports[i] belongs to
  // the i-th module that is not the base machine. More than PORT_COUNT modules, a missing file or
  // one that cannot be probed means there is no plan, and the import goes on without it.
  module_line_t found[PORT_COUNT];
  int count = 0;
  for (const v41_line_t& line : a->config->lines) {
    if (line.key != V41_MODULE || base_name_is(name_of(line_text(line, 1)), "NUT-")) continue;
    if (count == PORT_COUNT) return false;
    char path[V41_PATH_MAX];
    if (!v41_module_path(a->lod_path, sim, line.tokens[1], ".MOD", "MOD/", path, sizeof path)) return false;
    found[count].line = &line;
    found[count].path = path;
    if (!module_file_probe(path, &found[count].info)) return false;
    count++;
  }
  module_file_info_t records[PORT_COUNT];
  int preferred[PORT_COUNT];
  bool taken[PORT_COUNT + 1] = {};
  for (int i = 0; i < count; i++) {
    records[i] = found[i].info;
    const int fixed = found[i].info.fixed_port;
    int port = 0;
    // Builds preferences only; memory_module_placement settles the ports. A free fixed port is
    // taken as it is, otherwise the lowest free one: a module without a fixed port gets 1, and a
    // following one fixed to port 1 then gets 2.
    if (fixed >= 1 && fixed <= PORT_COUNT && !taken[fixed]) port = fixed;
    else if (fixed > PORT_COUNT) port = 1;
    else
      for (int p = 1; p <= PORT_COUNT && !port; p++)
        if (!taken[p]) port = p;
    if (!port) port = 1;
    taken[port] = true;
    preferred[i] = port;
  }
  for (int i = 0; i < PORT_COUNT; i++) ports[i] = 0;
  return memory_module_placement(records, preferred, count, memory_regions_installed(sim), ports) >= 0;
}

// Tries the planned port, then every free port from 1 up, and then treats the file as a request
// for extended memory. Only when all of these fail does it look for the reason, so that an
// occupied fixed page gets its own sentence.
bool plug_module(sim_t* sim, v41_apply_t* a, const v41_line_t& line, int planned) {
  char path[V41_PATH_MAX];
  const std::string text = line_text(line, 1);
  if (!v41_module_path(a->lod_path, sim, line.tokens[1], ".MOD", "MOD/", path, sizeof path))
    return set_error(a, "Module file %s was not found beside the configuration or in the module folders.",
                     text.c_str());
  module_file_info_t info{}, ports[PORT_COUNT];
  // The conflict check gets the error buffer itself, which is why this branch returns without a
  // message of its own.
  if (module_file_probe(path, &info) && module_port_infos(sim, ports) &&
      module_pair_conflict(ports, &info, 0, a->error, sizeof a->error))
    return false;
  if (planned && !module_at_port(sim, planned) && module_load(sim, path, planned)) return true;
  for (int port = 1; port <= PORT_COUNT; port++)
    if (!module_at_port(sim, port) && module_load(sim, path, port)) return true;
  const int regions = xmem_descriptor_regions(path);
  if (regions > 0) {
    const int present = memory_module_count(sim);
    // The regions are asked for as a new total: with a count of 1 and a descriptor for 2,
    // xmem_ensure gets 3.
    if (present >= 0 && xmem_ensure(sim, present + regions)) return true;
  }
  char occupied[V41_ERROR_MAX];
  if (fixed_page_taken(sim, path, name_of(text).c_str(), occupied, sizeof occupied))
    return set_error(a, "%s", occupied);
  return set_error(a, "Module %s cannot be placed: no free HP-41 port satisfies its page positions. Nothing was "
                      "relocated.",
                   name_of(text).c_str());
}

// The model's leading "41" is dropped before comparing, so the model "41CX" matches "nut-cx.mod"
// in either case and with any extension.
bool model_matches(sim_t* sim, const std::string& name) {
  const char* model = calcdef_get_model(sim_get_calcdef(sim));
  if (!model) return false;
  if (base_name_is(model, "41")) model += 2;
  return str_equal_nocase(stem_of(name).c_str(), ("NUT-" + std::string(model)).c_str());
}

// Exactly one base machine line is required, and it may stand anywhere among the modules. Its
// absence is therefore noticed only after the modules have been plugged.
bool first_pass(sim_t* sim, v41_apply_t* a, const int ports[PORT_COUNT]) {
  bool base = false;
  int module_index = 0;
  for (const v41_line_t& line : a->config->lines) {
    if (line.key != V41_MODULE) continue;
    const std::string name = name_of(line_text(line, 1));
    if (base_name_is(name, "NUT-")) {
      if (base || !model_matches(sim, name))
        return set_error(a, "The base machine %s is not this calculator.", name.c_str());
      base = true;
      continue;
    }
    // 0 stands for no planned port and makes plug_module start with its search of the free ports.
    const int planned = a->plan_failed ? 0 : ports[module_index];
    module_index++;
    if (!plug_module(sim, a, line, planned)) return false;
  }
  return base || set_error(a, "The configuration names no base machine (a $MODULE NUT- line).");
}

bool write_nut(sim_t* sim, const char* name, int element, uint64_t value) {
  return chip_kind_register_write(sim, CHIP_KIND_NUT, name, element, value);
}

// The :ST_REG and :XST_REG keys fill different bits of the one register "s", so the other bits
// must be read and kept. With s = 0x1234, writing 0x05 at shift 8 under mask 0x3F gives 0x0534.
bool set_status_bits(sim_t* sim, uint64_t value, int shift, uint64_t mask) {
  uint64_t s = 0;
  if (!chip_kind_register_read(sim, CHIP_KIND_NUT, "s", 0, &s)) return false;
  s = (s & ~(mask << shift)) | ((value & mask) << shift);
  return write_nut(sim, "s", 0, s);
}

bool active_banks(sim_t* sim, std::string_view banks) {
  for (int i = 0; i < 16; i++) {
    // The first digit belongs to page 15 and the last to page 0. A digit "3" means slot 2; if that
    // page has nothing in the slot, slot 0 is written instead.
    const int page = 15 - i;
    int slot = banks[(size_t)i] - '1';
    plugged_module_t* module = nullptr;
    bool ram = false, write = false;
    if (!sim_get_page_info(sim, (uint8_t)slot, (uint8_t)page, &module, &ram, &write)) slot = 0;
    if (!write_nut(sim, "active_bank", page, (uint64_t)slot)) return false;
  }
  return true;
}

// Applies the lines in file order, so a later line for the same register wins. It stops at the
// first line that fails, and *sleep_mode keeps the caller's value when there is no :sleep_mode
// line.
bool second_pass(sim_t* sim, v41_apply_t* a, int* sleep_mode) {
  for (const v41_line_t& line : a->config->lines) {
    const uint64_t* v = line.values;
    bool ok = true;
    switch (line.key) {
      case V41_REGISTER: {
        const v41_register_row_t& row = v41_register_rows[line.row];
        // A register of a chip this calculator lacks is passed over without an error, so timer
        // lines do not stop an import into a machine without that chip.
        if (!chip_lookup_kind(sim, row.chip_kind)) break;
        ok = chip_kind_register_write(sim, row.chip_kind, row.reg, row.element, v[1]);
        // prev_carry has no key of its own in the format, so it follows the carry here.
        if (ok && strcmp(row.reg, "carry") == 0) ok = write_nut(sim, "prev_carry", 0, v[1]);
        break;
      }
      case V41_RAM: {
        uint64_t value = 0, present = 0;
        // Joins seven bytes into one 56-bit register, the first byte highest: 01 followed by six
        // 00 gives 1 << 48.
        for (int b = 2; b <= 8; b++) value = (value << 8) | v[b];
        // The read serves only to test that the address exists. An absent address is an error when
        // the port plan held; without a plan the line is dropped, and counted if its value is not
        // zero.
        if (sim_read_ram(sim, (int)v[1], &present)) ok = sim_write_ram_logged(sim, (int)v[1], &value);
        else if (a->plan_failed) a->skipped_nonzero += value != 0;
        else ok = false;
        break;
      }
      case V41_HPIL_REG:
        ok = chip_lookup_kind(sim, CHIP_KIND_HPIL) != nullptr;
        for (int e = 0; ok && e < 9; e++) ok = chip_kind_register_write(sim, CHIP_KIND_HPIL, "register", e, v[e + 1]);
        break;
      case V41_FI_REG:
        // Only bits 12 and 13 of the second value are merged in: 0x0001 with 0x3004 gives 0x3001.
        // The third value goes to the Blinky chip, and only if it is not zero and that chip is
        // present.
        ok = write_nut(sim, "ext_flag", 0, v[1] | (line.count > 2 ? v[2] & 0x3000 : 0));
        if (ok && line.count > 3 && v[3] && chip_lookup_kind(sim, CHIP_KIND_BLINKY))
          ok = chip_kind_register_write(sim, CHIP_KIND_BLINKY, "flags", 0, v[3]);
        break;
      case V41_ST_REG: ok = set_status_bits(sim, v[1], 0, 0xFF); break;
      case V41_XST_REG: ok = set_status_bits(sim, v[1], 8, 0x3F); break;
      case V41_ACTIVE_BANK: ok = active_banks(sim, line.tokens[1]); break;
      case V41_SLEEP_MODE:
        *sleep_mode = (int)v[1];
        // Mode 0 alone is awake. Modes 1 and 2 both clear the flag, and place_hepax later tells
        // them apart through *sleep_mode.
        ok = write_nut(sim, "awake", 0, v[1] == 0);
        break;
      // The register has the opposite sense of the key: hex_mode 0 sets decimal to 1.
      case V41_HEX_MODE: ok = write_nut(sim, "decimal", 0, v[1] == 0); break;
      case V41_BREAKPT: ok = v41_breakpoint_add(sim, v[1], v[2]); break;
      // $MODULE and $GET lines are handled by the passes before and after this one. The other keys
      // that arrive here change nothing in the machine.
      default: break;
    }
    if (!ok) {
      char where[96];
      snprintf(where, sizeof where, "%d (%.40s)", line.number, std::string(line.tokens[0]).c_str());
      return set_error(a, "Line %s cannot be applied to this calculator.", where);
    }
  }
  return true;
}

// A page named by the configuration is used as it is, and it is an error if no HEPAX chip is there
// to take it. Otherwise a free page is sought, and that search is told whether the calculator is
// off.
bool place_hepax(sim_t* sim, v41_apply_t* a, int sleep_mode) {
  if (a->config->hepax_page >= 0) {
    if (!chip_lookup_kind(sim, CHIP_KIND_HEPAX)) return set_error(a, "The configuration places a HEPAX that is not plugged.");
    if (!chip_kind_register_write(sim, CHIP_KIND_HEPAX, "rom_page", 0, (uint64_t)a->config->hepax_page))
      return set_error(a, "The HEPAX cannot go to the page the configuration names.");
  } else {
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    // A :sleep_mode line decides first, and only mode 2 counts as off. Without one, sleep_mode is
    // -1 and the CPU's awake flag decides. The display must be off as well, where a display
    // register that cannot be read counts as off.
    const bool off = sleep_mode >= 0 ? sleep_mode == 2 : !(cpu && cpu->awake);
    uint64_t display = 0;
    const bool display_off = !chip_kind_register_read(sim, CHIP_KIND_COCONUT_LCD, "enable", 0, &display) || !display;
    if (!hepax_place_free(sim, off && display_off)) return set_error(a, "The HEPAX finds no free page.");
  }
  // Comes after the HEPAX has its page, so that the banks are refreshed against the final layout.
  module_refresh_rambox_banks(sim);
  return true;
}

bool append_programs(sim_t* sim, v41_apply_t* a) {
  // Without :RAM lines the memory is only as the reset left it, so the machine runs once before
  // the first program is added. With them the run is skipped, since it would carry the machine on
  // from the state just loaded.
  bool warmed = a->config->has_ram;
  for (const v41_line_t& line : a->config->lines) {
    if (line.key != V41_GET) continue;
    if (!warmed) {
      sim_start(sim);
      sim_advance(sim, WARM_UP_INSTRUCTIONS);
      sim_stop(sim);
      warmed = true;
    }
    char path[V41_PATH_MAX];
    const std::string text = line_text(line, 1);
    if (!v41_module_path(a->lod_path, sim, line.tokens[1], ".RAW", "RAW/", path, sizeof path))
      return set_error(a, "Program file %s was not found beside the configuration.", text.c_str());
    hp41_calc_t calc;
    calc.sim = sim;
    if (!hp41_import_raw_file(&calc, path)) return set_error(a, "Program file %s cannot be added to program memory.", text.c_str());
  }
  return true;
}

}  // namespace

// Tries each suffix over all six places before the next suffix, so an exact name in any folder
// beats a completed one. For "GAMES" that means GAMES, then GAMES.MOD, then GAMES.mod, each
// starting beside the configuration. On failure, out is left untouched.
bool v41_module_path(const char* lod_path, sim_t* sim, std::string_view text, const char* suffix,
                     const char* subfolder, char* out, size_t cap) {
  std::string t;
  for (size_t i = 0; i < text.size(); i++) {
    if (text.substr(i, 3) == "%20") {
      t += ' ';
      i += 2;
    } else {
      t += text[i];
    }
    if (t.size() > TEXT_MAX) return false;
  }
  // A rooted or climbing path keeps only its file name: "C:\MODS\X.MOD" and "..\X.MOD" both become
  // "X.MOD". "C:X.MOD" has no separator to cut at, still holds its ":" and is refused.
  if (needs_name_only(t)) {
    t = name_of(t);
    if (t.empty() || t[0] == '.' || t.find(':') != std::string::npos) return false;
  }
  if (names_a_device(t)) return false;
  const std::string name = name_of(t);
  const std::string lod_dir = dir_of(lod_path);
  const std::string def_dir = dir_of(sim ? sim_get_definition_path(sim) : nullptr);
  std::string lower = suffix;
  for (char& c : lower) c = (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const std::string suffixes[3] = {"", suffix, lower};
  for (const std::string& s : suffixes) {
    // The three places based on the calculator definition use the bare name, without the text's
    // subfolders. With no definition path they are empty strings, which opens_as_file refuses.
    const std::string candidates[6] = {lod_dir + t + s,
                                       lod_dir + subfolder + t + s,
                                       t + s,
                                       def_dir.empty() ? std::string() : def_dir + "../modules/" + name + s,
                                       def_dir.empty() ? std::string() : def_dir + "../../" + name + s,
                                       def_dir.empty() ? std::string() : def_dir + "../../modules/" + name + s};
    for (const std::string& c : candidates)
      if (opens_as_file(c) && c.size() < cap) {
        memcpy(out, c.c_str(), c.size() + 1);
        return true;
      }
  }
  return false;
}

bool chip_kind_register_read(sim_t* sim, int kind, const char* name, int element, uint64_t* value) {
  chip_t* chip = chip_lookup_kind(sim, kind);
  const int reg = chip ? sim_find_chip_register(sim, chip, name) : -1;
  return reg >= 0 && sim_read_register(sim, chip, reg, element, value);
}

// Finds chip and register by name on each call, and refuses an element or value that does not fit
// rather than cutting it down. A missing chip gives false, so callers that tolerate one must look
// it up first.
bool chip_kind_register_write(sim_t* sim, int kind, const char* name, int element, uint64_t value) {
  chip_t* chip = chip_lookup_kind(sim, kind);
  const int reg = chip ? sim_find_chip_register(sim, chip, name) : -1;
  const register_descriptor_t* info = reg >= 0 ? sim_get_register_info(sim, chip, reg) : nullptr;
  if (!info || element < 0 || element >= info->element_count) return false;
  // A shift by 64 is undefined in C++, so a register of full width skips the test. For a width of
  // 1, the value 2 leaves 1 after the shift and is refused.
  if (info->width < 64 && (value >> info->width) != 0) return false;
  return sim_write_register(sim, chip, reg, element, &value);
}

bool v41_breakpoint_add(sim_t* sim, uint64_t enabled, uint64_t value) {
  if (enabled > 1 || value > 0x3FFFF) return false;
  // The low 16 bits are the address and the two above them the bank: 0x2C123 is address 0xC123 in
  // bank 2.
  const uint32_t address = (uint32_t)(value & 0xFFFF);
  const int32_t bank = (int32_t)(value >> 16);
  if ((int)address >= sim_get_max_rom(sim) || sim_breakpoint_count(sim) >= BREAKPOINT_MAX) return false;
  sim_set_breakpoint_bank(sim, address, bank);
  // The breakpoint is switched by its index, so the new entry has to be looked up first. Its state
  // is then read back, and the result is true only if it matches the one asked for.
  for (int i = 0; i < sim_breakpoint_count(sim); i++) {
    uint32_t a = 0;
    int32_t b = 0;
    bool on = false;
    if (!sim_breakpoint_get(sim, i, &a, &b, &on) || a != address || b != bank) continue;
    if (!enabled) sim_breakpoint_set_enabled(sim, i, false);
    sim_breakpoint_get(sim, i, &a, &b, &on);
    return on == (enabled != 0);
  }
  return false;
}

// Runs the passes in their required order and stops at the first failure. Nothing here takes back
// what the earlier steps did, so after false the simulator may be partly set up.
bool v41_apply(sim_t* sim, v41_apply_t* a) {
  a->error[0] = '\0';
  a->skipped_nonzero = 0;
  sim_reset(sim);
  int ports[PORT_COUNT] = {};
  // A failed plan is not yet an error: modules are then placed one by one, and second_pass
  // tolerates RAM lines without memory behind them.
  a->plan_failed = !port_plan(sim, a, ports);
  if (!first_pass(sim, a, ports)) return false;
  int sleep_mode = -1;
  if (!second_pass(sim, a, &sleep_mode)) return false;
  uint64_t key_down = 0;
  chip_kind_register_read(sim, CHIP_KIND_NUT, "key_down", 0, &key_down);
  // No key of the format sets the keyboard state, so it is derived from key_down. If that cannot
  // be read, it stays 0 and the keyboard is idle.
  write_nut(sim, "kb_state", 0, key_down ? NUT_KB_PRESSED : NUT_KB_IDLE);
  // Sent only once every register holds its final value from the lines, and before the HEPAX
  // placement and any warm-up run build on that state.
  sim_event(sim, nullptr, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  return place_hepax(sim, a, sleep_mode) && append_programs(sim, a);
}
