/*
 * Carries out the main window's program commands: it opens the library, memory and debugger
 * windows, and runs the portable paste and listing commands. Those two receive a table of
 * callbacks whose ctx is the main window's handle, which keeps clipboard, dialogs, cursor and
 * title on this side. An id handled here returns true even when there is no calculator and nothing
 * happens.
 */
#include "native/win32/program_commands_win32.h"

#include <cstring>
#include <vector>

#include "instance/calc_key_calc.h"
#include "native/listing_command.h"
#include "native/main_window_state.h"
#include "native/paste_command.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/program_debugger_win32.h"
#include "native/win32/program_library_win32.h"
#include "native/win32/program_memory_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "programs/paste/paste.h"

namespace {

enum { CMD_LOAD_LISTING = 182, CMD_PROGRAM_LIBRARY = 183, CMD_PROGRAM_MEMORY = 188, CMD_PROGRAM_DEBUGGER = 208 };

HWND window_of(void* ctx) { return (HWND)ctx; }

int read_clipboard(void* ctx, std::vector<uint16_t>* units) {
  // Another program may be holding the clipboard open; this is reported apart from a clipboard
  // without text.
  if (!OpenClipboard(window_of(ctx))) return PASTE_CLIPBOARD_BUSY;
  int result = PASTE_CLIPBOARD_NO_TEXT;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const uint16_t* text = (const uint16_t*)GlobalLock(data)) {
      // The count comes from the block's size, not from a terminator, so reading stays inside the
      // block, and the ending zero is copied too: "HELLO" in a 12-byte block gives 6 units.
      size_t count = GlobalSize(data) / sizeof(uint16_t);
      units->assign(text, text + count);
      GlobalUnlock(data);
      result = PASTE_CLIPBOARD_READ;
    }
  }
  // The data still belongs to the clipboard, so it is unlocked above but not freed.
  CloseClipboard();
  return result;
}

void paste_show(void* ctx, const char* text, int icon) {
  message_box_utf8(window_of(ctx), text, paste_caption,
                   MB_OK | (icon == PASTE_ICON_ERROR ? MB_ICONERROR : MB_ICONINFORMATION));
}

void paste_title_set(void* ctx, bool pasting) {
  if (!pasting) return set_window_title(window_of(ctx));
  wchar_t wide[128];
  if (win32_utf8_to_wide(paste_title, wide, 128)) SetWindowTextW(window_of(ctx), wide);
}

bool listing_choose(void* ctx, char* path, size_t size) {
  char chosen[CHOOSE_FILE_PATH_MAX] = "";
  // A path that does not fit is refused, not cut, and looks like a cancel to the caller: a size of
  // 260 takes up to 259 bytes and the terminator.
  if (!choose_file(window_of(ctx), chosen, false, FILTER_LISTINGS) || strlen(chosen) >= size) return false;
  memcpy(path, chosen, strlen(chosen) + 1);
  return true;
}

int listing_ask(void* ctx, const char* question) {
  switch (message_box_utf8(window_of(ctx), question, listing_command_caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      return LISTING_ANSWER_YES;
    case IDNO:
      return LISTING_ANSWER_NO;
    // Closing the box, or a box that could not be shown, counts as Cancel.
    default:
      return LISTING_ANSWER_CANCEL;
  }
}

void listing_show(void* ctx, const char* text, bool error) {
  message_box_utf8(window_of(ctx), text, listing_command_caption, MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

void listing_wait(void*, bool on) { SetCursor(LoadCursorW(nullptr, on ? IDC_WAIT : IDC_ARROW)); }

}  // namespace

bool program_command(HWND window, int id) {
  if (id == CMD_PASTE_ENTRY) {
    paste_command_ops_t ops = {window, read_clipboard, paste_show, paste_title_set,
                               [](void*) { return host_milliseconds(); }};
    paste_command(&main_window_state, &ops);
    return true;
  }
  if (id == CMD_PROGRAM_LIBRARY) {
    program_library_open(window, shell.ui_font);
    return true;
  }
  if (id == CMD_PROGRAM_MEMORY) {
    if (main_window_state.calc) program_memory_open(window, shell.ui_font);
    return true;
  }
  if (id == CMD_PROGRAM_DEBUGGER) {
    progdbg_open(window);
    return true;
  }
  if (id == CMD_LOAD_LISTING) {
    if (!main_window_state.calc) return true;
    key_calc_t calc = calc_key_calc(main_window_state.calc);
    listing_command_ops_t ops = {window, listing_choose, listing_ask, listing_show, listing_wait};
    listing_command(&calc, &ops);
    // The listing may have changed what the calculator shows.
    InvalidateRect(window, nullptr, FALSE);
    return true;
  }
  return false;
}

void paste_cancel_win32(HWND window, bool notify) {
  // With no paste to cancel, the title and the message queue are left alone.
  if (!paste_command_cancel(&main_window_state, notify)) return;
  set_window_title(window);
  // Posted, not sent, so the caller finishes before the notice is handled.
  if (notify) PostMessageW(window, WM_APP_PASTE_NOTE, 0, 0);
}
