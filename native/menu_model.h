// The main window's menu tree as data: the command ids, their texts and the
// popups, the command-to-capability table, the item table that File and
// Tools are rebuilt from, and the separator clean-up of a rebuilt menu.
#pragma once
#include <cstddef>
#include <cstdint>

// Popups of the menu tree, named so that the window side can keep a handle
// for each.
enum menu_popup_t : int {
  POPUP_NONE = 0,
  POPUP_FILE,
  POPUP_EDIT,
  POPUP_VIEW,
  POPUP_TOOLS,
  POPUP_HELP,
  POPUP_CHOOSE_CALCULATOR,
  POPUP_SELECT_SKIN,
  POPUP_FIRMWARE,
  POPUP_RECENT,
  POPUP_SPEED,
  POPUP_ZOOM,
  POPUP_VARIANT,
  POPUP_PRINTER_MODE,
  POPUP_DOCUMENTATION,
  POPUP_COUNT
};

enum menu_entry_kind_t : int { MENU_ITEM = 0, MENU_SEPARATOR = 1, MENU_POPUP = 2, MENU_END = 3 };

// One entry of the tree: an item, a separator, the start of a popup (whose
// entries follow until its MENU_END) or the end of one.
struct menu_entry_t {
  menu_entry_kind_t kind;
  int32_t id;        // command id of an item
  const char *text;  // '&' mnemonics, a tab before an accelerator text
  menu_popup_t popup;
  bool checked;
};

// The menu bar in order: the top-level popups File to Help, each with its
// entries; the whole list ends with a MENU_END at depth 0.
const menu_entry_t *menu_tree(size_t *count);

enum { MENU_ROWS_MAX = 100, MENU_ROW_TEXT_MAX = 160, MENU_CLEAN_MAX = 256 };

// One item of File or Tools as captured when the menus are built.
struct menu_item_row_t {
  menu_popup_t menu;  // POPUP_FILE or POPUP_TOOLS
  bool separator;
  bool checked;
  int32_t id;
  menu_popup_t submenu;  // POPUP_NONE for a plain command
  char text[MENU_ROW_TEXT_MAX];
};

// The items of File, then of Tools, from the tree; stops at `cap` (at most
// MENU_ROWS_MAX) rows. Returns the count.
int menu_rows_capture(menu_item_row_t *rows, int cap);

// Whether the command (or the popup item opening `submenu`) exists under the
// capability word.
bool menu_command_capability(int32_t id, menu_popup_t submenu, uint32_t caps);

// The positions to remove from a menu whose items are separators where
// `separator[i]` is set: leading, doubled and trailing separators. Written
// from the last position to the first; returns the count. A menu of 0 or
// more than MENU_CLEAN_MAX items is left alone (0).
int menu_separator_removals(const bool *separator, int count, int *positions);

// The commands that need an open calculator and are grayed without one.
bool menu_needs_calculator(int32_t id);

// Whether the program has the command's work: a command whose subsystem is
// not in this program is shown grayed, never as a command that does nothing.
bool menu_command_built(int32_t id);

// Copies the text with every '&' doubled, cut (on a whole character) to
// cap - 1 bytes; returns the length.
size_t menu_text_escape(const char *text, char *out, size_t cap);

// The rows of `menu` (POPUP_FILE or POPUP_TOOLS) that a rebuild under the
// capability word appends, in order, with the separator clean-up applied:
// their indices into `rows`. Returns the count.
int menu_rebuild_plan(const menu_item_row_t *rows, int count, menu_popup_t menu, uint32_t caps, int *kept);

// What a refresh of the menu bar does: the remembered capability word starts
// at 0xFFFFFFFF and the open state at neither, so the first refresh does
// both; later ones only what changed.
struct menu_refresh_state_t {
  uint32_t last_caps = 0xFFFFFFFFu;
  int last_open = -1;
};
struct menu_refresh_t {
  bool enable_for_calculator;  // the open state changed
  bool rebuild;                // the capability word changed (and rows exist)
};
menu_refresh_t menu_refresh_step(menu_refresh_state_t* state, bool open, uint32_t caps, int row_count);
