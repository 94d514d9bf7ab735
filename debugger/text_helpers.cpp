/*
 * Converts between the debugger's values and text: dialect keys to indices, register values to
 * spaced digits, digits to numbers, Latin-1 to UTF-8. The functions keep no state of their own and
 * share only constant tables. Where a buffer comes without a size, the caller must provide the
 * room the header asks for.
 */
#include "debugger/text_helpers.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/debug/disasm_style.h"
#include "core/sim/sim.h"
#include "debugger/hp41_functions.h"

namespace {

struct dialect_row_t {
  const char* key;
  const char* label;
};

// Indexed by dialect number, so the order of the rows is the numbering callers see; row 0 also
// answers for indices out of range.
const dialect_row_t dialects[MNEMONIC_STYLE_COUNT] = {
    {"vantrel", "Vantrel (default)"},
    {"hp", "HP factory (VASM) mnemonics"},
    {"mcode", "HP-41 MCODE"},
    {"zencode", "ZENCODE / ZENROM (Zengrange)"},
};

const char* const value_format_names[VALUE_FORMAT_COUNT] = {"Raw hex", "Nibbles", "Bytes", "BCD fields",
                                                            "ASCII (HP-41)"};

// Whether format `format` puts a space before the digit at position i.
bool space_before(int format, int w, int i) {
  // Format 3 splits 14 digits as 1, 10, 1 and 2: 01234567800004 becomes 0 1234567800 0 04. Other
  // widths stay unbroken.
  if (i == 0) return false;
  switch (format) {
    case 1: return true;
    case 2: return i % 2 == 0;
    case 3: return w == 14 && (i == 1 || i == 11 || i == 12);
    default: return false;
  }
}

}  // namespace

int mnemonic_style_count() { return MNEMONIC_STYLE_COUNT; }

const char* mnemonic_style_key(int i) { return dialects[i >= 0 && i < MNEMONIC_STYLE_COUNT ? i : 0].key; }

const char* mnemonic_style_description(int i) {
  return dialects[i >= 0 && i < MNEMONIC_STYLE_COUNT ? i : 0].label;
}

bool mnemonic_style_parse(const char* text, int* index) {
  if (!text || !*text) return false;
  for (int i = 0; i < MNEMONIC_STYLE_COUNT; i++)
    if (strcasecmp(text, dialects[i].key) == 0) {
      if (index) *index = i;
      return true;
    }
  return false;
}

const char* value_format_name(int format) {
  return format >= 0 && format < VALUE_FORMAT_COUNT ? value_format_names[format] : nullptr;
}

void value_format_text(uint64_t value, int w, int format, char* buffer) {
  if (w < 1) w = 1;
  if (w > 16) w = 16;
  char digits[17];
  // w is only a minimum width here: the value must fit in w digits, or the loop below would show
  // its leading digits and drop the last ones.
  snprintf(digits, sizeof digits, "%0*llX", w, (unsigned long long)value);
  size_t n = 0;
  for (int i = 0; i < w; i++) {
    if (space_before(format, w, i)) buffer[n++] = ' ';
    buffer[n++] = digits[i];
  }
  if (format == 4) {
    buffer[n++] = ' ';
    buffer[n++] = '|';
    // Two digits make a byte, highest first: w = 14 gives seven, from bits 48-55 down to 0-7.
    for (int i = w / 2 - 1; i >= 0; i--) {
      unsigned c = (unsigned)(value >> (8 * i)) & 0xFF;
      buffer[n++] = c >= 32 && c <= 126 ? (char)c : '.';
    }
    buffer[n++] = '|';
  }
  buffer[n] = 0;
}

void entry_label_prefix(uint32_t address, char* buffer) {
  const char* name = nullptr;
  if (hp41_function_name(address, &name))
    snprintf(buffer, 32, "[%.24s] ", name);
  else
    buffer[0] = 0;
}

uint16_t rom_word10(sim_t* sim, int bank, uint32_t address) {
  rom_word_t word = 0;
  if (!sim || bank < 0 || !sim_read_rom(sim, (uint8_t)bank, address, &word)) return 0;
  return (uint16_t)(word & 0x3FF);
}

size_t format_head(const char* format, char* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  const char* hole = format ? strstr(format, " %s") : nullptr;
  size_t n = format ? (hole ? (size_t)(hole - format) : strlen(format)) : 0;
  if (n > size - 1) n = size - 1;
  if (n) memcpy(buffer, format, n);
  buffer[n] = 0;
  return n;
}

bool parse_unsigned(const char* text, int base, uint32_t* value) {
  if (!text || !*text) return false;
  uint32_t v = 0;
  for (const char* p = text; *p; p++) {
    int d;
    if (*p >= '0' && *p <= '9')
      d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      d = *p - 'A' + 10;
    else
      return false;
    // Catches 8 and 9 in base 8.
    if (d >= base) return false;
    v = v * (uint32_t)base + (uint32_t)d;
    // Checked at each digit, so v is at most 0xFFFF before the next multiplication and cannot
    // overflow 32 bits however long the text is.
    if (v > 0xFFFF) return false;
  }
  if (value) *value = v;
  return true;
}

void trim_blanks_in_place(char* text) {
  if (!text) return;
  size_t start = 0, n = strlen(text);
  while (start < n && text[start] == ' ') start++;
  while (n > start && text[n - 1] == ' ') n--;
  memmove(text, text + start, n - start);
  text[n - start] = 0;
}

// Two null pointers are equal; a null and a text are not.
bool text_equal(const char* a, const char* b) { return a && b ? strcmp(a, b) == 0 : a == b; }

void latin1_to_utf8_printable(const char* source, char* destination, size_t size) {
  if (!destination || size == 0) return;
  size_t n = 0;
  // Three bytes are the widest character (two) plus the terminator, so no character is cut in
  // half.
  for (const unsigned char* p = (const unsigned char*)(source ? source : ""); *p && size - n >= 3; p++) {
    if (*p >= 128) {
      // 0xE9 becomes 0xC3 0xA9: the top two bits go in the first byte, the low six in the second.
      destination[n++] = (char)(0xC0 | (*p >> 6));
      destination[n++] = (char)(0x80 | (*p & 0x3F));
    } else {
      destination[n++] = *p < 32 ? ' ' : (char)*p;
    }
  }
  destination[n] = 0;
}
