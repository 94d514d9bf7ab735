/*
 * Runs the Overlay submenu of View and the two commands that change the face, orientation lock and
 * compact mode. A plan computed for the current calculator is turned into a popup, which is
 * inserted into View only while the calculator has an overlay family. overlay_menu_update rebuilds
 * it when the plan's key differs from the one last built and otherwise just renews the checks.
 * overlay_command sorts out the command ids and applies the chosen overlay.
 */
#include "native/win32/overlay_menu_win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/face_skin/skin_state.h"
#include "instance/orientation_lock.h"
#include "instance/overlay/overlay_select.h"
#include "native/file_filter.h"
#include "native/menu_model.h"
#include "native/overlay_menu.h"
#include "native/win32/face_sizing_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/theme_win32.h"
#include "native/win32/zoom_win32.h"
#include "skins/overlay/overlay.h"

namespace {

enum { CMD_BACK_LABEL = 180, CMD_LOCK_ORIENTATION = 185, CMD_COMPACT_MODE = 222 };

// `popup` may exist without being attached to View; `inserted` tells which. `built` is the key of
// the plan that `popup` was filled from.
struct overlay_menu_state_t {
  HMENU popup;
  bool inserted;
  overlay_menu_key_t built;
} menu_state;

// Kept after the popup is filled, because overlay_menu_update writes new checks into it and copies
// them to the items.
overlay_menu_t plan;

void append_utf8(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
  wchar_t wide[600];
  char escaped[600];
  // Escaping keeps an ampersand in a title from being read as a mnemonic.
  menu_text_escape(text, escaped, sizeof escaped);
  if (!win32_utf8_to_wide(escaped, wide, 600)) wide[0] = 0;
  AppendMenuW(menu, flags, id, wide);
}

// The plan's items from `at` into the menu, a group into its own popup.
void fill(HMENU menu, int32_t* at) {
  while (*at < plan.count) {
    const overlay_menu_entry_t& e = plan.entries[(*at)++];
    switch (e.kind) {
      case OVERLAY_MENU_ITEM: {
        // The fixed items carry their mnemonics; titles are escaped.
        const bool fixed = e.id == OVERLAY_CMD_DEFAULT || e.id == OVERLAY_CMD_BROWSE;
        if (fixed) {
          wchar_t wide[64];
          win32_utf8_to_wide(e.text, wide, 64);
          AppendMenuW(menu, MF_STRING | (e.checked ? MF_CHECKED : 0), UINT_PTR(e.id), wide);
        } else {
          append_utf8(menu, MF_STRING | (e.checked ? MF_CHECKED : 0), UINT_PTR(e.id), e.text);
        }
        break;
      }
      case OVERLAY_MENU_SEPARATOR: AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); break;
      case OVERLAY_MENU_NOTE: append_utf8(menu, MF_STRING | MF_GRAYED, 0, e.text); break;
      case OVERLAY_MENU_GROUP: {
        HMENU sub = CreatePopupMenu();
        const char* name = e.text;
        // The nested call shares the cursor and returns after OVERLAY_MENU_GROUP_END, so this loop
        // goes on with the entry behind the group.
        fill(sub, at);
        append_utf8(menu, MF_POPUP, UINT_PTR(sub), name);
        break;
      }
      case OVERLAY_MENU_GROUP_END: return;
    }
  }
}

int position_of(HMENU menu, UINT id) {
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; i++)
    if (GetMenuItemID(menu, i) == id) return i;
  return -1;
}

// Detaches the submenu but keeps the popup itself, so that it can be inserted again later.
void take_out(HMENU view) {
  if (!menu_state.inserted) return;
  const int n = GetMenuItemCount(view);
  for (int i = 0; i < n; i++)
    if (GetSubMenu(view, i) == menu_state.popup) {
      RemoveMenu(view, UINT(i), MF_BYPOSITION);
      break;
    }
  menu_state.inserted = false;
}

// Places the submenu behind the back label item and the submenus that directly follow it. With the
// back label at 4, submenus at 5 and 6 and a separator at 7, it goes in at 7. Without a back label
// item it goes to the end.
void insert(HMENU view) {
  int at = position_of(view, CMD_BACK_LABEL);
  at = at < 0 ? GetMenuItemCount(view) : at + 1;
  const int n = GetMenuItemCount(view);
  while (at < n) {
    HMENU sub = GetSubMenu(view, at);
    wchar_t text[64] = L"";
    GetMenuStringW(view, UINT(at), text, 64, MF_BYPOSITION);
    if (!sub || sub == menu_state.popup || wcscmp(text, L"HP-75 Large Screen") == 0) break;
    at++;
  }
  InsertMenuW(view, UINT(at), MF_BYPOSITION | MF_POPUP, UINT_PTR(menu_state.popup), L"&Overlay");
  menu_state.inserted = true;
}

void show_error(HWND window, const char* msg) {
  message_box_utf8(window, msg[0] ? msg : "This overlay cannot be shown.", "Overlay", MB_OK | MB_ICONERROR);
}

void repaint(HWND window) {
  // The cached painting is dropped first, so that the redraw is not made from pictures of the
  // earlier overlay.
  main_paint_caches_free();
  InvalidateRect(window, nullptr, FALSE);
}

void lock_orientation(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!face_turn_possible(calc)) return;
  // The command toggles: a letter of 0 releases the lock, and otherwise the current orientation is
  // the one locked.
  const char letter = calc->orientation_lock ? 0 : skin_orientation(calc);
  set_orientation_lock(calc, letter);
  orientation_lock_save(calc_skin_model(calc), letter);
  window_layout_face(window);
  // A maximized or minimized window keeps its size; the face is only laid out again inside it.
  if (shell.keep_proportions && !IsZoomed(window) && !IsIconic(window)) {
    face_zoom_apply(window, current_zoom(window));
    zoom_save(window);
  }
  window_shape_apply(window);
  InvalidateRect(window, nullptr, FALSE);
}

