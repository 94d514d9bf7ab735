/*
 * Simulates a calculator just far enough for key-driven tools to be tested against it. A key
 * request records the key and the cycle it went down; the processor's cycle function later hands
 * it to take_key, which collects keys in a buffer until they form a command or a complete step.
 * Steps are packed into RAM registers, and display() builds its text from those registers, the
 * pointer and the typed number. The simulator's processor record points back to its
 * test_keycalc_t, and the callback table receives the same object as owner, so both sides work on
 * one state.
 */
#include "programs/keyrun/testsupport/test_keycalc.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keymap/keymap.h"

int test_keycalc_shadows_open = 0;

namespace {

// A key must stay down for TAKE_AFTER cycles before it is taken. RAM_REGS bounds the register
// accessors, and register 0 holds no step, which leaves 63 for programs.
enum { RAM_REGS = 64, TAKE_AFTER = 8, RATE = 10000 };

struct keycalc_cpu_t {
  // Null from the processor's creation until the constructor links it, so cpu_cycle tests it
  // before use.
  test_keycalc_t* owner;
  uint32_t pointer;
  uint64_t ram[RAM_REGS];
};

// Publishes the step pointer as a named chip register, so code that looks through chip descriptors
// can find it without knowing this struct.
const register_descriptor_t cpu_registers[] = {
    {"pointer", 32, 1, 16, offsetof(keycalc_cpu_t, pointer), 4, nullptr, nullptr, 0},
};

const chip_descriptor_t cpu_descriptor = {
    .name = "Keycalc CPU", .kind = CHIP_KIND_UNKNOWN, .register_count = 1, .registers = cpu_registers};

struct keycalc_lcd_t {
  uint32_t ann;
  uint32_t enable;
};

const register_descriptor_t lcd_registers[] = {
    {"ann", 12, 1, 16, offsetof(keycalc_lcd_t, ann), 4, nullptr, nullptr, 0},
    {"enable", 1, 1, 16, offsetof(keycalc_lcd_t, enable), 4, nullptr, nullptr, 0},
};

const chip_descriptor_t lcd_descriptor = {
    .name = "Coconut LCD", .kind = CHIP_KIND_COCONUT_LCD, .register_count = 2, .registers = lcd_registers};

// Takes the first chip record to be the processor's. The constructor installs that record before
// the LCD's, and this order has to stay.
keycalc_cpu_t* cpu_of(sim_t* sim) { return (keycalc_cpu_t*)sim->first_chip->data; }

void take_key(test_keycalc_t* t, int32_t code);

bool cpu_new(sim_t* sim) {
  install_chip_record(sim, nullptr, &cpu_descriptor, alloc_zeroed(sizeof(keycalc_cpu_t)));
  return true;
}
void cpu_free(sim_t*) {}
bool cpu_cycle(sim_t* sim) {
  test_keycalc_t* t = cpu_of(sim)->owner;
  // Models sleep: with no key down and 300 cycles gone since the last key change, the call
  // succeeds but time stands still. Callers that wait for the cycle count to advance would wait
  // forever. Pressing a key sets key_down and so starts the count again.
  if (t && t->sleeps && t->key_down == INT32_MIN && sim->cycle_count - t->key_change_cycle >= 300) return true;
  sim->cycle_count++;
  // A key pressed at cycle 100 is taken when the count reaches 108. key_taken keeps a held key
  // from being taken twice, and a key released earlier is lost because key_down is reset.
  if (t && t->key_down != INT32_MIN && !t->key_taken && sim->cycle_count - t->key_down_at >= TAKE_AFTER) {
    t->key_taken = true;
    take_key(t, t->key_down);
  }
  return true;
}
int cpu_max_ram(sim_t*) { return RAM_REGS; }
bool cpu_ram_present(sim_t*, int a) { return a >= 0 && a < RAM_REGS; }
bool cpu_read_ram(sim_t* sim, int a, uint64_t* v) {
  if (a < 0 || a >= RAM_REGS) return false;
  *v = cpu_of(sim)->ram[a];
  return true;
}
bool cpu_write_ram(sim_t* sim, int a, const uint64_t* v) {
  if (a < 0 || a >= RAM_REGS) return false;
  cpu_of(sim)->ram[a] = *v;
  return true;
}
// One cycle is one whole instruction here, as both entries of the table run cpu_cycle, so the
// processor is at a boundary at any time.
bool cpu_boundary(sim_t*) { return true; }

const processor_ops_t cpu_ops = {
    .new_processor = cpu_new,
    .free_processor = cpu_free,
    .execute_cycle = cpu_cycle,
    .execute_instruction = cpu_cycle,
    .get_max_ram_addr = cpu_max_ram,
    .get_ram_address_present = cpu_ram_present,
    .read_ram = cpu_read_ram,
    .write_ram = cpu_write_ram,
    .at_instruction_boundary = cpu_boundary,
};

bool is_25(const test_keycalc_t* t) { return t->model == "25"; }
bool is_95c(const test_keycalc_t* t) { return t->model == "95c"; }

// The HP-95C's slots: the packed-BCD sizes of A to D, the steps one a
// register from register 19 on, slot after slot.
const int slot_size_registers[4] = {49, 50, 57, 60};
// Reads three BCD digits, so 0x198 gives 1 * 100 + 9 * 10 + 8 = 198. Digits above 9 are not
// refused here: 0x0A1 counts as 101.
int slot_size(const test_keycalc_t* t, int slot) {
  uint64_t v = t->ram(slot_size_registers[slot]);
  return (int)((v >> 8) & 0xF) * 100 + (int)((v >> 4) & 0xF) * 10 + (int)(v & 0xF);
}
// step counts from 1. With sizes 2, 3, 0 and 1, step 1 of slot 3 is register 19 + 2 + 3 + 0 = 24.
// The result can lie past the last register, which ram() answers with 0.
int slot_register(const test_keycalc_t* t, int slot, int step) {
  int r = 19 + step - 1;
  for (int s = 0; s < slot; s++) r += slot_size(t, s);
  return r;
}

std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> out;
  std::string word;
  // The loop also handles the terminating zero, so that the last word is stored before the return.
  // Null text counts as empty.
  for (const char* p = text ? text : "";; p++) {
    if (*p && *p != ' ') {
      word += *p;
      continue;
    }
    if (!word.empty()) out.push_back(word);
    word.clear();
    if (!*p) return out;
  }
}

