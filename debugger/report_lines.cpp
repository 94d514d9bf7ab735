/*
 * Writes the lines of a text report into a caller's buffer and finds the registers and labels
 * behind them. The line writers end in report_appendf, which moves a shared position forward, so
 * calls in sequence build one text and stop adding once it is full. Named registers are looked up
 * by name to get an index and then read by element; a register made of single bits can also be
 * read or stored as one integer. A register line is left out when its register cannot be read. RAM
 * labels depend on platform and model and come with flags that say how to print the value.
 */
#include "debugger/report_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/debug/debug_facts.h"
#include "core/sim/sim.h"
#include "debugger/cpu_report.h"
#include "debugger/voyager_display.h"

void report_appendf(char* buffer, size_t size, size_t* position, const char* format, ...) {
  // A position equal to size means the buffer is full, and everything after that is dropped.
  if (!buffer || *position >= size) return;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buffer + *position, size - *position, format, ap);
  va_end(ap);
  // vsnprintf returns the length it wanted, not what it wrote. With size 100 and position 90, a
  // 12-character text is cut, and since 12 >= 10 the position becomes 100. The buffer still ends
  // in a zero byte.
  if (n < 0) return;
  *position = (size_t)n >= size - *position ? size : *position + (size_t)n;
}

// value may be null when the caller wants to know only whether the register can be read. On
// failure *value is left untouched.
bool named_register_element(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value) {
  if (!sim || !chip) return false;
  int reg = sim_find_chip_register(sim, chip, name);
  uint64_t v = 0;
  if (reg < 0 || !sim_read_register(sim, chip, reg, element, &v)) return false;
  if (value) *value = v;
  return true;
}

void report_named_hex_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip, const char* name,
                           const char* suffix) {
  uint64_t v;
  if (!named_register_element(sim, chip, name, 0, &v)) return;
  // Fourteen hex digits show a full 56-bit register with its leading zeros.
  report_appendf(buffer, size, position, "  %s[%d] = 0x%014llX%s\r\n", name, 0, (unsigned long long)v,
                 suffix ? suffix : "");
}

void report_named_element_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip,
                               const char* name, int element, int base, const char* suffix) {
  uint64_t v;
  if (!named_register_element(sim, chip, name, element, &v)) return;
  char text[32];
  // Any base other than 8 and 2 prints as hex.
  snprintf(text, sizeof text, base == 8 ? "%llo" : base == 2 ? "%llu" : "%llX", (unsigned long long)v);
  report_appendf(buffer, size, position, "  %s[%d] = %s%s\r\n", name, element, text, suffix ? suffix : "");
}

void report_named_bits_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip,
                            const char* name, const char* prefix) {
  int reg = sim && chip ? sim_find_chip_register(sim, chip, name) : -1;
  const register_descriptor_t* info = reg >= 0 ? sim_get_register_info(sim, chip, reg) : nullptr;
  uint64_t v;
  // The width check keeps the shifts below valid and the text within bits, which has room for 64
  // digits and the end mark.
  if (!info || info->width < 1 || info->width > 64 || !named_register_element(sim, chip, name, 0, &v)) return;
  char bits[65];
  int w = info->width;
  // The highest bit comes first: with width 4, the value 5 gives 0101.
  for (int i = 0; i < w; i++) bits[i] = (v >> (w - 1 - i)) & 1 ? '1' : '0';
  bits[w] = 0;
  report_appendf(buffer, size, position, "  %s[0] (%s%d..%s0) = %s\r\n", name, prefix, w - 1, prefix, bits);
}

// raw takes precedence over as_number, and alpha_ok matters only when neither is set.
void report_register_line(char* buffer, size_t size, size_t* position, const char* label, sim_t* sim, int n,
                          bool alpha_ok, bool as_number, bool raw) {
  uint64_t v;
  if (!sim || !sim_read_ram(sim, n, &v)) return;
  char text[72];
  if (raw)
    snprintf(text, sizeof text, "raw 0x%014llX", (unsigned long long)v);
  else if (as_number)
    bcd_register_text(v, text);
  else
    hp_register_text(v, alpha_ok, text);
  report_appendf(buffer, size, position, "  %-7s %s  (register 0x%03X)\r\n", label, text, (unsigned)n);
}

void report_value_line(char* buffer, size_t size, size_t* position, const char* label, uint64_t value,
                       const char* suffix) {
  char text[72];
  hp_register_text(value, false, text);
  report_appendf(buffer, size, position, "  %-7s %s%s\r\n", label, text, suffix ? suffix : "");
}