void compact_mode(HWND window) {
  calc_t* calc = main_window_state.calc;
  if (!face_supports_compact(calc)) return;
  // Read before the mode changes, so that the same zoom can be applied to the face in its new
  // form.
  const double zoom = current_zoom(window);
  const bool on = !skin_compact_active(calc);
  set_compact_mode(calc, on);
  const char* model = calc_skin_model(calc);
  // The registry holds a value for the model only while compact mode is on; turning it off deletes
  // the value instead of storing 0.
  if (model && on) registry_write_dword("CompactMode", model, 1);
  if (model && !on) registry_delete_value("CompactMode", model);
  main_paint_caches_free();
  if (IsZoomed(window) || IsIconic(window)) {
    window_layout_face(window);
  } else {
    face_zoom_apply(window, zoom);
    zoom_save(window);
  }
  window_shape_apply(window);
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

void overlay_menu_build() {
  if (menu_state.popup) {
    HMENU view = menu_popup(POPUP_VIEW);
    // Taken out before DestroyMenu, or View would keep an item whose submenu no longer exists.
    // This also clears `inserted`, so overlay_menu_update puts the new popup back.
    if (view) take_out(view);
    DestroyMenu(menu_state.popup);
  }
  menu_state.popup = CreatePopupMenu();
  overlay_menu_plan(main_window_state.calc, shell.overlay_status, &plan);
  menu_state.built = plan.key;
  int32_t at = 0;
  fill(menu_state.popup, &at);
}

void overlay_menu_update(HWND window) {
  (void)window;
  HMENU view = menu_popup(POPUP_VIEW);
  calc_t* calc = main_window_state.calc;
  if (!view) return;
  if (!overlay_window_has_family(calc)) {
    take_out(view);
    return;
  }
  overlay_menu_key_t key;
  overlay_menu_key(calc, &key);
  // The key has to be compared before the checks are renewed, because a rebuild replaces both the
  // plan and the popup that the loop below pairs up by id.
  if (!menu_state.popup || !overlay_menu_key_equal(key, menu_state.built)) overlay_menu_build();
  if (!menu_state.inserted) insert(view);
  overlay_menu_checks(calc, &plan);
  for (int32_t k = 0; k < plan.count; k++) {
    const overlay_menu_entry_t& e = plan.entries[k];
    if (e.kind == OVERLAY_MENU_ITEM)
      CheckMenuItem(menu_state.popup, UINT(e.id), MF_BYCOMMAND | (e.checked ? MF_CHECKED : MF_UNCHECKED));
  }
  const int n = GetMenuItemCount(view);
  for (int i = 0; i < n; i++)
    if (GetSubMenu(view, i) == menu_state.popup)
      EnableMenuItem(view, UINT(i), MF_BYPOSITION | (skin_has_face(calc) ? MF_ENABLED : MF_GRAYED));
}

void overlay_choose(HWND window, int n) {
  char msg[512] = "";
  if (overlay_apply_index(main_window_state.calc, n, msg, sizeof msg))
    repaint(window);
  else
    show_error(window, msg);
}

void overlay_browse(HWND window) {
  char path[CHOOSE_FILE_PATH_MAX] = "";
  if (!choose_file(window, path, false, FILTER_OVERLAY)) return;
  char* text = nullptr;
  size_t size = 0;
  const file_read_status_t status = file_read_all(path, OVERLAY_MAX_TEXT, &text, &size);
  if (status == FILE_READ_CANNOT_OPEN) {
    show_error(window, "Cannot open that file.");
    return;
  }
  if (status != FILE_READ_OK) {
    show_error(window, "Cannot read that file (an overlay is at most 8 MB of text).");
    return;
  }
  char msg[512] = "";
  const bool ok = overlay_apply_text(main_window_state.calc, text, size, msg, sizeof msg);
  // The text was allocated by file_read_all and is freed here for both outcomes; the message lives
  // in its own buffer.
  free(text);
  if (ok)
    repaint(window);
  else
    show_error(window, msg);
}

// Returns whether the id belonged to this menu. An entry of -3 means it did not, -2 opens the file
// dialog, and other values go to overlay_choose as the index.
bool overlay_command(HWND window, int id) {
  if (id == CMD_LOCK_ORIENTATION) {
    lock_orientation(window);
    return true;
  }
  if (id == CMD_COMPACT_MODE) {
    compact_mode(window);
    return true;
  }
  const int32_t entry = overlay_menu_command_entry(main_window_state.calc, id);
  if (entry == -3) return false;
  // Without a calculator the command still counts as handled, but nothing is done.
  if (!main_window_state.calc) return true;
  if (entry == -2)
    overlay_browse(window);
  else
    overlay_choose(window, entry);
  return true;
}

void face_option_menu_update(HMENU menu) {
  calc_t* calc = main_window_state.calc;
  EnableMenuItem(menu, CMD_LOCK_ORIENTATION, MF_BYCOMMAND | (face_turn_possible(calc) ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, CMD_LOCK_ORIENTATION,
                MF_BYCOMMAND | (calc && calc->orientation_lock ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, CMD_COMPACT_MODE, MF_BYCOMMAND | (face_supports_compact(calc) ? MF_ENABLED : MF_GRAYED));
  CheckMenuItem(menu, CMD_COMPACT_MODE, MF_BYCOMMAND | (skin_compact_active(calc) ? MF_CHECKED : MF_UNCHECKED));
}
