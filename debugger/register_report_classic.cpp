// The Classic, Woodstock and Spice models: where each keeps its stack,
// Last X, display mode, flags, statistics and user registers.
#include <cstdio>
#include <cstring>

#include "core/debug/debug_facts.h"
#include "core/sim/sim.h"
#include "debugger/register_report_builder.h"

namespace {

// Both markers are negative because 0 is a real RAM register here: the 45 and the 65 keep Last X
// in register 0.
enum { LAST_X_NONE = -1, LAST_X_M2 = -2 };
enum program_test_t { TEST_NONE, TEST_SWITCH, TEST_STATUS_BIT };

// One row can serve several models: models is a space-separated list that model_is matches. The
// switch fields matter only when test is TEST_SWITCH.
struct report_model_t {
  const char* models;
  int last_x;  // a RAM register, LAST_X_NONE or LAST_X_M2
  int user_registers;
  const char* x_register;  // holds X while the display does not show it
  program_test_t test;
  int switch_number, switch_position;
};

// find_model takes the first row that matches. A model without a row gets its stack, an X row and
// an "Unavailable" Last X, and classic_rows stops there.
const report_model_t report_models[] = {
    {"35 35-early", LAST_X_NONE, 0, nullptr, TEST_NONE, 0, 0},
    {"45", 0, 0, nullptr, TEST_NONE, 0, 0},
    {"55", 32, 20, "m", TEST_SWITCH, 1, 1},
    {"65", 0, 9, "c", TEST_SWITCH, 1, 1},
    {"70 80 21 22", LAST_X_NONE, 0, nullptr, TEST_NONE, 0, 0},
    {"25 25c", 8, 8, "m2", TEST_SWITCH, 1, 0},
    {"27", 15, 0, nullptr, TEST_NONE, 0, 0},
    {"19c 29c", 31, 30, "c", TEST_SWITCH, 1, 0},
    {"31e", LAST_X_M2, 0, nullptr, TEST_NONE, 0, 0},
    {"32e", 10, 0, nullptr, TEST_NONE, 0, 0},
    {"33c 33e", LAST_X_M2, 8, "m1", TEST_SWITCH, 1, 0},
    {"34c", 32, 20, "m2", TEST_SWITCH, 1, 0},
    {"37e", LAST_X_NONE, 7, nullptr, TEST_NONE, 0, 0},
    {"38c", 10, 20, "m2", TEST_STATUS_BIT, 0, 0},
    {"38e", 30, 20, "m2", TEST_STATUS_BIT, 0, 0},
    {"67", LAST_X_M2, 10, "c", TEST_SWITCH, 1, 0},
    {"97", LAST_X_M2, 10, "c", TEST_SWITCH, 2, 0},
    {"95c", LAST_X_M2, 16, "c", TEST_SWITCH, 2, 0},
    {"91", LAST_X_M2, 0, nullptr, TEST_NONE, 0, 0},
    {"92", 15, 0, nullptr, TEST_NONE, 0, 0},
};

// The statistics block: first register and the offsets of n, Σx, Σx², Σy,
// Σy², Σxy (-1 absent).
struct stat_block_t {
  const char* models;
  int first;
  int offsets[6];
};

// Each offset is added to first. For the 67 and 97, n is in 52 + 5 = 57 and Σx in 52; for the 45,
// Σx is in 5 + 2 = 7 and Σy² and Σxy are absent.
const stat_block_t stat_blocks[] = {
    {"55 32e 34c 38c", 0, {0, 1, 2, 3, 4, 5}},
    {"33c 33e", 2, {0, 1, 2, 3, 4, 5}},
    {"27", 4, {0, 1, 2, 3, 4, 5}},
    {"19c 29c 37e 38e 91", 10, {0, 1, 2, 3, 4, 5}},
    {"92", 32, {0, 1, 2, 3, 4, 5}},
    {"95c", 51, {0, 1, 2, 3, 4, 5}},
    {"67 97", 52, {5, 0, 1, 2, 3, 4}},
    {"45", 5, {0, 2, 1, 3, -1, -1}},
    {"25 25c", 3, {0, 4, 3, 1, -1, 2}},
    {"22", 5, {2, 4, 3, 1, -1, 0}},
};

struct financial_t {
  const char* models;
  int regs[5];  // n, i, PV, PMT, FV
};

// The order of regs is fixed by the labels in classic_registers, not by register number: on the
// 70, PV is in 5 and PMT in 4.
const financial_t financial_rows[] = {
    {"37e 38e", {0, 1, 2, 3, 4}},     {"38c", {15, 14, 13, 12, 11}}, {"22 27", {10, 11, 13, 12, 14}},
    {"70", {2, 3, 5, 4, 6}},          {"92", {51, 49, 50, 52, 48}},
};

// count must stay below 64, as a shift by 64 is undefined. Example: bits_of(0x350, 4, 4) is 5.
unsigned bits_of(uint64_t v, int first, int count) { return (unsigned)((v >> first) & ((1ull << count) - 1)); }

// The result of named_value is dropped, so callers cannot tell a failed read from a zero. Starting
// v at 0 gives a defined answer when nothing is stored.
uint64_t named(report_builder_t* r, const char* name) {
  uint64_t v = 0;
  named_value(r, name, &v);
  return v;
}

uint64_t ram(report_builder_t* r, int n) {
  uint64_t v = 0;
  ram_value(r, n, &v);
  return v;
}

// The result points into the static table, so it stays valid and must not be freed. It is nullptr
// when no row fits.
template <typename T, size_t N>
const T* find_model(report_builder_t* r, const T (&table)[N]) {
  for (const T& row : table)
    if (model_is(r, row.models)) return &row;
  return nullptr;
}

// Tells whether the digits on display may belong to a program instead of X. Models with TEST_NONE,
// and a switch that cannot be read, count as not in program mode.
bool program_mode(report_builder_t* r, const report_model_t* m) {
  if (m->test == TEST_STATUS_BIT) return (named(r, "s") >> 11) & 1;
  uint8_t position = 0;
  return m->test == TEST_SWITCH && sim_get_switch(r->sim, m->switch_number, &position) &&
         position == m->switch_position;
}

void set_mode(report_builder_t* r, int format, unsigned digits) {
  r->display.format = format;
  r->display.digits = (int)digits;
}

// The source is added before the row is emitted, so that the row carries the one bit it was read
// from: width 1 at the given register bit.
void flag_row(report_builder_t* r, int n, uint8_t kind, int reg, const char* name, int bit) {
  uint64_t v = kind == SOURCE_RAM ? ram(r, reg) : named(r, name);
  report_add_source(r, kind, reg, name, 0, bit, 1);
  report_flag_row(r, n, (v >> bit) & 1);
}

void classic_flags(report_builder_t* r) {
  if (!model_is(r, "65 67 97 34c")) return;
  report_section(r, 'F');
  // The 65 numbers its flags from 1; the models below number theirs from 0.
  if (model_is(r, "65")) {
    flag_row(r, 1, SOURCE_NAMED, 0, "hp65_flags", 4);
    flag_row(r, 2, SOURCE_NAMED, 0, "hp65_flags", 6);
  } else if (model_is(r, "67 97")) {
    // Flag 0 sits in the highest of these bits and flag 3 in bit 0, the reverse of the 34c order
    // below.
    static const int bits[4] = {12, 8, 4, 0};
    for (int k = 0; k < 4; k++) flag_row(r, k, SOURCE_RAM, 62, nullptr, bits[k]);
  } else {
    static const int bits[4] = {20, 24, 28, 32};
    for (int k = 0; k < 4; k++) flag_row(r, k, SOURCE_RAM, 31, nullptr, bits[k]);
  }
}

// The RAM register of user register k, or -1 where the list ends.
int numbered_register(report_builder_t* r, int k) {
  // Registers lie ten apart: k = 0 gives RAM register 10 and k = 8 gives 90.
  if (model_is(r, "65")) return (k + 1) * 10;
  // The first ten are in 16 to 25 and the next ten in 0 to 9, so k = 10 gives register 0.
  if (model_is(r, "55")) return k <= 9 ? k + 16 : k - 10;
  if (model_is(r, "34c")) {
    // The low byte of register 31 holds the number of registers in use. When the low 12 bits are
    // all zero, no limit applies.
    uint64_t v31 = ram(r, 31);
    if (bits_of(v31, 0, 12) != 0 && k >= (int)(v31 & 0xFF)) return -1;
    // Register 15 is skipped because it holds I, which has a row of its own: k = 14 gives 14 and k
    // = 15 gives 16.
    return k > 14 ? k + 1 : k;
  }
  if (model_is(r, "37e 38e")) return k + 9;
  // k = 0 is in register 6, 1 to 6 are in 0 to 5, and 7 upwards start at 16. The statistics block
  // at 0 is therefore registers 1 to 6 in the user's numbering.
  if (model_is(r, "38c")) return k == 0 ? 6 : k <= 6 ? k - 1 : k + 9;
  // From k = 10 the registers move to 51 and up, which is where this model's statistics block
  // starts.
  if (model_is(r, "95c")) return k > 9 ? k + 41 : k;
  return k;
}

void classic_registers(report_builder_t* r, const report_model_t* m) {
  const stat_block_t* stats = find_model(r, stat_blocks);
  // Leaves before the heading is written, so models with nothing to list get no empty section. The
  // 70 is named because it has financial rows but neither statistics nor numbered registers.
  if (!stats && m->user_registers <= 0 && !model_is(r, "70")) return;
  report_section(r, 'R');
  if (const financial_t* f = find_model(r, financial_rows)) {
    static const char* const labels[5] = {"n", "i", "PV", "PMT", "FV"};
    for (int i = 0; i < 5; i++) report_ram_row(r, labels[i], f->regs[i]);
  }
  if (model_is(r, "67 97")) {
    static const char* const letters[5] = {"A", "B", "C", "D", "E"};
    for (int i = 0; i < 5; i++) report_ram_row(r, letters[i], 10 + i);
  }
  if (model_is(r, "67 97 34c 95c")) report_ram_row(r, "I", 15);
  if (stats) {
    // 256 lies above every register in stat_blocks, so it cuts nothing. On the 34c a nonzero low
    // byte of register 31 replaces it, as statistics registers beyond the allocated ones do not
    // exist.
    int limit = 256;
    if (model_is(r, "34c") && (ram(r, 31) & 0xFF) != 0) limit = (int)(ram(r, 31) & 0xFF);
    report_stat_rows(r, stats->first, stats->offsets, limit);
  }
  int label_limit = model_is(r, "19c 29c") ? 6 : 10;
  for (int k = 0; k < m->user_registers; k++) {
    int reg = numbered_register(r, k);
    // Stopping is enough: once k reaches the limit, all higher k are past it too.
    if (reg < 0) break;
    char label[16];
    // With k + 1 in the label, the number matches the keyboard: R1 is RAM register 10.
    if (model_is(r, "65"))
      snprintf(label, sizeof label, "R%d", k + 1);
    else
      register_label(k, label_limit, label, sizeof label);
    report_ram_row(r, label, reg);
  }
  // The secondary registers 48 to 57 include the statistics block at 52 to 57, so those values
  // appear twice: n in 57 is also Secondary 9.
  if (model_is(r, "67 97"))
    for (int k = 0; k < 10; k++) {
      char label[24];
      snprintf(label, sizeof label, "Secondary %d", k);
      report_ram_row(r, label, 48 + k);
    }
}

}  // namespace