// Rebuilds X from the lit display segments, so it has just the digits shown and not the register's
// full precision.
void report_display_x_line(char* buffer, size_t size, size_t* position, const debug_target_t* target) {
  static const uint8_t digit_patterns[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
  // A cell can add two characters, its digit and its point, so text must hold twice
  // SIM_DISPLAY_WORDS plus the end mark.
  char text[40];
  size_t n = 0;
  // Without a target or display words there are no cells, and the line shows an empty X.
  int cells = target && target->display_words ? target->display_digits : 0;
  if (cells > SIM_DISPLAY_WORDS) cells = SIM_DISPLAY_WORDS;
  for (int i = 0; i < cells; i++) {
    uint64_t word = target->display_words[i];
    unsigned pattern = (unsigned)(word & 0x7F);
    // A pattern that matches no digit, blank or minus stays a question mark.
    char c = '?';
    if (pattern == 0) c = ' ';
    if (pattern == 64) c = '-';
    for (int d = 0; d < 10; d++)
      if (digit_patterns[d] == pattern) c = (char)('0' + d);
    // A cell with just its point lit adds only the point; an entirely dark cell adds a space.
    if (pattern != 0 || !(word & 0x80)) text[n++] = c;
    if (word & 0x80) text[n++] = '.';
  }
  text[n] = 0;
  char* start = text;
  while (*start == ' ') start++;
  size_t len = strlen(start);
  while (len && start[len - 1] == ' ') start[--len] = 0;
  report_appendf(buffer, size, position, "  X       \"%s\"  (display, rounded)\r\n", start);
}

namespace {

// The 10C keeps its stack near the top of RAM, with Y in 252 and Last X in 255; the other models
// have Y in 0.
const voyager_model_t voyager_models[] = {
    {"10C", 252, 255, 1, 0},         {"11C", 0, 3, 4, 0},  {"12C", 0, 234, 4, 0},
    {"12C-improved", 0, 234, 4, 0},  {"15C", 0, 19, 4, 0}, {"15C-CE", 0, 19, 4, 0},
    {"15C-192", 0, 19, 4, 0},        {"16C", 0, 3, 4, 1},  {"16C-extended", 0, 3, 4, 1},
    {"16C-plus", 0, 3, 4, 1},
};

}  // namespace

// The model name must match exactly, so each variant needs its own row. The result points into the
// static table.
const voyager_model_t* voyager_model_lookup(sim_t* sim) {
  const char* model = sim && sim->calcdef ? calcdef_get_model(sim->calcdef) : nullptr;
  if (!model) return nullptr;
  for (const voyager_model_t& m : voyager_models)
    if (strcmp(m.model, model) == 0) return &m;
  return nullptr;
}

// The three flags are cleared first, so every early return leaves them false. All three pointers
// must be valid.
const char* ram_register_label(sim_t* sim, int n, bool* alpha_ok, bool* display_copy, bool* raw) {
  *alpha_ok = *display_copy = *raw = false;
  if (!sim) return nullptr;
  const char* model = sim->calcdef ? calcdef_get_model(sim->calcdef) : nullptr;
  const debug_facts_t* facts = debug_facts_of(sim);
  // Where the facts bring a label table it is final: a register not listed has no label, and the
  // rules below are not tried. A null model ends the table.
  if (facts->ram_register_labels && model) {
    for (const ram_register_label_t* l = facts->ram_register_labels; l->model; l++)
      if (strcmp(model, l->model) == 0 && n == l->reg) return l->label;
    return nullptr;
  }
  if (!facts->nut_ram_labels) return nullptr;
  if (sim->platform == PLATFORM_COCONUT) {
    static const char* const stack[5] = {"T", "Z", "Y", "X", "Last X"};
    // On the HP-41 just the five stack registers are named; of these X and Last X may be printed
    // as ALPHA text.
    if (n < 0 || n > 4) return nullptr;
    *alpha_ok = n >= 3;
    return stack[n];
  }
  const voyager_model_t* row = voyager_model_lookup(sim);
  if (!row) return nullptr;
  *raw = row->wide != 0;
  if (n == row->x_display_register) {
    *display_copy = true;
    return "X display";
  }
  if (n == row->last_x_register) return row->wide ? "Last X (low)" : "Last X";
  static const char* const narrow[3] = {"Y", "Z", "T"};
  static const char* const wide[3] = {"Y (low)", "Z (low)", "T (low)"};
  // Y, Z and T follow each other upwards: on the 10C, register 253 gives k = 1, which is Z.
  int k = n - row->y_register;
  if (k >= 0 && k < 3) return row->wide ? wide[k] : narrow[k];
  *raw = false;
  // raw has been reset by now, so it is true only together with a label.
  return nullptr;
}

namespace {

// Returns a descriptor only for a register of 2 to 64 one-bit elements, which fit a 64-bit
// integer. *reg is set even when the result is nullptr, so a caller can tell a missing register,
// -1, from an ordinary one.
const register_descriptor_t* bit_elements(sim_t* sim, chip_t* chip, const char* name, int* reg) {
  *reg = sim && chip ? sim_find_chip_register(sim, chip, name) : -1;
  const register_descriptor_t* info = *reg >= 0 ? sim_get_register_info(sim, chip, *reg) : nullptr;
  return info && info->width == 1 && info->element_count > 1 && info->element_count <= 64 ? info : nullptr;
}

}  // namespace

// Element i becomes bit i, so elements 0 and 3 set give 9. value must not be null for such a
// register, and it is written only after all elements have been read.
bool named_register_value(sim_t* sim, chip_t* chip, const char* name, uint64_t* value) {
  int reg;
  const register_descriptor_t* bits = bit_elements(sim, chip, name, &reg);
  if (!bits) return named_register_element(sim, chip, name, 0, value);
  uint64_t v = 0;
  for (int i = 0; i < bits->element_count; i++) {
    uint64_t bit = 0;
    if (!sim_read_register(sim, chip, reg, i, &bit)) return false;
    v |= (bit & 1) << i;
  }
  *value = v;
  return true;
}

// The reverse of named_register_value: 9 sets elements 0 and 3 and clears the rest.
bool named_register_store(sim_t* sim, chip_t* chip, const char* name, uint64_t value) {
  int reg;
  const register_descriptor_t* bits = bit_elements(sim, chip, name, &reg);
  if (reg < 0) return false;
  if (!bits) return sim_write_register(sim, chip, reg, 0, &value);
  for (int i = 0; i < bits->element_count; i++) {
    uint64_t bit = (value >> i) & 1;
    // Elements are written one at a time, so a failure here leaves the earlier ones changed.
    if (!sim_write_register(sim, chip, reg, i, &bit)) return false;
  }
  return true;
}
