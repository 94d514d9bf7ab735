/*
 * Builds a plain text picture of a running or paused simulator, and separately turns a single
 * 56-bit register into readable text. cpu_state_report sets up one report_t, and the helpers below
 * append to its buffer through the shared position, so the order of calls is the order of the
 * text. After the heading it finds the processor chip, then uses the layout number from the debug
 * facts to pick a pair of writers, one for the processor and one for its stack where there is one.
 * The dump of all chips closes the report. Registers are looked up by name, so one writer serves
 * several related models.
 */
#include "debugger/cpu_report.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/debug/debug_facts.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/nut_code_lines.h"
#include "debugger/report_lines.h"

namespace {

// The cursor that the writers pass along by reference. The position grows with each append, and
// cpu stays null until the heading is out, so helpers that look registers up by name must not run
// before cpu_state_report has set it.
struct report_t {
  char* buffer;
  size_t size;
  size_t position;
  sim_t* sim;
  chip_t* cpu;
};

// Takes the report_t itself, not a pointer, and evaluates it three times, so pass a plain
// variable.
#define OUT(r, ...) report_appendf((r).buffer, (r).size, &(r).position, __VA_ARGS__)

// Indexed by the platform number, so the order must follow the platform enumeration.
// PLATFORM_COUNT fixes the length: a platform added without a name here compiles and leaves a null
// pointer for the heading's %s.
const char* const platform_names[PLATFORM_COUNT] = {"unknown", "classic", "classic_pr", "woodstock", "hawkeye",
                                                    "topcat",  "clyde",   "kiss",       "cricket",   "spice",
                                                    "coconut", "voyager", "kangaroo"};

void hex56(report_t& r, const char* name, const char* suffix = "") {
  report_named_hex_line(r.buffer, r.size, &r.position, r.sim, r.cpu, name, suffix);
}
// The element index comes last here, though the report function wants it before the base, so that
// callers can leave it out for registers with one element.
void element(report_t& r, const char* name, int base, const char* suffix = "", int e = 0) {
  report_named_element_line(r.buffer, r.size, &r.position, r.sim, r.cpu, name, e, base, suffix);
}
void bits(report_t& r, const char* name, const char* prefix) {
  report_named_bits_line(r.buffer, r.size, &r.position, r.sim, r.cpu, name, prefix);
}
// False means the value could not be read. Callers either test the result or set the variable to
// zero first.
bool reg(report_t& r, const char* name, uint64_t* value, int e = 0) {
  return named_register_element(r.sim, r.cpu, name, e, value);
}

const char* inst_state_name(uint64_t state) {
  // The bound of 6 below must grow together with this list, as the state is used directly as the
  // index.
  static const char* const names[] = {"normal",        "then-goto pending", "selftest pending", "long branch pending",
                                      "CX ISA pending", "LDI pending",      "SELPF pending"};
  return state <= 6 ? names[state] : "unknown";
}

void inst_state_line(report_t& r, bool only_when_set) {
  uint64_t state;
  // A processor without this register gets no line at all. With only_when_set, the normal state 0
  // is left out too.
  if (!reg(r, "inst_state", &state) || (only_when_set && state == 0)) return;
  OUT(r, "  inst_state[0] = %llu (%s)\r\n", (unsigned long long)state, inst_state_name(state));
  // The two registers below describe a partly executed instruction, so they are shown only for a
  // nonzero state.
  if (state == 0) return;
  element(r, "first_word", 16, "  (mid-instruction)");
  element(r, "cxisa_addr", 16, "  (mid-instruction)");
}

void nut_section(report_t& r, const debug_target_t* target) {
  OUT(r, "[CPU Nut]\r\n");
  hex56(r, "a", "  (display/work)");
  for (const char* name : {"b", "c", "m", "n"}) hex56(r, name);
  uint64_t g;
  if (reg(r, "g", &g)) OUT(r, "  g[0] = 0x%02llX\r\n", (unsigned long long)g);
  element(r, "p", 16);
  element(r, "q", 16);
  element(r, "q_sel", 2);
  element(r, "fo", 16);
  bits(r, "s", "s");
  element(r, "pc", 16);
  OUT(r, "  return stack (hardware, 4 levels, most recent first)\r\n");
  for (int i = 0; i < 4; i++) element(r, "stack", 16, "", i);
  for (const char* name : {"decimal", "carry", "awake", "key_down"}) element(r, name, 2);
  for (const char* name : {"kb_state", "key_buf", "selpf", "pf_addr", "ram_addr"}) element(r, name, 16);
  // The map is printed only when the chip has the register, as sixteen page:bank pairs on one line
  // such as "0:0 1:0", with the page in hex and the bank counted from 0.
  if (sim_find_chip_register(r.sim, r.cpu, "active_bank") >= 0) {
    OUT(r, "  active_bank[page]: ");
    for (int page = 0; page < 16; page++) {
      // Set anew for each page because the result of the read is ignored; a value from the
      // previous page must not carry over.
      uint64_t bank = 0;
      reg(r, "active_bank", &bank, page);
      OUT(r, "%x:%llu ", (unsigned)page, (unsigned long long)bank);
    }
    OUT(r, "\r\n");
  }
  char text[32];
  // The same small buffer serves three optional lines, and each is appended before the next call
  // overwrites it.
  if (nut_bank_text(target, text, sizeof text)) OUT(r, "  %s\r\n", text);
  if (nut_flag_inputs_text(target, text, sizeof text)) OUT(r, "  %s\r\n", text);
  if (nut_status_text(target, text, sizeof text)) OUT(r, "  %s\r\n", text);
  inst_state_line(r, false);
}

void act_section(report_t& r) {
  OUT(r, "[CPU ACT]\r\n");
  hex56(r, "a", "  (display/work)");
  for (const char* name : {"b", "c", "y", "z", "t", "m1", "m2"}) hex56(r, name);
  element(r, "p", 16);
  element(r, "f", 16, "  (flags)");
  element(r, "decimal", 2);
  element(r, "carry", 2);
  bits(r, "s", "s");
  bits(r, "ext_flag", "f");
  element(r, "bank", 2);
  element(r, "bank2", 2, "  (95C's third bank, D28)");
  element(r, "bank3", 2, "  (95C's fourth bank, D36)");
  element(r, "pc", 8, " (octal)");
  uint64_t sp;
  // Both stack elements appear in storage order, not by age. The heading therefore gives sp, and
  // without a readable sp the whole stack is left out.
  if (reg(r, "sp", &sp)) {
    OUT(r, "  return stack (hardware, 2 levels, sp = %llu)\r\n", (unsigned long long)sp);
    element(r, "stack", 8, "", 0);
    element(r, "stack", 8, "", 1);
  }
  element(r, "del_rom_flag", 2);
  element(r, "del_rom", 8);
  for (const char* name : {"display_enable", "display_14_digit", "key_flag"}) element(r, name, 2);
  for (const char* name : {"key_buf", "crc", "ram_addr"}) element(r, name, 16);
  // The printer registers are read from the processor chip as well, but are listed for this one
  // platform alone.
  if (r.sim->platform == PLATFORM_KISS) {
    OUT(r, "[HP-10 PIK printer] (raw six-bit glyphs)\r\n");
    element(r, "hp10_position", 10);
    element(r, "hp10_lines", 10);
    for (int i = 0; i < 20; i++) element(r, "hp10_buffer", 16, "", i);
  }
  // Unlike the Nut section, this one stays silent while no instruction is pending.
  inst_state_line(r, true);
}

void cricket_section(report_t& r) {
  OUT(r, "[CPU Cricket] (48-bit ACT; algebraic calculator, no RPN stack)\r\n");
  for (const char* name : {"a", "b", "c", "d", "m", "cl", "sw", "al", "dsp"}) hex56(r, name);
  element(r, "pc", 8, " (octal)");
  element(r, "p", 10);
  element(r, "sp", 10);
  OUT(r, "  return stack (hardware, 2 levels)\r\n");
  element(r, "stack", 8, "", 0);
  element(r, "stack", 8, "", 1);
}

void classic_section(report_t& r) {
  OUT(r, "[CPU CTC/ARC]\r\n");
  hex56(r, "a", "  (display/work)");
  for (const char* name : {"b", "c", "d", "e", "f", "m"}) hex56(r, name);
  element(r, "p", 16);
  element(r, "carry", 2);
  bits(r, "s", "s");
  bits(r, "ext_flag", "f");
  // Group and rom start at zero because their reads are not checked; only a missing pc suppresses
  // the line.
  uint64_t group = 0, rom = 0, pc;
  if (reg(r, "pc", &pc)) {
    reg(r, "group", &group);
    reg(r, "rom", &rom);
    // Joins the three parts into one address, 4096 words to a group and 512 to a rom. Group 1, rom
    // 3 and pc 025 (21) give 4096 + 1536 + 21 = 5653, octal 13025, so the parts can be read off
    // the octal digits.
    OUT(r, "  pc[0] = %llo (octal; group %llu, rom %llo, pc %03llo)\r\n",
        (unsigned long long)(group * 4096 + rom * 512 + pc), (unsigned long long)group, (unsigned long long)rom,
        (unsigned long long)pc);
  }
  element(r, "ret_pc", 8, " (single-level return address)");
  element(r, "del_group_flag", 2);
  element(r, "del_group", 2);
  element(r, "del_rom_flag", 2);
  element(r, "del_rom", 8);
  element(r, "display_enable", 2);
}

const char* model_of(sim_t* sim) {
  // A missing definition or model becomes empty text, so the result can go straight to strcmp and
  // %s.
  const char* model = sim->calcdef ? calcdef_get_model(sim->calcdef) : nullptr;
  return model ? model : "";
}

bool model_is(sim_t* sim, const char* a, const char* b = nullptr) {
  const char* m = model_of(sim);
  // Compares whole names with case, so "25" does not match "25c" and a caller that wants both must
  // pass both.
  return strcmp(m, a) == 0 || (b && strcmp(m, b) == 0);
}

// Lines "T", "Z", "Y" from registers; false when one cannot be read.
bool stack_lines(report_t& r, const char* const names[3]) {
  static const char* const labels[3] = {"T", "Z", "Y"};
  for (int i = 0; i < 3; i++) {
    uint64_t v;
    // Lines already appended for earlier registers stay in the report when a later one fails; the
    // caller then drops the rest of its stack section.
    if (!reg(r, names[i], &v)) return false;
    char suffix[32];
    snprintf(suffix, sizeof suffix, "  (%s)", names[i]);
    report_value_line(r.buffer, r.size, &r.position, labels[i], v, suffix);
  }
  return true;
}

// Reads the stack from RAM. The Coconut keeps it at fixed registers 0 to 4, while a Voyager's
// places come from its model record. Any other platform, or a Voyager without a record, gets no
// stack section.
void nut_stack(report_t& r) {
  if (r.sim->platform == PLATFORM_COCONUT) {
    OUT(r, "[RPN stack] (RAM registers 0..4 = T, Z, Y, X, Last X)\r\n");
    static const char* const labels[5] = {"T", "Z", "Y", "X", "Last X"};
    for (int i = 0; i < 5; i++) report_register_line(r.buffer, r.size, &r.position, labels[i], r.sim, i, i >= 3, false, false);
    return;
  }
  const voyager_model_t* model = r.sim->platform == PLATFORM_VOYAGER ? voyager_model_lookup(r.sim) : nullptr;
  if (!model) return;
  OUT(r, "[RPN stack] (settled values; RAM display copy shown separately)\r\n");
  static const char* const labels[3] = {"Y", "Z", "T"};
  // Y, Z and T lie in consecutive RAM registers upward from y_register, so the label order here
  // must stay as it is.
  for (int i = 0; i < 3; i++)
    report_register_line(r.buffer, r.size, &r.position, labels[i], r.sim, model->y_register + i, false, false,
                         model->wide);
  report_register_line(r.buffer, r.size, &r.position, "Last X", r.sim, model->last_x_register, false, false,
                       model->wide);
  uint64_t n;
  if (reg(r, "n", &n)) {
    // On a wide model n is one part of X, so it is shown as raw digits and not formatted as a
    // number.
    if (model->wide)
      OUT(r, "  X       raw 0x%014llX  (n, low word)\r\n", (unsigned long long)n);
    else
      report_value_line(r.buffer, r.size, &r.position, "X", n, "  (n)");
  }
  report_register_line(r.buffer, r.size, &r.position, "X display", r.sim, model->x_display_register, false,
                       !model->wide, model->wide);
}

void classic_stack(report_t& r, const debug_target_t* target) {
  OUT(r, "[RPN stack] (X=C, Y=D, Z=E, T=F per the CTC stack ops; A is the display copy of X - the HP-55 keeps a "
         "finished entry in A only)\r\n");
  // Ordered to match the T, Z, Y labels of stack_lines: f is T, e is Z and d is Y.
  static const char* const names[3] = {"f", "e", "d"};
  if (!stack_lines(r, names)) return;
  uint64_t c;
  if (!reg(r, "c", &c)) return;
  report_value_line(r.buffer, r.size, &r.position, "C work", c, "  (c, working)");
  report_display_x_line(r.buffer, r.size, &r.position, target);
  // Last X is reported for this model only, from RAM register 0.
  if (model_is(r.sim, "65")) report_register_line(r.buffer, r.size, &r.position, "Last X", r.sim, 0, false, false, false);
}

void act_stack(report_t& r, const debug_target_t* target) {
  if (r.sim->platform == PLATFORM_KISS) {
    // The host table, its function and the returned text may each be absent; the report then shows
    // an empty display.
    const char* display = target->host && target->host->display_text ? target->host->display_text(target->owner) : nullptr;
    OUT(r, "[Algebraic working registers]\r\n  Display: %s\r\n  HP-10 has no user RPN stack. Raw ACT y/z/t and "
           "return stack appear above.\r\n",
        display ? display : "");
    return;
  }
  OUT(r, "[RPN stack] (Y=y, Z=z, T=t per the ACT stack ops; a is the display copy of X, c the working X on most "
         "models; the Topcat printers keep the working X in m1; LAST X varies by firmware)\r\n");
  static const char* const names[3] = {"t", "z", "y"};
  if (!stack_lines(r, names)) return;
  report_display_x_line(r.buffer, r.size, &r.position, target);
  uint64_t c;
  if (reg(r, "c", &c)) report_value_line(r.buffer, r.size, &r.position, "C work", c, "  (c, working)");
  // The Last X registers below are read only when the RAM reaches them: index 8 needs more than 8
  // registers, index 15 at least 16.
  int ram = sim_get_max_ram(r.sim);
  if (model_is(r.sim, "25", "25c") && ram > 8) {
    report_register_line(r.buffer, r.size, &r.position, "Last X", r.sim, 8, false, false, false);
  } else if (model_is(r.sim, "27") && ram >= 16) {
    report_register_line(r.buffer, r.size, &r.position, "Last X", r.sim, 15, false, false, false);
  } else if (model_is(r.sim, "67", "97")) {
    uint64_t m2;
    if (reg(r, "m2", &m2)) report_value_line(r.buffer, r.size, &r.position, "Last X", m2, "  (m2)");
  }
}

// Chooses the notation from the descriptor. Octal is not padded, and binary wider than one bit
// gives one digit per bit. Everything else, radix 10 and single flags included, is hex padded to
// the width: 10 bits holding 42 need (10 + 3) / 4 = 3 digits and give "02A".
void register_value_text(const register_descriptor_t* info, uint64_t v, char* text, size_t size) {
  if (info->radix == 8) {
    snprintf(text, size, "%llo", (unsigned long long)v);
  } else if (info->radix == 2 && info->width > 1) {
    int w = info->width < 64 ? info->width : 64;
    // Stops one byte early to leave room for the terminator, which goes after the last digit or
    // into the last byte. Width 4 and value 5 give "0101".
    for (int i = 0; i < w && (size_t)i + 1 < size; i++) text[i] = (v >> (w - 1 - i)) & 1 ? '1' : '0';
    text[(size_t)w < size ? w : size - 1] = 0;
  } else {
    snprintf(text, size, "%0*llX", (info->width + 3) / 4, (unsigned long long)v);
  }
}

void all_registers(report_t& r) {
  OUT(r, "[All registers] (complete metadata-driven dump)\r\n");
  // A null chip starts the walk at the first one, and a null result ends it.
  for (chip_t* chip = sim_get_next_chip(r.sim, nullptr); chip; chip = sim_get_next_chip(r.sim, chip)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(r.sim, chip);
    OUT(r, "[%s]\r\n", d && d->name ? d->name : "");
    int count = sim_get_register_count(r.sim, chip);
    for (int i = 0; i < count; i++) {
      const register_descriptor_t* info = sim_get_register_info(r.sim, chip, i);
      // Registers without a description and elements that cannot be read are left out without a
      // note.
      if (!info) continue;
      for (int e = 0; e < info->element_count; e++) {
        uint64_t v;
        if (!sim_read_register(r.sim, chip, i, e, &v)) continue;
        // Long enough for the longest form, 64 binary digits and the terminator.
        char text[72];
        register_value_text(info, v, text, sizeof text);
        OUT(r, "  %s[%d] = %s\r\n", info->name, e, text);
      }
    }
  }
}

void unsupported_sections(report_t& r, const debug_target_t*) { OUT(r, "[CPU] (unsupported architecture)\r\n"); }
void nut_sections(report_t& r, const debug_target_t* target) {
  nut_section(r, target);
  nut_stack(r);
}
void act_sections(report_t& r, const debug_target_t* target) {
  act_section(r);
  act_stack(r, target);
}
void cricket_sections(report_t& r, const debug_target_t*) { cricket_section(r); }
void classic_sections(report_t& r, const debug_target_t* target) {
  classic_section(r);
  classic_stack(r, target);
}

// The processor section and stack writer of each report layout, in the
// order of cpu_report_layout_t.
void (*const report_sections[])(report_t&, const debug_target_t*) = {
    unsupported_sections, classic_sections, act_sections, cricket_sections, nut_sections,
};
// Checks the number of writers only. Two entries in the wrong order would still compile and print
// the wrong section.
static_assert(sizeof report_sections / sizeof report_sections[0] == CPU_REPORT_LAYOUTS, "a writer per layout");

}  // namespace