// A single digit or "." is looked up in the keymap, while longer words are read as key codes. "5"
// therefore means the key for digit 5, and "31" means code 31.
std::vector<int32_t> codes_of(const test_keycalc_t* t, const char* keys) {
  std::vector<int32_t> out;
  for (const std::string& w : words_of(keys)) {
    if (w == ".")
      out.push_back(keymap_decimal_point_code(t->map));
    else if (w.size() == 1 && w[0] >= '0' && w[0] <= '9')
      out.push_back(keymap_digit_code(t->map, w[0] - '0'));
    else
      out.push_back(atoi(w.c_str()));
  }
  return out;
}

int digit_of(const test_keycalc_t* t, int32_t code) {
  for (int d = 0; d <= 9; d++)
    if (keymap_digit_code(t->map, d) == code) return d;
  return -1;
}

// True for a proper prefix only: equal sequences do not count, since a complete sequence has to
// act and not wait. The size test also keeps std::equal within b.
bool is_prefix_of(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
  return a.size() < b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool is_operator(int32_t code, bool hp25) {
  return hp25 ? (code == 41 || code == 51 || code == 61 || code == 71) : (code == 10 || code == 20 || code == 30 || code == 40);
}

// Keys a step needs once its first keys are known.
size_t keys_needed(const test_keycalc_t* t, const std::vector<int32_t>& b) {
  bool hp25 = is_25(t);
  // The buffer must not be empty. The answer can grow as keys arrive, so take_key asks again after
  // every key of an unfinished step.
  int32_t k = b[0];
  if (hp25) {
    if (k == 13) return 3;
    if (k == 14 || k == 15 || k == 24) return 2;
    // With 23 alone the answer is 2. If the second key is an operator, as in 23 51, it rises to 3;
    // otherwise the step is complete.
    if (k == 23) return b.size() >= 2 && is_operator(b[1], true) ? 3 : 2;
    return 1;
  }
  if (k == 22 || k == 32 || k == 45 || k == 43) return 2;
  if (k == 42) return b.size() >= 2 && b[1] == 21 ? 3 : 2;
  if (k == 44) return b.size() >= 2 && is_operator(b[1], false) ? 3 : 2;
  return 1;
}

// The codes a step shows: digit keys as their digits, the 25's GTO address as one two-digit code.
std::vector<int32_t> shown_codes(const test_keycalc_t* t, const std::vector<int32_t>& b) {
  std::vector<int32_t> out;
  // The digit keys for 0 and 7 after 13 become {13, 7}, a single address.
  if (is_25(t) && b[0] == 13 && b.size() == 3) {
    out = {13, digit_of(t, b[1]) * 10 + digit_of(t, b[2])};
    return out;
  }
  for (int32_t k : b) {
    int d = digit_of(t, k);
    out.push_back(d >= 0 ? d : k);
  }
  return out;
}

// Stores one byte per code, lowest byte first, with 128 added so that code 0 differs from an
// unused byte. {45, 1} becomes bytes 0xAD and 0x81, the value 0x81AD. Codes after the seventh are
// dropped, and a code of -128 would read back as the end.
uint64_t pack(const std::vector<int32_t>& codes) {
  uint64_t v = 0;
  for (size_t i = 0; i < codes.size() && i < 7; i++) v |= (uint64_t)(uint8_t)(codes[i] + 128) << (8 * i);
  return v;
}

// Reverses pack and stops at the first zero byte, so an empty register yields no codes.
std::vector<int32_t> unpack(uint64_t v) {
  std::vector<int32_t> out;
  for (int i = 0; i < 7; i++) {
    uint8_t b = (uint8_t)(v >> (8 * i));
    if (!b) break;
    out.push_back((int32_t)b - 128);
  }
  return out;
}

// Finds the highest non-zero register, so empty registers below it still count as part of the
// program. Returns 0 for an empty memory.
int32_t last_step(const test_keycalc_t* t) {
  int32_t last = 0;
  for (int i = 1; i < RAM_REGS; i++)
    if (t->ram(i)) last = i;
  return last;
}

void clear_memory(test_keycalc_t* t) {
  keycalc_cpu_t* c = cpu_of(t->calc.sim);
  memset(c->ram, 0, sizeof c->ram);
  c->pointer = 0;
}

void take_run_key(test_keycalc_t* t, int32_t code) {
  bool hp25 = is_25(t);
  int d = digit_of(t, code);
  if (d >= 0) {
    t->entry += (char)('0' + d);
  } else if (code == keymap_decimal_point_code(t->map)) {
    t->entry += '.';
  } else if (code == (hp25 ? 32 : 16)) {
    t->negative = !t->negative;
  } else if (code == (hp25 ? 31 : 36)) {
    // Printing leaves the entry and its sign as they are, so digits typed afterwards extend the
    // same number.
    if (t->prints) {
      std::string line(t->negative ? "-" : "");
      line.append(t->entry.empty() ? "0" : t->entry.c_str());
      t->printed.push_back(line);
    }
  } else if (code == (hp25 ? 34 : 35)) {
    t->entry.clear();
    t->negative = false;
  }
}

// The HP-95C in PRGM: GTO . and a slot key go to its step 0, SST steps
// through the slot and back to 0.
void take_key_95c(test_keycalc_t* t, int32_t code) {
  keycalc_cpu_t* c = cpu_of(t->calc.sim);
  // Keys pressed in RUN are already recorded in taken but have no other effect on this model.
  if (!t->prgm()) return;
  t->buffer.push_back(code);
  const std::vector<int32_t> top = {63, 66};
  // Codes 31 to 34 select slots 0 to 3, so 63 66 33 shows program C at its step 0.
  if (t->buffer.size() == 3 && std::equal(top.begin(), top.end(), t->buffer.begin()) && code >= 31 && code <= 34) {
    t->slot = (int)(code - 31);
    c->pointer = 0;
  } else if (is_prefix_of(t->buffer, {63, 66, 31})) {
    // Keeps 63, or 63 66, waiting for the next key. The 31 stands in for any slot key, because a
    // proper prefix never reaches the third position.
    return;
  } else if (code == 54) {
    // In a slot of three steps the pointer goes 0, 1, 2, 3 and back to 0; in an empty slot it
    // stays at 0.
    c->pointer = (int)c->pointer + 1 > slot_size(t, t->slot) ? 0 : c->pointer + 1;
  }
  t->buffer.clear();
}

// Processes one key. The order matters: the key is recorded first, even if the calculator is off
// or showing an error, then whole commands are matched, then unfinished commands wait, and what
// remains is a number key in RUN or part of a step in PRGM.
void take_key(test_keycalc_t* t, int32_t code) {
  sim_t* sim = t->calc.sim;
  t->taken.push_back(code);
  t->last_key_cycle = sim->cycle_count;
  // The key that reaches the limit is still processed below after the stop is requested.
  if (t->stop_after_keys >= 0 && (int)t->taken.size() >= t->stop_after_keys) sim_stop(sim);
  if (is_95c(t)) return take_key_95c(t, code);
  bool hp25 = is_25(t);
  // INT32_MIN is the mark for no key, so no key press turns a switched-off 25 on.
  const int32_t on_key = hp25 ? INT32_MIN : 41;
  if (!t->on) {
    if (code == on_key) t->on = true;
    return;
  }
  if (!t->desc) return;  // a keyboard without program memory only takes keys
  // The clearing key ends the error and is used up by doing so; other keys are ignored while the
  // error shows.
  if (t->error) {
    if (code == (hp25 ? 34 : 35)) t->error = false;
    return;
  }
  t->buffer.push_back(code);
  const std::vector<int32_t> toggle = codes_of(t, t->desc->toggle_keys), top = codes_of(t, t->desc->top_keys),
                             clear = codes_of(t, t->desc->clear_keys), sst = codes_of(t, t->desc->sst_keys);
  const bool prgm = t->prgm();
  // The top sequence works in just one mode: with top_in_run set it is accepted in RUN, without it
  // in PRGM.
  const bool top_here = (t->desc->top_in_run != 0) != prgm;
  keycalc_cpu_t* c = cpu_of(sim);
  if (!toggle.empty() && t->buffer == toggle) {
    t->prgm_toggled = !t->prgm_toggled;
    t->buffer.clear();
    return;
  }
  if (top_here && t->buffer == top) {
    c->pointer = 0;
    t->buffer.clear();
    return;
  }
  if (prgm && t->buffer == clear) {
    clear_memory(t);
    t->buffer.clear();
    return;
  }
  if (prgm && t->buffer == sst) {
    int32_t next = (int32_t)c->pointer + 1;
    // The 25 steps through its whole capacity, empty steps included. The other models wrap after
    // the last used step, so a three-step program goes from 3 to 0.
    int32_t end = hp25 ? t->desc->capacity : last_step(t);
    c->pointer = (uint32_t)(next > end ? 0 : next);
    t->buffer.clear();
    return;
  }
  // Has to come before the step is stored. A longer top sequence that starts with 22 would
  // otherwise count as a complete step at its second key and overwrite memory.
  if (is_prefix_of(t->buffer, toggle) || (top_here && is_prefix_of(t->buffer, top)) ||
      (prgm && is_prefix_of(t->buffer, clear)))
    return;
  if (!prgm) {
    // Just a lone key counts as input. If 43 was waiting as the start of a toggle and a digit
    // follows, both are dropped and the entry stays unchanged.
    if (t->buffer.size() == 1) take_run_key(t, code);
    t->buffer.clear();
    return;
  }
  if (t->buffer.size() < keys_needed(t, t->buffer)) return;
  std::vector<int32_t> shown = shown_codes(t, t->buffer);
  int32_t step = (int32_t)c->pointer + 1;
  // Alters the last code to make verification fail, and 99 wraps to 0. The default of 0 matches
  // nothing, since step is at least 1.
  if (step == t->corrupt_step) shown.back() = (shown.back() + 1) % 100;
  // A step overwrites its register and moves nothing along. After register 63 further steps are
  // dropped and the pointer stays.
  if (step < RAM_REGS) {
    c->ram[step] = pack(shown);
    c->pointer = (uint32_t)step;
  }
  t->buffer.clear();
}

test_keycalc_t* owner_of(void* owner) { return (test_keycalc_t*)owner; }

void op_key(void* owner, int32_t code, bool down) {
  test_keycalc_t* t = owner_of(owner);
  // Both press and release restart the 300-cycle wait of the sleep model.
  t->key_change_cycle = t->calc.sim->cycle_count;
  if (down) {
    t->key_down = code;
    t->key_down_at = t->calc.sim->cycle_count;
    t->key_taken = false;
  } else {
    t->key_down = INT32_MIN;
  }
}
const char* op_display(void* owner) {
  // The returned pointer has to outlive this call, so the text is kept per thread; the next call
  // on the same thread replaces it, even for another calculator.
  static thread_local std::string shown;
  shown = owner_of(owner)->display();
  return shown.c_str();
}
const char* op_model(void* owner) { return owner_of(owner)->model.c_str(); }
bool op_has_button(void* owner, int32_t code) {
  test_keycalc_t* t = owner_of(owner);
  // Undoes the offset of 100 that lack_button added: code 31 is stored as 131.
  for (int32_t m : std::vector<int32_t>(t->missing_buttons.begin(), t->missing_buttons.end()))
    if (m - 100 == code) return false;
  for (int i = 0; t->map && i < t->map->entry_count; i++)
    if (t->map->entries[i].code == code) return true;
  return is_95c(t) && code == 66;  // the skin's decimal point, which the built-in map leaves to it
}
bool op_has_switch(void* owner, int n) {
  test_keycalc_t* t = owner_of(owner);
  return t->has_switches && ((is_25(t) && (n == 0 || n == 1)) || (is_95c(t) && n == 2));
}
int op_switch_default(void*, int) { return 1; }
void op_release(void* owner) { owner_of(owner)->key_down = INT32_MIN; }
bool op_card_busy(void* owner) { return owner_of(owner)->card_busy; }
uint32_t op_rate(void*) { return RATE; }
// Creates a separate calculator of the same model in its starting state; registers, pointer and
// mode are not copied here. The shadow's owner is the new object, which op_shadow_close uses to
// delete it, so opens and closes must pair up.
bool op_shadow_open(void* owner, key_calc_t* shadow) {
  test_keycalc_t* s = new test_keycalc_t(owner_of(owner)->model.c_str());
  *shadow = s->calc;
  test_keycalc_shadows_open++;
  return true;
}
void op_shadow_close(key_calc_t* shadow) {
  delete owner_of(shadow->owner);
  *shadow = key_calc_t{};
  test_keycalc_shadows_open--;
}
int op_printed_count(void* owner) { return (int)owner_of(owner)->printed.size(); }
bool op_printed_text(void* owner, int index, char* out, size_t size) {
  test_keycalc_t* t = owner_of(owner);
  if (index < 0 || index >= (int)t->printed.size()) return false;
  snprintf(out, size, "%s", t->printed[(size_t)index].c_str());
  return true;
}
const uint64_t* op_display_words(void* owner) { return owner_of(owner)->display_words; }
bool op_radix(void* owner, char* separator, uint8_t* alpha) {
  test_keycalc_t* t = owner_of(owner);
  *separator = t->separator;
  *alpha = t->alpha;
  return t->radix_readable;
}
bool op_key_held(void* owner) { return owner_of(owner)->key_held; }
double op_speed(void* owner) { return owner_of(owner)->speed; }
// INT32_MIN means that the character has no key. The missing list is checked first, so a test can
// take away even a digit. Character 13 is looked up under a different key name on the 11c.
int32_t op_scancode_key(void* owner, int ch) {
  test_keycalc_t* t = owner_of(owner);
  if (ch > 0 && t->missing_scancodes.find((char)ch) != std::string::npos) return INT32_MIN;
  if (ch >= '0' && ch <= '9') return keymap_digit_code(t->map, ch - '0');
  if (ch == '.') return keymap_decimal_point_code(t->map);
  if (ch == 'c') return keymap_code_by_name(t->map, "CHS");
  if (ch == 'e') return keymap_code_by_name(t->map, "EEX");
  if (ch == 13) return keymap_code_by_name(t->map, t->model == "11c" ? "ENTER" : "ENTER↑");
  return INT32_MIN;
}

const key_calc_ops_t test_ops = {
    .key = op_key,
    .display_text = op_display,
    .display_words = op_display_words,
    .model = op_model,
    .has_button = op_has_button,
    .has_switch = op_has_switch,
    .switch_default = op_switch_default,
    .release_all_keys = op_release,
    .card_busy = op_card_busy,
    .instruction_rate = op_rate,
    .shadow_open = op_shadow_open,
    .shadow_close = op_shadow_close,
    .printed_count = op_printed_count,
    .printed_text = op_printed_text,
    .radix_state = op_radix,
    .key_held = op_key_held,
    .speed = op_speed,
    .scancode_key = op_scancode_key,
};

}  // namespace

