/*
 * Decides where a definition element may stand and reads it into the calcdef record through a
 * table of handlers. calcdef_element_read runs the handler on the checked attributes and then,
 * where the table has one, a check on the finished entry. New chips, memories, switches and switch
 * positions go to the front of their lists, and child elements fill the front entry. Elements must
 * therefore be read in document order, a parent before its children, and only after
 * calcdef_element_allowed has accepted their place, because many handlers use the parent's entry
 * without testing for it.
 */
#include "core/calcdef/calcdef_elements.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef_chargen.h"
#include "core/chips/chip.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"
#include "core/util/diagnostics.h"
#include "core/util/strings.h"

static bool is(const char* a, const char* b) { return !strcmp(a, b); }

// --- placement ---

struct element_place_t {
  const char* name;
  const char* parents[2];  // none: only at the root
};

// A handler that reaches through its parent's entry relies on the row here: "loc" only under
// "memory" is what gives handle_loc a memory to fill.
static const element_place_t element_places[] = {
    {"calcdef", {nullptr, nullptr}},  {"chip", {"calcdef", "hybrid"}},     {"hybrid", {"calcdef", nullptr}},
    {"keyboard", {"calcdef", nullptr}}, {"part_info", {"chip", "hybrid"}}, {"vendor_name", {"part_info", nullptr}},
    {"part_number", {"part_info", nullptr}}, {"date_code", {"part_info", nullptr}}, {"memory", {"chip", nullptr}},
    {"chargen", {"chip", nullptr}},   {"lcd", {"chip", nullptr}},           {"inst_clock", {"chip", nullptr}},
    {"key_scanner", {"chip", nullptr}}, {"loc", {"memory", nullptr}},       {"char", {"chargen", nullptr}},
    {"key", {"keyboard", nullptr}},   {"switch", {"keyboard", nullptr}},    {"switch_pos", {"switch", nullptr}},
    {"flag", {"switch_pos", nullptr}}, {"digit", {"lcd", nullptr}},         {"segment", {"digit", nullptr}},
};

bool calcdef_element_allowed(const char* name, const char* parent) {
  for (const element_place_t& e : element_places) {
    if (!is(e.name, name)) continue;
    // Without a parent the element is the root, which only a row with no parents permits. So
    // "calcdef" passes here and "chip" does not.
    if (!parent) return e.parents[0] == nullptr;
    for (const char* p : e.parents) {
      if (p && is(p, parent)) return true;
    }
    return false;
  }
  return false;
}

// --- handlers ---

typedef bool (*element_handler_fn)(calcdef_t* c, xmlNode* node, const calcdef_attrs_t* attrs);

// An attribute that a handler does not know is only a warning, so the definition still loads.
static void unknown_attr(const char* attr, const char* element) {
  report_warning("unknown attribute '%s' in '%s' element\n", attr, element);
}

// Arch, platform and model are required, while a missing or different version only gives a
// warning. Whether the three fit together is left to check_calcdef, since the attributes may come
// in any order.
static bool handle_calcdef(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  bool have_version = false, have_arch = false, have_platform = false, have_model = false;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "version")) {
      have_version = true;
      if (!is(a->value, "1.0")) report_warning("Unrecognized version '%s' of VCD format\n", a->value);
    } else if (is(a->name, "arch")) {
      have_arch = true;
      c->arch = arch_from_name(a->value);
      // Family numbers run from 1 to ARCH_COUNT - 1, and later lookups by family depend on this
      // range.
      if (c->arch < 1 || c->arch >= ARCH_COUNT) {  // not a family name
        calcdef_set_error(c, "Unknown architecture %s\n", a->value);
        return false;
      }
    } else if (is(a->name, "arch_variant")) {
      c->arch_variant = (uint32_t)a->number;
    } else if (is(a->name, "platform")) {
      have_platform = true;
      c->platform = platform_from_name(a->value);
      if (c->platform == PLATFORM_UNKNOWN) {
        calcdef_set_error(c, "Unknown platform %s\n", a->value);
        return false;
      }
    } else if (is(a->name, "model")) {
      have_model = true;
      // The record owns its copy of the text, so a former one is released before it is replaced.
      free(c->model);
      c->model = new_string(a->value);
    } else if (is(a->name, "copyright")) {
      free(c->copyright);
      c->copyright = new_string(a->value);
    } else if (is(a->name, "license")) {
      free(c->license);
      c->license = new_string(a->value);
    } else if (is(a->name, "board_sha256")) {
      free(c->board_sha256);
      c->board_sha256 = new_string(a->value);
    }
  }
  if (!have_version) report_warning("calcdef element doesn't have version attribute\n");
  if (!have_arch) {
    calcdef_set_error(c, "calcdef element doesn't have arch attribute\n");
    return false;
  }
  if (!have_platform) {
    calcdef_set_error(c, "calcdef element doesn't have platform attribute\n");
    return false;
  }
  if (!have_model) {
    calcdef_set_error(c, "calcdef element doesn't have model attribute\n");
    return false;
  }
  return true;
}

