// The main window's PC keyboard: which key messages become shell commands,
// speed boosts and calculator key events, with which key id and key code.
// Portable: the window procedure fills a pc_key_message_t and carries out
// the actions of the pc_key_result_t it gets back.
#pragma once
#include <cstdint>

// Virtual keys the translator knows (the window system's numbers).
enum {
  PC_VK_BACK = 0x08,
  PC_VK_TAB = 0x09,
  PC_VK_SHIFT = 0x10,
  PC_VK_CONTROL = 0x11,
  PC_VK_CAPITAL = 0x14,
  PC_VK_ESCAPE = 0x1B,
  PC_VK_NEXT = 0x22,  // Page Down
  PC_VK_PRIOR = 0x21,
  PC_VK_END = 0x23,
  PC_VK_HOME = 0x24,
  PC_VK_LEFT = 0x25,
  PC_VK_UP = 0x26,
  PC_VK_RIGHT = 0x27,
  PC_VK_DOWN = 0x28,
  PC_VK_INSERT = 0x2D,
  PC_VK_DELETE = 0x2E,
  PC_VK_0 = 0x30,
  PC_VK_C = 0x43,
  PC_VK_V = 0x56,
  PC_VK_NUMPAD0 = 0x60,
  PC_VK_ADD = 0x6B,
  PC_VK_SUBTRACT = 0x6D,
  PC_VK_F1 = 0x70,
  PC_VK_F11 = 0x7A,
  PC_VK_F12 = 0x7B,
  PC_VK_OEM_PLUS = 0xBB,
  PC_VK_OEM_MINUS = 0xBD,
};

// The scan code of the key left of 1.
enum { PC_SCAN_LEFT_OF_1 = 0x29, PC_KEY_ID_LEFT_OF_1 = 0x10029 };

// Commands the keyboard sends.
enum { PC_CMD_PASTE = 176, PC_CMD_DEFAULT_ZOOM = 209, PC_CMD_ZOOM_IN = 220, PC_CMD_ZOOM_OUT = 221 };

enum pc_key_message_kind_t { PC_MSG_KEYDOWN, PC_MSG_KEYUP, PC_MSG_CHAR };

struct pc_key_message_t {
  pc_key_message_kind_t kind;
  uint32_t wparam;  // the virtual key, or the character
  uint32_t lparam;  // the key message's second parameter
  bool ctrl, shift, alt;  // held at the time of the message
  bool caps_on;           // Caps Lock's state after this key
};

// What the window knows when the message comes.
struct pc_key_context_t {
  bool has_calc;
  bool has_sim;
  // The calculator has a typewriter keyboard (the HP-75's): Shift, Ctrl,
  // Caps Lock and the navigation keys go to it as keys of their own.
  bool typewriter_keyboard;
  bool paste_running;
  bool resize_drag;
  bool copy_shortcut;  // the display-copy shortcut took this key
};

// The boost flags, kept in the main window's state.
struct pc_turbo_t {
  bool turbo_f12, turbo_ctrl, ctrl_tab_held;
};

struct pc_key_result_t {
  bool handled;             // false: hand the message to the default procedure
  bool cancel_drag;
  bool cancel_paste;        // stop a running paste ...
  bool cancel_paste_notify; // ... with the cancel notice
  int command;              // a command to send, 0 none
  bool apply_speed;         // the boost flags changed
  bool send_key;            // a calculator key event
  int32_t key_id;
  int32_t key_code;         // 0 on a release
  bool key_down;
  bool feedback;            // ask the key map and the banner before the event
  bool release_all;         // release every held calculator key
};

// The PC key id of a key message: 0x10000 plus the scan code and the
// extended-key bit.
int32_t pc_key_id(uint32_t lparam);

// Translates one key message; the boost flags change in place.
pc_key_result_t pc_key_translate(const pc_key_message_t* message, const pc_key_context_t* context,
                                 pc_turbo_t* turbo);
