/*
 * Sorts a picture name into one of three results by the first test that matches, so "a/." is
 * reported as a path, not as a trailing dot.
 */
#include "skins/skin_image_name.h"

#include <cstring>

#include "core/util/device_name.h"

skin_image_name_t skin_image_name_check(const char* name) {
  size_t len = name == nullptr ? 0 : strlen(name);
  if (len == 0 || len > SKIN_IMAGE_NAME_MAX) return SKIN_IMAGE_NAME_NOT_PLAIN;
  if (strspn(name, ".") == len) return SKIN_IMAGE_NAME_NOT_PLAIN;
  for (size_t i = 0; i < len; i++) {
    // Unsigned, so bytes from 128 up do not count as control characters.
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return SKIN_IMAGE_NAME_PATH;
  }
  if (name[len - 1] == '.' || name[len - 1] == ' ') return SKIN_IMAGE_NAME_NOT_PLAIN;
  if (device_name_is_reserved(name)) return SKIN_IMAGE_NAME_NOT_PLAIN;
  return SKIN_IMAGE_NAME_OK;
}
