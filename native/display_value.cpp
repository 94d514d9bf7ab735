/*
 * Turns the calculator's display into clipboard text: a number where it parses as one, otherwise
 * the text shown. calc_display_value gathers the radix state, skin facts, display words, text and
 * ALPHA register into a source record, and display_value_of decides from that record alone. The
 * buffer is emptied before any check, so an early failure leaves an empty string.
 */
#include "native/display_value.h"

#include <cstring>

#include "core/util/strings.h"
#include "debugger/mem41_reads.h"
#include "instance/calc.h"
#include "instance/calc_display.h"
#include "programs/number_parse.h"
#include "skins/kml_skin.h"

namespace {

enum { TEXT_MAX = 128, WORD_19C_EXTRA = 13, WORD_ANNUNCIATOR = 0x20000 };

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The 19C's printer-status word beyond a 13-digit skin: only its annunciator
// may be lit for the value to be read.
bool hidden_word_lit(const display_value_source_t* s) {
  return s->model && str_equal_nocase(s->model, "19c") && s->skin_digits <= WORD_19C_EXTRA && s->words &&
         (s->words[WORD_19C_EXTRA] & ~(uint64_t)WORD_ANNUNCIATOR) != 0;
}

// ALPHA entry: the cursor '_' goes when the text before it is the end of
// the ALPHA register (a lone cursor only when ALPHA is empty).
void drop_alpha_cursor(const display_value_source_t* s, char* text) {
  size_t n = strlen(text);
  if (n == 0 || text[n - 1] != '_' || !s->alpha_register) return;
  const size_t shown = n - 1, held = strlen(s->alpha_register);
  if (shown == 0 && held != 0) return;
  // With "HELLO" in the register and "LLO_" shown, the last 3 held characters match and the text
  // becomes "LLO"; an underscore after other text stays.
  if (shown <= held && memcmp(text, s->alpha_register + held - shown, shown) == 0) text[shown] = 0;
}

int finish(const char* text, int result, char* buf, size_t size) {
  return copy_string_checked(buf, size, text) ? result : DISPLAY_VALUE_FAILED;
}

}  // namespace

int display_value_of(const display_value_source_t* s, char* buf, size_t size) {
  if (buf && size) buf[0] = 0;
  if (!s || !buf || size == 0 || !s->radix_known || hidden_word_lit(s) || !s->text) return DISPLAY_VALUE_FAILED;
  const char* start = s->text;
  while (is_blank(*start)) start++;
  char text[TEXT_MAX];
  size_t n = strlen(start);
  while (n > 0 && is_blank(start[n - 1])) n--;
  // The trimmed text needs room for its NUL, so 127 characters pass and 128 fail.
  if (n >= sizeof text) return DISPLAY_VALUE_FAILED;
  memcpy(text, start, n);
  text[n] = 0;
  if (n == 0) return DISPLAY_VALUE_EMPTY;
  if (s->alpha) {
    drop_alpha_cursor(s, text);
    return text[0] ? finish(text, DISPLAY_VALUE_TEXT, buf, size) : DISPLAY_VALUE_EMPTY;
  }
  // With the radix unknown, "1,234" could be a grouped number or a decimal one, so it stays text.
  // Without a separator the choice does not matter, and '.' serves below.
  if (!s->radix && strpbrk(text, ".,")) return finish(text, DISPLAY_VALUE_TEXT, buf, size);
  char number[TEXT_MAX];
  if (number_parse(text, s->radix ? s->radix : '.', true, number, sizeof number))
    return finish(number, DISPLAY_VALUE_NUMBER, buf, size);
  return finish(text, DISPLAY_VALUE_TEXT, buf, size);
}

int calc_display_value(const calc_t* calc, char* buf, size_t size) {
  display_value_source_t source;
  uint8_t alpha = 0;
  // Declared outside the block because source may point into it until display_value_of returns.
  char alpha_register[MEM41_ALPHA_MAX + 1];
  if (calc) {
    source.radix_known = display_radix_state(calc, &source.radix, &alpha);
    source.alpha = alpha != 0;
    source.model = calc->skin ? calc->skin->model : nullptr;
    source.skin_digits = calc->skin ? calc->skin->digit_count : 0;
    source.words = calc->display_words;
    source.text = calc_display_text(calc);
    debug_target_t target;
    target.sim = calc->sim;
    if (source.alpha && mem41_read_alpha(&target, alpha_register) == MEM41_OK) source.alpha_register = alpha_register;
  }
  // Without a calculator the source keeps its defaults, and radix_known being false makes this
  // fail.
  return display_value_of(&source, buf, size);
}
