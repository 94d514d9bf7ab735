/*
 * Keeps one popup menu of large-screen settings, with a font popup inside it, and hangs it in the
 * View menu only while the current calculator has that screen. Building comes first and happens
 * once; attaching, checking and closing then work on the same two handles. The entries, their
 * checks and their effect come from shared code, and this part turns them into Win32 menu calls.
 */
#include "native/win32/large_screen_menu_win32.h"

#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/large_screen_menu.h"
#include "native/win32/menus_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

const wchar_t title[] = L"HP-75 Large Screen";
HMENU screen_popup = nullptr;
HMENU font_popup = nullptr;

void append(HMENU menu, const large_screen_item_t& item) {
  // An entry with id 0 is a separator, and the update of the checks skips it for the same reason.
  if (!item.id) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  wchar_t wide[64];
  if (!win32_utf8_to_wide(item.text, wide, 64)) wide[0] = 0;
  AppendMenuW(menu, MF_STRING, (UINT_PTR)item.id, wide);
}

// The position of the popup in View (the last that holds it), -1 when absent.
int position_in(HMENU view) {
  for (int i = GetMenuItemCount(view) - 1; i >= 0; i--)
    if (GetSubMenu(view, i) == screen_popup) return i;
  return -1;
}

}  // namespace

void large_screen_menu_build() {
  if (screen_popup) return;
  screen_popup = CreatePopupMenu();
  font_popup = CreatePopupMenu();
  large_screen_item_t items[LARGE_SCREEN_MENU_ITEMS];
  int n = large_screen_menu_items(items);
  for (int k = 0; k < n; k++) append(items[k].in_font_popup ? font_popup : screen_popup, items[k]);
  AppendMenuW(screen_popup, MF_POPUP, (UINT_PTR)font_popup, L"Font");
}

void large_screen_menu_attach(HWND) {
  HMENU view = menu_popup(POPUP_VIEW);
  if (!view || !screen_popup) return;
  bool wanted = calc_capabilities(main_window_state.calc) & CAP_LARGE_SCREEN;
  int at = position_in(view);
  // The popup is added only when absent and removed only when present, so repeated calls change
  // nothing.
  if (wanted && at < 0) AppendMenuW(view, MF_POPUP, (UINT_PTR)screen_popup, title);
  // RemoveMenu detaches the popup without destroying it, which lets the same handle be appended
  // again later; DeleteMenu would destroy it.
  if (!wanted && at >= 0) RemoveMenu(view, (UINT)at, MF_BYPOSITION);
}

// Before the build both handles are null, so a null popup is ruled out first or it would match.
bool large_screen_menu_is(HMENU popup) { return popup && (popup == screen_popup || popup == font_popup); }

void hp75_update_large_screen_menu() {
  if (!screen_popup) return;
  large_screen_item_t items[LARGE_SCREEN_MENU_ITEMS];
  int n = large_screen_menu_items(items);
  for (int k = 0; k < n; k++) {
    if (!items[k].id) continue;
    bool on = large_screen_item_checked(main_window_state.calc, items[k].id);
    CheckMenuItem(items[k].in_font_popup ? font_popup : screen_popup, (UINT)items[k].id,
                  MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  }
}

bool large_screen_menu_command(HWND window, int id) {
  if (!large_screen_command_id(id)) return false;
  const char* font = nullptr;
  // The id already belongs to this menu, so the result is true even if the command changes
  // nothing. A font name handed back is saved in the registry.
  if (large_screen_command(main_window_state.calc, id, &font)) {
    if (font) registry_write_text("HP75", "ScreenFont", font);
    hp75_update_large_screen_menu();
    InvalidateRect(window, nullptr, FALSE);
  }
  return true;
}
