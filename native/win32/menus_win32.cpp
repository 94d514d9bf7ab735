/*
 * Builds the menu bar once from a flat menu tree and afterwards keeps it in step with the open
 * calculator. menus_build has to run first, because it fills `bar` with the popup handles and
 * captured item rows that the other functions look up. menu_bar_refresh then rebuilds File and
 * Tools when the refresh step asks for it, while menu_popup_refresh fills lists and sets checks
 * and graying just before a popup is shown. The popups are shared: a rebuild or the context menu
 * detaches and reattaches them by handle, so they must outlive the menus that hold them.
 */
#include "native/win32/menus_win32.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/sim/sim.h"
#include "hp75/hp75_options.h"
#include "instance/calc.h"
#include "instance/calc_variant.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/choose_calculator.h"
#include "native/manuals.h"
#include "native/recent_list.h"
#include "native/settings.h"
#include "native/win32/back_label_window_win32.h"
#include "native/win32/card_commands_win32.h"
#include "core/nut/phineas_clock.h"
#include "hp75/hp75_options.h"
#include "native/win32/firmware_commands_win32.h"
#include "native/win32/large_screen_menu_win32.h"
#include "native/win32/manuals_menu_win32.h"
#include "native/win32/overlay_menu_win32.h"
#include "native/win32/paper_commands_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/skin_commands_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/zoom_win32.h"
#include "instance/hit_test.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/catalog/skin_menu.h"

namespace {

// The dynamic lists add an index to these bases: catalog index 12 becomes command 30012, and
// recent entry 3 becomes 163. The recent list has to stay at 11 entries or fewer, because 160 + 11
// is 171, which is a speed item.
enum { CHOOSE_ID_FIRST = 30000, RECENT_ID_FIRST = 160, CMD_NEW_WINDOW = 225 };

// Popup handles are indexed by popup number. An entry stays null until build_level reaches its
// popup.
struct menu_bar_state_t {
  HMENU popups[POPUP_COUNT];
  menu_item_row_t rows[MENU_ROWS_MAX];
  int row_count;
  menu_refresh_state_t refresh;
} bar;

void append_text(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
  wchar_t wide[1400];
  // Text that fails to convert as UTF-8 is tried again in the ANSI code page.
  if (!win32_utf8_to_wide(text, wide, 1400)) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 1400);
  AppendMenuW(menu, flags, id, wide);
}

// Items whose work this program has are enabled; the others stay grayed.
UINT built_flag(int32_t id) { return menu_command_built(id) ? 0 : MF_GRAYED; }

// Recursive walk in which the levels share one cursor. A call consumes entries up to and including
// its MENU_END, and the caller goes on from there: for a popup entry at 3 with items at 4 and 5
// and the end at 6, the nested call reads 4 to 6 and the outer one resumes at 7.
void build_level(const menu_entry_t* tree, size_t count, size_t* at, HMENU into) {
  while (*at < count) {
    const menu_entry_t& e = tree[(*at)++];
    if (e.kind == MENU_END) return;
    if (e.kind == MENU_SEPARATOR) {
      AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
    } else if (e.kind == MENU_ITEM) {
      append_text(into, MF_STRING | built_flag(e.id) | (e.checked ? MF_CHECKED : 0), (UINT_PTR)e.id, e.text);
    } else {
      HMENU sub = CreatePopupMenu();
      bar.popups[e.popup] = sub;
      build_level(tree, count, at, sub);
      append_text(into, MF_POPUP, (UINT_PTR)sub, e.text);
    }
  }
}

