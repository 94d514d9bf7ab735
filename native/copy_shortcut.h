// The display-copy shortcuts of the calculator window: Ctrl+C copies the
// display's value (or its text), Ctrl+Shift+C its text and Ctrl+Alt+C its
// picture. Only the left Alt counts, so that AltGr+C still types.
#pragma once
#include <cstdint>

enum copy_shortcut_t : int {
  COPY_SHORTCUT_NONE = 0,     // not a copy shortcut: the key goes on
  COPY_SHORTCUT_NOTHING = 1,  // taken, with nothing to copy (no calculator)
  COPY_SHORTCUT_VALUE = 2,    // the display's value, else its text
  COPY_SHORTCUT_TEXT = 3,     // command 140
  COPY_SHORTCUT_IMAGE = 4,    // command 141
};

enum { COPY_CMD_TEXT = 140, COPY_CMD_IMAGE = 141 };

struct copy_shortcut_keys_t {
  uint32_t vk;  // the virtual key
  bool repeat;
  bool ctrl, shift, left_alt, right_alt, windows_key;
};

copy_shortcut_t copy_shortcut_decide(const copy_shortcut_keys_t* keys, bool has_calc);
