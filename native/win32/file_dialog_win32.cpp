/*
 * Shows the Windows open or save dialog, converting the UTF-8 filter, name and extension to UTF-16
 * and the chosen path back.
 */
#include "native/win32/file_dialog_win32.h"

#include <commdlg.h>

#include "native/win32/win32_util.h"

bool choose_file(HWND owner, char* path, bool save, file_filter_id_t filter, const char* extension) {
  char filter_text[512];
  size_t n = file_filter_build(filter, filter_text, sizeof filter_text);
  wchar_t wfilter[512];
  // The length is passed because the filter holds several strings with zeros between them; -1
  // would stop at the first.
  if (!n || MultiByteToWideChar(CP_UTF8, 0, filter_text, (int)n, wfilter, 512) <= 0) return false;
  static wchar_t file[CHOOSE_FILE_PATH_MAX];
  if (!win32_utf8_to_wide(path, file, CHOOSE_FILE_PATH_MAX)) file[0] = 0;
  wchar_t ext[8];
  win32_utf8_to_wide(extension ? extension : file_filter_default_extension(file_filter_description(filter)), ext, 8);
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = wfilter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = CHOOSE_FILE_PATH_MAX;
  ofn.lpstrDefExt = ext[0] ? ext : nullptr;
  // OFN_NOCHANGEDIR keeps the program's working folder, so relative paths still resolve as before.
  ofn.Flags = save ? (OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT)
                   : (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  return ok && wide_to_utf8(file, path, CHOOSE_FILE_PATH_MAX);
}