void cpu_state_report(const debug_target_t* target, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  // Leaves valid empty text in place before the first append.
  buffer[0] = 0;
  report_t r = {buffer, size, 0, debug_target_sim(target), nullptr};
  if (!r.sim) {
    OUT(r, "no calculator\r\n");
    return;
  }
  // Guards the index into platform_names; a number out of range is shown as "unknown".
  int platform = r.sim->platform >= 0 && r.sim->platform < PLATFORM_COUNT ? r.sim->platform : 0;
  const arch_info_t* arch = get_arch_info(r.sim->arch <= ARCH_SATURN ? r.sim->arch : 0);
  OUT(r, "%s (%s, %s architecture)\r\n", model_of(r.sim), platform_names[platform], arch ? arch->name : "unknown");
  r.cpu = cpu_lookup_class(r.sim, (int)r.sim->arch);
  if (!r.cpu) {
    OUT(r, "[CPU] (not recognized)\r\n");
  } else {
    const debug_facts_t* facts = r.sim->ops ? r.sim->ops->debug : nullptr;
    // Missing facts and layout numbers outside the table both end at the unsupported writer, so
    // the table is never indexed out of bounds.
    int layout = facts ? facts->cpu_report : CPU_REPORT_NONE;
    report_sections[layout > CPU_REPORT_NONE && layout < CPU_REPORT_LAYOUTS ? layout : CPU_REPORT_NONE](r, target);
  }
  // Runs even when no processor was recognized, since the dump needs nothing but the chips' own
  // descriptions.
  all_registers(r);
}

