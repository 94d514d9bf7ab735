// Rows of the HP-41 and the Voyagers: the stack (wider on the HP-16C in its
// integer modes), ALPHA, the flags and the user registers.
#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "debugger/mem41_reads.h"
#include "debugger/register_report_builder.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

// HP41_MAIN_END is exclusive: the last main memory register is 511.
enum { HP41_MODE_REG = 14, HP41_CURTAIN_REG = 13, HP41_MAIN_END = 512 };

unsigned bits_of(uint64_t v, int first, int count) { return (unsigned)((v >> first) & ((1ull << count) - 1)); }

// The row's value gathered from its sources; false when one cannot be read.
bool gather(report_builder_t* r, uint64_t value[2]) {
  value[0] = value[1] = 0;
  for (int i = 0; i < r->current.source_count; i++) {
    const register_source_t& s = r->current.sources[i];
    uint64_t v;
    bool ok = s.kind == SOURCE_RAM ? ram_value(r, s.ram_register, &v) : named_value(r, s.register_name, &v);
    if (!ok) return false;
    // A width of 64 needs its own mask, because shifting 1 by 64 is undefined.
    uint64_t field = (v >> s.register_bit) & (s.width >= 64 ? ~0ull : (1ull << s.width) - 1);
    if (s.value_bit < 64) {
      value[0] |= field << s.value_bit;
      // Splits a field that crosses bit 64. With value_bit 56 and width 56, the low 8 bits go to
      // value[0] and field >> 8 goes to value[1]. Testing value_bit > 0 avoids a shift by 64.
      if (s.value_bit > 0 && s.value_bit + s.width > 64) value[1] |= field >> (64 - s.value_bit);
    } else {
      value[1] |= field << (s.value_bit - 64);
    }
  }
  return true;
}

// A row from the sources added so far; "Unavailable" without sources
// (when one cannot be read).
void sourced_row(report_builder_t* r, const char* label) {
  uint64_t v[2];
  if (!gather(r, v)) {
    // Clearing the row drops the sources already added, so the "Unavailable" row does not claim
    // them.
    r->current = register_row_t{};
    report_append_row(r, label, "Unavailable");
    return;
  }
  report_value_row(r, label, v);
}

// Tells whether the display can be taken as the number in X. The Voyager set allows hex digits and
// base letters, and an empty text passes; the HP-41 needs at least one digit.
bool is_plain_display(const report_builder_t* r) {
  const std::string& d = r->display_text;
  if (r->platform == PLATFORM_VOYAGER)
    return !r->status0 && d.find_first_not_of("0123456789-., AbCdEFhdob") == std::string::npos;
  uint64_t mode = 0;
  // Flag k is bit 55 - k of this register, so the bits tested below are flag 52, program mode, and
  // flag 48, ALPHA mode. In both the display does not show X.
  sim_read_ram(r->sim, HP41_MODE_REG, &mode);
  return d.find_first_of("0123456789") != std::string::npos &&
         d.find_first_not_of("0123456789-., _") == std::string::npos && !((mode >> 3) & 1) && !((mode >> 7) & 1);
}

// The sources of stack slot s (X -1, Y 0, Z 1, T 2, Last X 3) beyond its
// register on the HP-16C in integer mode.
void wide_sources(report_builder_t* r, int slot) {
  if (!r->display.integer_mode) return;
  report_add_source(r, SOURCE_RAM, 7, nullptr, 56, 8 * slot + 12, 8);
  if (r->display.word_size <= 64) return;
  report_add_source(r, SOURCE_RAM, 18 + slot, nullptr, 64, 0, 56);
  report_add_source(r, SOURCE_RAM, 22, nullptr, 120, 8 * slot + 8, 8);
}

void stack_rows(report_builder_t* r) {
  static const char* const labels[5] = {"T", "Z", "Y", "X", "Last X"};
  static const int slots[5] = {2, 1, 0, -1, 3};
  bool voyager = r->platform == PLATFORM_VOYAGER;
  // These defaults are the HP-41's, with T, Z, Y, X and Last X in registers 0 to 4; a Voyager
  // replaces them all.
  int regs[5] = {0, 1, 2, 3, 4};
  if (voyager) {
    bool tenc = r->display.model == VOYAGER_10C;
    int last_x = tenc ? 255 : r->display.model == VOYAGER_12C ? 234 : r->display.model == VOYAGER_15C ? 19 : 3;
    int t = tenc ? 254 : 2;
    // The stack runs downwards from T: 254, 253, 252 on the 10C and 2, 1, 0 on the others. The -1
    // marks X, which is read from the named register n instead of RAM.
    regs[0] = t, regs[1] = t - 1, regs[2] = t - 2, regs[3] = -1, regs[4] = last_x;
  }
  bool plain = is_plain_display(r);
  // While this is set, register_row_text formats integers for the window in r->window; it is
  // cleared after the loop so that later rows are formatted with -1.
  r->window_rows = 1;
  for (int i = 0; i < 5; i++) {
    if (regs[i] >= 0)
      report_add_source(r, SOURCE_RAM, regs[i], nullptr, 0, 0, 56);
    else
      report_add_source(r, SOURCE_NAMED, 0, "n", 0, 0, 56);
    wide_sources(r, slots[i]);
    // When the calculator is awake, or its display differs from the text made from the register,
    // the display text wins and the row is emitted without sources. Otherwise X is treated like
    // the other rows. A failed gather also falls through, and sourced_row reports it.
    if (i == 3 && plain) {
      uint64_t v[2];
      char text[REGISTER_ROW_TEXT];
      uint64_t awake = 0;
      named_value(r, "awake", &awake);
      if (gather(r, v)) {
        register_row_text(r, v, text);
        if (awake || r->display_text != text) {
          r->current = register_row_t{};
          report_append_row(r, "X", r->display_text.c_str());
          continue;
        }
      }
    }
    sourced_row(r, labels[i]);
  }
  r->window_rows = 0;
}

