/*
 * Joins the key map text, a fixed speed hint and the key table in one buffer, setting the mode
 * from the settings first so that both key map parts are asked for the same one.
 */
#include "native/keyboard_message.h"

#include <cstring>

#include "instance/calc_keymap_help.h"
#include "native/settings.h"
#include "programs/keymap/keymap.h"

int keymap_mode_from_settings() {
  keymap_mode_set(settings_active.flags & SETTINGS_KEYMAP_ALPHABETIC ? KEYMAP_ALPHABETIC : KEYMAP_SEMANTIC);
  return keymap_mode_get();
}

void keyboard_message_text(const calc_t* calc, char* out, size_t size) {
  if (size == 0) return;
  out[0] = 0;
  const int mode = keymap_mode_from_settings();
  size_t length = (size_t)keymap_mapping_text(calc, mode, out, size);
  if (length >= size) return;
  static const char boost[] = "\nHold Ctrl+Tab for 16x emulation speed. F12 also works.\n\n";
  size_t n = strlen(boost);
  // Leaves a byte for the NUL: with size 100 and length 90, n is cut to 9.
  if (length + n >= size) n = size - length - 1;
  memcpy(out + length, boost, n);
  length += n;
  out[length] = 0;
  if (length + 1 < size) keymap_keyboard_help(calc, mode, out + length, size - length);
}