// The processor must exist before its owner can be linked, and the link and RUN switches are set
// before the simulator starts. A model without a program description leaves desc null, and
// take_key then just records keys.
test_keycalc_t::test_keycalc_t(const char* model_name) : model(model_name) {
  desc = keycode_model_find(model_name);
  map = keymap_model_find(model_name);
  sim_t* sim = sim_alloc(is_25(this) ? ARCH_WOODSTOCK : ARCH_NUT, &cpu_ops);
  sim->ops->new_processor(sim);
  sim->platform = is_25(this)                   ? PLATFORM_WOODSTOCK
                  : is_95c(this)                ? PLATFORM_TOPCAT
                  : model.rfind("41", 0) == 0 ? PLATFORM_COCONUT
                                                : PLATFORM_VOYAGER;
  if (sim->platform == PLATFORM_COCONUT) {
    keycalc_lcd_t* lcd = (keycalc_lcd_t*)alloc_zeroed(sizeof(keycalc_lcd_t));
    lcd->enable = 1;
    install_chip_record(sim, nullptr, &lcd_descriptor, lcd);
    lcd_ann = &lcd->ann;
    lcd_enable = &lcd->enable;
  }
  cpu_of(sim)->owner = this;
  sim->switches[1] = 1;  // RUN
  sim->switches[2] = 1;  // the HP-95C's RUN
  sim_start(sim);
  calc = key_calc_t{sim, this, &test_ops};
}

