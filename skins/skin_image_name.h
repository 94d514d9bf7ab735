// Picture names of a skin are plain file names inside the skin's folder.
#pragma once

enum skin_image_name_t {
  SKIN_IMAGE_NAME_OK = 0,
  // Empty, longer than 240 bytes, only dots, ending in a dot or blank, or a
  // Windows device name (CON, NUL, COM1, LPT1.png, CLOCK$, ...).
  SKIN_IMAGE_NAME_NOT_PLAIN = 1,
  // Holds a path separator, a drive or stream colon, or a control character.
  SKIN_IMAGE_NAME_PATH = 2,
};

enum { SKIN_IMAGE_NAME_MAX = 240 };

skin_image_name_t skin_image_name_check(const char* name);