// The rules of the architecture's family; none for an unknown one.
static const definition_rules_t* family_rules(uint32_t arch) {
  const processor_ops_t* ops = sim_lookup_processor(arch);
  return ops ? ops->definition : nullptr;
}

// Bit n of the family's mask stands for platform n: platform 3 is allowed when the mask contains
// 8. The limits 1 to 31 keep the shift within a 32-bit word, and an unknown family allows nothing.
static bool platform_allowed(uint32_t arch, int32_t platform) {
  const definition_rules_t* rules = family_rules(arch);
  return rules && platform > 0 && platform < 32 && (rules->platforms >> platform & 1);
}

// The family rule for a model, whichever family the definition names, and
// the rules of the family that holds it.
static const definition_model_rule_t* model_rule_of(const char* model, const definition_rules_t** owner) {
  // All families are searched, not just the one the definition names, so that a known model given
  // under a foreign family is still found and can be refused by check_calcdef.
  for (uint32_t a = 1; a < ARCH_COUNT; a++) {
    const definition_rules_t* rules = family_rules(a);
    for (int i = 0; rules && i < rules->model_rule_count; i++) {
      if (is(model, rules->model_rules[i].model)) {
        *owner = rules;
        return &rules->model_rules[i];
      }
    }
  }
  return nullptr;
}

static bool check_calcdef(calcdef_t* c, xmlNode*) {
  if (!platform_allowed(c->arch, c->platform) || !c->model || !c->model[0]) {
    calcdef_set_error(c, "incompatible CPU architecture/platform or missing model");
    return false;
  }
  const definition_rules_t* owner = nullptr;
  const definition_model_rule_t* rule = model_rule_of(c->model, &owner);
  // A model without a rule passes. Otherwise family and platform must match, and all the rule's
  // variant bits must be set: with variant_bits 6 a variant of 7 passes and 2 fails. Further bits
  // in the variant do no harm.
  if (rule && (family_rules(c->arch) != owner || c->platform != rule->platform ||
               (c->arch_variant & rule->variant_bits) != rule->variant_bits)) {
    calcdef_set_error(c, "%s", rule->message);
    return false;
  }
  return true;
}

static bool handle_inst_clock(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  bool have_freq = false;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "freq")) {
      have_freq = true;
      // The value was parsed and limited by the attribute check, so it is above 0 and at most 100
      // MHz.
      c->clock_frequency = a->real;
    } else if (!is(a->name, "osc_type")) {
      unknown_attr(a->name, "inst_clock");
    }
  }
  if (!have_freq) {
    calcdef_set_error(c, "inst_clock element doesn't have freq attribute\n");
    return false;
  }
  return true;
}

static bool handle_key_scanner(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "as_flags")) {
      // The flag is only ever set here, so a later key_scanner element with as_flags 0 does not
      // clear it.
      if (a->number) c->as_flags = 1;
    } else {
      unknown_attr(a->name, "key_scanner");
    }
  }
  return true;
}

// Makes the table of key slots that handle_key writes to, one pointer per user keycode, empty
// until a key is read. A second keyboard would replace the table and lose its keys, so it is
// refused.
static bool handle_keyboard(calcdef_t* c, xmlNode*, const calcdef_attrs_t*) {
  if (c->keys) {
    calcdef_set_error(c, "only one keyboard element allowed per vcd file\n");
    return false;
  }
  c->keys = (calcdef_key_t**)alloc_zeroed(CALCDEF_KEY_SLOTS * sizeof(calcdef_key_t*));
  return true;
}

enum { RET_LINE_NAME_MAX = 20 };