// Works out format and digits from the model's own state and leaves them in r->display, where
// register_row_text reads them. Call it before any row is formatted.
void classic_display_mode(report_builder_t* r) {
  if (model_is(r, "37e 38e 38c")) r->display.model = VOYAGER_12C;
  if (model_is(r, "35 35-early")) {
    set_mode(r, VOYAGER_FIX, 2);
    // With floating set, register_row_text works with 9 decimals and drops trailing zeros, so the
    // 2 digits set above do not limit the rows.
    r->floating = 1;
  } else if (model_is(r, "80")) {
    set_mode(r, VOYAGER_FIX, 2);
  } else if (model_is(r, "45 70")) {
    // Bits 4 to 7 choose the format and bits 8 to 11 the digits: 0x0200 is FIX 2 and 0x0230 is SCI
    // 2.
    uint64_t m = named(r, "m") & 0xFFFF;
    set_mode(r, bits_of(m, 4, 4) ? VOYAGER_SCI : VOYAGER_FIX, bits_of(m, 8, 4));
  } else if (model_is(r, "65")) {
    uint64_t m = named(r, "m"), b = named(r, "b");
    // m is used for the digits only when it is odd and fits in 12 bits; otherwise they come from
    // c. So m = 0x401 gives 4 digits, while m = 0x400 sends the lookup to c.
    uint64_t from = m > 4095 || (m & 1) == 0 ? named(r, "c") : m;
    set_mode(r, bits_of(b, 0, 12) == 0 ? VOYAGER_SCI : VOYAGER_FIX, bits_of(from, 8, 4));
  } else if (model_is(r, "55")) {
    uint64_t c = named(r, "c");
    set_mode(r, (c >> 32) & 1 ? VOYAGER_SCI : VOYAGER_FIX, bits_of(c, 28, 4));
  } else if (model_is(r, "25 25c")) {
    uint64_t m1 = named(r, "m1");
    // The format codes differ by family, so the branches cannot be merged: 2 means FIX here and on
    // the 67, 97 and 95c, but ENG on the 19c, 29c and 34c.
    unsigned f = bits_of(m1, 8, 4);
    set_mode(r, f == 2 ? VOYAGER_FIX : f == 1 ? VOYAGER_SCI : VOYAGER_ENG, bits_of(m1, 0, 4));
  } else if (model_is(r, "67 97 95c")) {
    uint64_t v = ram(r, 62);
    unsigned f = bits_of(v, 20, 4);
    set_mode(r, f == 2 ? VOYAGER_FIX : f == 4 ? VOYAGER_ENG : VOYAGER_SCI, bits_of(v, 24, 4));
  } else if (model_is(r, "19c 29c")) {
    uint64_t v = ram(r, 46);
    unsigned f = bits_of(v, 52, 4);
    set_mode(r, f == 1 ? VOYAGER_SCI : f == 2 ? VOYAGER_ENG : VOYAGER_FIX, bits_of(v, 8, 4));
  } else if (model_is(r, "34c")) {
    // Register 31 of the 34c is shared: register limit in the low bits, format in bits 12 to 15,
    // digits in 16 to 19, flags from bit 20.
    uint64_t v = ram(r, 31);
    unsigned f = bits_of(v, 12, 4);
    set_mode(r, f == 1 ? VOYAGER_SCI : f == 2 ? VOYAGER_ENG : VOYAGER_FIX, bits_of(v, 16, 4));
  } else {
    uint64_t s = named(r, "s");
    unsigned digits = bits_of(named(r, "f"), 0, 4);
    auto sbit = [&](int n) { return ((s >> n) & 1) != 0; };
    if (model_is(r, "27")) {
      set_mode(r, sbit(2) ? VOYAGER_FIX : (named(r, "m2") >> 8) & 1 ? VOYAGER_SCI : VOYAGER_ENG, digits);
    } else if (model_is(r, "31e 32e 33e 33c")) {
      // The ENG bit counts only when bit 0 is set, since a clear bit 0 means FIX whatever this bit
      // holds.
      bool eng = model_is(r, "32e") ? sbit(1) : sbit(14);
      set_mode(r, !sbit(0) ? VOYAGER_FIX : eng ? VOYAGER_ENG : VOYAGER_SCI, digits);
    } else if (model_is(r, "91")) {
      set_mode(r, !sbit(2) ? VOYAGER_FIX : sbit(1) ? VOYAGER_ENG : VOYAGER_SCI, digits);
    } else if (model_is(r, "21 22")) {
      set_mode(r, sbit(1) ? VOYAGER_SCI : VOYAGER_FIX, digits);
    } else {
      set_mode(r, VOYAGER_FIX, digits);
      // A digit value of 10 is no digit count but marks scientific notation, shown with 6
      // decimals.
      if (digits == 10) set_mode(r, VOYAGER_SCI, 6);
    }
  }
  // These models count ENG digits after the first three, while own_layout shows digits + 1 in all.
  // A stored 3 becomes 5, giving six digits; a stored 8 becomes 10 and is capped at 9.
  if (r->display.format == VOYAGER_ENG && model_is(r, "25 25c 27")) {
    int d = r->display.digits + 2;
    r->display.digits = d > 9 ? 9 : d;
  }
}

