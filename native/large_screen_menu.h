// The "HP-75 Large Screen" popup: its items, what each command does to the
// window's Large Screen, and which items carry a check mark.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;

constexpr int32_t CMD_SCREEN_FACE_SIZE = 5000;
constexpr int32_t CMD_SCREEN_SIZE_FIRST = 5001;  // to 5005
constexpr int32_t CMD_SCREEN_KEY_HINTS = 5010;
constexpr int32_t CMD_SCREEN_FONT_FIRST = 5020;  // to 5025
constexpr int LARGE_SCREEN_MENU_ITEMS = 15;

struct large_screen_item_t {
  int32_t id;  // 0 for a separator
  char text[32];
  bool in_font_popup;
};

// The popup in order: the five sizes, a separator, key hints, then the font
// popup's items (a separator before the outline fonts and one before the
// HP-75 font). Returns the count (LARGE_SCREEN_MENU_ITEMS).
int large_screen_menu_items(large_screen_item_t items[LARGE_SCREEN_MENU_ITEMS]);

// Whether the id is one of the popup's commands (5000-5005, 5010, 5020-5025).
bool large_screen_command_id(int32_t id);
// Carries out a command; a font choice gives the font's name to store (none
// otherwise). False when nothing changed (no calculator, refused).
bool large_screen_command(calc_t* calc, int32_t id, const char** font_name);
// The check mark of an item.
bool large_screen_item_checked(calc_t* calc, int32_t id);