// Read "name" or "name,name" into the key; false with the error set.
static bool parse_ret_lines(calcdef_t* c, const char* text, calcdef_key_t* key) {
  // Each turn takes the text up to the next comma, or up to the end, and looks it up as a flag
  // name of the architecture. With "a,b" the first turn has length 1 and the second starts behind
  // the comma.
  const char* p = text;
  for (;;) {
    const char* comma = strchr(p, ',');
    size_t len = comma ? (size_t)(comma - p) : strlen(p);
    // Tested before the name is read, so a name too many cannot write past the end of ret_lines.
    if (key->ret_line_count == CALCDEF_MAX_RET_LINES) {
      calcdef_set_error(c, "key element maximum of two ret_lines are supported\n");
      calcdef_set_error(c, "key has invalid ret_line attribute \"%s\"\n", text);
      return false;
    }
    char name[RET_LINE_NAME_MAX + 1];
    int row = -1;
    // A longer name would not fit the buffer. It is not cut short, which could make it match
    // another flag, but leaves row at -1 and is refused like an unknown name.
    if (len <= RET_LINE_NAME_MAX) {
      memcpy(name, p, len);
      name[len] = '\0';
      row = flag_name_lookup(c->arch, nullptr, name);
    }
    if (row < 0) {
      calcdef_set_error(c, "key has invalid ret_line attribute \"%s\"\n", text);
      return false;
    }
    key->ret_lines[key->ret_line_count++] = calcdef_ret_line_t{calcdef_flag_name_row(row), nullptr, false};
    if (!comma) return true;
    p = comma + 1;
  }
}

// The key is built in a local record and copied to its slot only when all its attributes are
// accepted, so a refused key leaves the table as it was.
static bool handle_key(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  calcdef_key_t key = {};
  key.scan_line = -1;
  bool have_user = false, have_hw = false;
  int64_t user = 0;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "user_keycode")) {
      have_user = true;
      user = a->number;
      // The keycode becomes an index into the key slots, so this range must agree with the size of
      // the table.
      if (user < CALCDEF_USER_KEYCODE_MIN || user > CALCDEF_USER_KEYCODE_MAX) {
        calcdef_set_error(c, "user keycode %ld out of range\n", (long)user);
        return false;
      }
    } else if (is(a->name, "scan_line")) {
      key.scan_line = (int32_t)a->number;
    } else if (is(a->name, "ret_line")) {
      key.ret_line_count = 0;
      if (!parse_ret_lines(c, a->value, &key)) return false;
    } else if (is(a->name, "hw_keycode")) {
      have_hw = true;
      // The attribute check has limited the number to 0 to 255, so nothing is lost in the byte.
      key.hw_keycode = (uint8_t)a->number;
    } else {
      unknown_attr(a->name, "key");
    }
  }
  if (!have_user) {
    calcdef_set_error(c, "key element doesn't have user_keycode attribute\n");
    return false;
  }
  if (!have_hw) {
    calcdef_set_error(c, "key element doesn't have hw_keycode attribute\n");
    return false;
  }
  // Keycodes may be negative, so the lowest one is subtracted: it gets slot 0 and the next one
  // slot 1.
  calcdef_key_t** slot = &c->keys[user - CALCDEF_USER_KEYCODE_MIN];
  // A keycode given twice is not an error: the later key takes the slot and the former one is
  // freed.
  if (*slot) {
    report_warning("duplicate key element\n");
    free(*slot);
    *slot = nullptr;
  }
  *slot = (calcdef_key_t*)alloc_zeroed(sizeof key);
  **slot = key;
  return true;
}

static bool handle_switch(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  const calcdef_attr_t* number = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    if (is(attrs->list[i].name, "number")) {
      number = &attrs->list[i];
    } else {
      unknown_attr(attrs->list[i].name, "switch");
    }
  }
  if (!number) {
    calcdef_set_error(c, "switch element doesn't have number attribute\n");
    return false;
  }
  // The entry is made only once the number is known, so a refused switch leaves the list
  // unchanged. At the front of the list it becomes the one that the following switch_pos elements
  // extend.
  calcdef_switch_t* sw = (calcdef_switch_t*)alloc_zeroed(sizeof *sw);
  sw->number = (int)number->number;
  sw->next = c->switches;
  c->switches = sw;
  return true;
}

