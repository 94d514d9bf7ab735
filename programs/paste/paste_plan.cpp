/*
 * Turns a text into the key codes that type it, or refuses it with a reason and an empty plan.
 * paste_plan first checks the calculator and the text size, then hands the text to plan_alpha or
 * plan_numbers, depending on the ALPHA state that radix_state reports. plan_numbers splits the
 * text into lines, normalises them with number_parse and lets plan_line queue the keys. A key
 * without a mapping is INT32_MIN, which paste_queue_push refuses, so the lookups need no check of
 * their own.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/sim/sim.h"
#include "core/util/utf8_decode.h"
#include "programs/keyrun/alpha_keys.h"
#include "programs/number_parse.h"
#include "programs/paste/paste.h"

namespace {

enum { MODE_BIT = 17, MANTISSA_DIGITS_MAX = 10, EXPONENT_MAX = 99 };

bool word_bit(const uint64_t* words, int index) { return (words[index] >> MODE_BIT) & 1; }

// Wipes the keys queued before the fault was found, so a refusal halfway through a text still
// leaves count at 0. The simulator pointer survives the wipe.
bool fail(paste_plan_t* plan, char* message, size_t size, const char* text) {
  sim_t* sim = plan->sim;
  memset(plan, 0, sizeof *plan);
  plan->sim = sim;
  if (message && size) snprintf(message, size, "%s", text);
  return false;
}

int32_t scancode(const key_calc_t* calc, int character) {
  return calc->ops && calc->ops->scancode_key ? calc->ops->scancode_key(calc->owner, character) : INT32_MIN;
}

struct sign_keys_t {
  int32_t chs;
  int32_t eex;
};

// An eex of INT32_MIN makes a number with an exponent fail in plan_line, while numbers without one
// still pass on that model.
sign_keys_t sign_keys(const key_calc_t* calc, const char* model) {
  if (calc_is_hp41(calc)) return {42, 43};
  if (calc->sim->platform == PLATFORM_VOYAGER) return {16, strcmp(model, "10c") ? 26 : INT32_MIN};
  if (!strcmp(model, "91") || !strcmp(model, "97")) return {-22, -23};
  if (!strcmp(model, "92")) return {-22, INT32_MIN};
  if (!strcmp(model, "80")) return {43, INT32_MIN};
  if (!strcmp(model, "70")) return {scancode(calc, 'c'), INT32_MIN};
  return {scancode(calc, 'c'), scancode(calc, 'e')};
}

// A character takes one or two keys: "a1" becomes 11, 31, 72, where 31 is the shift before the 1.
bool plan_alpha(const char* text, paste_plan_t* plan) {
  plan->alpha = 1;
  for (const char* c = text; *c; c++) {
    int32_t keys[2];
    int n = hp41_alpha_keys(*c, keys);
    if (!n) return false;
    for (int i = 0; i < n; i++)
      if (!paste_queue_push(plan, keys[i])) return false;
  }
  return true;
}

// Queues the mantissa, its sign, then the exponent: -1.5E-3 is typed as 1 . 5 CHS EEX CHS 3. CHS
// comes after the digits because it acts on the number being entered. Returns the refusal text, or
// null once the line is queued.
const char* plan_line(const key_calc_t* calc, const sign_keys_t& sign, const char* number, bool first,
                      paste_plan_t* plan) {
  const char* exponent = strchr(number, 'E');
  size_t mantissa_end = exponent ? (size_t)(exponent - number) : strlen(number);
  int digits = 0;
  for (size_t i = 0; i < mantissa_end; i++)
    if (number[i] >= '0' && number[i] <= '9') digits++;
  // The limits apply to the normalised number: 10E99 arrives here as 1E100 and is refused.
  int exponent_value = exponent ? atoi(exponent + 1) : 0;
  if (digits > MANTISSA_DIGITS_MAX || exponent_value < -EXPONENT_MAX || exponent_value > EXPONENT_MAX)
    return "Number exceeds verified 10-digit / two-digit exponent entry limits.";
  // ENTER is pressed before a line rather than after it, so the last number stays in X as typed.
  if (!first && !paste_queue_push(plan, scancode(calc, 13))) return "ENTER mapping missing or paste too long.";
  const bool negative = number[0] == '-';
  for (size_t i = negative ? 1 : 0; i < mantissa_end; i++)
    if (!paste_queue_push(plan, scancode(calc, number[i]))) return "Numeric key mapping missing or paste too long.";
  if (negative && !paste_queue_push(plan, sign.chs)) return "CHS mapping missing.";
  if (exponent) {
    if (!paste_queue_push(plan, sign.eex)) return "EEX mapping missing.";
    const char* e = exponent + 1;
    if (*e == '-') {
      if (!paste_queue_push(plan, sign.chs)) return "CHS mapping missing.";
      e++;
    }
    for (; *e; e++)
      if (!paste_queue_push(plan, scancode(calc, *e))) return "Exponent key mapping missing.";
  }
  return nullptr;
}

const char* plan_numbers(const key_calc_t* calc, const char* text, char separator, paste_plan_t* plan) {
  const char* model = key_calc_model(calc);
  if (!*model || !strcmp(model, "01") || !strcmp(model, "10") || !strncmp(model, "16c", 3))
    return "Numeric paste mode is not verified for this model.";
  const sign_keys_t sign = sign_keys(calc, model);
  bool first = true;
  // A line break is consumed with the line it ends, so "3\r\n4\r\n" holds two lines, while
  // "3\n\n4" has an empty one in the middle and is refused.
  for (const char* p = text; *p;) {
    size_t n = strcspn(p, "\r\n");
    if (n < 1 || n > PASTE_LINE_MAX) return "Empty or oversized stack line.";
    char line[PASTE_LINE_MAX + 1];
    memcpy(line, p, n);
    line[n] = 0;
    p += n;
    if (*p == '\r') p++;
    if (*p == '\n') p++;
    char sep = separator;
    // Without a known separator 1,234 could be read two ways, so a line passes here only if it
    // contains neither character.
    if (!sep) {
      if (strchr(line, '.') || strchr(line, ',')) return "Calculator decimal separator is not currently observable.";
      sep = '.';
    }
    char number[PASTE_LINE_MAX + 8];
    if (!number_parse(line, sep, false, number, sizeof number)) return "Invalid number, grouping, or decimal separator.";
    if (const char* fault = plan_line(calc, sign, number, first, plan)) return fault;
    first = false;
  }
  return nullptr;
}

}  // namespace

bool calc_is_hp41(const key_calc_t* calc) { return calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT; }

bool paste_queue_push(paste_plan_t* plan, int32_t code) {
  if (plan->count >= PASTE_KEYS_MAX || code == INT32_MIN) return false;
  plan->keys[plan->count++] = code;
  return true;
}

bool paste_plan(const key_calc_t* calc, const char* text, paste_plan_t* plan, char* message, size_t size) {
  memset(plan, 0, sizeof *plan);
  plan->sim = calc ? calc->sim : nullptr;
  char separator = 0;
  uint8_t alpha = 0;
  size_t length = text ? strlen(text) : 0;
  if (!calc || !calc->sim || !length || length > PASTE_TEXT_MAX || !calc->ops || !calc->ops->radix_state ||
      !calc->ops->radix_state(calc->owner, &separator, &alpha))
    return fail(plan, message, size, "No calculator or empty/oversized text.");
  if (!key_calc_running(calc)) return fail(plan, message, size, "Resume the calculator before pasting.");
  const uint64_t* words = key_calc_display_words(calc);
  bool lit = false;
  // A null words pointer leaves lit false and is refused below, so the word_bit calls after that
  // can index the words.
  for (int i = 0; words && i < SIM_DISPLAY_WORDS; i++) lit |= words[i] != 0;
  if (!lit) return fail(plan, message, size, "Turn on the calculator display before pasting.");
  const bool hp41 = calc_is_hp41(calc), voyager = calc->sim->platform == PLATFORM_VOYAGER;
  if ((hp41 && (word_bit(words, 4) || word_bit(words, 10))) ||
      (voyager && (word_bit(words, 3) || word_bit(words, 4) || word_bit(words, 10))))
    return fail(plan, message, size, "Leave program/shift mode before pasting.");
  if (!paste_run_mode_ok(calc))
    return fail(plan, message, size, "Leave program/timer mode before pasting.");
  if (hp41 && alpha) {
    if (!plan_alpha(text, plan)) return fail(plan, message, size, "Unsupported ALPHA character or too much text.");
    return true;
  }
  if (const char* fault = plan_numbers(calc, text, separator, plan)) return fail(plan, message, size, fault);
  return true;
}

bool paste_clipboard_utf8(const uint16_t* units, size_t available, char* out, size_t size) {
  size_t length = 0;
  // Caps the output at 4096 bytes and a terminator even when the caller's buffer is larger.
  bool ok = utf16_block_to_utf8(units, available, PASTE_TEXT_MAX, out, size < PASTE_TEXT_MAX + 1 ? size : PASTE_TEXT_MAX + 1,
                                &length);
  return ok && length > 0;
}