void set_enabled(HMENU menu, UINT id, bool on) { EnableMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

// Enables or grays the item of a popup that opens `sub`, by position.
void enable_popup_item(HMENU menu, HMENU sub, bool on) {
  // GetMenuItemID gives -1 for an item that opens a popup, so the item is found by its submenu
  // handle. `sub` must be a real handle: GetSubMenu returns null for plain items, and a null `sub`
  // would match those.
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++)
    if (GetSubMenu(menu, i) == sub) EnableMenuItem(menu, (UINT)i, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void menu_enable_for_calculator(HWND window) {
  bool open = main_window_state.calc != nullptr;
  HMENU m = main_menu(window);
  for (int32_t id : {101, 102, 105, 104, 194, 175, 140, 141, 176, 205, 106, 181})
    set_enabled(m, (UINT)id, open && menu_command_built(id));
  // The parent of a popup is not recorded, so each popup numbered from POPUP_FILE to POPUP_HELP is
  // searched. Where nothing matches, the call changes nothing.
  for (int p = POPUP_FILE; p <= POPUP_HELP; p++)
    for (menu_popup_t sub : {POPUP_SPEED, POPUP_ZOOM}) enable_popup_item(bar.popups[p], bar.popups[sub], open);
  for (int p = POPUP_FILE; p <= POPUP_HELP; p++)
    enable_popup_item(bar.popups[p], bar.popups[POPUP_SELECT_SKIN], skin_menus_enabled());
}

// Firmware with two variants or more, Variant with variants of the skin's
// pac, HP Documentation with manuals for the model.
void enable_lists() {
  calc_t* calc = main_window_state.calc;
  skin_menu_current_t current = skin_current();
  bool firmware = calc && variant_count(calc) >= 2;
  bool variants = skin_menus_enabled() && current.model &&
                  skin_catalog_count_variants(&current, skin_catalog_current_pac(&current)) >= 1;
  // Room for one entry is enough, as the only question is whether there is a manual at all.
  manual_entry_t entries[1];
  bool manuals = manuals_menu_entries(calc, entries, 1) > 0;
  for (int p = POPUP_FILE; p <= POPUP_HELP; p++) {
    enable_popup_item(bar.popups[p], bar.popups[POPUP_FIRMWARE], firmware);
    enable_popup_item(bar.popups[p], bar.popups[POPUP_VARIANT], variants);
    enable_popup_item(bar.popups[p], bar.popups[POPUP_DOCUMENTATION], manuals);
  }
}

void remove_all(HMENU menu) {
  // Runs from the last position down, so that a removal does not shift the items still to come.
  // RemoveMenu detaches a submenu without destroying it, whereas DeleteMenu would destroy popups
  // whose handles `bar` still holds.
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; i--) RemoveMenu(menu, (UINT)i, MF_BYPOSITION);
}

void rebuild(menu_popup_t which, uint32_t caps) {
  HMENU menu = bar.popups[which];
  remove_all(menu);
  int kept[MENU_ROWS_MAX];
  // The plan returns indices into the captured rows, so the menu is put together from that capture
  // and not from what it last showed. Appended items carry just their built flag and check;
  // graying for a missing calculator is applied when a popup opens.
  int n = menu_rebuild_plan(bar.rows, bar.row_count, which, caps, kept);
  for (int k = 0; k < n; k++) {
    const menu_item_row_t& r = bar.rows[kept[k]];
    if (r.separator)
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    else if (r.submenu != POPUP_NONE)
      append_text(menu, MF_POPUP, (UINT_PTR)bar.popups[r.submenu], r.text);
    else
      append_text(menu, MF_STRING | built_flag(r.id) | (r.checked ? MF_CHECKED : 0), (UINT_PTR)r.id, r.text);
  }
}

// Scans the program folder again on each opening. The command id carries the catalog index rather
// than the position in the menu, so the list may leave out catalog entries without changing what
// an id means.
void choose_calculator_fill() {
  HMENU menu = bar.popups[POPUP_CHOOSE_CALCULATOR];
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  choose_calculator_scan(shell.program_folder);
  int indices[SKIN_CATALOG_MAX];
  int n = choose_calculator_items(indices, SKIN_CATALOG_MAX);
  for (int k = 0; k < n; k++) {
    char text[CHOOSE_ITEM_TEXT_MAX];
    choose_calculator_item_text(skin_catalog_entry(indices[k]), text, sizeof text);
    append_text(menu, MF_STRING, (UINT_PTR)(CHOOSE_ID_FIRST + indices[k]), text);
  }
  if (n == 0) AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, L"No prepared calculators found");
}

}  // namespace