static bool handle_switch_pos(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  const calcdef_attr_t* position = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    if (is(attrs->list[i].name, "position")) {
      position = &attrs->list[i];
    } else {
      unknown_attr(attrs->list[i].name, "switch_pos");
    }
  }
  if (!position) {
    calcdef_set_error(c, "switch_pos element doesn't have position attribute\n");
    return false;
  }
  calcdef_switch_pos_t* pos = (calcdef_switch_pos_t*)alloc_zeroed(sizeof *pos);
  pos->position = (int)position->number;
  // The front switch is the one read last, which is the parent of this element. The positions of a
  // switch therefore end up in reverse document order.
  pos->next = c->switches->positions;
  c->switches->positions = pos;
  return true;
}

static bool handle_flag(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  const char* chip_id = nullptr;
  // Both numbers start at -1 to show that they were not given, since 0 is a proper value for
  // either.
  int number = -1, value = -1;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "chip_id")) {
      chip_id = a->value;
    } else if (is(a->name, "number")) {
      // The lookup uses the chip_id seen so far, so chip_id has to stand before number in the
      // element to take part in it.
      int row = flag_name_lookup(c->arch, chip_id, a->value);
      if (row < 0) {
        calcdef_set_error(c, "unrecognized flag %s\n", a->value);
        return false;
      }
      number = calcdef_flag_name_row(row)->number;
    } else if (is(a->name, "value")) {
      value = (int)a->number;
    } else {
      unknown_attr(a->name, "flag");
    }
  }
  if (number < 0) {
    calcdef_set_error(c, "flag element doesn't have number attribute\n");
    return false;
  }
  if (value < 0) {
    calcdef_set_error(c, "flag element doesn't have value attribute\n");
    return false;
  }
  calcdef_flag_t* flag = (calcdef_flag_t*)alloc_zeroed(sizeof *flag);
  // The attribute texts belong to the attribute list and go with it, so the flag needs its own
  // copy.
  flag->chip_id = chip_id ? new_string(chip_id) : nullptr;
  flag->number = number;
  flag->value = value;
  // The front position of the front switch is the parent of this flag.
  calcdef_switch_pos_t* pos = c->switches->positions;
  flag->next = pos->flags;
  pos->flags = flag;
  return true;
}

// For elements that are allowed but leave nothing in the record. Their attributes are ignored
// without a warning.
static bool handle_nothing(calcdef_t*, xmlNode*, const calcdef_attrs_t*) { return true; }

static bool handle_chip(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  calcdef_chip_t* chip = (calcdef_chip_t*)alloc_zeroed(sizeof *chip);
  // Linked before its attributes are read, so the chip stays reachable from the record when a
  // later step fails. The memory, chargen and lcd elements inside it also find it here as the
  // front chip.
  chip->next = c->chips;
  c->chips = chip;
  c->chip_count++;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "id")) {
      free(chip->id);
      chip->id = new_string(a->value);
    } else if (is(a->name, "type")) {
      // An unknown name gives type 0 and no error at this point; the type is judged in check_chip.
      chip->type = chip_type_from_name(a->value);
    } else if (is(a->name, "index")) {
      chip->index = (int32_t)a->number;
    } else if (is(a->name, "flags")) {
      chip->flags = (int32_t)a->number;
    } else {
      unknown_attr(a->name, "chip");
    }
  }
  return true;
}

static bool chip_type_suits(const calcdef_t* c, int type) {
  // Without family rules, or without a test for chip types in them, no type is accepted.
  const definition_rules_t* rules = family_rules(c->arch);
  return rules && rules->chip_type_allowed && rules->chip_type_allowed(c->platform, type);
}

static bool check_chip(calcdef_t* c, xmlNode*) {
  const calcdef_chip_t* chip = c->chips;
  // A HEPAX chip needs an index from 1 to 4, and other types take 0 or 1. An index left out is 0,
  // so a HEPAX chip must state its own.
  bool index_ok = chip->type == CHIP_KIND_HEPAX ? chip->index >= 1 && chip->index <= 4
                                                : chip->index == 0 || chip->index == 1;
  if (!chip_type_suits(c, chip->type) || !index_ok || c->chip_count > CALCDEF_MAX_CHIPS) {
    calcdef_set_error(c, "unsupported chip type or index for architecture");
    return false;
  }
  // Only types that have a create function must be unique in type and index; others may be
  // repeated. The search starts behind the front entry, which is the new chip itself.
  if (chip_type_lookup(chip->type)->create) {
    for (const calcdef_chip_t* e = chip->next; e; e = e->next) {
      if (e->type == chip->type && e->index == chip->index) {
        calcdef_set_error(c, "duplicate chip id or installed chip index");
        return false;
      }
    }
  }
  return true;
}

