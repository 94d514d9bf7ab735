/*
 * Builds the register report as text and, on request, as rows that can be edited.
 * register_stack_report fills a builder from the target, settles the display mode for the platform
 * and hands over to nut_rows or classic_rows. Sources and marks gather in the builder's current
 * row until report_append_row emits and clears it, so they must be set before that call. Text and
 * rows grow together, which keeps their order the same.
 */
#include "debugger/register_report.h"

#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "debugger/register_report_builder.h"
#include "debugger/report_lines.h"

namespace {

enum { HP41_MODE_REG = 14, HP16C_WINDOW_REG = 6 };

// Takes count bits from first upwards, so 16 and 4 give bits 16 to 19. The count must stay below
// 64 for the shift to be defined.
unsigned bits_of(uint64_t v, int first, int count) { return (unsigned)((v >> first) & ((1ull << count) - 1)); }

// The HP-41's display mode from its flags: FIX, ENG or SCI, digits, digit
// groups and the radix mark.
void hp41_display_mode(report_builder_t* r) {
  uint64_t flags = 0;
  ram_value(r, HP41_MODE_REG, &flags);
  // Bit 15 is tested first, so FIX wins if both bits are set, and SCI is what remains when neither
  // is.
  r->display.format = (flags >> 15) & 1 ? VOYAGER_FIX : (flags >> 14) & 1 ? VOYAGER_ENG : VOYAGER_SCI;
  r->display.digits = (int)bits_of(flags, 16, 4);
  r->grouping = (flags >> 26) & 1;
  // The sense is inverted: a clear bit 27 means the comma is the radix mark.
  r->display.comma_radix = !((flags >> 27) & 1);
}

// Null and all-blank texts both come out empty; only spaces are stripped, not tabs.
std::string trimmed(const char* text) {
  std::string s = text ? text : "";
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

// The list holds names separated by single spaces and whole names are compared: 15 does not match
// in the list 11c 15c, because the lengths differ.
bool model_is(const report_builder_t* r, const char* list) {
  size_t n = strlen(r->model);
  for (const char* p = list; *p;) {
    const char* end = strchr(p, ' ');
    size_t len = end ? (size_t)(end - p) : strlen(p);
    if (len == n && strncmp(p, r->model, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

bool ram_value(report_builder_t* r, int n, uint64_t* value) { return sim_read_ram(r->sim, n, value); }

bool named_value(report_builder_t* r, const char* name, uint64_t* value) {
  return named_register_value(r->sim, r->chip, name, value);
}

void report_section(report_builder_t* r, char section) { r->section = section; }

void report_add_source(report_builder_t* r, uint8_t kind, int ram_register, const char* name, int value_bit,
                       int register_bit, int width) {
  register_row_t& row = r->current;
  // A source beyond the row's fixed array is dropped.
  if (row.source_count >= REGISTER_ROW_SOURCES) return;
  register_source_t& s = row.sources[row.source_count++];
  s = register_source_t{};
  s.kind = kind;
  s.ram_register = ram_register;
  snprintf(s.register_name, sizeof s.register_name, "%s", name ? name : "");
  s.value_bit = value_bit;
  s.register_bit = register_bit;
  s.width = width;
}

void report_append_row(report_builder_t* r, const char* label, const char* value) {
  if (r->rows_wanted) {
    // The display state is copied into each row because register_edit later parses the typed text
    // by its base, word size and radix mark.
    register_row_t row = r->current;
    row.section = r->section;
    snprintf(row.label, sizeof row.label, "%s", label);
    row.display = r->display;
    r->out->rows.push_back(row);
  }
  char head[8];
  snprintf(head, sizeof head, "%c\t", r->section);
  r->out->text += head;
  r->out->text += label;
  r->out->text += '\t';
  r->out->text += value;
  r->out->text += '\n';
  // Cleared even when no rows are wanted; otherwise the next row would inherit these sources and
  // marks.
  r->current = register_row_t{};
}

void report_value_row(report_builder_t* r, const char* label, const uint64_t value[2]) {
  char text[REGISTER_ROW_TEXT];
  // The text is made before the row is appended, while the builder still holds this row's state.
  register_row_text(r, value, text);
  r->current.value_row = 1;
  r->current.integer_row = r->display.integer_mode;
  report_append_row(r, label, text);
}

void report_ram_row(report_builder_t* r, const char* label, int n) {
  uint64_t v[2] = {0, 0};
  // An unreadable register still gets a row, but one without sources, which register_edit then
  // refuses to change.
  if (!ram_value(r, n, &v[0])) {
    report_append_row(r, label, "Unavailable");
    return;
  }
  report_add_source(r, SOURCE_RAM, n, nullptr, 0, 0, 56);
  report_value_row(r, label, v);
}

void report_named_row(report_builder_t* r, const char* label, const char* name) {
  uint64_t v[2] = {0, 0};
  if (!named_value(r, name, &v[0])) {
    report_append_row(r, label, "Unavailable");
    return;
  }
  // The single source maps value bits 0 to 55 straight onto the register.
  report_add_source(r, SOURCE_NAMED, 0, name, 0, 0, 56);
  report_value_row(r, label, v);
}

void report_flag_row(report_builder_t* r, int n, bool state) {
  char label[16];
  // The five characters of the prefix are skipped below, so the row's label is the bare number: 07
  // on the HP-41, 7 elsewhere.
  snprintf(label, sizeof label, r->platform == PLATFORM_COCONUT ? "Flag %02d" : "Flag %d", n);
  r->current.flag_row = 1;
  report_append_row(r, label + 5, state ? "1" : "0");
}

void report_stat_rows(report_builder_t* r, int first, const int offsets[6], int limit) {
  static const char* const labels[6] = {"n (\xCE\xA3)", "\xCE\xA3x", "\xCE\xA3x\xC2\xB2",
                                        "\xCE\xA3y", "\xCE\xA3y\xC2\xB2", "\xCE\xA3xy"};
  for (int i = 0; i < 6; i++) {
    // A negative offset marks a sum to leave out, and so does one past the end: with first 2 and
    // limit 5, offset 3 is skipped.
    if (offsets[i] < 0 || first + offsets[i] >= limit) continue;
    uint64_t v;
    // The trial read omits an unreadable sum altogether, where report_ram_row alone would print it
    // as unavailable.
    if (ram_value(r, first + offsets[i], &v)) report_ram_row(r, labels[i], first + offsets[i]);
  }
}

// With limit 10, register 9 is R9, 12 is R.2 and 20 is R20 again.
void register_label(int n, int limit, char* text, size_t size) {
  if (n >= 10 && n < limit + 10)
    snprintf(text, size, "R.%u", (unsigned)(n - 10));
  else
    snprintf(text, size, "R%u", (unsigned)n);
}

register_report_t register_stack_report(const debug_target_t* target, bool want_rows) {
  register_report_t report;
  sim_t* sim = debug_target_sim(target);
  // Leaves ok false, which tells a missing calculator or model from a report that was built.
  if (!sim || !target->skin_model || !target->skin_model[0]) return report;
  report.ok = true;
  report_builder_t r;
  r.target = target;
  r.sim = sim;
  r.chip = sim->first_chip;
  r.model = target->skin_model;
  r.definition_model = sim->calcdef && calcdef_get_model(sim->calcdef) ? calcdef_get_model(sim->calcdef) : "";
  r.platform = sim->platform;
  r.rows_wanted = want_rows;
  r.out = &report;
  r.display.base = r.display.complement = r.display.word_size = -1;
  const char* shown = target->host && target->host->display_text ? target->host->display_text(target->owner) : "";
  r.display_text = trimmed(shown);
  // These platforms get just the display and a note, and none of the decoding below.
  if (r.platform == PLATFORM_KISS || r.platform == PLATFORM_CRICKET) {
    report_append_row(&r, "Display", r.display_text.c_str());
    report_section(&r, 'N');
    report_append_row(&r, "", "This calculator has no RPN stack.");
    return report;
  }
  if (r.platform == PLATFORM_VOYAGER) {
    uint64_t x[2];
    int x_register = 0;
    voyager_decode_display(sim, &r.display, x, &x_register);
    // The status moves to the builder and is zeroed in the display state, so the copies stored in
    // the rows carry 0.
    r.status0 = r.display.status0;
    r.display.status0 = 0;
    r.grouping = 1;
    uint64_t m = 0;
    ram_value(&r, HP16C_WINDOW_REG, &m);
    r.window = (int32_t)bits_of(m, 35, 4);
  } else {
    // Other platforms borrow the Voyager display structure under a fixed model, so one set of
    // value formats serves them all.
    r.display.model = VOYAGER_11C;
    r.grouping = r.platform == PLATFORM_SPICE;
    if (r.platform == PLATFORM_COCONUT)
      hp41_display_mode(&r);
    else
      classic_display_mode(&r);
  }
  // A four-bit digit count can reach 15, so it is capped at 9.
  if (r.display.digits > 9) r.display.digits = 9;
  if (r.platform == PLATFORM_COCONUT || r.platform == PLATFORM_VOYAGER)
    nut_rows(&r);
  else
    classic_rows(&r);
  return report;
}

std::string register_report_text(const debug_target_t* target) {
  return register_stack_report(target, false).text;
}

std::string register_report_editable(const debug_target_t* target) {
  register_report_t report = register_stack_report(target, true);
  std::string mask;
  // One character per row in the order of the text's lines, so position i in the mask belongs to
  // line i.
  for (const register_row_t& row : report.rows) mask += row.source_count > 0 ? '1' : '0';
  return mask;
}
