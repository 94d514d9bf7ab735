/*
 * Holds the menu bar as one flat list and works out which File and Tools items a calculator gets.
 * menu_rows_capture copies the direct items of both menus out of the list, menu_rebuild_plan
 * filters those rows by the capability word and drops stray separators, and menu_refresh_step
 * tells when that is due. Capabilities decide whether an item appears, while menu_needs_calculator
 * and menu_command_built answer whether it is grayed. Nothing here touches a window: the results
 * are rows, indices, flags and text for the caller to apply.
 */
#include "native/menu_model.h"

#include <cstring>
#include <initializer_list>

#include "native/capability_word.h"
#include "native/card_menu.h"

namespace {

#define ITEM(id, text) \
  { MENU_ITEM, id, text, POPUP_NONE, false }
#define CHECKED(id, text) \
  { MENU_ITEM, id, text, POPUP_NONE, true }
#define SEP \
  { MENU_SEPARATOR, 0, nullptr, POPUP_NONE, false }
#define POPUP(p, text) \
  { MENU_POPUP, 0, text, p, false }
#define END \
  { MENU_END, 0, nullptr, POPUP_NONE, false }

// Nesting is given by order alone, so every POPUP needs its own END, even an empty one such as
// Recent Calculators. A lost END would put all later entries one level too deep and spoil the
// capture of File and Tools.
const menu_entry_t tree[] = {
    POPUP(POPUP_FILE, "&File"),
    ITEM(225, "&New Window"),
    SEP,
    POPUP(POPUP_CHOOSE_CALCULATOR, "&Choose Calculator"),
    END,
    ITEM(100, "&Open Calculator..."),
    POPUP(POPUP_SELECT_SKIN, "Select &skin"),
    END,
    POPUP(POPUP_FIRMWARE, "F&irmware"),
    END,
    POPUP(POPUP_RECENT, "&Recent Calculators"),
    END,
    SEP,
    ITEM(102, "&Open State..."),
    ITEM(101, "&Save State As..."),
    ITEM(182, "Load Program &Listing..."),
    ITEM(177, "&New HP-41 Session..."),
    ITEM(128, "Import V41 Configuration..."),
    ITEM(129, "Export V41 Configuration..."),
    ITEM(122, "Import HP-41 DM41 Dump..."),
    ITEM(123, "Export HP-41 DM41 Dump..."),
    SEP,
    ITEM(173, "&Settings..."),
    ITEM(103, "E&xit"),
    END,

    POPUP(POPUP_EDIT, "&Edit"),
    ITEM(105, "&Pause"),
    ITEM(104, "&Reset..."),
    ITEM(194, "&Factory Reset..."),
    SEP,
    ITEM(175, "Copy Display as &Value\tCtrl+C"),
    ITEM(140, "Copy Display as &Text (visible digits)\tCtrl+Shift+C"),
    ITEM(141, "Copy Display as &Image (rendered calculator)\tCtrl+Alt+C"),
    SEP,
    ITEM(176, "Paste as entry into &X\tCtrl+V"),
    END,

    POPUP(POPUP_VIEW, "&View"),
    POPUP(POPUP_SPEED, "Emulation speed (hold Ctrl+Tab for 16x)"),
    ITEM(144, "0.25x"),
    ITEM(145, "0.5x"),
    CHECKED(146, "1x (normal)"),
    ITEM(147, "2x"),
    ITEM(148, "4x"),
    ITEM(149, "8x"),
    ITEM(171, "Maximum (as fast as possible)"),
    END,
    SEP,
    ITEM(174, "&Rotate Orientation"),
    ITEM(185, "&Lock Orientation"),
    ITEM(184, "&Keep Proportions (adaptive faces; hold Ctrl to switch)"),
    ITEM(189, "&Magnify Display"),
    ITEM(222, "&Compact Mode"),
    SEP,
    POPUP(POPUP_ZOOM, "&Zoom"),
    ITEM(220, "Zoom &In\tCtrl+="),
    ITEM(221, "Zoom &Out\tCtrl+-"),
    ITEM(209, "&Default Zoom\tCtrl+0"),
    SEP,
    END,
    SEP,
    ITEM(180, "&Back Label"),
    POPUP(POPUP_VARIANT, "Varia&nt"),
    END,
    END,

    POPUP(POPUP_TOOLS, "&Tools"),
    ITEM(188, "Program &Memory..."),
    ITEM(205, "&Stack and Registers..."),
    ITEM(208, "Program &Debugger..."),
    ITEM(106, "&Internal Debugger..."),
    SEP,
    ITEM(172, "&Card Library..."),
    ITEM(183, "Program &Library..."),
    ITEM(5013, "Load Program..."),
    SEP,
    ITEM(125, "HP-41 Modules..."),
    ITEM(196, "HP-75 Modules..."),
    SEP,
    ITEM(210, "&Nut RAM Editor..."),
    ITEM(150, "HP-41 ROM Page View..."),
    ITEM(151, "HP-41 Module Information..."),
    ITEM(152, "HP-41 Memory Editor..."),
    SEP,
    ITEM(178, "Read Card..."),
    ITEM(179, "Write Card..."),
    ITEM(109, "Insert Card..."),
    ITEM(110, "Insert Blank Card"),
    ITEM(204, "Write to Card"),
    ITEM(203, "Label Card..."),
    ITEM(111, "Save Returned Card..."),
    SEP,
    ITEM(124, "Virtual HP-IL..."),
    ITEM(154, "PIL-Box Serial Connection..."),
    ITEM(5011, "HP-75 HP-IL Devices..."),
    SEP,
    ITEM(127, "Infrared Printer UDP..."),
    ITEM(153, "82143A Printer UDP..."),
    ITEM(155, "82143A Serial Connection..."),
    POPUP(POPUP_PRINTER_MODE, "82143A Printer Mode"),
    ITEM(156, "MAN (manual)"),
    ITEM(158, "NORM (normal)"),
    ITEM(157, "TRACE"),
    END,
    ITEM(112, "Printer Paper"),
    ITEM(113, "Export Printer Paper..."),
    ITEM(115, "Copy Printer Paper as Text"),
    ITEM(116, "Save Printer Paper as Text..."),
    ITEM(114, "Clear Printer Paper"),
    SEP,
    ITEM(224, "HP-41 Clock from the Computer"),
    ITEM(5012, "HP-75 Clock from the Computer"),
    END,

    POPUP(POPUP_HELP, "&Help"),
    POPUP(POPUP_DOCUMENTATION, "HP &Documentation"),
    END,
    SEP,
    ITEM(181, "&Keyboard..."),
    ITEM(223, "Show Keyboard &Mappings"),
    ITEM(108, "&About"),
    END,
    END,
};

#undef ITEM
#undef CHECKED
#undef SEP
#undef POPUP
#undef END

bool in(int32_t id, std::initializer_list<int32_t> ids) {
  for (int32_t x : ids)
    if (x == id) return true;
  return false;
}

}  // namespace

