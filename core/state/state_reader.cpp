#include "core/state/state_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/lp_board/panamatik.h"
#include "core/modules/plugged_module.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/state/register_limits.h"
#include "core/state/state_modules.h"
#include "core/state/state_text_writer.h"
#include "core/state/state_xml.h"
#include "core/util/file_read.h"
#include "core/util/strings.h"
#include "core/woodstock/woodstock.h"

enum { STATE_NAME_MAX = 64, STATE_PATH_MAX = 4096 };

static char last_load_text[STATE_ERROR_MAX];

const char* state_error() { return last_load_text; }

void state_error_set(const char* text) {
  if (!text) {
    last_load_text[0] = 0;
    return;
  }
  snprintf(last_load_text, sizeof last_load_text, "%s", text);
}


static const char* base_name(const char* path) {
  const char* b = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') b = p + 1;
  return b;
}

static const xmlNode* next_element(const xmlNode* n) {
  while (n && n->type != XML_ELEMENT_NODE) n = n->next;
  return n;
}

// The n-th chip of the name among the module's chips (none: the built-in chips).
static chip_t* chip_by_name(sim_t* sim, plugged_module_t* module, const char* name, int nth) {
  for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c)) {
    if (chip_get_module(c) != module) continue;
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, c);
    if (d && d->name && !strcmp(d->name, name) && nth-- == 0) return c;
  }
  return nullptr;
}

// How many chip elements of the name stand before this one among its siblings.
static int chip_element_ordinal(const xmlNode* element, const char* name) {
  int n = 0;
  char other[STATE_NAME_MAX];
  for (const xmlNode* s = element->prev; s; s = s->prev)
    if (is_element_named(s, "chip") && fetch_attr(s, "name", other, sizeof other) && !strcmp(other, name)) n++;
  return n;
}

static bool chip_apply(sim_t* sim, plugged_module_t* module, const xmlNode* element, char* msg, size_t cap) {
  char name[STATE_NAME_MAX];
  if (!fetch_attr(element, "name", name, sizeof name)) return refuse_with(msg, cap, "A chip element has no name.");
  uint64_t addr = 0;
  if (!xml_attr_number(element, "addr", 16, &addr, true)) return refuse_with(msg, cap, "Chip %s: addr is not hexadecimal.", name);
  chip_t* chip = chip_by_name(sim, module, name, chip_element_ordinal(element, name));
  if (!chip) return refuse_with(msg, cap, "The calculator has no chip %s here.", name);
  for (const xmlNode* regs = next_element(element->children); regs; regs = next_element(regs->next)) {
    if (!is_element_named(regs, "registers")) return refuse_with(msg, cap, "Chip %s: unknown element %s.", name, (const char*)regs->name);
    for (const xmlNode* r = next_element(regs->children); r; r = next_element(r->next)) {
      if (!is_element_named(r, "reg")) return refuse_with(msg, cap, "Chip %s: unknown element %s.", name, (const char*)r->name);
      char reg_name[STATE_NAME_MAX];
      if (!fetch_attr(r, "name", reg_name, sizeof reg_name)) return refuse_with(msg, cap, "Chip %s: a register has no name.", name);
      int reg = sim_find_chip_register(sim, chip, reg_name);
      const register_descriptor_t* rd = reg >= 0 ? sim_get_register_info(sim, chip, reg) : nullptr;
      if (!rd) return refuse_with(msg, cap, "Chip %s has no register %s.", name, reg_name);
      uint64_t index = 0, data = 0;
      if (!xml_attr_number(r, "index", 16, &index, true) || index >= (uint64_t)rd->element_count)
        return refuse_with(msg, cap, "Register %s of chip %s: index out of range.", reg_name, name);
      if (!xml_attr_number(r, "data", 16, &data, false))
        return refuse_with(msg, cap, "Register %s of chip %s: data missing or not hexadecimal.", reg_name, name);
      if (!register_width_valid(rd->width, data) || !register_value_valid(sim, chip, reg_name, data))
        return refuse_with(msg, cap, "Register %s of chip %s: value %llx out of range.", reg_name, name, (unsigned long long)data);
      if (!sim_write_register(sim, chip, reg, (int)index, &data))
        return refuse_with(msg, cap, "Register %s of chip %s could not be set.", reg_name, name);
    }
  }
  return true;
}