void menus_build() {
  size_t count = 0;
  const menu_entry_t* tree = menu_tree(&count);
  shell.menu_bar = CreateMenu();
  size_t at = 0;
  // The tree comes before the steps below, which look up popups through `bar`.
  build_level(tree, count, &at, shell.menu_bar);
  shell.file_menu = bar.popups[POPUP_FILE];
  shell.edit_menu = bar.popups[POPUP_EDIT];
  bar.row_count = menu_rows_capture(bar.rows, MENU_ROWS_MAX);
  large_screen_menu_build();
  overlay_menu_build();
  AppendMenuW(bar.popups[POPUP_DOCUMENTATION], MF_STRING | MF_GRAYED, 0, L"(none)");
  DWORD keep = 0;
  // Only a stored value of exactly 1 turns this on; a missing value or another number leaves it
  // off.
  shell.keep_proportions = registry_read_dword("", "KeepProportions", &keep) && keep == 1;
}

HMENU menu_popup(menu_popup_t popup) { return popup > POPUP_NONE && popup < POPUP_COUNT ? bar.popups[popup] : nullptr; }

HMENU main_menu(HWND window) { return shell.menu_bar ? shell.menu_bar : GetMenu(window); }

void menu_bar_refresh(HWND window) {
  uint32_t caps = calc_capabilities(main_window_state.calc);
  menu_refresh_t step = menu_refresh_step(&bar.refresh, main_window_state.calc != nullptr, caps, bar.row_count);
  if (step.enable_for_calculator) menu_enable_for_calculator(window);
  if (!step.rebuild) return;
  blue_print_menu_update(window);
  large_screen_menu_attach(window);
  rebuild(POPUP_FILE, caps);
  rebuild(POPUP_TOOLS, caps);
  // The window takes dropped files only while the capability word has CAP_HP75.
  DragAcceptFiles(window, (caps & CAP_HP75) ? TRUE : FALSE);
  recent_menu_rebuild(window);
  DrawMenuBar(window);
}