const menu_entry_t *menu_tree(size_t *count) {
  if (count) *count = sizeof tree / sizeof tree[0];
  return tree;
}

// Scans the whole tree once per menu and takes only its direct entries. A submenu becomes a single
// row with id 0 and its popup in submenu; its contents are passed over.
int menu_rows_capture(menu_item_row_t *rows, int cap) {
  if (cap > MENU_ROWS_MAX) cap = MENU_ROWS_MAX;
  int n = 0;
  for (menu_popup_t menu : {POPUP_FILE, POPUP_TOOLS}) {
    int depth = 0;
    bool inside = false;
    for (const menu_entry_t &e : tree) {
      if (!inside) {
        if (e.kind == MENU_POPUP && e.popup == menu) inside = true, depth = 0;
        continue;
      }
      if (e.kind == MENU_END) {
        // At depth 0 this END closes the menu being captured; deeper ones close a submenu. In
        // Tools, the printer mode popup raises the depth to 1, its three modes are skipped, and
        // its END brings back 0 so that Printer Paper is captured.
        if (depth == 0) break;
        depth--;
        continue;
      }
      if (depth == 0) {
        if (n >= cap) return n;
        menu_item_row_t *r = &rows[n++];
        // Clearing the row also supplies the terminator, since strncpy writes at most 159 of the
        // 160 bytes and adds none to a longer text.
        memset(r, 0, sizeof *r);
        r->menu = menu;
        r->separator = e.kind == MENU_SEPARATOR;
        r->checked = e.checked;
        r->id = e.id;
        r->submenu = e.kind == MENU_POPUP ? e.popup : POPUP_NONE;
        if (e.text) {
          strncpy(r->text, e.text, MENU_ROW_TEXT_MAX - 1);
        }
      }
      // Raised only after the row is stored, so the popup's own item still counts as depth 0.
      if (e.kind == MENU_POPUP) depth++;
    }
  }
  return n;
}

