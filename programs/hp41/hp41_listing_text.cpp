// Whole HP-41 listings to bytes, and the canonical listing of a byte string.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "core/util/strbuf.h"
#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Leading digits followed by white space: the position after the white
// space, with the digits' value; none otherwise.
const char* step_number(const char* line, long* value) {
  const char* p = line;
  long v = 0;
  while (isdigit((unsigned char)*p)) {
    // Stops growing at seven digits, so a long digit string cannot overflow.
    if (v < 1000000) v = v * 10 + (*p - '0');
    p++;
  }
  // Digits with nothing after them are a number to enter, not a step number.
  if (p == line || !is_blank(*p)) return nullptr;
  while (is_blank(*p)) p++;
  *value = v;
  return p;
}

// "E" or "e", an optional sign, then only digits (at least one).
bool exponent_form(const char* s) {
  if (*s != 'E' && *s != 'e') return false;
  s++;
  if (*s == '-' || *s == '+') s++;
  if (!isdigit((unsigned char)*s)) return false;
  while (isdigit((unsigned char)*s)) s++;
  return *s == 0;
}

// Counts from 1. A null buffer or zero capacity drops the message.
bool say_line(char* message, size_t capacity, long line) {
  if (message && capacity) snprintf(message, capacity, "Invalid HP-41 listing or insufficient memory at line %ld.", line);
  return false;
}

bool is_end_instruction(const uint8_t* b, int n) { return n == 3 && hp41_is_chain_byte(b[0]) && b[2] < 0xF0; }

}  // namespace

namespace {

// The listing read as if `lines_before` numbered lines came first (the
// canonical writer checks one line at its place this way).
size_t listing_to_bytes(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity,
                        int mode, long lines_before) {
  if (message && message_capacity) message[0] = 0;
  if (!text || !out) {
    say_line(message, message_capacity, 1);
    return 0;
  }
  size_t used = 0;
  long physical = 0, lines = lines_before;
  bool numbered = false, last_number = false, last_end = false;
  const char* p = text;
  while (*p) {
    const char* eol = strchr(p, '\n');
    size_t raw_len = eol ? (size_t)(eol - p) : strlen(p);
    physical++;
    // Keeps the copy below within line[], with room for its terminating zero.
    if (raw_len > HP41_LINE_MAX) return say_line(message, message_capacity, physical), 0;
    char line[HP41_LINE_MAX + 1];
    memcpy(line, p, raw_len);
    line[raw_len] = 0;
    p = eol ? eol + 1 : p + raw_len;
    // The cut is made even inside quotes.
    if (char* semi = strchr(line, ';')) *semi = 0;
    char* s = line;
    while (is_blank(*s) || *s == '\n') s++;
    size_t len = strlen(s);
    while (len && (is_blank(s[len - 1]) || s[len - 1] == '\n')) s[--len] = 0;
    // Blank and comment lines count in physical, used for error messages, but not in lines, which
    // step numbers are compared with.
    if (!len) continue;
    lines++;
    long step = 0;
    const char* rest = step_number(s, &step);
    // The first line with content decides whether the listing is numbered.
    if (lines == lines_before + 1) numbered = rest && step == lines;
    const char* body = s;
    bool permanent = false;
    if (mode == HP41_LISTING_OWN) {
      // A step number before an exponent ("1 E8") is the number's mantissa,
      // except where it is written as the line's own number in a numbered
      // listing ("05 E8" on the fifth line is the step E8).
      bool own_number = numbered && step == lines && rest - s > 2;
      // In "1 E8" rest - s is 2 and the line stays whole; in "05 E8" it is 3 and the number is
      // dropped. Without a step number step is 0, which no line count equals, so rest is not
      // subtracted while null.
      if (rest && (!exponent_form(rest) || own_number)) body = rest;
      permanent = strcasecmp(body, ".END.") == 0;
    } else if (numbered) {
      // In an import, once the first line is numbered, every later one must carry its own number
      // in sequence.
      if (!rest || step != lines) return say_line(message, message_capacity, physical), 0;
      body = rest;
    }
    uint8_t bytes[HP41_LINE_BYTES];
    bool number = false;
    int n = hp41_parse_line(body, bytes, &number);
    if (n < 0) return say_line(message, message_capacity, physical), 0;
    // Sets the bit 0x20 that separates .END. from END.
    if (permanent && n == 3) bytes[2] = 0x2D;
    bool null_between = number && last_number;
    if (used + (size_t)n + (null_between ? 1 : 0) > capacity) return say_line(message, message_capacity, physical), 0;
    if (null_between) out[used++] = 0x00;
    memcpy(out + used, bytes, (size_t)n);
    used += (size_t)n;
    last_number = number;
    last_end = is_end_instruction(bytes, n);
  }
  long last_line = physical ? physical : 1;
  if (used == 0) return say_line(message, message_capacity, last_line), 0;
  // Also catches an END at the tail of a longer BYTES line, which last_end misses.
  bool ends_in_end = used >= 3 && out[used - 3] == 0xC0 && out[used - 2] == 0x00 && out[used - 1] == 0x0D;
  // Adds an END when the listing has none, so the result is closed. reads_back allows for these
  // three bytes.
  if (!last_end && !ends_in_end) {
    if (used + 3 > capacity) return say_line(message, message_capacity, last_line), 0;
    out[used++] = 0xC0;
    out[used++] = 0x00;
    out[used++] = 0x0D;
  }
  return used;
}

}  // namespace