// Bank letters: each a hexadecimal digit naming one bank.
static bool parse_banks(calcdef_t* c, const char* text, uint32_t* banks) {
  // Builds a mask with one bit per bank: "02" sets bits 0 and 2 and gives 5, and "a" sets bit 10
  // and gives 1024. A repeated digit changes nothing. The result is written only when the whole
  // text is valid.
  if (!*text) {
    calcdef_set_error(c, "memory must be in at least one bank\n");
    return false;
  }
  uint32_t mask = 0;
  for (const char* p = text; *p; p++) {
    int bank;
    if (*p >= '0' && *p <= '9') {
      bank = *p - '0';
    } else if (*p >= 'a' && *p <= 'f') {
      bank = *p - 'a' + 10;
    } else if (*p >= 'A' && *p <= 'F') {
      bank = *p - 'A' + 10;
    } else {
      calcdef_set_error(c, "invalid bank\n");
      return false;
    }
    mask |= 1u << bank;
  }
  *banks = mask;
  return true;
}

static bool is_copyright_attr(const char* name) {
  if (strncmp(name, "copyright", 9)) return false;
  for (const char* p = name + 9; *p; p++) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

static bool handle_memory(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  calcdef_memory_t* mem = (calcdef_memory_t*)alloc_zeroed(sizeof *mem);
  calcdef_chip_t* chip = c->chips;
  mem->next = chip->memories;
  chip->memories = mem;
  // Without a banks attribute the memory lies in bank 0 only, which is mask 1.
  mem->banks = 1;
  bool have_base = false, have_size = false;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "addr_space")) {
      free(mem->space_name);
      mem->space_name = new_string(a->value);
      // A name other than these two is not refused here. It becomes CALCDEF_SPACE_NONE, and
      // check_memory leaves it to the family's bounds whether that is allowed.
      mem->space = is(a->value, "inst") ? CALCDEF_SPACE_INST : is(a->value, "data") ? CALCDEF_SPACE_DATA
                                                                                     : CALCDEF_SPACE_NONE;
    } else if (is(a->name, "banks")) {
      if (!parse_banks(c, a->value, &mem->banks)) return false;
    } else if (is(a->name, "base_addr")) {
      have_base = true;
      mem->base_addr = (uint32_t)a->number;
    } else if (is(a->name, "size")) {
      have_size = true;
      mem->size = (uint32_t)a->number;
    } else if (!is_copyright_attr(a->name) && !is(a->name, "license")) {
      unknown_attr(a->name, "memory");
    }
  }
  if (!have_base) {
    calcdef_set_error(c, "memory element doesn't have base_addr attribute\n");
    return false;
  }
  if (!have_size) {
    calcdef_set_error(c, "memory element doesn't have size attribute\n");
    return false;
  }
  return true;
}

// On success, limit is the first address behind the space and banks is the mask of banks that a
// memory may use. False means that the family is unknown, has no bounds function or rejects the
// space.
bool calcdef_space_bounds(uint32_t arch, uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks) {
  const definition_rules_t* rules = family_rules(arch);
  return rules && rules->space_bounds && rules->space_bounds(arch_variant, space, limit, banks);
}

