/*
 * Translates between step codes, key-code texts and the program registers of the Classic processor
 * chip. Registers are found by name on each access, so a chip without them makes the call fail.
 * Program memory holds a top code, a pointer and 100 steps, with marks where the length allows
 * them. Writing puts the pointer right after the top, while reading accepts it at any later place
 * and leaves it out of the codes. The text form is built from what the reader accepts.
 */
#include "programs/hp65/hp65_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/classic/hp65_memory.h"
#include "core/sim/sim.h"

// The program flag that tells the firmware a program was written.
enum { HP65_FLAG_WRITTEN = 5 };

// Codes 39 and 40 repeat the texts of 12 and 3; a text maps back to the lower code.
static const char* const keycode_names[64] = {
    "35 01", "33 04", "03",    "02",    "01",    "33 06", "71",    "35 21", "35",    "35 09", "34",    "33",
    "32",    "35 08", "31",    "34 08", "34 07", "35 07", "06",    "05",    "04",    "34 06", "61",    "34 04",
    "15",    "35 23", "14",    "13",    "12",    "34 05", "11",    "34 03", "34 02", "34 01", "84",    "83",
    "00",    "33 07", "81",    nullptr, nullptr, "35 24", "24",    "23",    "22",    "33 05", "21",    "33 03",
    "33 02", "33 01", "09",    "08",    "07",    "33 08", "51",    "35 22", "44",    nullptr, "43",    "42",
    "35 00", nullptr, "41",    nullptr};

const char* hp65_keycode_name(int code) { return code >= 0 && code < 64 ? keycode_names[code] : nullptr; }

static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Blanks are only remembered as a gap, and one space is written when another character follows, so
// leading and trailing blanks vanish: "  35 \t 01 " becomes "35 01", code 0. Text after the 15th
// kept character is ignored.
int hp65_keycode_index(const char* text) {
  if (!text) return -1;
  char collapsed[HP65_KEYCODE_TEXT_MAX + 1];
  size_t n = 0;
  bool gap = false;
  for (const char* p = text; *p && n < HP65_KEYCODE_TEXT_MAX; p++) {
    if (is_space(*p)) {
      gap = n > 0;
      continue;
    }
    if (gap && n < HP65_KEYCODE_TEXT_MAX) collapsed[n++] = ' ';
    gap = false;
    // The space just added may have taken the last free place, so the limit is tested again.
    if (n < HP65_KEYCODE_TEXT_MAX) collapsed[n++] = *p;
  }
  collapsed[n] = 0;
  // The search runs upward and passes over codes without a name, so "32" gives 12.
  for (int code = 0; code < 64; code++)
    if (keycode_names[code] && strcmp(keycode_names[code], collapsed) == 0) return code;
  return -1;
}

chip_t* classic_cpu_chip(sim_t* sim) {
  for (chip_t* c = sim ? sim_get_next_chip(sim, nullptr) : nullptr; c; c = sim_get_next_chip(sim, c)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, c);
    if (d && d->kind == CHIP_KIND_CLASSIC_CPU) return c;
  }
  return nullptr;
}

static bool reg_read(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value) {
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_read_register(sim, chip, reg, element, value);
}

static bool reg_write(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t value) {
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_write_register(sim, chip, reg, element, &value);
}

bool hp65_read_program(sim_t* sim, uint8_t codes[HP65_STEPS]) {
  chip_t* cpu = classic_cpu_chip(sim);
  uint64_t length = 0, v = 0;
  // An unmarked length must match HP65_LENGTH exactly, and element 0 must hold the top code; the
  // loop below therefore starts at 1.
  if (!cpu || sim_find_chip_register(sim, cpu, "hp65_program") < 0 || !reg_read(sim, cpu, "hp65_length", 0, &length) ||
      (length != HP65_LENGTH && length != HP65_LENGTH_MARKED) || !reg_read(sim, cpu, "hp65_program", 0, &v) ||
      v != HP65_CODE_TOP)
    return false;
  int steps = 0, pointers = 0, marks = 0;
  for (int i = 1; i < (int)length; i++) {
    if (!reg_read(sim, cpu, "hp65_program", i, &v)) return false;
    // Pointer and marks are sorted out before the name test, as they are not steps. A code without
    // a name, or a 101st step, ends in the refusal, so codes is not overrun.
    if (v == HP65_CODE_POINTER) pointers++;
    else if (v == HP65_CODE_MARK) marks++;
    else if (v < 64 && hp65_keycode_name((int)v) && steps < HP65_STEPS) codes[steps++] = (uint8_t)v;
    else return false;
  }
  // The number of marks must equal the entries beyond the unmarked length, which is 0 for an
  // unmarked program.
  return steps == HP65_STEPS && pointers == 1 && marks == (int)length - HP65_LENGTH;
}

// Arguments are checked before the first write, and codes may be null when count is 0. A register
// write that fails later leaves the earlier ones in place. The code values are not checked here,
// so one without a name is stored but makes hp65_read_program fail.
bool apply_hp65_program(sim_t* sim, const uint8_t* codes, int count) {
  chip_t* cpu = classic_cpu_chip(sim);
  if (!cpu || count < 0 || count > HP65_STEPS || (count && !codes)) return false;
  if (!reg_write(sim, cpu, "hp65_program", 0, HP65_CODE_TOP) ||
      !reg_write(sim, cpu, "hp65_program", 1, HP65_CODE_POINTER))
    return false;
  // Step i goes to element i + 2, behind the top and the pointer; the steps after count are
  // cleared so that nothing of an earlier program remains.
  for (int i = 0; i < HP65_STEPS; i++)
    if (!reg_write(sim, cpu, "hp65_program", i + 2, i < count ? codes[i] : 0)) return false;
  // The end register is 1 only when all 100 steps are given: 3 codes write 0 there, 100 codes
  // write 1.
  return reg_write(sim, cpu, "hp65_length", 0, HP65_LENGTH) &&
         reg_write(sim, cpu, "hp65_end", 0, count == HP65_STEPS ? 1 : 0) && reg_write(sim, cpu, "hp65_busy", 0, 0) &&
         reg_write(sim, cpu, "hp65_buffer", 0, HP65_CODE_TOP) &&
         reg_write(sim, cpu, "hp65_flags", HP65_FLAG_WRITTEN, 1);
}

char* hp65_program_text(sim_t* sim) {
  uint8_t codes[HP65_STEPS];
  if (!hp65_read_program(sim, codes)) return nullptr;
  // Code 0 is both the filler and the step "35 01", so zeros at the end are dropped while those
  // between other steps stay: 12, 0, 62 lists three steps.
  int steps = HP65_STEPS;
  while (steps > 0 && codes[steps - 1] == 0) steps--;
  // A step takes at most 6 bytes, as in "35 01" and its newline, so 8 per step and 32 for the
  // header are enough.
  size_t cap = (size_t)steps * 8 + 32;
  char* text = (char*)malloc(cap);
  if (!text) return nullptr;
  size_t n = (size_t)snprintf(text, cap, "PROG %u\n", (unsigned)steps);
  // The names cannot be null here, since hp65_read_program refuses codes without one.
  for (int i = 0; i < steps; i++) n += (size_t)snprintf(text + n, cap - n, "%s\n", hp65_keycode_name(codes[i]));
  return text;
}
