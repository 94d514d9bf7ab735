/*
 * Turns typed text into register bits and stores them in the running calculator. register_edit
 * builds a new report, finds the row by section and label, parses the text by the kind of row, and
 * spreads the value over the row's sources, merging each field into the bits around it. Flags
 * marked as keyed take another path: keyed_flag presses the calculator's own keys and reads the
 * flag back. Pressing keys needs a running simulator with a sleeping processor, which keyed_flag
 * and display_redraw both check first.
 */
#include "debugger/register_edit.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "debugger/register_report.h"
#include "debugger/report_lines.h"
#include "peripherals/modules/port_rules.h"
#include "programs/keymap/keymap.h"

namespace {

enum {
  HP41_MODE_REG = 14,
  SETTLE_FIRST = 2000,
  SETTLE_SLICE = 100,
  SETTLE_SLICES = 400,
  KEYED_S_BIT = 9,
  HP15C_FLAG_REG = 26,
  HP15C_BLINK_BIT = 17,
};

const char* const read_failed = "The calculator's memory could not be read.";
const char* const write_failed = "The calculator's memory could not be written.";

chip_t* processor(const debug_target_t* target) { return target->sim->first_chip; }

bool named_read(const debug_target_t* target, const char* name, uint64_t* value) {
  return named_register_value(target->sim, processor(target), name, value);
}

bool named_write(const debug_target_t* target, const char* name, uint64_t value) {
  return named_register_store(target->sim, processor(target), name, value);
}

// RAM goes through the simulator's logged write, other sources through the named registers of the
// first chip.
bool source_write(const debug_target_t* target, const register_source_t* s, uint64_t value) {
  return s->kind == SOURCE_RAM ? sim_write_ram_logged(target->sim, s->ram_register, &value)
                               : named_write(target, s->register_name, value);
}

// The kind decides which field identifies the register, so the kinds must match before either is
// compared.
bool same_register(const register_source_t& a, const register_source_t& b) {
  if (a.kind != b.kind) return false;
  return a.kind == SOURCE_RAM ? a.ram_register == b.ram_register : strcmp(a.register_name, b.register_name) == 0;
}

// A processor whose awake register can't be read counts as not asleep, so the callers press no
// keys on it.
bool asleep(const debug_target_t* target) {
  uint64_t awake = 1;
  return named_read(target, "awake", &awake) && awake == 0;
}

int32_t key_code(const debug_target_t* target, const char* label) {
  return keymap_code_by_name(keymap_model_find(target->skin_model), label);
}

// INT32_MIN is the key lookup's mark for a label without a key.
bool has_key(int32_t code) { return code != INT32_MIN; }

// Copies the first match; without one, row is left as it was.
bool find_row(const register_report_t& report, char section, const char* label, register_row_t* row) {
  for (const register_row_t& r : report.rows)
    if (r.section == section && strcmp(r.label, label) == 0) {
      *row = r;
      return true;
    }
  return false;
}

// HP-41 ALPHA text between double quotes: at most six printable characters,
// right-aligned under 0x10 in nibbles 13-12.
bool parse_alpha(const char* text, uint64_t* value, char* message, size_t size) {
  // The caller has seen the opening quote, which is skipped here. The closing quote is optional,
  // and blanks after it are dropped first so that it can be found.
  std::string s = text + 1;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  if (!s.empty() && s.back() == '"') s.pop_back();
  if (s.size() > 6) return message_format(message, size, "An HP-41 register holds at most six ALPHA characters.");
  // The first character lands highest: AB gives 0x10000000004142. Six characters fill the 48 bits
  // below the 0x10 exactly, hence the limit above.
  uint64_t v = 0x10ull << 48;
  for (size_t i = 0; i < s.size(); i++) {
    unsigned char c = (unsigned char)s[i];
    if (c < 32 || c > 126) return message_format(message, size, "Use printable ASCII characters in ALPHA text.");
    v |= (uint64_t)c << (8 * (s.size() - 1 - i));
  }
  *value = v;
  return true;
}

// The bits of the value from `first` on (zero at 128 and above).
uint64_t value_bits(const uint64_t value[2], int first) {
  // Shifting a 64-bit word by 64 is undefined, so 0 and the upper word have their own cases. From
  // bit 60 on, the result's low four bits come from the first word and the rest from the second.
  if (first >= 128) return 0;
  if (first >= 64) return value[1] >> (first - 64);
  return first == 0 ? value[0] : (value[0] >> first) | (value[1] << (64 - first));
}

// Sets or clears a flag by keying g SF/CF n, keeping register s bit 9 as it
// was, then checks that the flag took the wanted state.
bool keyed_flag(const debug_target_t* target, const register_row_t& row, int n, bool set, char* message,
                size_t size) {
  // An X row with sources is taken as the sign that keys will act on a plain X. The report is
  // rebuilt for this, since the calculator may have changed since the last one.
  bool x_editable = false;
  register_report_t fresh = register_stack_report(target, true);
  register_row_t x;
  if (find_row(fresh, 'S', "X", &x)) x_editable = x.source_count > 0;
  uint64_t blink = 0;
  // On the 15c, a set blink bit in the flag register is accepted in place of an editable X.
  bool blinking = strcmp(target->skin_model, "15c") == 0 && sim_read_ram(target->sim, HP15C_FLAG_REG, &blink) &&
                  ((blink >> HP15C_BLINK_BIT) & 1);
  if (!asleep(target) || !sim_running(target->sim) || !(x_editable || blinking))
    return message_format(message, size,
               "The calculator must be on, idle and showing X: finish entering the number, leave program mode or "
               "clear the message first.");
  char digit[4];
  snprintf(digit, sizeof digit, "%d", n);
  int32_t g = key_code(target, "g"), verb = key_code(target, set ? "4" : "5"), number = key_code(target, digit);
  // Every key, register s and the host's callback are checked before the first press, so a missing
  // one can't leave a half-entered sequence behind.
  uint64_t saved_s = 0;
  if (!has_key(g) || !has_key(verb) || !has_key(number) || !named_read(target, "s", &saved_s) ||
      !target->host || !target->host->press_key)
    return message_format(message, size, "This calculator's SF and CF keys were not found.");
  press_key_and_settle(target, g);
  press_key_and_settle(target, verb);
  press_key_and_settle(target, number);
  uint64_t s = 0;
  if (named_read(target, "s", &s)) {
    // Only bit 9 is put back; the other bits of s stay as the key presses left them.
    uint64_t bit = 1ull << KEYED_S_BIT;
    named_write(target, "s", (s & ~bit) | (saved_s & bit));
  }
  uint64_t v = 0;
  const register_source_t& source = row.sources[0];
  // Keying can be refused by the calculator, so success is judged by the flag's bit in the row's
  // first source, not by the presses.
  if (!row_source_read(target, &source, &v) || (((v >> source.register_bit) & 1) != 0) != set) {
    // The calculator's own display goes into the message, with an empty text standing in when the
    // host supplies none.
    const char* shown = target->host->display_text ? target->host->display_text(target->owner) : nullptr;
    shown = shown ? shown : "";
    while (*shown == ' ') shown++;
    return message_format(message, size, "The calculator did not %s flag %d: it shows \"%s\".", set ? "set" : "clear", n,
               shown);
  }
  return true;
}

}  // namespace