static bool check_memory(calcdef_t* c, xmlNode*) {
  calcdef_memory_t* mem = c->chips->memories;
  uint32_t limit = 0, allowed = 0;
  // The start is known to be below the limit before it is subtracted, so the unsigned difference
  // cannot wrap. With limit 4096 and base 3072 there is room for 1024 words: size 1024 passes and
  // 1025 fails. A single bank outside the allowed mask is enough to refuse the memory.
  if (!calcdef_space_bounds(c->arch, c->arch_variant, mem->space, &limit, &allowed) || mem->size == 0 ||
      mem->base_addr >= limit || limit - mem->base_addr < mem->size || mem->banks == 0 || (mem->banks & ~allowed)) {
    calcdef_set_error(c, "memory address, size or banks exceed architecture bounds");
    return false;
  }
  // Other memories do not count as ROM, and their words are allocated by handle_loc when the first
  // one is given.
  if (mem->space != CALCDEF_SPACE_INST) return true;
  // The test looks at the start address alone, which is enough: a block that starts at 1024 or
  // above cannot reach down into the first 1K.
  if ((mem->banks & family_rules(c->arch)->banks_above_first_1k) && mem->base_addr < 1024) {
    calcdef_set_error(c, "ROM banks 2 and 3 cannot cover page 0 (the first 1K words)");
    return false;
  }
  // The sum runs over all instruction memories of the definition and is tested before the
  // allocation, so the limit also holds for the storage taken here.
  c->rom_words += mem->size;
  if (c->rom_words > CALCDEF_MAX_ROM_WORDS) {
    calcdef_set_error(c, "VCD total ROM storage exceeds one million words");
    return false;
  }
  // The words start at zero, so an address without a loc element holds 0.
  mem->words = (uint16_t*)alloc_zeroed(mem->size * sizeof(uint16_t));
  return true;
}

static bool handle_loc(calcdef_t* c, xmlNode* node, const calcdef_attrs_t* attrs) {
  calcdef_memory_t* mem = c->chips->memories;
  const calcdef_attr_t* addr = nullptr;
  const calcdef_attr_t* data = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "addr")) {
      addr = a;
    } else if (is(a->name, "data")) {
      data = a;
    } else {
      unknown_attr(a->name, "loc");
    }
  }
  if (!addr) {
    calcdef_set_error(c, "missing 'addr' attribute in 'loc' element\n");
    return false;
  }
  if (!data) {
    calcdef_set_error(c, "missing 'data' attribute in 'loc' element\n");
    return false;
  }
  int64_t a = addr->number;
  // The valid addresses are base_addr to base_addr + size - 1: base 1024 with size 1024 allows
  // 1024 to 2047. The sum is made in 64 bits so that it cannot overflow.
  if (a < mem->base_addr || a > (int64_t)mem->base_addr + mem->size - 1) {
    calcdef_set_error(c, "address %03x out of range\n", (unsigned)a);
    return false;
  }
  if (!mem->words) mem->words = (uint16_t*)alloc_zeroed(mem->size * sizeof(uint16_t));
  // One bit per word records which addresses were given, since a stored 0 looks the same as an
  // unset word. The extra byte covers sizes that are not a multiple of 8: 10 words need bits in
  // two bytes, and 10 / 8 + 1 is 2.
  if (!mem->given) mem->given = (uint8_t*)alloc_zeroed(mem->size / 8 + 1);
  // Word and bit are counted from the start of the memory: offset 10 is bit 2 of byte 1.
  uint32_t at = (uint32_t)(a - mem->base_addr);
  uint8_t bit = (uint8_t)(1u << (at % 8));
  // A second word for one address is kept (the later one stands), but said.
  if (mem->given[at / 8] & bit)
    report_warning("duplicate loc element for address %03x at line %ld\n", (unsigned)a, (long)xmlGetLineNo(node));
  mem->given[at / 8] |= bit;
  mem->words[at] = (uint16_t)data->number;
  // Counts loc elements, not distinct addresses, so a repeated address counts again.
  if (mem->space == CALCDEF_SPACE_INST) c->rom_locs++;
  return true;
}

static bool handle_chargen(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  calcdef_chip_t* chip = c->chips;
  const calcdef_attr_t* type = nullptr;
  const calcdef_attr_t* count = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "type")) {
      type = a;
    } else if (is(a->name, "count")) {
      count = a;
    } else {
      unknown_attr(a->name, "chargen");
    }
  }
  // Replacing the generator would lose the patterns already read for this chip.
  if (chip->chargen) {
    calcdef_set_error(c, "only one chargen element allowed per chip\n");
    return false;
  }
  if (!type) {
    calcdef_set_error(c, "chargen element doesn't have type attribute\n");
    return false;
  }
  int kind;
  if (is(type->value, "segment")) {
    kind = CHARGEN_SEGMENT;
  } else if (is(type->value, "bitmap")) {
    kind = CHARGEN_BITMAP;
  } else {
    calcdef_set_error(c, "unrecognized chargen type\n");
    return false;
  }
  // A pattern is one 64-bit word with a bit for each segment or pixel, so 64 is the most it can
  // hold.
  if (!count || count->number < 1 || count->number > CALCDEF_CHARGEN_MAX_COUNT) {
    calcdef_set_error(c, "chargen count must be between 1 and 64\n");
    return false;
  }
  chip->chargen = (calcdef_chargen_t*)alloc_zeroed(sizeof *chip->chargen);
  chip->chargen->type = kind;
  chip->chargen->count = (int)count->number;
  chip->chargen->current_char = -1;
  return true;
}

