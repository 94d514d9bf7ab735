// The clipboard and the display copies of the calculator window: the
// Ctrl+C family of shortcuts and the Edit menu's copy commands, and the
// Keyboard message of the Help menu.
#pragma once
#include <windows.h>

#include <cstddef>

#include "native/copy_shortcut.h"

struct calc_t;

// Opens and empties the clipboard; false (released again) when emptying fails.
bool clipboard_open(HWND owner);
// Exactly len bytes (the caller counts the terminator) as CF_TEXT.
bool clipboard_set_text(HWND owner, const char* bytes, size_t len);
// A UTF-8 text of any length as CF_UNICODETEXT.
bool clipboard_set_unicode(HWND owner, const char* text);
// A UTF-8 text of at most 127 UTF-16 units as CF_UNICODETEXT.
bool clipboard_set_text_wide(HWND owner, const char* text);
bool clipboard_copy_display_text(const calc_t* calc, HWND owner);
// The display area of the composed picture as CF_DIB.
bool clipboard_copy_display_image(HWND owner);

// A key-down in the calculator window; true when the copy shortcut took it.
bool copy_display_shortcut(HWND window, const copy_shortcut_keys_t* keys);
// Copy Display as Value (175), as Text (140) and as Image (141), and
// Keyboard (181); false for any other command.
bool display_copy_command(HWND window, int id);
