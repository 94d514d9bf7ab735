// Line parsers of the listing check: ROM object files and listing files.
#include <cstdio>
#include <cstring>

#include "core/sim/processor_ops.h"
#include "core/util/diagnostics.h"
#include "core/util/strings.h"

// "[banks]aaaa:oooo": optional octal bank digits (default banks 0 and 1),
// then four octal digits of address and of opcode.
bool woodstock_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word) {
  if (!line || line[0] == '#') return false;
  const char* p = line;
  int banks = 3;
  if (*p == '[') {
    banks = 0;
    for (p++; *p != ']'; p++) {
      if (*p < '0' || *p > '7') {
        diag_error("invalid bank in object line '%s'\n", line);
        return false;
      }
      banks |= 1 << (*p - '0');
    }
    p++;
  }
  size_t n = strlen(p);
  if (n != 9 && n != 10) return false;
  if (p[4] != ':') {
    diag_error("invalid object file format '%s'\n", line);
    return false;
  }
  uint32_t a, w;
  if (!octal_digits(p, 4, &a)) {
    diag_error("invalid address in object line '%s'\n", line);
    return false;
  }
  if (!octal_digits(p + 5, 4, &w) || w > 01777) {
    diag_error("invalid opcode in object line '%s'\n", line);
    return false;
  }
  *bank = banks;
  *address = (int)a;
  *word = (rom_word_t)w;
  return true;
}

// Up to four octal digits; false at the first other character, with the
// value read so far.
static bool octal_prefix(const char* text, uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; i++) {
    if (text[i] < '0' || text[i] > '7') return false;
    *value = *value * 8 + (uint32_t)(text[i] - '0');
  }
  return true;
}

// A listing line: the opcode in columns 10 to 13, the address in 16 to 19.
bool woodstock_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word) {
  if (!line || strlen(line) < 18) return false;
  uint32_t w, a;
  if (!octal_prefix(line + 9, &w) || w > 01777) {
    diag_error("invalid opcode %o\n", w);
    return false;
  }
  if (!octal_prefix(line + 15, &a)) {
    diag_error("invalid address %o\n", a);
    return false;
  }
  *bank = 1;
  *address = (int)a;
  *word = (rom_word_t)w;
  return true;
}