void classic_rows(report_builder_t* r) {
  const char* const* stack = debug_facts_of(r->sim)->stack_registers;
  report_named_row(r, "T", stack[0]);
  report_named_row(r, "Z", stack[1]);
  report_named_row(r, "Y", stack[2]);
  const report_model_t* m = find_model(r, report_models);
  // An empty display also counts as plain, because the search finds no other character.
  bool plain = r->display_text.find_first_not_of("0123456789 -.,") == std::string::npos;
  // The register is preferred when the display shows a message or program steps; otherwise the
  // display text itself is X.
  if (m && m->x_register && (!plain || program_mode(r, m))) {
    report_named_row(r, "X", m->x_register);
  } else if (plain) {
    // The text comes from the display, but the row still names c as its source.
    report_add_source(r, SOURCE_NAMED, 0, "c", 0, 0, 56);
    report_append_row(r, "X", r->display_text.c_str());
  } else {
    report_append_row(r, "X", "Unavailable");
  }
  if (!m || m->last_x == LAST_X_NONE) {
    report_append_row(r, "Last X", "Unavailable on this model");
    // classic_registers reads through m, so an unknown model must not get past this point.
    if (!m) return;
  } else if (m->last_x == LAST_X_M2) {
    report_named_row(r, "Last X", "m2");
  } else {
    report_ram_row(r, "Last X", m->last_x);
  }
  classic_flags(r);
  classic_registers(r, m);
}