size_t hp41_listing_to_bytes(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity,
                             int mode) {
  return listing_to_bytes(text, out, capacity, message, message_capacity, mode, 0);
}

size_t hp41_import_listing(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity) {
  return hp41_listing_to_bytes(text, out, capacity, message, message_capacity, HP41_LISTING_IMPORT);
}

size_t hp41_read_listing(const char* text, uint8_t* out, size_t capacity, char* message, size_t message_capacity) {
  return hp41_listing_to_bytes(text, out, capacity, message, message_capacity, HP41_LISTING_OWN);
}

namespace {

// Whether the line as it will be written reads back to the instruction (the
// step number in front in the system's own mode, where a step number before
// an exponent is read as part of the number).
bool reads_back(const char* text, unsigned step, const uint8_t* bytes, size_t n, size_t from, int mode) {
  char line[160];
  if (mode == HP41_LISTING_OWN)
    snprintf(line, sizeof line, "%02u %s", step, text);
  else
    snprintf(line, sizeof line, "%s", text);
  uint8_t back[HP41_LINE_BYTES + 8];
  // Starting at step - 1 makes the line's own number the expected one, so "05 E8" is read as it
  // would be in its place.
  size_t got = listing_to_bytes(line, back, sizeof back, nullptr, 0, mode, mode == HP41_LISTING_OWN ? step - 1 : 0);
  // The reader adds a three-byte END unless the line is one itself. A failed read gives 0 and
  // matches neither.
  if (got != n && got != n + 3) return false;
  // from skips bytes the text cannot carry, such as the links of a global label.
  return memcmp(back + from, bytes + from, n - from) == 0;
}

// A BYTES line; a digit run longer than one line goes on in further BYTES
// lines of the same step (which read back without a null between them).
void append_bytes_line(strbuf_t* sb, const char* head, const uint8_t* bytes, size_t n, bool lead_null,
                       const char* comment) {
  strbuf_append_str(sb, lead_null ? "BYTES 00" : "BYTES");
  char tmp[8];
  // The leading 00 counts toward the line's limit.
  size_t on_line = lead_null ? 1 : 0;
  for (size_t i = 0; i < n; i++, on_line++) {
    if (on_line == HP41_LINE_BYTES) {
      on_line = 0;
      strbuf_append_str(sb, "\n");
      strbuf_append_str(sb, head);
      strbuf_append_str(sb, "BYTES");
    }
    snprintf(tmp, sizeof tmp, " %02X", bytes[i]);
    strbuf_append_str(sb, tmp);
  }
  if (comment) {
    strbuf_append_str(sb, " ; ");
    strbuf_append_str(sb, comment);
  }
  strbuf_append_str(sb, "\n");
}

}  // namespace

