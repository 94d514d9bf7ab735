// Carries out what the key translation decided: the boosts, the feedback
// and the calculator key event; the window's own actions go through the
// table the window fills.
#pragma once
#include <cstdint>

#include "native/pc_keyboard.h"

struct main_window_state_t;

struct pc_keyboard_ops_t {
  void* ctx;
  void (*send_command)(void* ctx, int command);
  void (*cancel_paste)(void* ctx, bool notify);
  void (*cancel_drag)(void* ctx);
  void (*repaint)(void* ctx);
  uint64_t (*now_ms)(void* ctx);
};

// Translates a key message for the main window and carries it out; false
// when the message goes on to the default procedure.
bool pc_keyboard_handle(main_window_state_t* st, const pc_key_message_t* message, pc_key_context_t context,
                        const pc_keyboard_ops_t* ops);