static bool rom_loc_apply(sim_t* sim, const xmlNode* loc, char* msg, size_t cap) {
  uint64_t bank = 0, addr = 0, data = 0;
  if (!is_element_named(loc, "loc")) return refuse_with(msg, cap, "A memory element holds an unknown element.");
  if (!xml_attr_number(loc, "bank", 10, &bank, false) || !xml_attr_number(loc, "addr", 16, &addr, false) ||
      !xml_attr_number(loc, "data", 16, &data, false))
    return refuse_with(msg, cap, "A ROM word lacks bank, addr or data.");
  if (bank >= (uint64_t)sim_get_max_rom_bank(sim) || addr >= (uint64_t)sim_get_max_rom(sim) || data > 1023)
    return refuse_with(msg, cap, "A ROM word lies outside the ROM.");
  rom_word_t word = (rom_word_t)data;
  if (!sim_write_rom(sim, (uint8_t)bank, (uint32_t)addr, &word)) return refuse_with(msg, cap, "A ROM word could not be stored.");
  return true;
}

// A RAM page of the module: the page record the file names, with its flag
// and every word at that record's bank and page.
static bool module_page_apply(sim_t* sim, plugged_module_t* module, const xmlNode* element, char* msg, size_t cap) {
  const state_module_ops_t* ops = state_module_ops();
  if (!module || !ops) return refuse_with(msg, cap, "A module RAM page stands outside its module.");
  uint64_t index = 0, bank = 0, addr = 0, we = 0;
  int slot = 0, page = 0;
  bool ram = false, write_enable = false;
  char as[8];
  if (!xml_attr_number(element, "source_page", 10, &index, false) || index >= STATE_MODULE_PAGES ||
      !ops->page_info(sim, module, (int)index, &slot, &page, &ram, &write_enable) || !ram ||
      !fetch_attr(element, "as", as, sizeof as) || strcmp(as, "rom") != 0)
    return refuse_with(msg, cap, "The module in port %d has no such RAM page.", module_port(module));
  int words = sim_get_rom_page_size(sim);
  if (!xml_attr_number(element, "bank", 10, &bank, false) || !xml_attr_number(element, "addr", 16, &addr, false) ||
      !xml_attr_number(element, "write_enable", 10, &we, false) || we > 1 || words <= 0 ||
      bank != (uint64_t)slot || addr != (uint64_t)page * (uint64_t)words)
    return refuse_with(msg, cap, "A RAM page of the module in port %d has a bad bank, addr or write_enable.",
                  module_port(module));
  if (!ops->page_set_write(sim, module, (int)index, we != 0))
    return refuse_with(msg, cap, "The write enable of a module RAM page could not be set.");
  for (const xmlNode* loc = next_element(element->children); loc; loc = next_element(loc->next)) {
    uint64_t lbank = 0, laddr = 0, data = 0;
    if (!is_element_named(loc, "loc")) return refuse_with(msg, cap, "A memory element holds an unknown element.");
    if (!xml_attr_number(loc, "bank", 10, &lbank, false) || !xml_attr_number(loc, "addr", 16, &laddr, false) ||
        !xml_attr_number(loc, "data", 16, &data, false))
      return refuse_with(msg, cap, "A ROM word lacks bank, addr or data.");
    if (lbank != (uint64_t)slot || laddr / (uint64_t)words != (uint64_t)page || data > 1023)
      return refuse_with(msg, cap, "A word of a module RAM page lies outside its page.");
    if (!ops->page_write(sim, module, (int)index, (int)(laddr % (uint64_t)words), (uint16_t)data))
      return refuse_with(msg, cap, "A word of a module RAM page could not be stored.");
  }
  return true;
}