// The submenu is tested first because popup items all have id 0. Ids without a rule are present
// under any capability word, and so are separators, which the clean-up thins out later.
bool menu_command_capability(int32_t id, menu_popup_t submenu, uint32_t caps) {
  if (submenu == POPUP_PRINTER_MODE) return caps & CAP_PRINTER_MODE;
  if (submenu != POPUP_NONE) return true;
  if (in(id, {117, 122, 123, 125, 128, 129, 150, 151, 152, 177, 178, 179, 224})) return caps & CAP_HP41;
  if (in(id, {109, 110, 111, 203, 204})) return caps & CAP_CARD_READER;
  if (in(id, {112, 113, 114, 115, 116})) return caps & CAP_PRINTER;
  if (in(id, {124, 154})) return caps & CAP_HPIL;
  if (id == 127) return caps & CAP_INFRARED;
  if (in(id, {153, 155})) return caps & CAP_PRINTER_MODE;
  if (id == 118) return caps & CAP_RAM_VIEW;
  // Either bit is enough for the Card Library.
  if (id == 172) return caps & (CAP_HP41 | CAP_CARD_READER);
  if (id == 182) return caps & CAP_LISTINGS;
  if (id == 183) return caps & CAP_PROGRAM_LIBRARY;
  if (in(id, {188, 208})) return caps & CAP_PROGRAM_MEMORY;
  if (id == 210) return caps & CAP_NUT_RAM_EDITOR;
  if (in(id, {196, 5011, 5012, 5013})) return caps & CAP_HP75;
  // The one inverted rule: this command is missing exactly when the HP-75 bit is set.
  if (id == 205) return !(caps & CAP_HP75);
  return true;
}

// One pass marks leading separators and all but the first of a run; the trailing one is settled
// afterwards. For item, separator, separator it marks index 2 as doubled, then index 1 as
// trailing, and writes 2, 1.
int menu_separator_removals(const bool *separator, int count, int *positions) {
  if (count < 1 || count > MENU_CLEAN_MAX) return 0;
  bool remove[MENU_CLEAN_MAX] = {};
  bool seen_item = false, previous_kept_separator = false;
  int last_kept_separator = -1;
  for (int i = 0; i < count; i++) {
    if (!separator[i]) {
      seen_item = true;
      previous_kept_separator = false;
    } else if (!seen_item || previous_kept_separator) {
      remove[i] = true;
    } else {
      previous_kept_separator = true;
      last_kept_separator = i;
    }
  }
  // The last separator kept is the one at the end of the menu, even when a longer run ends it. The
  // index is still -1 when the menu has only separators, which are then all marked as leading.
  if (separator[count - 1] && last_kept_separator >= 0) remove[last_kept_separator] = true;
  int n = 0;
  // Writing from the end lets the caller delete one by one without shifting the positions still to
  // come.
  for (int i = count - 1; i >= 0; i--)
    if (remove[i]) positions[n++] = i;
  return n;
}

bool menu_needs_calculator(int32_t id) { return in(id, {101, 102, 105, 104, 194, 175, 140, 141, 176, 205, 106, 181}); }