static bool handle_char(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  const calcdef_attr_t* id = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "id")) {
      // The attributes "text" and "end" are known and skipped without a warning; the pattern comes
      // from the element's content.
      id = a;
    } else if (!is(a->name, "text") && !is(a->name, "end")) {
      unknown_attr(a->name, "char");
    }
  }
  if (!id) {
    calcdef_set_error(c, "char element doesn't have id attribute\n");
    return false;
  }
  int code = calcdef_parse_char_id(c, id->value);
  if (code < 0) return false;
  // Handed on to check_char, which runs next for the same element and stores the pattern under
  // this code.
  c->chips->chargen->current_char = code;
  return true;
}

static bool check_char(calcdef_t* c, xmlNode* node) {
  calcdef_chargen_t* chargen = c->chips->chargen;
  // The content is a new string that has to be released with xmlFree, also when the pattern is
  // refused, so the result is kept until after the release.
  char* text = (char*)xmlNodeGetContent(node);
  if (!text) {
    calcdef_set_error(c, "missing character pattern");
    return false;
  }
  bool ok = calcdef_parse_char_pattern(c, chargen, chargen->current_char, text);
  xmlFree(text);
  return ok;
}

static bool handle_lcd(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  const calcdef_attr_t* digits = nullptr;
  const calcdef_attr_t* segments = nullptr;
  for (int i = 0; i < attrs->count; i++) {
    const calcdef_attr_t* a = &attrs->list[i];
    if (is(a->name, "digits")) {
      digits = a;
    } else if (is(a->name, "segments")) {
      segments = a;
    } else {
      report_warning("unknown attribute '%s' in lcd element\n", a->name);
    }
  }
  // The map belongs to the whole definition and not to a chip, so a second lcd element is refused
  // even under another chip.
  if (c->lcd_map) {
    calcdef_set_error(c, "duplicate LCD map\n");
    return false;
  }
  if (!digits) {
    calcdef_set_error(c, "lcd element doesn't have digits attribute\n");
    return false;
  }
  if (digits->number > CALCDEF_MAX_LCD_DIGITS) {
    calcdef_set_error(c, "lcd element has invalid digits attribute %d\n", (int)digits->number);
    return false;
  }
  if (!segments) {
    calcdef_set_error(c, "lcd element doesn't have segments attribute\n");
    return false;
  }
  if (segments->number > CALCDEF_MAX_LCD_SEGMENTS) {
    calcdef_set_error(c, "lcd element has invalid segments attribute %d\n", (int)segments->number);
    return false;
  }
  size_t entries = (size_t)digits->number * (size_t)segments->number;
  c->lcd_map = (int16_t*)alloc_zeroed(entries * sizeof(int16_t));
  // Segments that are never listed must read as not wired. Zero would not do, since it would mean
  // register 0, bit 0.
  for (size_t i = 0; i < entries; i++) c->lcd_map[i] = -1;
  c->lcd_digits = (uint8_t)digits->number;
  c->lcd_segments = (uint8_t)segments->number;
  // Until a digit element is read there is no current digit, and handle_segment refuses to store
  // anything.
  c->lcd_current_digit = -1;
  return true;
}

static bool handle_digit(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  if (!c->lcd_map) {
    calcdef_set_error(c, "digit element without lcd element\n");
    return false;
  }
  const calcdef_attr_t* digit = calcdef_attr_find(attrs, "digit");
  if (!digit) {
    calcdef_set_error(c, "digit element doesn't have digit attribute\n");
    return false;
  }
  // Digits count from 0, so a display of 12 accepts 0 to 11. The check keeps the index built in
  // handle_segment inside the map.
  if (digit->number >= c->lcd_digits) {
    calcdef_set_error(c, "digit element has invalid digit attribute %d\n", (int)digit->number);
    return false;
  }
  c->lcd_current_digit = (int)digit->number;
  return true;
}