static bool memory_apply(sim_t* sim, plugged_module_t* module, const xmlNode* element, bool top_level, char* msg,
                         size_t cap) {
  if (xmlHasProp(element, (const xmlChar*)"source_page")) return module_page_apply(sim, module, element, msg, cap);
  char as[8];
  if (!fetch_attr(element, "as", as, sizeof as)) return refuse_with(msg, cap, "A memory element has no as.");
  if (!strcmp(as, "ram")) {
    for (const xmlNode* loc = next_element(element->children); loc; loc = next_element(loc->next)) {
      uint64_t addr = 0, data = 0;
      if (!is_element_named(loc, "loc")) return refuse_with(msg, cap, "A memory element holds an unknown element.");
      if (!xml_attr_number(loc, "addr", 16, &addr, false) || !xml_attr_number(loc, "data", 16, &data, false))
        return refuse_with(msg, cap, "A RAM register lacks addr or data.");
      if (addr >= (uint64_t)sim_get_max_ram(sim) || data >> 56)
        return refuse_with(msg, cap, "RAM register %llx is out of range.", (unsigned long long)addr);
      if (!sim_write_unchecked_ram(sim, (int)addr, &data))
        return refuse_with(msg, cap, "RAM register %llx does not exist.", (unsigned long long)addr);
    }
    return true;
  }
  if (strcmp(as, "rom") != 0 || !top_level) return refuse_with(msg, cap, "A memory element has an unknown kind.");
  uint64_t bank = 0, addr = 0, we = 0;
  if (!xml_attr_number(element, "bank", 10, &bank, false) || !xml_attr_number(element, "addr", 16, &addr, false) ||
      !xml_attr_number(element, "write_enable", 10, &we, false) || we > 1 ||
      bank >= (uint64_t)sim_get_max_rom_bank(sim) || addr >= (uint64_t)sim_get_max_rom(sim))
    return refuse_with(msg, cap, "A ROM memory element has a bad bank, addr or write_enable.");
  if (!sim_set_rom_write_enable(sim, (uint8_t)bank, (uint32_t)addr, we != 0))
    return refuse_with(msg, cap, "The ROM's write enable could not be set.");
  for (const xmlNode* loc = next_element(element->children); loc; loc = next_element(loc->next))
    if (!rom_loc_apply(sim, loc, msg, cap)) return false;
  return true;
}

static bool breakpoints_apply(sim_t* sim, const xmlNode* element, char* msg, size_t cap) {
  uint64_t enabled = 0;
  if (!xml_attr_number(element, "enabled", 10, &enabled, false) || enabled > 1)
    return refuse_with(msg, cap, "The breakpoints element needs enabled 0 or 1.");
  for (const xmlNode* bp = next_element(element->children); bp; bp = next_element(bp->next)) {
    uint64_t addr = 0, on = 0;
    int64_t bank = 0;
    if (!is_element_named(bp, "bp")) return refuse_with(msg, cap, "The breakpoints element holds an unknown element.");
    if (!xml_attr_number(bp, "addr", 16, &addr, false) || addr >= (uint64_t)sim_get_max_rom(sim) ||
        !xml_attr_signed(bp, "bank", &bank) || bank < -1 || bank > 3 ||
        !xml_attr_number(bp, "enabled", 10, &on, false) || on > 1)
      return refuse_with(msg, cap, "A breakpoint has a bad addr, bank or enabled.");
    int count = sim_breakpoint_count(sim);
    if (count >= BREAKPOINT_MAX) return refuse_with(msg, cap, "More than %d breakpoints.", (int)BREAKPOINT_MAX);
    for (int i = 0; i < count; i++) {
      uint32_t a = 0;
      int32_t b = 0;
      if (sim_breakpoint_get(sim, i, &a, &b, nullptr) && a == addr && b == bank)
        return refuse_with(msg, cap, "Breakpoint %llx is listed twice.", (unsigned long long)addr);
    }
    sim_set_breakpoint_bank(sim, (uint32_t)addr, (int32_t)bank);
    if (sim_breakpoint_count(sim) != count + 1) return refuse_with(msg, cap, "Breakpoint %llx could not be set.", (unsigned long long)addr);
    if (!on) {
      for (int i = sim_breakpoint_count(sim) - 1; i >= 0; i--) {
        uint32_t a = 0;
        int32_t b = 0;
        if (sim_breakpoint_get(sim, i, &a, &b, nullptr) && a == addr && b == bank) {
          sim_breakpoint_set_enabled(sim, i, false);
          break;
        }
      }
    }
  }
  sim_breakpoints_enable(sim, enabled != 0);
  return true;
}

