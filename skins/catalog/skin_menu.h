// The Select-skin menu and its variants submenu as data: the platform menu
// only shows these items and sends their command ids back.
#pragma once
#include <cstddef>

enum { SKIN_MENU_TEXT_MAX = 384, SKIN_MENU_ITEMS = 260, SKIN_MENU_DEFAULT_COMMAND = 1256,
       SKIN_MENU_ENTRY_COMMAND = 1000, SKIN_MENU_BROWSE_COMMAND = 159 };

enum skin_menu_kind_t : int { SKIN_MENU_SELECT = 0, SKIN_MENU_VARIANTS = 1 };

struct skin_menu_item_t {
  char text[SKIN_MENU_TEXT_MAX];
  int command;  // 0 for a separator
  bool checked;
  bool separator;
};

struct skin_menu_t {
  int count;
  skin_menu_item_t items[SKIN_MENU_ITEMS];
};

// The skin that the window shows: its model and KML path.
struct skin_menu_current_t {
  const char* model;
  const char* kml_path;
};

// True when both paths name one file: made absolute and compared with '/'
// and '\' alike, ignoring case.
bool same_path(const char* a, const char* b);
// Cuts the path at its last '/' or '\' (removed); "" without either.
void path_strip_last(char* path);
// The pac of the current skin's catalog entry, or "".
const char* skin_catalog_current_pac(const skin_menu_current_t* current);
// The entries of the current model in this pac that carry a variant; for
// "" the model's entries of kind 2 without a pac.
int skin_catalog_count_variants(const skin_menu_current_t* current, const char* pac);
// Fills the menu from the catalog for the current skin (empty without one).
void skin_menu_fill(skin_menu_t* menu, skin_menu_kind_t kind, const skin_menu_current_t* current);