// The constant false lets a caller report an error and fail in one return statement. A null or
// zero-sized buffer drops the text, and a long message is cut to fit.
bool message_format(char* message, size_t size, const char* format, ...) {
  if (message && size) {
    va_list ap;
    va_start(ap, format);
    vsnprintf(message, size, format, ap);
    va_end(ap);
  }
  return false;
}

bool row_source_read(const debug_target_t* target, const register_source_t* source, uint64_t* value) {
  if (!debug_target_sim(target)) return false;
  return source->kind == SOURCE_RAM ? sim_read_ram(target->sim, source->ram_register, value)
                                    : named_read(target, source->register_name, value);
}

// The key is held for the first stretch and then released, and the simulator runs on in slices
// until awake reads 0. The wait also ends when awake can't be read or after 400 slices, so a
// program that keeps running can't hang the debugger: at most 2000 + 400 * 100 = 42000 is
// advanced.
void press_key_and_settle(const debug_target_t* target, int32_t code) {
  if (!debug_target_sim(target) || !target->host || !target->host->press_key) return;
  target->host->press_key(target->owner, code, true);
  sim_advance(target->sim, SETTLE_FIRST);
  target->host->press_key(target->owner, code, false);
  uint64_t awake = 0;
  for (int i = 0; i < SETTLE_SLICES && named_read(target, "awake", &awake) && awake; i++)
    sim_advance(target->sim, SETTLE_SLICE);
}

