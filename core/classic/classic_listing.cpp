// Line formats of Classic ROM object files ("aaaa:oooo" in octal) and of the
// assembler's listing files, read by the listing check.
#include <cstdio>
#include <cstring>

#include "core/classic/classic_state.h"
#include "core/util/diagnostics.h"

namespace {

bool is_octal(char ch) { return ch >= '0' && ch <= '7'; }

}  // namespace

bool classic_parse_object_line(const char* line, int* bank, int* address, uint16_t* word) {
  if (line[0] == '#' || strlen(line) != 9) return false;
  if (line[4] != ':') {
    diag_error("invalid object file format\n");
    return false;
  }
  unsigned addr = 0, op = 0;
  for (int i = 0; i < 4; i++) {
    if (!is_octal(line[i])) {
      diag_error("invalid address %o\n", addr);
      return false;
    }
    addr = addr * 8 + (unsigned)(line[i] - '0');
  }
  for (int i = 5; i < 9; i++) {
    if (!is_octal(line[i])) {
      diag_error("invalid opcode %o\n", op);
      return false;
    }
    op = op * 8 + (unsigned)(line[i] - '0');
  }
  *bank = 1;
  *address = (int)addr;
  *word = (uint16_t)op;
  return true;
}

// Columns counted from 1: "L" in column 8, group, rom and address in
// columns 9..13, ":" in column 14, the ten opcode bits ("1" or ".") in
// columns 17..26.
bool classic_parse_listing_line(const char* line, int* bank, int* address, uint16_t* word) {
  size_t len = strlen(line);
  if (len <= 24 || line[7] != 'L' || line[13] != ':') return false;
  char field[6];
  memcpy(field, line + 8, 5);
  field[5] = 0;
  unsigned group, rom, addr;
  if (sscanf(field, "%1o%1o%3o", &group, &rom, &addr) < 3) {
    diag_error("bad address format\n");
    return false;
  }
  if (group > 1 || rom > 7 || addr > 255) {
    diag_error("bad address: group %o rom %o addr %03o\n", group, rom, addr);
    return false;
  }
  unsigned op = 0;
  for (int i = 16; i < 26; i++) {
    char ch = i < (int)len ? line[i] : 0;
    if (ch != '1' && ch != '.') {
      diag_error("bad opcode\n");
      return false;
    }
    op = op * 2 + (ch == '1');
  }
  *bank = 1;
  *address = (int)(group * 2048 + rom * 256 + addr);
  *word = (uint16_t)op;
  return true;
}