static bool ui_apply(sim_t* sim, const xmlNode* element, char* msg, size_t cap) {
  for (const xmlNode* s = next_element(element->children); s; s = next_element(s->next)) {
    uint64_t number = 0, position = 0;
    if (!is_element_named(s, "switch")) return refuse_with(msg, cap, "The ui element holds an unknown element.");
    if (!xml_attr_number(s, "number", 16, &number, false) || !xml_attr_number(s, "position", 16, &position, false) ||
        number > 3 || position > 3 || !sim_set_switch(sim, (int)number, (uint8_t)position))
      return refuse_with(msg, cap, "A switch has a bad number or position.");
  }
  return true;
}

static bool module_apply(sim_t* sim, const xmlNode* element, char* msg, size_t cap) {
  uint64_t port = 0;
  if (!xml_attr_number(element, "port", 10, &port, false) || port < 1 || port > 4)
    return refuse_with(msg, cap, "A module element needs a port from 1 to 4.");
  plugged_module_t* m = module_at_port(sim, (int)port);
  if (!m) return refuse_with(msg, cap, "No module is plugged into port %d.", (int)port);
  char digest[80];
  if (fetch_attr(element, "sha256", digest, sizeof digest) && strcmp(digest, module_digest(m)) != 0)
    return refuse_with(msg, cap, "The module in port %d is another module file.", (int)port);
  if (xmlHasProp(element, (const xmlChar*)"rambox_bank")) {
    uint64_t bank = 0;
    if (!xml_attr_number(element, "rambox_bank", 10, &bank, false) || bank > 3 || !module_set_bank_setting(m, (int)bank))
      return refuse_with(msg, cap, "The module in port %d takes no such bank setting.", (int)port);
  }
  for (const xmlNode* c = next_element(element->children); c; c = next_element(c->next)) {
    if (is_element_named(c, "chip")) {
      if (!chip_apply(sim, m, c, msg, cap)) return false;
    } else if (is_element_named(c, "memory")) {
      if (!memory_apply(sim, m, c, false, msg, cap)) return false;
    } else {
      return refuse_with(msg, cap, "A module element holds an unknown element %s.", (const char*)c->name);
    }
  }
  return true;
}

bool state_read_machine(sim_t* sim, const xmlNode* first, bool top_level, char* msg, size_t cap) {
  for (const xmlNode* n = next_element(first); n; n = next_element(n->next)) {
    bool ok;
    if (is_element_named(n, "chip")) ok = chip_apply(sim, nullptr, n, msg, cap);
    else if (is_element_named(n, "memory")) ok = memory_apply(sim, nullptr, n, top_level, msg, cap);
    else if (top_level && is_element_named(n, "module")) ok = module_apply(sim, n, msg, cap);
    else if (top_level && is_element_named(n, "breakpoints")) ok = breakpoints_apply(sim, n, msg, cap);
    else if (top_level && is_element_named(n, "ui")) ok = ui_apply(sim, n, msg, cap);
    else if (top_level && is_element_named(n, "card-slot")) ok = true;
    else ok = refuse_with(msg, cap, "Unknown element %s.", (const char*)n->name);
    if (!ok) return false;
  }
  return true;
}

// The HP-65's program memory: 102 or 103 steps, beginning with 63, with
// exactly one 61 among the rest and one 57 exactly when there are 103.
static bool hp65_program_valid(sim_t* sim, char* msg, size_t cap) {
  chip_t* cpu = sim_get_next_chip(sim, nullptr);
  if (!cpu) return true;
  int len_reg = sim_find_chip_register(sim, cpu, "hp65_length");
  if (len_reg < 0) return true;
  uint64_t length = 0;
  int prog = sim_find_chip_register(sim, cpu, "hp65_program");
  if (!sim_read_register(sim, cpu, len_reg, 0, &length) || (length != 102 && length != 103) || prog < 0)
    return refuse_with(msg, cap, "The HP-65 program memory has a bad length.");
  int ends = 0, marks = 0;
  for (int i = 0; i < (int)length; i++) {
    uint64_t v = 0;
    if (!sim_read_register(sim, cpu, prog, i, &v)) return refuse_with(msg, cap, "The HP-65 program memory cannot be read.");
    if (i == 0) {
      if (v != 63) return refuse_with(msg, cap, "The HP-65 program memory does not begin with its start mark.");
      continue;
    }
    if (v == 61) ends++;
    if (v == 57) marks++;
  }
  if (ends != 1 || marks != (length == 103 ? 1 : 0)) return refuse_with(msg, cap, "The HP-65 program memory is damaged.");
  return true;
}

