// The HP Documentation menu: the manuals of the calculator in the window
// and the links the menu may open.
#pragma once
#include <cstddef>

enum { MANUAL_ENTRIES_MAX = 128, MANUAL_COMMAND_FIRST = 28000 };

struct manual_entry_t {
  int group;       // 0 the menu itself, 1 Applications, 2 Users' Library Solutions
  int kind;        // 0 an item, 1 and 2 the submenus
  bool separator;  // a separator before it
  const char* title;
  const char* link;  // none for a submenu
};

// The entries for the model into `out` (at most cap); the count.
int manuals_menu_entries(const char* model, manual_entry_t* out, int cap);
// Whether the menu may hand the link to the shell: an https address with a
// host and no blank, control character or quote, so that the shell can only
// show a web page.
bool manual_link_allowed(const char* link);