// An id that no rule names gives false, so a new command must be entered here as well as in the
// tree, or it stays grayed. Mind the range ends: 160 stops at 167, but 6000 includes 6064.
bool menu_command_built(int32_t id) {
  if (id >= 144 && id <= 149) return true;
  if (id >= 160 && id < 168) return true;
  if (id >= 6000 && id <= 6064) return true;
  if (id >= 30000 && id < 30256) return true;
  if (id >= 1000 && id <= 1256) return true;  // Select skin and Variant entries
  if (id >= 190 && id <= 193) return true;    // Firmware entries
  if (id >= 112 && id <= 116) return true;  // the printer paper commands
  if (id >= 156 && id <= 158) return true;  // the 82143A's mode switch
  if (in(id, {117, 125, 150, 151, 177})) return true;  // the HP-41 module commands
  if (in(id, {124, 127, 153, 154, 155})) return true;  // the HP-IL link windows
  if (in(id, {142, 152, 205, 210})) return true;       // the trace and the register views
  if (in(id, {106, 107, 121, 186})) return true;       // the Internal Debugger, Breakpoints and Step N
  if (id >= 4000 && id <= 4999) return true;          // the Overlay submenu
  if (id >= 5100 && id < 5116) return true;           // its automatic candidates
  if (in(id, {185, 222})) return true;                // Lock Orientation, Compact Mode
  if (in(id, {183, 188, 208})) return true;           // Program Library, Program Memory, Program Debugger
  if (in(id, {196, 5011, 5013})) return true;         // the HP-75 windows and Load Program
  if (in(id, {122, 123, 128, 129})) return true;      // the V41 and DM41 exchange
  if (in(id, {172, 178, 179, 203})) return true;      // Card Library, Read/Write Card, Label Card
  return in(id, {100, 101, 102, 103, 104, 105, 108, 109, 110, 111, 140, 141, 159, 171, 173, 180, 195, 174, 175, 176, 181,
                 182, 184, 189, 194, 204, 209, 218, 219, 220, 221, 223, 224, 225, 5012});
}

// With no capacity nothing is written, not even a terminator; a null text gives an empty string.
size_t menu_text_escape(const char *text, char *out, size_t cap) {
  if (!cap) return 0;
  size_t n = 0;
  for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p;) {
    // The first byte of a UTF-8 character tells its length, so the room for all its bytes is
    // checked before any is copied.
    size_t len = *p < 0x80 ? 1 : (*p >= 0xF0 ? 4 : (*p >= 0xE0 ? 3 : 2));
    // One '&' is read but two are written, and the pair is never split: "A&B" gives "A&&" with a
    // capacity of 4 and "A" with 3.
    if (*p == '&') len = 2;
    if (n + len > cap - 1) break;
    if (*p == '&') {
      out[n++] = '&';
      out[n++] = '&';
      p++;
      continue;
    }
    // The test for zero stops at the terminator when the text ends in the middle of a character.
    for (size_t k = 0; k < len && *p; k++) out[n++] = (char)*p++;
  }
  out[n] = 0;
  return n;
}

// The caller's kept array needs room for all rows that pass the filter, because separators are
// dropped only afterwards.
int menu_rebuild_plan(const menu_item_row_t *rows, int count, menu_popup_t menu, uint32_t caps, int *kept) {
  int n = 0;
  for (int i = 0; i < count; i++)
    if (rows[i].menu == menu && menu_command_capability(rows[i].id, rows[i].submenu, caps)) kept[n++] = i;
  if (n > MENU_CLEAN_MAX) return n;
  bool separator[MENU_CLEAN_MAX];
  for (int i = 0; i < n; i++) separator[i] = rows[kept[i]].separator;
  int positions[MENU_CLEAN_MAX];
  int removed = menu_separator_removals(separator, n, positions);
  for (int r = 0; r < removed; r++) {  // from the last position to the first
    // Closes the gap while keeping the order: kept 4, 5, 6, 7 with positions 3, 1 becomes 4, 5, 6
    // and then 4, 6.
    for (int i = positions[r]; i + 1 < n; i++) kept[i] = kept[i + 1];
    n--;
  }
  return n;
}

// The two answers are independent: opening a calculator can ask for enabling without a rebuild.
// The starting open state of -1 equals neither 0 nor 1, so the first call reports a change.
menu_refresh_t menu_refresh_step(menu_refresh_state_t* s, bool open, uint32_t caps, int row_count) {
  menu_refresh_t r = {false, false};
  if ((int)open != s->last_open) {
    s->last_open = open;
    r.enable_for_calculator = true;
  }
  // Without rows the new word is not remembered, so the rebuild stays due until rows have been
  // captured.
  if (row_count == 0 || caps == s->last_caps) return r;
  s->last_caps = caps;
  r.rebuild = true;
  return r;
}
