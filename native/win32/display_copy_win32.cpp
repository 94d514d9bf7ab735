/*
 * Puts the calculator's display on the Windows clipboard as a value, as text or as a picture, and
 * answers both the copy shortcut and the menu commands. Each copy fills a movable global block
 * before it opens the clipboard, so a failed allocation or conversion leaves the old clipboard
 * content in place. The shortcut makes its value copy directly but sends the text and image copies
 * as WM_COMMAND, under the ids that display_copy_command handles. The calculator is taken from
 * main_window_state at each command and is not kept between them.
 */
#include "native/win32/display_copy_win32.h"

#include <cstring>

#include "instance/calc.h"
#include "instance/calc_display.h"
#include "instance/frame/frame_compose.h"
#include "native/display_image.h"
#include "native/display_value.h"
#include "native/keyboard_message.h"
#include "native/main_window_state.h"
#include "native/win32/win32_util.h"
#include "skins/kml_skin.h"

namespace {

// A UTF-8 string never needs more UTF-16 units than it has bytes, so a value that fits VALUE_MAX
// also fits WIDE_TEXT_MAX with its terminator.
enum { CMD_COPY_VALUE = 175, CMD_KEYBOARD = 181, VALUE_MAX = 128, WIDE_TEXT_MAX = 128 };

// Puts a filled movable block on the clipboard; frees it when refused.
bool clipboard_put(HWND owner, UINT format, const void* bytes, size_t len) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, len);
  if (!block) return false;
  void* p = GlobalLock(block);
  if (!p) {
    GlobalFree(block);
    return false;
  }
  memcpy(p, bytes, len);
  GlobalUnlock(block);
  if (!clipboard_open(owner)) {
    GlobalFree(block);
    return false;
  }
  // After a successful call the system owns the block and it must not be freed here; after a
  // refusal it still belongs to this function.
  bool ok = SetClipboardData(format, block) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(block);
  return ok;
}

// The shortcut's value copy: a display that gives neither a number nor a text is copied as its
// plain display text instead. copy_value_command has no such fallback and tells the user the
// reason.
void copy_value(HWND window, calc_t* calc) {
  char value[VALUE_MAX];
  int r = calc_display_value(calc, value, sizeof value);
  bool ok = r == DISPLAY_VALUE_NUMBER || r == DISPLAY_VALUE_TEXT ? clipboard_set_text_wide(window, value)
                                                                 : clipboard_copy_display_text(calc, window);
  if (!ok) message_box_utf8(window, "Could not copy the display.", "Copy Display", MB_OK | MB_ICONERROR);
}

void copy_value_command(HWND window, calc_t* calc) {
  const char* caption = "Copy Display as Value";
  char value[VALUE_MAX];
  // Without a calculator the result counts as failed, so the last branch below answers it.
  int r = calc ? calc_display_value(calc, value, sizeof value) : DISPLAY_VALUE_FAILED;
  if (r == DISPLAY_VALUE_NUMBER || r == DISPLAY_VALUE_TEXT) {
    if (!clipboard_set_text_wide(window, value))
      message_box_utf8(window, "Could not publish the display value to the clipboard.", caption, MB_OK | MB_ICONERROR);
  } else if (r == DISPLAY_VALUE_EMPTY) {
    message_box_utf8(window, "The display is empty.", caption, MB_OK | MB_ICONINFORMATION);
  } else {
    message_box_utf8(window, "This display cannot be converted to a value. Copy Display as Text is still available.",
                     caption, MB_OK | MB_ICONINFORMATION);
  }
}

void keyboard_message_show(HWND window, const calc_t* calc) {
  static char text[KEYBOARD_MESSAGE_MAX];
  keyboard_message_text(calc, text, sizeof text);
  message_box_utf8(window, text, "Keyboard", MB_OK | MB_ICONINFORMATION);
}

}  // namespace

bool clipboard_set_unicode(HWND owner, const char* text) {
  // The length -1 makes the count include the terminator: "AB" gives 3 units and a block of 6
  // bytes.
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (units <= 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size_t(units) * sizeof(wchar_t));
  if (!block) return false;
  wchar_t* wide = (wchar_t*)GlobalLock(block);
  const bool converted = wide && MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, units) == units;
  if (wide) GlobalUnlock(block);
  if (converted && clipboard_open(owner)) {
    const bool set = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    // Returns before the GlobalFree below, because the clipboard now owns the block; the failing
    // paths fall through to it.
    if (set) return true;
  }
  GlobalFree(block);
  return false;
}

