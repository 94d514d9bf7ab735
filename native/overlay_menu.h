// The View menu's Overlay submenu as data: Default, the usable overlays of
// the index (in group submenus when there are more than three), the
// automatic candidates, the note and Browse, with the checks of the
// window's selection.
#pragma once
#include <cstddef>
#include <cstdint>

#include "instance/overlay/overlay_select.h"

struct calc_t;

enum {
  OVERLAY_CMD_DEFAULT = 4000,
  OVERLAY_CMD_ENTRY = 4001,  // + index entry
  OVERLAY_CMD_BROWSE = 4999,
  OVERLAY_CMD_AUTO = 5100,  // + candidate
  OVERLAY_MENU_MAX = 1100,
  OVERLAY_NOTE_MAX = 512,
};

enum overlay_menu_kind_t : int { OVERLAY_MENU_ITEM, OVERLAY_MENU_SEPARATOR, OVERLAY_MENU_GROUP, OVERLAY_MENU_GROUP_END, OVERLAY_MENU_NOTE };

struct overlay_menu_entry_t {
  overlay_menu_kind_t kind;
  int32_t id;
  const char* text;  // owned by the index, the note or a literal
  bool checked;
};

// What a built menu was built from: it is built again when either changes.
struct overlay_menu_key_t {
  char usable[OVERLAY_FLAGS_MAX + 1];  // "y" or "n" for each of the first 998 entries
  int32_t candidates[OVERLAY_AUTO_MAX];
  int32_t candidate_count;
};

struct overlay_menu_t {
  overlay_menu_entry_t entries[OVERLAY_MENU_MAX];
  int32_t count;
  overlay_menu_key_t key;
};

void overlay_menu_key(const calc_t* calc, overlay_menu_key_t* key);
bool overlay_menu_key_equal(const overlay_menu_key_t& a, const overlay_menu_key_t& b);
// The entries for the window; the note is shown greyed when not empty.
void overlay_menu_plan(const calc_t* calc, const char* note, overlay_menu_t* menu);
// Applies the checks of the window's selection to a planned menu.
void overlay_menu_checks(const calc_t* calc, overlay_menu_t* menu);
// The index entry that a command chooses: -1 for Default, the entry, or
// -2 for Browse; -3 when the command is not an overlay command.
int32_t overlay_menu_command_entry(const calc_t* calc, int32_t id);