// Pressing a toggling key twice makes the calculator rewrite its display and returns it to the
// state it was in. Anything but a sleeping calculator on a running simulator is left alone.
void display_redraw(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || (sim->platform != PLATFORM_COCONUT && sim->platform != PLATFORM_VOYAGER)) return;
  if (!asleep(target) || !sim_running(sim)) return;
  const char* key = "ON";
  if (sim->platform == PLATFORM_COCONUT) {
    uint64_t mode = 0;
    // On the HP-41 a failed read, or any of these three mode bits being set, means no keys are
    // pressed.
    if (!sim_read_ram(sim, HP41_MODE_REG, &mode) || (mode & ((1u << 10) | (1u << 9) | (1u << 3)))) return;
    key = "ALPHA";
  }
  int32_t code = key_code(target, key);
  if (!has_key(code)) return;
  press_key_and_settle(target, code);
  press_key_and_settle(target, code);
}

bool register_edit(const debug_target_t* target, char section, const char* label, const char* text, char* message,
                   size_t size) {
  if (!debug_target_sim(target) || !label || !text) return message_copy(message, size, "Open a calculator first.");
  // The sources must match the calculator as it is now, so the row is looked up in a new report
  // and not taken from the one the user was looking at.
  register_report_t report = register_stack_report(target, true);
  register_row_t row;
  if (!find_row(report, section, label, &row))
    return message_copy(message, size, "The calculator no longer shows this value. Look again and retry.");
  if (row.source_count <= 0) return message_format(message, size, "%s can't be changed here.", label);
  uint64_t value[2] = {0, 0};
  const char* p = text;
  while (*p == ' ') p++;
  if (row.flag_row) {
    const char* rest = p + 1;
    while (*rest == ' ') rest++;
    if ((*p != '0' && *p != '1') || *rest) return message_copy(message, size, "A flag is 1 (set) or 0 (clear).");
    value[0] = *p == '1';
    flag_info_t info;
    int n = flag_number(label);
    // Leaves before the direct write below, which the calculator's own program would not notice.
    if (flag_info(target, n, &info) && info.keyed) return keyed_flag(target, row, n, value[0] != 0, message, size);
  } else if (row.integer_row) {
    if (!parse_integer(&row.display, text, value, message, size)) return false;
  } else if (target->sim->platform == PLATFORM_COCONUT && *p == '"') {
    if (!parse_alpha(p, &value[0], message, size)) return false;
  } else if (!parse_decimal(text, row.display.comma_radix, &value[0], message, size)) {
    return false;
  }
  // All registers are read before the first is written, so the undo below has a value for each.
  uint64_t original[REGISTER_ROW_SOURCES];
  for (int i = 0; i < row.source_count; i++)
    if (!row_source_read(target, &row.sources[i], &original[i])) return message_copy(message, size, read_failed);
  for (int i = 0; i < row.source_count; i++) {
    const register_source_t& s = row.sources[i];
    uint64_t current = original[i];
    // An earlier source may already have changed this register. Merging into the value read at the
    // start would wipe out that field, so the register is read again.
    for (int j = 0; j < i; j++)
      if (same_register(row.sources[j], s) && !row_source_read(target, &s, &current))
        return message_copy(message, size, read_failed);
    // A shift by 64 would be undefined, so the widest fields get a full mask.
    uint64_t mask = s.width > 63 ? ~0ull : (1ull << s.width) - 1;
    // With value bit 8, width 4 and register bit 52, the value 0xABC yields the field 0xA, which
    // replaces bits 52 to 55 and leaves the others alone.
    uint64_t field = value_bits(value, s.value_bit) & mask;
    uint64_t merged = (current & ~(mask << s.register_bit)) | (field << s.register_bit);
    if (source_write(target, &s, merged)) continue;
    // Put back every register written so far, the latest first, so that
    // a register named twice ends with its original value.
    for (int j = i - 1; j >= 0; j--) source_write(target, &row.sources[j], original[j]);
    return message_copy(message, size, write_failed);
  }
  // Storing into X doesn't by itself change what the display shows, so the calculator is made to
  // draw it again.
  if (strcmp(row.label, "X") == 0 && row.section == 'S') display_redraw(target);
  if (row.flag_row && target->sim->platform == PLATFORM_COCONUT) display_redraw(target);
  return true;
}