test_keycalc_t::~test_keycalc_t() { sim_quit(calc.sim); }

bool test_keycalc_t::prgm() const {
  if (is_95c(this)) return calc.sim->switches[2] == 0;
  return is_25(this) ? calc.sim->switches[1] == 0 : prgm_toggled;
}

int32_t test_keycalc_t::pointer() const { return (int32_t)cpu_of(calc.sim)->pointer; }
void test_keycalc_t::set_pointer(int32_t step) { cpu_of(calc.sim)->pointer = (uint32_t)step; }

// Out-of-range registers read as 0, which unpacks to an empty step, so display code can ask for
// one without checking.
uint64_t test_keycalc_t::ram(int n) const { return n >= 0 && n < RAM_REGS ? cpu_of(calc.sim)->ram[n] : 0; }

void test_keycalc_t::lack_button(int32_t code) { missing_buttons.push_back((uint8_t)(code + 100)); }

// Codes are packed as written, without the keymap, so digits are given as the display shows them:
// "13 05" stores {13, 5}. Steps beyond register 63 are dropped.
void test_keycalc_t::store(const std::vector<std::string>& steps, int first) {
  keycalc_cpu_t* c = cpu_of(calc.sim);
  for (size_t i = 0; i < steps.size() && (size_t)first + i < RAM_REGS; i++) {
    std::vector<int32_t> codes;
    for (const std::string& w : words_of(steps[i].c_str())) codes.push_back(atoi(w.c_str()));
    c->ram[(size_t)first + i] = pack(codes);
  }
}