static bool machine_checks(sim_t* sim, const char* model, const state_card_reader_t* cards, char* msg, size_t cap) {
  if (sim->lp_board && !panamatik_image_current(sim)) return refuse_with(msg, cap, "The state was saved with another firmware image.");
  if (cards && cards->in_slot && cards->in_slot(cards->data) && model && strcmp(model, "65") != 0) {
    chip_t* crc = sim_find_chip(sim, "CRC");
    int reg = crc ? sim_find_chip_register(sim, crc, "inserted") : -1;
    uint64_t inserted = 0;
    if (reg < 0 || !sim_read_register(sim, crc, reg, 0, &inserted))
      return refuse_with(msg, cap, "A card is in the slot but the calculator has no card reader.");
    bool image = cards->has_image && cards->has_image(cards->data);
    if ((inserted != 0) == image) return refuse_with(msg, cap, "The card in the slot and the card reader disagree.");
  }
  if (!hp65_program_valid(sim, msg, cap)) return false;
  for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, c);
    if (d && d->kind == CHIP_KIND_PICK && !pick_state_valid(sim, c)) return refuse_with(msg, cap, "The PICK's state is inconsistent.");
  }
  return true;
}

static char* attr_copy(const xmlNode* node, const char* name) {
  xmlChar* v = xmlGetNoNsProp(node, (const xmlChar*)name);
  if (!v) return nullptr;
  char* copy = xml_text_valid((const char*)v) ? strdup((const char*)v) : nullptr;
  xmlFree(v);
  return copy;
}

// Plugs the modules the file names and makes its X-Memory regions present.
static bool modules_prepare(sim_t* sim, xmlNode* root, const char* chosen_path, char* notice, size_t notice_cap,
                            char* msg, size_t cap) {
  const state_module_ops_t* ops = state_module_ops();
  bool any_module = false;
  for (const xmlNode* n = next_element(root->children); n; n = next_element(n->next))
    if (is_element_named(n, "module")) any_module = true;
  if (any_module && !ops) return refuse_with(msg, cap, "This calculator takes no modules.");
  if (any_module && !ops->plug(sim, root, chosen_path, notice, notice_cap, msg, cap)) return false;
  if (!xmlHasProp(root, (const xmlChar*)"hp41_xmem")) return true;
  uint64_t count = 0;
  if (!xml_attr_number(root, "hp41_xmem", 10, &count, false) || count > 3)
    return refuse_with(msg, cap, "The state file's hp41_xmem is not 0 to 3.");
  if (!ops || !ops->xmem_install(sim, (int)count))
    return refuse_with(msg, cap, "The calculator's X-Memory cannot be made as the state file has it.");
  return true;
}