// After true the clipboard stays open and closed to other programs, so the caller must set its
// data and call CloseClipboard.
bool clipboard_open(HWND owner) {
  if (!OpenClipboard(owner)) return false;
  if (!EmptyClipboard()) {
    CloseClipboard();
    return false;
  }
  return true;
}

bool clipboard_set_text(HWND owner, const char* bytes, size_t len) {
  // An empty text is refused before the clipboard is opened, so it does not wipe what is there.
  return bytes && len && clipboard_put(owner, CF_TEXT, bytes, len);
}

bool clipboard_set_text_wide(HWND owner, const char* text) {
  wchar_t wide[WIDE_TEXT_MAX];
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail, and a text too long for the buffer fails too;
  // both give 0. A good n includes the terminator.
  int n = text ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, WIDE_TEXT_MAX) : 0;
  return n > 0 && clipboard_put(owner, CF_UNICODETEXT, wide, (size_t)n * sizeof(wchar_t));
}

bool clipboard_copy_display_text(const calc_t* calc, HWND owner) {
  const char* text = calc_display_text(calc);
  return text && clipboard_set_text(owner, text, strlen(text) + 1);
}

bool clipboard_copy_display_image(HWND owner) {
  calc_t* calc = main_window_state.calc;
  if (!calc || !calc->skin) return false;
  // The frame is composed first, because the sizes and pixels read below must belong to the
  // current picture.
  render_compose_frame(calc);
  const kml_skin_t* skin = calc->skin;
  const int32_t width = backbuffer_width(calc), height = backbuffer_height(calc);
  const int32_t x = skin->display_offset.x, y = skin->display_offset.y;
  const int32_t w = skin->display_size.w, h = skin->display_size.h;
  const size_t size = display_dib_size(width, height, x, y, w, h);
  if (size == 0 || !calc->render.frame) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  uint8_t* p = block ? (uint8_t*)GlobalLock(block) : nullptr;
  // The frame holds the whole face; x, y, w and h select the display area within it.
  bool ok = p && display_dib_write(calc->render.frame, width, height, x, y, w, h, p);
  if (p) GlobalUnlock(block);
  if (ok && clipboard_open(owner)) {
    ok = SetClipboardData(CF_DIB, block) != nullptr;
    CloseClipboard();
  } else {
    // Also reached when the block was filled but the clipboard did not open, so that the free
    // below releases it.
    ok = false;
  }
  if (!ok && block) GlobalFree(block);
  return ok;
}

bool copy_display_shortcut(HWND window, const copy_shortcut_keys_t* keys) {
  calc_t* calc = main_window_state.calc;
  switch (copy_shortcut_decide(keys, calc != nullptr)) {
    case COPY_SHORTCUT_NONE:
      return false;
    case COPY_SHORTCUT_VALUE:
      copy_value(window, calc);
      return true;
    case COPY_SHORTCUT_TEXT:
      // SendMessageW returns after the command has run, so the shortcut shows the same error
      // messages as the menu.
      SendMessageW(window, WM_COMMAND, COPY_CMD_TEXT, 0);
      return true;
    case COPY_SHORTCUT_IMAGE:
      SendMessageW(window, WM_COMMAND, COPY_CMD_IMAGE, 0);
      return true;
    default:
      // Any other decision takes the key without copying.
      return true;
  }
}

bool display_copy_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  switch (id) {
    case CMD_COPY_VALUE:
      copy_value_command(window, calc);
      return true;
    case COPY_CMD_TEXT:
      if (!calc || !calc_display_text(calc))
        message_box_utf8(window, "Open a calculator first.", "Copy Display", MB_OK | MB_ICONINFORMATION);
      else if (!clipboard_copy_display_text(calc, window))
        message_box_utf8(window, "Could not copy the display text.", "Copy Display", MB_OK | MB_ICONERROR);
      return true;
    case COPY_CMD_IMAGE:
      if (!calc)
        message_box_utf8(window, "Open a calculator first.", "Copy Display", MB_OK | MB_ICONINFORMATION);
      else if (!clipboard_copy_display_image(window))
        message_box_utf8(window, "Could not copy the display image.", "Copy Display", MB_OK | MB_ICONERROR);
      return true;
    case CMD_KEYBOARD:
      keyboard_message_show(window, calc);
      return true;
    default:
      return false;
  }
}
