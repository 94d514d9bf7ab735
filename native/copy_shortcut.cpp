/*
 * Sorts one key press into a copy action by its modifiers, ruling out other keys and repeats
 * before Shift and Alt choose.
 */
#include "native/copy_shortcut.h"

#include "native/pc_keyboard.h"

copy_shortcut_t copy_shortcut_decide(const copy_shortcut_keys_t* k, bool has_calc) {
  if (k->vk != PC_VK_C || k->repeat || !k->ctrl || k->windows_key || k->right_alt) return COPY_SHORTCUT_NONE;
  if (k->shift) return k->left_alt ? COPY_SHORTCUT_NONE : COPY_SHORTCUT_TEXT;
  if (k->left_alt) return COPY_SHORTCUT_IMAGE;
  return has_calc ? COPY_SHORTCUT_VALUE : COPY_SHORTCUT_NOTHING;
}
