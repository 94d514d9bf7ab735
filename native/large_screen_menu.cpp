/*
 * Builds the popup's item list, recognises its command ids, carries them out and tells which are
 * checked. An id is its group's first id plus an index, so 5003 means entry 2 of
 * hp75_screen_sizes, and the functions rest on that same arithmetic. No state is kept here: check
 * marks are read back from the calculator and the video font.
 */
#include "native/large_screen_menu.h"

#include <cstdio>
#include <cstring>

#include "hp75/hp75_options.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"

namespace {

void add(large_screen_item_t* items, int* n, int32_t id, const char* text, bool font) {
  large_screen_item_t& item = items[(*n)++];
  item.id = id;
  snprintf(item.text, sizeof item.text, "%s", text);
  item.in_font_popup = font;
}

}  // namespace

int large_screen_menu_items(large_screen_item_t items[LARGE_SCREEN_MENU_ITEMS]) {
  int n = 0;
  for (int k = 0; k < HP75_SCREEN_SIZES; k++) {
    char text[32];
    snprintf(text, sizeof text, "%d x %d%s", (int)hp75_screen_sizes[k][0], (int)hp75_screen_sizes[k][1],
             k == 1 ? " (default)" : "");
    add(items, &n, CMD_SCREEN_SIZE_FIRST + k, text, false);
  }
  add(items, &n, 0, "", false);
  add(items, &n, CMD_SCREEN_KEY_HINTS, "Show Key Hints", false);
  for (int k = 0; k < VIDEO_FONTS; k++) {
    // The items fill the array exactly: 5 sizes, a separator, key hints, 6 fonts and these 2
    // separators make 15. Another item needs LARGE_SCREEN_MENU_ITEMS raised, as add does not check
    // for room.
    if (k == 2 || k == 5) add(items, &n, 0, "", true);
    add(items, &n, CMD_SCREEN_FONT_FIRST + k, video_font_name(k), true);
  }
  return n;
}

bool large_screen_command_id(int32_t id) {
  return (id >= CMD_SCREEN_FACE_SIZE && id < CMD_SCREEN_SIZE_FIRST + HP75_SCREEN_SIZES) ||
         id == CMD_SCREEN_KEY_HINTS || (id >= CMD_SCREEN_FONT_FIRST && id < CMD_SCREEN_FONT_FIRST + VIDEO_FONTS);
}

bool large_screen_command(calc_t* calc, int32_t id, const char** font_name) {
  if (font_name) *font_name = nullptr;
  // Fonts are handled ahead of the null test, so a font can be chosen without a calculator.
  if (id >= CMD_SCREEN_FONT_FIRST && id < CMD_SCREEN_FONT_FIRST + VIDEO_FONTS) {
    video_set_font(calc, id - CMD_SCREEN_FONT_FIRST);
    if (font_name) *font_name = video_font_name(id - CMD_SCREEN_FONT_FIRST);
    return true;
  }
  if (!calc) return false;
  if (id == CMD_SCREEN_FACE_SIZE) return hp75_set_large_screen_size(calc, 0, 0);
  if (id == CMD_SCREEN_KEY_HINTS) {
    if (!hp75_has_large_screen(calc)) return false;
    hp75_set_key_hints(calc, !hp75_key_hints_shown(calc));
    return true;
  }
  int k = id - CMD_SCREEN_SIZE_FIRST;
  if (k < 0 || k >= HP75_SCREEN_SIZES) return false;
  return hp75_set_large_screen_size(calc, hp75_screen_sizes[k][0], hp75_screen_sizes[k][1]);
}

bool large_screen_item_checked(calc_t* calc, int32_t id) {
  if (id == CMD_SCREEN_KEY_HINTS) return hp75_key_hints_shown(calc);
  if (id >= CMD_SCREEN_FONT_FIRST && id < CMD_SCREEN_FONT_FIRST + VIDEO_FONTS)
    return video_font() == id - CMD_SCREEN_FONT_FIRST;
  int k = id - CMD_SCREEN_SIZE_FIRST;
  // The size index counts from 1, so entry k matches k + 1. A separator's id 0 gives a negative k
  // and stays unchecked.
  return k >= 0 && k < HP75_SCREEN_SIZES && hp75_large_screen_size_index(calc) == k + 1;
}