// Unlike the other rows, a flag that cannot be read gets no row at all.
void flag_bit_row(report_builder_t* r, int n, uint8_t kind, int ram, const char* name, int bit) {
  report_add_source(r, kind, ram, name, 0, bit, 1);
  uint64_t v = 0;
  bool ok = kind == SOURCE_RAM ? ram_value(r, ram, &v) : named_value(r, name, &v);
  if (!ok) {
    // Without this reset the source added above would join the next row.
    r->current = register_row_t{};
    return;
  }
  report_flag_row(r, n, (v >> bit) & 1);
}

// The heading is written for every model, but the 10C and 12C have no flag rows under it.
void voyager_flags(report_builder_t* r) {
  report_section(r, 'F');
  switch (r->display.model) {
    case VOYAGER_11C:
      for (int k = 0; k < 2; k++) flag_bit_row(r, k, SOURCE_RAM, 7, nullptr, 48 + k);
      break;
    case VOYAGER_16C:
      for (int k = 0; k < 6; k++) flag_bit_row(r, k, SOURCE_RAM, 6, nullptr, 24 + k);
      break;
    case VOYAGER_15C:
      for (int k = 0; k < 10; k++)
        if (k == 8)
          flag_bit_row(r, k, SOURCE_NAMED, 0, "s", 3);
        else
          flag_bit_row(r, k, SOURCE_RAM, 26, nullptr, 8 + k);
      break;
    default:
      break;
  }
}

void numbered_row(report_builder_t* r, int k, int ram) {
  char label[16];
  register_label(k, 10, label, sizeof label);
  report_ram_row(r, label, ram);
}

// The HP-16C's registers: n nibbles each in the nibble stream from `start`.
void hp16c_registers(report_builder_t* r, int top) {
  report_add_source(r, SOURCE_RAM, 253, nullptr, 0, 0, 56);
  report_add_source(r, SOURCE_RAM, 254, nullptr, 56, 12, 8);
  if (r->display.integer_mode && r->display.word_size > 64) {
    report_add_source(r, SOURCE_RAM, 23, nullptr, 64, 0, 56);
    report_add_source(r, SOURCE_RAM, 22, nullptr, 120, 40, 8);
  }
  if (!r->display.integer_mode) r->current.source_count = 1;
  sourced_row(r, "I");
  int start = strstr(r->definition_model, "extended") ? 77 : 224;
  // Word size is rounded up to whole nibbles, so 10 bits take 3. Outside integer mode each
  // register takes a full 14-nibble RAM register.
  int n = r->display.integer_mode ? (r->display.word_size + 3) / 4 : 14;
  // 32 nibbles fill the 128 bits that gather can hold. A top outside start to 253 would give a
  // wrong count, so no numbered rows are listed then.
  if (n < 1 || n > 32 || top < start || top > 253) return;
  // With start 224, top 253 and 16-bit words this is 29 * 14 / 4 = 101; leftover nibbles belong to
  // no register.
  int count = (top - start) * 14 / n;
  for (int i = 0; i < count; i++) {
    // A register may straddle RAM registers, so each pass takes what is left of one. With n = 4
    // and i = 3, nibbles 12 and 13 come from the top of the first RAM register and 14 and 15 from
    // the bottom of the next. A 128-bit register can need four sources.
    for (int nib = i * n; nib < i * n + n;) {
      int reg = start + nib / 14, in_reg = nib % 14;
      int take = 14 - in_reg < i * n + n - nib ? 14 - in_reg : i * n + n - nib;
      report_add_source(r, SOURCE_RAM, reg, nullptr, 4 * (nib - i * n), 4 * in_reg, 4 * take);
      nib += take;
    }
    char label[16];
    if (i < 16)
      snprintf(label, sizeof label, "R%X", (unsigned)i);
    else if (i < 32)
      snprintf(label, sizeof label, "R.%X", (unsigned)(i - 16));
    else
      snprintf(label, sizeof label, "R%u", (unsigned)i);
    sourced_row(r, label);
  }
}

