/*
 * Cuts a private copy of the skin text into tokens, one for each call of kml_scan, which skips
 * blanks and comments and keeps the line number and line text up to date. Numbers and quoted
 * strings come back through the value argument; words are looked up in the keyword table. The
 * first error found while scanning sets stopped, and from then on the caller sees KT_EOF. The
 * parser reports its own errors through kml_report_error too, so both share one count and one line
 * position.
 */
#include "skins/kml_scanner.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/diagnostics.h"
#include "core/util/strings.h"
#include "skins/kml_skin.h"

namespace {

// The order must match kml_token_t from KT_ALPHA on, because the word at index i becomes token
// KT_ALPHA + i: "annunciator" at index 1 gives KT_ANNUNCIATOR. The names must be lower case, as
// keyword_lookup lowers just the input.
const char* const keyword_names[KML_KEYWORD_COUNT] = {
    "alpha",     "annunciator", "annunciators", "author",    "background",  "bitmap",   "button",
    "card",      "cardclip",    "character",    "color",     "credit",      "debug",    "default",
    "digits",    "display",     "dmstyle",      "down",      "else",        "end",      "face",
    "flag",      "global",      "hardware",     "ifflag",    "ifpressed",   "image",    "keycode",
    "label",     "lcd",         "line",         "listing",   "map",         "matrix",   "menuitem",
    "model",     "nohold",      "offset",       "ondown",    "onup",        "orientation", "outin",
    "overlay",   "paper",       "paperbutton",  "position",  "press",       "print",    "rect",
    "release",   "resetflag",   "rom",          "scaled",    "scancode",    "segment",  "segments",
    "setflag",   "sign",        "size",         "switch",    "terminal",    "title",    "transparency",
    "transparent", "type",      "virtual",      "zoom",
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Both the word and the name must end together. The word "card" stops at j = 4 in "cardclip",
// where the name goes on, so it does not match; "cards" stops at j = 4 in "card" with a letter
// left over. KT_EOF, which is no keyword, stands for not found.
kml_token_t keyword_lookup(const char* word, size_t len) {
  for (int i = 0; i < KML_KEYWORD_COUNT; i++) {
    const char* name = keyword_names[i];
    size_t j = 0;
    while (j < len && name[j] != 0 && lower(word[j]) == name[j]) j++;
    if (j == len && name[j] == 0) return kml_token_t(KT_ALPHA + i);
  }
  return KT_EOF;
}

// Keeps the text of the line that starts at pos (at most 499 bytes).
void keep_line_text(kml_scanner_t* s, size_t pos) {
  size_t n = 0;
  while (pos + n < s->size && s->text[pos + n] != '\n' && n < KML_LINE_TEXT_MAX) n++;
  // At most 499 bytes are copied, so the terminator fits in the last of the 500 places. A longer
  // line is cut in reports but still scanned in full.
  memcpy(s->line_text, s->text + pos, n);
  s->line_text[n] = 0;
}

bool starts_with(const kml_scanner_t* s, const char* prefix) {
  size_t n = strlen(prefix);
  return s->size - s->pos >= n && memcmp(s->text + s->pos, prefix, n) == 0;
}

// A statement comment: the prefix directly followed by a blank or tab.
bool statement_comment(const kml_scanner_t* s, const char* prefix) {
  size_t n = strlen(prefix);
  // A prefix that ends the text or its line does not count: "#@cardscale" directly before a
  // newline is skipped as a plain comment.
  if (!starts_with(s, prefix) || s->pos + n >= s->size) return false;
  char next = s->text[s->pos + n];
  return next == ' ' || next == '\t';
}

kml_token_t scanner_error(kml_scanner_t* s, const char* message) {
  kml_report_error(s, "%s", message);
  s->stopped = true;
  return KT_EOF;
}

// Converts digits (with an optional sign) in a base; out of the 32-bit range
// is reported and ends the token stream.
kml_token_t number_token(kml_scanner_t* s, size_t digits, int base, bool negative, kml_token_value_t* value) {
  // The digits run up to s->pos, so the caller must have moved past them first. An empty run gives
  // 0, which is how a lone "0" gets its value.
  int64_t v = 0;
  bool overflow = false;
  for (size_t i = digits; i < s->pos; i++) {
    v = v * base + digit_value(s->text[i]);
    // The limit is one above the largest positive value, so that -2147483648 can still be built
    // before the sign is applied. Stopping here also keeps v far from overflowing on a long run of
    // digits.
    if (v > 2147483648LL) {
      overflow = true;
      break;
    }
  }
  if (negative) v = -v;
  if (overflow || v > 2147483647LL || v < -2147483648LL) {
    value->number = 0;
    return scanner_error(s, "integer out of range");
  }
  value->number = int32_t(v);
  return KT_NUMBER;
}

}  // namespace

bool kml_scanner_init(kml_scanner_t* scanner, const char* data, size_t size, kml_diag_t* diag) {
  memset(scanner, 0, sizeof *scanner);
  scanner->text = static_cast<char*>(try_alloc_zeroed(size + 1));
  if (!scanner->text) return false;
  size_t n = 0;
  for (size_t i = 0; i < size; i++) {
    // "a\r\nb" is stored as "a\nb". A carriage return without a newline is kept, and outside
    // strings and comments kml_scan rejects it as an invalid character.
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    scanner->text[n++] = data[i];
  }
  scanner->size = n;
  scanner->line = 1;
  scanner->diag = diag;
  return true;
}

void kml_scanner_destroy(kml_scanner_t* scanner) {
  free(scanner->text);
  scanner->text = nullptr;
  scanner->size = 0;
  scanner->pos = 0;
}

kml_token_t kml_scan(kml_scanner_t* s, kml_token_value_t* value) {
  value->number = 0;
  value->string = nullptr;
  if (s->stopped) return KT_EOF;
  while (s->pos < s->size) {
    char c = s->text[s->pos];
    if (c == ' ' || c == '\t') {
      s->pos++;
      continue;
    }
    if (c == '\n') {
      s->pos++;
      s->line++;
      // s->pos already stands on the next line, so its text is ready before a token on it can
      // cause an error.
      keep_line_text(s, s->pos);
      continue;
    }
    if (c == '#') {
      if (statement_comment(s, "#@switchlabel")) {
        s->pos += strlen("#@switchlabel");
        return KT_SWITCHLABEL;
      }
      if (statement_comment(s, "#@cardscale")) {
        s->pos += strlen("#@cardscale");
        return KT_CARDSCALE;
      }
      while (s->pos < s->size && s->text[s->pos] != '\n') s->pos++;
      continue;
    }
    size_t start = s->pos;
    char next = start + 1 < s->size ? s->text[start + 1] : 0;
    // A minus sign counts only directly before 1 to 9. "-0" does not get in here and ends as an
    // invalid character.
    if ((c >= '1' && c <= '9') || (c == '-' && next >= '1' && next <= '9')) {
      size_t digits = c == '-' ? start + 1 : start;
      s->pos = digits;
      while (s->pos < s->size && is_decimal(s->text[s->pos])) s->pos++;
      return number_token(s, digits, 10, c == '-', value);
    }
    if (c == '0') {
      if ((next == 'x' || next == 'X') && start + 2 < s->size && is_hex(s->text[start + 2])) {
        s->pos = start + 2;
        while (s->pos < s->size && is_hex(s->text[s->pos])) s->pos++;
        return number_token(s, start + 2, 16, false, value);
      }
      // A leading 0 means octal: "017" gives 15. In "08" the run stops at once, so the result is 0
      // followed by a separate 8.
      s->pos = start + 1;
      while (s->pos < s->size && is_octal(s->text[s->pos])) s->pos++;
      return number_token(s, start + 1, 8, false, value);
    }
    if (c == '@' && is_octal(next)) {
      s->pos = start + 1;
      while (s->pos < s->size && is_octal(s->text[s->pos])) s->pos++;
      return number_token(s, start + 1, 8, false, value);
    }
    if (c == '\'' && start + 2 < s->size && next != '\n' && s->text[start + 2] == '\'') {
      s->pos = start + 3;
      // The cast makes bytes from 0x80 up negative whatever the signedness of char: 0xE9 gives
      // -23.
      value->number = int32_t(int8_t(next));
      return KT_CHAR;
    }
    if (c == '"') {
      size_t end = start + 1;
      while (end < s->size && s->text[end] != '"' && s->text[end] != '\n') end++;
      // A string must close on its own line. An unclosed quote is no letter either, so it falls
      // through to the invalid character error below.
      if (end < s->size && s->text[end] == '"') {
        s->pos = end + 1;
        size_t len = end - start - 1;
        if (memchr(s->text + start + 1, 0, len) != nullptr) return scanner_error(s, "NUL byte in KML string");
        value->string = new_string_n(s->text + start + 1, len);
        return KT_STRING;
      }
    }
    if (is_letter(c)) {
      while (s->pos < s->size && is_letter(s->text[s->pos])) s->pos++;
      kml_token_t keyword = keyword_lookup(s->text + start, s->pos - start);
      if (keyword == KT_EOF) return scanner_error(s, "unknown keyword");
      return keyword;
    }
    s->pos = start + 1;
    return scanner_error(s, "invalid character");
  }
  return KT_EOF;
}

void kml_report_error(kml_scanner_t* s, const char* format, ...) {
  char message[256];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  s->error_count++;
  kml_diag_t* diag = s->diag;
  if (diag != nullptr) {
    // The record keeps just the first error's line and message, while the count goes on rising.
    // With silent set, later code prints nothing but the error has still been counted.
    if (diag->error_count == 0) {
      diag->first_line = s->line;
      snprintf(diag->first_message, sizeof diag->first_message, "%s", message);
    }
    diag->error_count++;
    if (diag->silent) return;
  }
  char text[KML_LINE_TEXT_MAX + 1];
  memcpy(text, s->line_text, sizeof text);
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\v' ||
                   text[n - 1] == '\f'))
    text[--n] = 0;
  diag_error("%d: %s\n%s\n^\n", s->line, message, text);
}
