/*
 * Cuts the name at its first dot, drops the blanks before it and compares what is left with the
 * device names.
 */
#include "core/util/device_name.h"

#include <cstring>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// b must already be in capitals, since only a is converted.
bool equal_ignoring_case(const char* a, size_t len, const char* b) {
  if (strlen(b) != len) return false;
  for (size_t i = 0; i < len; i++)
    if (upper(a[i]) != b[i]) return false;
  return true;
}

}  // namespace

bool device_name_is_reserved(const char* name) {
  if (name == nullptr) return false;
  size_t len = strcspn(name, ".");
  while (len > 0 && name[len - 1] == ' ') len--;
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : devices)
    if (equal_ignoring_case(name, len, device)) return true;
  // "Com1.png" leaves "Com1", four bytes ending in a digit, and is reserved; "com10" has five
  // bytes without the 0xC2 lead byte and is not.
  bool numbered = len >= 4 && (equal_ignoring_case(name, 3, "COM") || equal_ignoring_case(name, 3, "LPT"));
  if (!numbered) return false;
  if (len == 4 && name[3] >= '0' && name[3] <= '9') return true;
  // Superscript one, two and three in UTF-8 count as digits as well.
  return len == 5 && static_cast<unsigned char>(name[3]) == 0xC2 &&
         (static_cast<unsigned char>(name[4]) == 0xB9 || static_cast<unsigned char>(name[4]) == 0xB2 ||
          static_cast<unsigned char>(name[4]) == 0xB3);
}