char* hp41_bytes_to_listing(const uint8_t* bytes, size_t length, bool skip_nulls, const int64_t* link_base,
                            bool accept_zero_links) {
  // Steps through the code, decodes each instruction and keeps the text only if it would read back
  // to the same bytes; otherwise the bytes go out as a BYTES line. skip_nulls also selects the
  // reading mode this is tested in and turns on the link checks.
  if (!bytes || length == 0 || length > HP41_MAX_CODE) return nullptr;
  int mode = skip_nulls ? HP41_LISTING_OWN : HP41_LISTING_IMPORT;
  strbuf_t sb = {nullptr, 0, 0, 1};
  unsigned step = 0;
  bool have_prev = link_base != nullptr;
  int64_t prev_chain = link_base ? *link_base : 0;
  bool last_number = false, last_bytes = false, null_after_number = false;
  size_t pos = 0;
  while (pos < length) {
    uint8_t b = bytes[pos];
    // Dropped nulls leave no line. One after a number is remembered, because it may be all that
    // parts it from the next number.
    if (skip_nulls && b == 0) {
      if (last_number) null_after_number = true;
      pos++;
      continue;
    }
    bool number = hp41_is_digit_byte(b);
    // Digits are exempt since a digit run cannot be cut off.
    if (!number && hp41_instruction_length(bytes, pos, length) == 0) {
      free(sb.data);
      return nullptr;
    }
    char decoded[128], text[136];
    size_t n = 0;
    // A digit run too long for decoded is cut, fails to read back and so becomes BYTES.
    hp41_instruction_text(bytes, length, pos, &n, decoded, sizeof decoded);
    if (decoded[0] == 0x01)
      snprintf(text, sizeof text, "|-%s", decoded + 1);
    else
      snprintf(text, sizeof text, "%s", decoded);
    step++;
    const uint8_t* ins = bytes + pos;
    bool as_text = false;
    const char* comment = nullptr;
    if (skip_nulls && hp41_is_chain_byte(b) && n > 2) {
      bool end = ins[2] < 0xF0;
      comment = end ? "END" : "global label";
      // Measured between the first bytes of both elements: a label at 0 and an END at 20 need link
      // 20, the bytes CC 02.
      int64_t distance = have_prev ? (int64_t)pos - prev_chain : 0;
      uint32_t link = hp41_link_distance(ins[0], ins[1]);
      // A wrong link sends the element to BYTES, since its text would lose the link.
      bool link_ok = (int64_t)link == distance || (accept_zero_links && link == 0);
      if (link_ok) {
        if (end) {
          snprintf(text, sizeof text, "%s", ins[2] & 0x20 ? ".END." : "END");
          as_text = true;
        } else {
          // The nibble must cover the key and at least one character, and the key must be 0.
          bool named = (ins[2] & 15) >= 2;
          as_text = named && ins[3] == 0 && reads_back(text, step, ins, n, 2, mode);
        }
      }
      have_prev = true;
      // Moves on even after a wrong link, as the next element counts from this one.
      prev_chain = (int64_t)pos;
    } else {
      as_text = reads_back(text, step, ins, n, 0, mode);
    }
    // Between two number lines the reader puts the null back itself. If either is a BYTES line it
    // does not, so the null is written out as 00.
    bool lead_null = number && last_number && null_after_number && (!as_text || last_bytes);
    char head[16];
    snprintf(head, sizeof head, "%02u ", step);
    strbuf_append_str(&sb, head);
    if (as_text && !lead_null) {
      strbuf_append_str(&sb, text);
      strbuf_append_str(&sb, "\n");
    } else {
      append_bytes_line(&sb, head, ins, n, lead_null, as_text ? nullptr : comment);
    }
    last_bytes = !as_text || lead_null;
    last_number = number;
    null_after_number = false;
    pos += n;
  }
  // Code made only of skipped nulls appends nothing, leaving data null, and gives no listing.
  if (!sb.ok || !sb.data) {
    free(sb.data);
    return nullptr;
  }
  return sb.data;
}

// Keeps nulls as steps and checks no links; global labels too must read back in full, links
// included.
char* hp41_listing_plain(const uint8_t* bytes, size_t length) {
  return hp41_bytes_to_listing(bytes, length, false, nullptr, false);
}

// Accepts zero links, so code that was never linked still lists its labels by name.
char* hp41_listing_canonical(const uint8_t* bytes, size_t length) {
  return hp41_bytes_to_listing(bytes, length, true, nullptr, true);
}
