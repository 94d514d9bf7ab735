// Edit > Paste as entry into X and its cancel, as the main window runs them:
// the checks, the clipboard text, the plan and the pump's start; the pump's
// tick; and the cancel with or without the notice. The window supplies the
// clipboard, the message box and the title through the table.
#pragma once
#include <cstdint>
#include <vector>

#include "programs/keyrun/key_calc.h"

struct calc_t;
struct main_window_state_t;

enum paste_clipboard_t : int { PASTE_CLIPBOARD_READ = 0, PASTE_CLIPBOARD_BUSY = 1, PASTE_CLIPBOARD_NO_TEXT = 2 };

struct paste_command_ops_t {
  void* ctx;
  // The clipboard's Unicode text as UTF-16 units (the whole block).
  int (*read_clipboard)(void* ctx, std::vector<uint16_t>* units);
  void (*show)(void* ctx, const char* text, int icon);  // paste_icon_t, captioned "Paste as entry into X"
  // The title while a paste runs, or the calculator's own.
  void (*set_title)(void* ctx, bool pasting);
  uint64_t (*now_ms)(void* ctx);
};

// The Paste command on the window's calculator.
void paste_command(main_window_state_t* st, const paste_command_ops_t* ops);
// Stops a running paste (the cancel reason, the context bumped); with notify
// the cancel notice goes into the window's paste note. True when a paste was
// running, so that the window restores its title (and posts the note).
bool paste_command_cancel(main_window_state_t* st, bool notify);
bool paste_command_running();
// One pump step for the tick: 0 idle, 1 going, 2 done, 3 stopped (*reason then the reason).
int paste_command_step(calc_t* calc, uint64_t now_ms, const char** reason);