static bool handle_segment(calcdef_t* c, xmlNode*, const calcdef_attrs_t* attrs) {
  if (!c->lcd_map || c->lcd_current_digit < 0) {
    calcdef_set_error(c, "segment element without lcd element\n");
    return false;
  }
  const calcdef_attr_t* segment = calcdef_attr_find(attrs, "segment");
  const calcdef_attr_t* reg = calcdef_attr_find(attrs, "reg");
  const calcdef_attr_t* bit = calcdef_attr_find(attrs, "bit");
  if (!segment) {
    calcdef_set_error(c, "segment element doesn't have segment attribute\n");
    return false;
  }
  if (!reg) {
    calcdef_set_error(c, "segment element doesn't have reg attribute\n");
    return false;
  }
  if (!bit) {
    calcdef_set_error(c, "segment element doesn't have bit attribute\n");
    return false;
  }
  // The segment is a single letter and not a number: "a" gives 0 and "h" gives 7. Longer or empty
  // texts give -1, and characters below 'a' give a negative number, so both are refused by the
  // range test.
  int seg = (segment->value[0] && !segment->value[1]) ? segment->value[0] - 'a' : -1;
  if (seg < 0 || seg >= c->lcd_segments) {
    calcdef_set_error(c, "segment element has invalid segment attribute %d\n", seg);
    return false;
  }
  if (reg->number != 9 && reg->number != 10 && reg->number != -1) {
    calcdef_set_error(c, "segment element has invalid reg attribute %d\n", (int)reg->number);
    return false;
  }
  if (bit->number < -1 || bit->number > 55) {
    calcdef_set_error(c, "segment element has invalid bit attribute %d\n", (int)bit->number);
    return false;
  }
  // Either -1 makes the whole segment unwired. Otherwise register 9 with bit 5 gives 9 * 256 + 5 =
  // 2309, and the largest entry, register 10 with bit 55, is 2615 and fits in 16 bits.
  int16_t entry = (reg->number == -1 || bit->number == -1) ? -1 : (int16_t)(reg->number * 256 + bit->number);
  // The map is stored digit by digit: with 9 segments, segment "c" of digit 2 is entry 2 * 9 + 2 =
  // 20.
  c->lcd_map[c->lcd_current_digit * c->lcd_segments + seg] = entry;
  return true;
}

// --- the table ---

typedef bool (*element_check_fn)(calcdef_t* c, xmlNode* node);

// The handler sees the attributes and fills the entry. The check sees only the record and the
// node, and can therefore judge values together whatever order they came in.
struct element_reader_t {
  const char* name;
  element_handler_fn handler;
  element_check_fn check;  // or none
};

// An element named in element_places needs a row here as well, because a name without a reader
// makes calcdef_element_read fail.
static const element_reader_t element_readers[] = {
    {"calcdef", handle_calcdef, check_calcdef},
    {"inst_clock", handle_inst_clock, nullptr},
    {"key_scanner", handle_key_scanner, nullptr},
    {"keyboard", handle_keyboard, nullptr},
    {"key", handle_key, nullptr},
    {"switch", handle_switch, nullptr},
    {"switch_pos", handle_switch_pos, nullptr},
    {"flag", handle_flag, nullptr},
    {"hybrid", handle_nothing, nullptr},
    {"part_info", handle_nothing, nullptr},
    {"vendor_name", handle_nothing, nullptr},
    {"part_number", handle_nothing, nullptr},
    {"date_code", handle_nothing, nullptr},
    {"chip", handle_chip, check_chip},
    {"memory", handle_memory, check_memory},
    {"loc", handle_loc, nullptr},
    {"chargen", handle_chargen, nullptr},
    {"char", handle_char, check_char},
    {"lcd", handle_lcd, nullptr},
    {"digit", handle_digit, nullptr},
    {"segment", handle_segment, nullptr},
};

bool calcdef_element_read(calcdef_t* calcdef, xmlNode* node, const calcdef_attrs_t* attrs) {
  const char* name = (const char*)node->name;
  for (const element_reader_t& e : element_readers) {
    if (!is(e.name, name)) continue;
    if (!e.handler(calcdef, node, attrs)) return false;
    // The check follows its handler at once, while the new entry is still at the front of its
    // list. Reading a child or sibling in between could put another entry there.
    return !e.check || e.check(calcdef, node);
  }
  return false;
}