void menu_popup_refresh(HWND window, HMENU popup) {
  main_window_state_t* st = &main_window_state;
  HMENU m = main_menu(window);
  if (st->calc && st->calc->sim)
    CheckMenuItem(m, 105, MF_BYCOMMAND | (sim_running(st->calc->sim) ? MF_UNCHECKED : MF_CHECKED));
  // GetMenuState gives -1 when the popup does not contain item 110, so the card items are
  // refreshed only for a popup that has them.
  if (GetMenuState(popup, 110, MF_BYCOMMAND) != (UINT)-1) card_menu_refresh(popup);
  printer_mode_menu_check(window);
  blue_print_menu_update(window);
  if (popup == bar.popups[POPUP_CHOOSE_CALCULATOR]) choose_calculator_fill();
  if (popup == bar.popups[POPUP_FIRMWARE]) firmware_menu_build(popup);
  if (large_screen_menu_is(popup)) hp75_update_large_screen_menu();
  if (popup == bar.popups[POPUP_DOCUMENTATION]) manuals_menu_rebuild(popup);
  // Opening either of the two fills both.
  if (popup == bar.popups[POPUP_SELECT_SKIN] || popup == bar.popups[POPUP_VARIANT])
    skin_menus_fill(bar.popups[POPUP_SELECT_SKIN], bar.popups[POPUP_VARIANT]);
  if (popup == bar.popups[POPUP_VIEW] || popup == bar.popups[POPUP_ZOOM]) {
    zoom_menu_rebuild(window, bar.popups[POPUP_ZOOM]);
    // A negative result means there is no further zoom step in that direction, which grays the
    // item.
    set_enabled(m, 220, zoom_step_next_for(window, true) >= 0);
    set_enabled(m, 221, zoom_step_next_for(window, false) >= 0);
    set_enabled(m, 209, st->calc != nullptr);
    overlay_menu_update(window);
  }
  enable_lists();
  menu_enable_for_calculator(window);
  skin_menus_refresh(m);
  face_option_menu_update(m);
  set_enabled(m, CMD_NEW_WINDOW, !(settings_active.flags & SETTINGS_SINGLE_INSTANCE));
  set_enabled(m, 180, back_label_has_picture());
  CheckMenuItem(m, 180, MF_BYCOMMAND | (back_label_window_handle() ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(m, 224, MF_BYCOMMAND | (hp41_host_clock() ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(m, 5012, MF_BYCOMMAND | (hp75_host_clock_enabled() ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(m, 184, MF_BYCOMMAND | (shell.keep_proportions ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(m, 5012, MF_BYCOMMAND | (hp75_host_clock_enabled() ? MF_CHECKED : MF_UNCHECKED));
}

void context_menu_show(HWND window, int sx, int sy) {
  POINT at = {sx, sy};
  if (sx == -1 && sy == -1) {
    at = {12, 12};
    ClientToScreen(window, &at);
  } else {
    POINT c = at;
    ScreenToClient(window, &c);
    int32_t px, py;
    calc_t* calc = main_window_state.calc;
    // A click on one of the skin's controls brings up no menu.
    if (calc && calc->skin && client_to_face_point(window, c.x, c.y, &px, &py) &&
        skin_point_in_control(calc->skin, px, py))
      return;
  }
  HMENU popup = CreatePopupMenu();
  if (!popup) return;
  HMENU m = main_menu(window);
  int n = GetMenuItemCount(m);
  for (int i = 0; i < n; i++) {
    wchar_t text[96];
    if (GetMenuStringW(m, (UINT)i, text, 96, MF_BYPOSITION) <= 0) text[0] = 0;
    AppendMenuW(popup, MF_POPUP, (UINT_PTR)GetSubMenu(m, i), text);
  }
  // TPM_RETURNCMD makes the call return the chosen id instead of posting a command; 0 means the
  // menu was dismissed.
  int id = TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
  // The submenus belong to the menu bar and are only borrowed here. DestroyMenu also destroys
  // attached submenus, so they have to be detached first or the menu bar would lose its popups.
  remove_all(popup);
  DestroyMenu(popup);
  if (id) SendMessageW(window, WM_COMMAND, (WPARAM)id, 0);
}

void recent_menu_rebuild(HWND) {
  HMENU menu = bar.popups[POPUP_RECENT];
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  if (recent_count() == 0) {
    AppendMenuW(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 0, L"(empty)");
    return;
  }
  for (int k = 0; k < recent_count(); k++) {
    char text[RECENT_ITEM_TEXT_MAX];
    recent_item_text(k, recent_entry(k), text, sizeof text);
    append_text(menu, MF_STRING, (UINT_PTR)(RECENT_ID_FIRST + k), text);
  }
}

// The two arrays run in parallel: multiplier 2 matches factors[3] and checks item 147. Exact
// comparison works because these factors have exact binary values. A multiplier that is not in the
// table leaves the whole group unchecked.
void speed_menu_check(double multiplier) {
  static const double factors[] = {0.25, 0.5, 1, 2, 4, 8, 0};
  static const UINT ids[] = {144, 145, 146, 147, 148, 149, 171};
  HMENU m = bar.popups[POPUP_SPEED];
  for (int i = 0; i < 7; i++) CheckMenuItem(m, ids[i], MF_BYCOMMAND | (factors[i] == multiplier ? MF_CHECKED : MF_UNCHECKED));
}