void voyager_registers(report_builder_t* r) {
  report_section(r, 'R');
  static const int plain_offsets[6] = {0, 1, 2, 3, 4, 5};
  uint64_t v255 = 0;
  ram_value(r, 255, &v255);
  int top = (int)(v255 & 0xFF);
  // A zero byte stands for the full range. Only the 16C and 11C use top; the others read their own
  // limits below.
  if (top == 0) top = 253;
  switch (r->display.model) {
    case VOYAGER_16C:
      hp16c_registers(r, top);
      break;
    case VOYAGER_11C: {
      report_ram_row(r, "I", 253);
      // R0 to R19 lie at 224 to 243: top = 230 gives six registers and 253 is capped at 20.
      int n = top <= 224 ? 0 : top - 224 > 20 ? 20 : top - 224;
      report_stat_rows(r, 224, plain_offsets, 224 + n);
      for (int k = 0; k < n; k++) numbered_row(r, k, 224 + k);
      break;
    }
    case VOYAGER_12C: {
      static const char* const financial[5] = {"n", "i", "PV", "PMT", "FV"};
      for (int i = 0; i < 5; i++) report_ram_row(r, financial[i], 239 - i);
      uint64_t v254 = 0;
      ram_value(r, 254, &v254);
      // The count is the 5-bit field less 9, so 29 gives 20 registers. Small fields go negative
      // and are set to 0.
      int n = (int)bits_of(v254, 8, 5) + 224 - 233;
      if (n < 0) n = 0;
      if (n >= 2) report_stat_rows(r, 224, plain_offsets, n + 223);
      // R0 is in 230, R1 to R6 in 224 to 229 and R7 upwards from 240. The statistics block at 224
      // is thus R1 to R6, which is why it needs n of at least 2.
      for (int k = 0; k < n; k++) numbered_row(r, k, k == 0 ? 230 : k <= 6 ? 223 + k : 233 + k);
      break;
    }
    case VOYAGER_10C: {
      uint64_t v251 = 0;
      ram_value(r, 251, &v251);
      // The field less 16, kept within 0 to 10.
      int n = (int)bits_of(v251, 8, 5) + 224 - 240;
      n = n < 0 ? 0 : n > 10 ? 10 : n;
      report_stat_rows(r, 240, plain_offsets, 240 + n);
      for (int k = 0; k < n; k++) numbered_row(r, k, 240 + k);
      break;
    }
    case VOYAGER_15C: {
      report_ram_row(r, "I", 18);
      uint64_t v21 = 0;
      ram_value(r, 21, &v21);
      int f = (int)bits_of(v21, 48, 8), t = (int)bits_of(v21, 40, 8);
      // A byte cannot hold 256, so 0 stands for it when f is set.
      if (t == 0 && f != 0) t = 256;
      // R0 and R1 are fixed in 16 and 17 and are counted by the 2; R2 onwards start at f. With f =
      // 235 and t = 256 there are 23 registers, the last, R22, in 255.
      int n = t < f ? 2 : t - f + 2;
      if (f != 0 && n > 2) report_stat_rows(r, f, plain_offsets, f + n - 2);
      for (int k = 0; k < n; k++) numbered_row(r, k, k < 2 ? 16 + k : f + k - 2);
      break;
    }
    default:
      break;
  }
}

void hp41_alpha_flags_registers(report_builder_t* r) {
  char alpha[MEM41_ALPHA_MAX + 1];
  std::string shown;
  if (mem41_read_alpha(r->target, alpha) == MEM41_OK)
    for (const char* p = alpha; *p; p++) shown += hp41_char_name((unsigned char)*p);
  // The row is written even when ALPHA is empty or cannot be read.
  report_append_row(r, "Alpha", shown.c_str());
  report_section(r, 'F');
  for (int k = 0; k <= 55; k++) flag_bit_row(r, k, SOURCE_RAM, HP41_MODE_REG, nullptr, 55 - k);
  uint64_t r13 = 0;
  if (!ram_value(r, HP41_CURTAIN_REG, &r13)) return;
  int curtain = (int)bits_of(r13, 12, 12), sigma = (int)bits_of(r13, 44, 12);
  // HP-41 main memory starts at 192, so a lower curtain cannot be valid and no registers are
  // listed.
  if (curtain <= 191) return;
  report_section(r, 'R');
  static const int offsets[6] = {5, 0, 1, 2, 3, 4};
  // A statistics block that starts below the curtain or past 511 is left out; the end limit is
  // passed for one that runs off the top.
  if (sigma >= curtain && sigma <= 511) report_stat_rows(r, sigma, offsets, HP41_MAIN_END);
  for (int n = curtain; n < HP41_MAIN_END; n++) {
    uint64_t v;
    // The listing ends at the first register that cannot be read.
    if (!ram_value(r, n, &v)) break;
    char label[16];
    snprintf(label, sizeof label, "R%02u", (unsigned)(n - curtain));
    report_ram_row(r, label, n);
  }
}

}  // namespace

void nut_rows(report_builder_t* r) {
  stack_rows(r);
  if (r->platform == PLATFORM_VOYAGER) {
    voyager_flags(r);
    voyager_registers(r);
  } else {
    hp41_alpha_flags_registers(r);
  }
}
