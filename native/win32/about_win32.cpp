/*
 * Builds the About text as UTF-8, converts it to UTF-16 and shows it in a message box with the
 * program's own icon.
 */
#include "native/win32/about_win32.h"

#include "native/about_text.h"
#include "native/choose_calculator.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "skins/catalog/skin_menu.h"

void about_box_show(HWND owner) {
  static char text[ABOUT_TEXT_MAX];
  char pac_folder[SHELL_PATH_MAX] = "";
  // The pacs are looked for beside the calculators root.
  if (shell.debug_pacs && calculators_root_find(shell.program_folder, pac_folder, sizeof pac_folder))
    path_strip_last(pac_folder);
  about_text_build(text, sizeof text, shell.debug_pacs, pac_folder);
  static wchar_t wide[ABOUT_TEXT_MAX];
  // Text that fails to convert as UTF-8 is read in the system's ANSI code page instead.
  if (!win32_utf8_to_wide(text, wide, ABOUT_TEXT_MAX)) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, ABOUT_TEXT_MAX);
  MSGBOXPARAMSW box = {};
  box.cbSize = sizeof box;
  box.hwndOwner = owner;
  box.hInstance = shell.instance;
  box.lpszText = wide;
  box.lpszCaption = L"About Vantrel+";
  box.dwStyle = MB_OK | MB_USERICON;
  // MB_USERICON takes icon resource 1 from the module in hInstance.
  box.lpszIcon = MAKEINTRESOURCEW(1);
  MessageBoxIndirectW(&box);
}
