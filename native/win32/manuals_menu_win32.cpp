/*
 * Turns the current calculator's manuals into a popup menu and opens the chosen one. Each rebuild
 * refills one shared list, and an entry's index there gives its command number, so manual_open
 * needs an index from the latest rebuild.
 */
#include "native/win32/manuals_menu_win32.h"

#include <shellapi.h>

#include "native/main_window_state.h"
#include "native/manuals.h"
#include "native/menu_model.h"
#include "native/win32/win32_util.h"

namespace {

struct manuals_menu_t {
  manual_entry_t entries[MANUAL_ENTRIES_MAX];
  int count;
} current;

void append_title(HMENU parent, UINT flags, UINT_PTR id, const char* title) {
  char text[255];
  menu_text_escape(title, text, sizeof text);
  wchar_t wide[300];
  // Titles that are not valid UTF-8 are read in the system's code page.
  if (!win32_utf8_to_wide(text, wide, 300)) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 300);
  AppendMenuW(parent, flags, id, wide);
}

}  // namespace

void manuals_menu_rebuild(HMENU popup) {
  while (GetMenuItemCount(popup) > 0) DeleteMenu(popup, 0, MF_BYPOSITION);
  current.count = manuals_menu_entries(main_window_state.calc, current.entries, MANUAL_ENTRIES_MAX);
  HMENU parents[3] = {popup, popup, popup};
  for (int i = 0; i < current.count; i++) {
    const manual_entry_t& e = current.entries[i];
    HMENU parent = e.group >= 0 && e.group < 3 ? parents[e.group] : popup;
    if (e.separator) AppendMenuW(parent, MF_SEPARATOR, 0, nullptr);
    if (e.kind == MANUAL_ENTRY_ITEM) {
      append_title(parent, MF_STRING, (UINT_PTR)(MANUAL_COMMAND_FIRST + i), e.title);
    } else {
      HMENU sub = CreatePopupMenu();
      if (!sub) continue;
      // The kind of a heading is also its place in `parents`, so it must be 0 to 2; later entries
      // find their submenu there by group.
      parents[e.kind] = sub;
      append_title(parent, MF_POPUP, (UINT_PTR)sub, e.title);
    }
  }
}

void manual_open(HWND window, int i) {
  if (i < 0 || i >= current.count || current.entries[i].kind != MANUAL_ENTRY_ITEM) return;
  const char* link = current.entries[i].link;
  if (!link) {
    message_box_utf8(window, manual_link_missing_text, "HP Documentation", MB_OK | MB_ICONINFORMATION);
    return;
  }
  wchar_t wide[2048];
  // Only a link that passes the check reaches the shell.
  if (manual_link_allowed(link) && win32_utf8_to_wide(link, wide, 2048))
    ShellExecuteW(nullptr, L"open", wide, nullptr, nullptr, SW_SHOWNORMAL);
}
