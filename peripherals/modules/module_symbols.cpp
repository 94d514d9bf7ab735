/*
 * Loads the symbol names for a module from a text file beside it, whose name is the module's full
 * path with ".sym" added. The first line must equal the digest of the module file, which ties the
 * symbols to that exact content; each further line is a symbol, a comment or blank. The file is
 * taken whole or not at all: symbols gather in a local array, and the module receives it only
 * after the last line has passed. The old symbols are dropped before reading, so a failure from
 * then on leaves the module with none.
 */
#include "peripherals/modules/module_symbols.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "core/util/file_read.h"

namespace {

enum { SYMBOL_FILE_MAX = 1 << 20, FIRST_LINE_MAX = 179 };

bool name_char(char c) { return isalnum((unsigned char)c) || strchr("_.$-", c) != nullptr; }

// Splits a line into white-space separated fields; false when more than `max`.
int split_fields(char* line, char** fields, int max) {
  // The line is cut in place, so the fields point into it and live no longer than it does.
  int n = 0;
  for (char* s = line; *s;) {
    while (*s == ' ' || *s == '\t' || *s == '\r') *s++ = 0;
    if (!*s) break;
    // Too many fields yield max + 1: a fifth field returns 5, which fails the caller's test for
    // exactly 4.
    if (n == max) return max + 1;
    fields[n++] = s;
    while (*s && *s != ' ' && *s != '\t' && *s != '\r') s++;
  }
  return n;
}

// Expects page index, bank, address and name. "2 1 3F0 START" gives page index 2, bank 0 (banks
// are written 1 to 4 and stored from 0) and address 0x3F0. The output is written only after every
// check has passed.
bool parse_symbol(char* line, int page_count, module_symbol_t* out) {
  char* f[4];
  if (split_fields(line, f, 4) != 4) return false;
  size_t digits = strlen(f[0]);
  // Three digits at most keep atoi far from overflow, and the digit test below rules out signs.
  if (digits < 1 || digits > 3) return false;
  for (size_t i = 0; i < digits; i++)
    if (!isdigit((unsigned char)f[0][i])) return false;
  int index = atoi(f[0]);
  if (index >= page_count) return false;
  if (strlen(f[1]) != 1 || !strchr("1234", f[1][0])) return false;
  if (strlen(f[2]) != 3) return false;
  for (int i = 0; i < 3; i++)
    if (!isxdigit((unsigned char)f[2][i])) return false;
  size_t len = strlen(f[3]);
  if (len < 1 || len > MODULE_SYMBOL_NAME - 1) return false;
  for (size_t i = 0; i < len; i++)
    if (!name_char(f[3][i])) return false;
  out->page_index = (uint32_t)index;
  out->bank = (uint32_t)(f[1][0] - '1');
  out->address = (uint32_t)strtoul(f[2], nullptr, 16);
  memcpy(out->name, f[3], len + 1);
  return true;
}

// Two symbols clash when page, bank and address agree; the same name may stand at several
// addresses.
bool symbol_duplicate(const module_symbol_t* s, int count, const module_symbol_t* n) {
  for (int i = 0; i < count; i++)
    if (s[i].page_index == n->page_index && s[i].bank == n->bank && s[i].address == n->address) return true;
  return false;
}

}  // namespace

void module_read_symbols(plugged_module_t* module) {
  if (!module || !module->path) return;
  free(module->symbols);
  module->symbols = nullptr;
  module->symbol_count = 0;
  size_t plen = strlen(module->path);
  // The 5 extra bytes are ".sym" and its terminator.
  char* path = (char*)malloc(plen + 5);
  if (!path) return;
  memcpy(path, module->path, plen);
  memcpy(path + plen, ".sym", 5);
  char* text = nullptr;
  size_t size = 0;
  file_read_status_t status = file_read_all(path, SYMBOL_FILE_MAX, &text, &size);
  free(path);
  if (status != FILE_READ_OK) return;
  module_symbol_t* symbols = nullptr;
  int count = 0, capacity = 0;
  bool ok = true;
  char* line = text;
  char* end = text + size;
  // First line: the digest of the module file.
  char* nl = (char*)memchr(line, '\n', (size_t)(end - line));
  char* line_end = nl ? nl : end;
  size_t first_len = (size_t)(line_end - line);
  while (first_len > 0 && (line[first_len - 1] == '\r')) first_len--;
  // The lengths are compared before the bytes, so memcmp stays inside both strings. A module with
  // an empty digest gets no symbols, even if the first line is empty as well.
  if (first_len > FIRST_LINE_MAX || first_len != strlen(module->digest) ||
      memcmp(line, module->digest, first_len) != 0 || !module->digest[0])
    ok = false;
  line = nl ? nl + 1 : end;
  while (ok && line < end) {
    nl = (char*)memchr(line, '\n', (size_t)(end - line));
    line_end = nl ? nl : end;
    *line_end = 0;
    if (memchr(line, 0, (size_t)(line_end - line))) ok = false;  // a NUL inside a line
    if (ok && line[0] && line[0] != '#' && !(line[0] == '\r' && line[1] == 0)) {
      module_symbol_t s;
      // One bad line, a repeated address or a symbol beyond the maximum rejects the entire file,
      // not just that line.
      if (!parse_symbol(line, module->header.page_count, &s) || count == MODULE_SYMBOLS_MAX ||
          symbol_duplicate(symbols, count, &s)) {
        ok = false;
        break;
      }
      if (count == capacity) {
        int cap = capacity ? capacity * 2 : 16;
        module_symbol_t* grown = (module_symbol_t*)realloc(symbols, (size_t)cap * sizeof(module_symbol_t));
        // When realloc fails the old block is still valid; symbols keeps pointing to it and it is
        // freed at the end.
        if (!grown) {
          ok = false;
          break;
        }
        symbols = grown;
        capacity = cap;
      }
      symbols[count++] = s;
    }
    line = nl ? nl + 1 : end;
  }
  free(text);
  if (!ok || count == 0) {
    free(symbols);
    return;
  }
  // The module owns the array from here on; the next call for the same module frees it.
  module->symbols = symbols;
  module->symbol_count = count;
}