static bool document_apply(sim_t* sim, xmlDoc* doc, const char* chosen_path, const char* model,
                           const state_card_reader_t* cards, state_read_result_t* result) {
  char* msg = result->message;
  size_t cap = sizeof result->message;
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!is_element_named(root, "state")) return refuse_with(msg, cap, "The file is not a state file.");
  xmlDtd* dtd = doc->intSubset;
  if (doc->extSubset || (dtd && dtd->children) || (dtd && (dtd->ExternalID || dtd->SystemID)))
    return refuse_with(msg, cap, "The file declares a document type.");
  char version[8];
  if (!fetch_attr(root, "version", version, sizeof version) || strcmp(version, "1.0") != 0)
    return refuse_with(msg, cap, "The state file's version is not 1.0.");
  char vcd[STATE_PATH_MAX];
  const char* mine = sim_get_definition_path(sim);
  if (!fetch_attr(root, "vcd", vcd, sizeof vcd) || !mine || strcmp(base_name(vcd), base_name(mine)) != 0)
    return refuse_with(msg, cap, "The state was saved from another calculator.");
  bool any_chip = false, any_memory = false, cards_ok = true;
  for (const xmlNode* n = next_element(root->children); n; n = next_element(n->next)) {
    if (is_element_named(n, "chip")) any_chip = true;
    if (is_element_named(n, "memory")) any_memory = true;
    if (!is_element_named(n, "card-slot") || !cards_ok) continue;
    char shown[4];
    bool is_shown = fetch_attr(n, "shown", shown, sizeof shown) && !strcmp(shown, "1");
    if (!cards || !cards->element) cards_ok = refuse_with(msg, cap, "This calculator has no card slot.");
    else cards_ok = cards->element(cards->data, n, is_shown, msg, cap);
  }
  if (!cards_ok) return false;
  if (!any_chip) return refuse_with(msg, cap, "The state file holds no chip.");
  if (!any_memory) return refuse_with(msg, cap, "The state file holds no memory.");
  state_error_set(nullptr);
  char notice[STATE_NOTICE_MAX] = "";
  if (!modules_prepare(sim, root, chosen_path, notice, sizeof notice, msg, cap)) return false;
  sim_event(sim, nullptr, EVENT_RESTORE_STARTING, 0, 0, nullptr);
  if (!state_read_machine(sim, root->children, true, msg, cap)) return false;
  if (!machine_checks(sim, model, cards, msg, cap)) return false;
  sim_event(sim, nullptr, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  if (notice[0]) state_error_set(notice);
  if (sim->platform == PLATFORM_COCONUT || sim->platform == PLATFORM_KANGAROO) {
    result->overlay_name = attr_copy(root, "overlay");
    result->overlay_text = attr_copy(root, "overlay_text");
  }
  return true;
}

static bool read_bytes(sim_t* sim, const char* data, size_t len, const char* chosen_path, const char* model,
                       const state_card_reader_t* cards, state_read_result_t* result) {
  memset(result, 0, sizeof *result);
  state_error_set(nullptr);
  if (!sim) return refuse_with(result->message, sizeof result->message, "No calculator.");
  if (len == 0) return refuse_with(result->message, sizeof result->message, "The state file is empty.");
  if (len > STATE_FILE_MAX) return refuse_with(result->message, sizeof result->message, "The state file is larger than 16 MiB.");
  xmlDoc* doc = xmlReadMemory(data, (int)len, "state.vst", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return refuse_with(result->message, sizeof result->message, "The state file is not well-formed XML.");
  bool ok = document_apply(sim, doc, chosen_path, model, cards, result);
  xmlFreeDoc(doc);
  if (!ok) state_error_set(nullptr);
  return ok;
}

bool state_read_memory(sim_t* sim, const char* data, size_t len, const char* model, const state_card_reader_t* cards,
                       state_read_result_t* result) {
  return read_bytes(sim, data, len, nullptr, model, cards, result);
}

bool state_read(sim_t* sim, const char* path, const char* model, const state_card_reader_t* cards,
                state_read_result_t* result) {
  return state_read_copy(sim, path, path, model, cards, result);
}

bool state_read_copy(sim_t* sim, const char* path, const char* chosen_path, const char* model,
                     const state_card_reader_t* cards, state_read_result_t* result) {
  memset(result, 0, sizeof *result);
  char* data = nullptr;
  size_t size = 0;
  file_read_status_t st = file_read_all(path, STATE_FILE_MAX, &data, &size);
  if (st == FILE_READ_TOO_LARGE) return refuse_with(result->message, sizeof result->message, "The state file is larger than 16 MiB.");
  if (st != FILE_READ_OK) return refuse_with(result->message, sizeof result->message, "The state file cannot be read.");
  bool ok = read_bytes(sim, data, size, chosen_path, model, cards, result);
  free(data);
  return ok;
}

void state_read_result_free(state_read_result_t* result) {
  free(result->overlay_name);
  free(result->overlay_text);
  result->overlay_name = nullptr;
  result->overlay_text = nullptr;
}