void hp_register_text(uint64_t value, bool alpha_allowed, char* buffer) {
  value &= 0xFFFFFFFFFFFFFFull;
  // A top byte of 0x10 marks text in the six bytes below it, highest first. Zero bytes are skipped
  // and unprintable ones become '?', so 0x10000000414243 gives "ABC" in quotes. This test must
  // precede the digit test, as that value's digits also need ruling out as a number.
  if (alpha_allowed && (value >> 48) == 0x10) {
    size_t n = 0;
    buffer[n++] = '"';
    for (int byte = 5; byte >= 0; byte--) {
      unsigned c = (unsigned)(value >> (8 * byte)) & 0xFF;
      if (c == 0) continue;
      buffer[n++] = c >= 32 && c <= 126 ? (char)c : '?';
    }
    buffer[n++] = '"';
    buffer[n] = 0;
    return;
  }
  // Digit 0 is the lowest: 13 is the sign, 12 to 3 the mantissa, 2 the exponent's sign, and 1 and
  // 0 the exponent.
  int d[14];
  bool digits_ok = true;
  for (int i = 0; i < 14; i++) {
    d[i] = (int)((value >> (4 * i)) & 15);
    if (d[i] > 9) digits_ok = false;
  }
  // Only decimal digits with 0 or 9 in both sign places count as a number; anything else is shown
  // raw.
  if (!digits_ok || (d[13] != 0 && d[13] != 9) || (d[2] != 0 && d[2] != 9)) {
    snprintf(buffer, 64, "raw 0x%014llX", (unsigned long long)value);
    return;
  }
  char mantissa[10];
  for (int i = 0; i < 9; i++) mantissa[i] = (char)('0' + d[11 - i]);
  mantissa[9] = 0;
  // A negative exponent is stored as its complement to 100. The digits 0 1250000000 998 have 9 and
  // then 98, so the exponent is 98 - 100 = -2 and the text is "1.250000000e-02".
  int exponent = 10 * d[1] + d[0] - (d[2] == 9 ? 100 : 0);
  snprintf(buffer, 64, "%s%c.%se%+03d", d[13] == 9 ? "-" : "", '0' + d[12], mantissa, exponent);
}
