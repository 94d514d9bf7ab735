#include "skins/skin_image_name.h"

#include <cstring>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool equal_ignoring_case(const char* a, size_t len, const char* b) {
  if (strlen(b) != len) return false;
  for (size_t i = 0; i < len; i++)
    if (upper(a[i]) != b[i]) return false;
  return true;
}

// Windows opens a device, not a file, for these names with any extension
// and with blanks before the extension.
bool is_device_name(const char* name) {
  size_t len = strcspn(name, ".");
  while (len > 0 && name[len - 1] == ' ') len--;
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* device : devices)
    if (equal_ignoring_case(name, len, device)) return true;
  bool numbered = len >= 4 && (equal_ignoring_case(name, 3, "COM") || equal_ignoring_case(name, 3, "LPT"));
  if (!numbered) return false;
  if (len == 4 && name[3] >= '1' && name[3] <= '9') return true;
  // Superscript one, two and three in UTF-8 count as digits as well.
  return len == 5 && static_cast<unsigned char>(name[3]) == 0xC2 &&
         (static_cast<unsigned char>(name[4]) == 0xB9 || static_cast<unsigned char>(name[4]) == 0xB2 ||
          static_cast<unsigned char>(name[4]) == 0xB3);
}

}  // namespace

skin_image_name_t skin_image_name_check(const char* name) {
  size_t len = name == nullptr ? 0 : strlen(name);
  if (len == 0 || len > SKIN_IMAGE_NAME_MAX) return SKIN_IMAGE_NAME_NOT_PLAIN;
  if (strspn(name, ".") == len) return SKIN_IMAGE_NAME_NOT_PLAIN;
  for (size_t i = 0; i < len; i++) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return SKIN_IMAGE_NAME_PATH;
  }
  if (name[len - 1] == '.' || name[len - 1] == ' ') return SKIN_IMAGE_NAME_NOT_PLAIN;
  if (is_device_name(name)) return SKIN_IMAGE_NAME_NOT_PLAIN;
  return SKIN_IMAGE_NAME_OK;
}
