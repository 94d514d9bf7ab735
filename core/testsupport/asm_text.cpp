/*
 * Trims text and parses whole C-style numbers for the test assemblers.
 */
#include "core/testsupport/asm_text.h"

#include <cctype>
#include <cstdlib>

std::string asm_trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace((unsigned char)s[b])) b++;
  while (e > b && isspace((unsigned char)s[e - 1])) e--;
  return s.substr(b, e - b);
}

// The value is overwritten even when trailing text makes the result false, but not for an empty
// text.
bool asm_parse_number(const std::string& s, long* value) {
  if (s.empty()) return false;
  char* end = nullptr;
  *value = strtol(s.c_str(), &end, 0);
  return *end == 0;
}