void test_keycalc_t::set_ram(int n, uint64_t value) {
  if (n >= 0 && n < RAM_REGS) cpu_of(calc.sim)->ram[n] = value;
}

std::string test_keycalc_t::step_text(int n) const {
  std::string out;
  for (int32_t code : unpack(ram(n))) {
    char b[8];
    snprintf(b, sizeof b, is_25(this) ? "%02d" : "%d", code);
    if (!out.empty()) out += ' ';
    out += b;
  }
  return out;
}

std::string test_keycalc_t::display() const {
  if (!on) return "";
  if (error) return "Error";
  char b[64];
  if (prgm() && is_95c(this)) {
    int32_t p = pointer();
    snprintf(b, sizeof b, "%c-%03d", 'A' + slot, p);
    std::string text = b;
    if (p > 0)
      for (int32_t code : unpack(ram(slot_register(this, slot, p)))) {
        snprintf(b, sizeof b, " %d", code);
        text += b;
      }
    return text;
  }
  if (prgm()) {
    int32_t p = pointer();
    if (p == 0) return is_25(this) ? "00" : "000-";
    std::vector<int32_t> codes = unpack(ram(p));
    // An empty step on the 25 shows as 13 00, so at step 7 the display reads "07- 13 00".
    if (codes.empty() && is_25(this)) codes = {13, 0};
    std::string text;
    snprintf(b, sizeof b, is_25(this) ? "%02d-" : "%03d-", p);
    text = b;
    for (size_t i = 0; i < codes.size(); i++) {
      snprintf(b, sizeof b, is_25(this) ? " %02d" : (i ? ",%d" : "%d"), codes[i]);
      text += b;
    }
    return text;
  }
  std::string number = entry.empty() ? "0" : entry;
  // Until format_delay cycles have passed since the last key, "12" shows as typed; then it becomes
  // "12.00" on the 25 and "12.0000" elsewhere. A number with a point stays unpadded.
  bool formatted = calc.sim->cycle_count - last_key_cycle >= format_delay;
  if (formatted && number.find('.') == std::string::npos) number += is_25(this) ? ".00" : ".0000";
  std::string shown(negative ? "-" : "");
  shown.append(number);
  return shown;
}
