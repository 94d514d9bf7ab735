/*
 * Turns one key message into a pc_key_result_t, changing nothing else but the boost flags in
 * pc_turbo_t. pc_key_translate picks key_down, key_up or character by the message kind. Shell
 * shortcuts and special keys are settled in key_down; other keys stay unhandled there and reach
 * the calculator through character. A release carries code 0, so only the key id pairs it with its
 * press. ctrl_tab_held links the messages of one Ctrl+Tab hold, so key_down and key_up must see
 * the same flags.
 */
#include "native/pc_keyboard.h"

namespace {

enum {
  CODE_TAB = 9,
  CODE_LEFT_OF_1 = 0x60,
  CODE_DELETE = 0x7F,
  // F1 gives 0x70 + 0xF91 = 0x1001 and F11 gives 0x100B.
  CODE_F_BASE = 0xF91,  // F1 to F11 are the virtual key plus this
  CODE_PAGE_DOWN = 0x1100,
  CODE_SHIFT_TAB = 0x1101,
  CODE_HP75_LEFT = 0x1102,
  CODE_HP75_RIGHT = 0x1103,
  CODE_HP75_UP = 0x1104,
  CODE_HP75_DOWN = 0x1105,
  CODE_HP75_HOME = 0x1106,
  CODE_HP75_END = 0x1107,
  CODE_HP75_PAGE_UP = 0x1108,
  CODE_HP75_INSERT = 0x1109,
  CODE_HP75_CHAR_127 = 0x110A,
  CODE_HP75_CTRL_DELETE = 0x110B,
  // Shift+F1 gives 0x70 + 0x1191 = 0x1201, clear of the plain F keys' codes.
  CODE_HP75_SHIFT_F_BASE = 0x1191,  // Shift+F1 to Shift+F11
  CODE_HP75_SHIFT = 0x1300,
  CODE_HP75_CTRL = 0x1301,
  CODE_HP75_CAPS_ON = 0x1302,
  CODE_HP75_CAPS_OFF = 0x1303,
};

uint32_t scan_code(uint32_t lparam) { return lparam >> 16 & 0xFF; }
bool extended(uint32_t lparam) { return (lparam >> 24 & 1) != 0; }
// Bit 30 is set when the key was already down, which marks an auto-repeat.
bool repeated(uint32_t lparam) { return (lparam >> 30 & 1) != 0; }

void key_event(pc_key_result_t* r, int32_t id, int32_t code, bool down, bool feedback) {
  r->send_key = true;
  r->key_id = id;
  r->key_code = code;
  r->key_down = down;
  r->feedback = feedback;
  r->handled = true;
}

int32_t hp75_navigation_code(uint32_t vk) {
  switch (vk) {
    case PC_VK_LEFT: return CODE_HP75_LEFT;
    case PC_VK_RIGHT: return CODE_HP75_RIGHT;
    case PC_VK_UP: return CODE_HP75_UP;
    case PC_VK_DOWN: return CODE_HP75_DOWN;
    case PC_VK_HOME: return CODE_HP75_HOME;
    case PC_VK_END: return CODE_HP75_END;
    case PC_VK_PRIOR: return CODE_HP75_PAGE_UP;
    case PC_VK_INSERT: return CODE_HP75_INSERT;
    default: return 0;
  }
}

// The order of the tests is the rule here: the first match returns, so shell shortcuts come before
// calculator keys and combinations with Shift or Ctrl before the plain key. Many branches return
// handled with no action, which swallows the message.
pc_key_result_t key_down(const pc_key_message_t* m, const pc_key_context_t* c, pc_turbo_t* t) {
  pc_key_result_t r = {};
  const uint32_t vk = m->wparam;
  const bool repeat = repeated(m->lparam);
  const int32_t id = pc_key_id(m->lparam);
  r.handled = true;
  if (c->resize_drag && vk == PC_VK_ESCAPE) {
    r.cancel_drag = true;
    return r;
  }
  if (c->copy_shortcut) return r;
  // AltGr arrives as Ctrl+Alt on Windows, so Alt rules out the zoom keys and leaves AltGr
  // characters alone.
  if (m->ctrl && !m->alt) {
    int command = 0;
    if (vk == PC_VK_OEM_PLUS || vk == PC_VK_ADD) command = PC_CMD_ZOOM_IN;
    if (vk == PC_VK_OEM_MINUS || vk == PC_VK_SUBTRACT) command = PC_CMD_ZOOM_OUT;
    if (vk == PC_VK_0 || vk == PC_VK_NUMPAD0) command = PC_CMD_DEFAULT_ZOOM;
    if (command) {
      if (c->has_calc && !repeat) r.command = command;
      return r;
    }
  }
  if (vk == PC_VK_C && m->ctrl) return r;
  if (vk == PC_VK_ESCAPE && c->paste_running) {
    r.cancel_paste = r.cancel_paste_notify = true;
    return r;
  }
  // cancel_paste stays unset because the Paste command itself stops a running paste before it
  // starts another.
  if (vk == PC_VK_V && m->ctrl) {
    if (!repeat) r.command = PC_CMD_PASTE;
    return r;
  }
  // A key that gets this far stops a running paste without the notice. The flag stays set even
  // when the key ends up unhandled below.
  r.cancel_paste = c->paste_running;
  // Tab is still down from a Ctrl+Tab, so pressing Ctrl again resumes the boost that its release
  // suspended in key_up.
  if (vk == PC_VK_CONTROL && t->ctrl_tab_held) {
    t->turbo_ctrl = true;
    r.apply_speed = true;
    return r;
  }
  if (c->has_calc) {
    if (vk == PC_VK_F12) {
      if (!repeat) {
        t->turbo_f12 = true;
        r.apply_speed = true;
      }
      return r;
    }
    if (c->typewriter_keyboard && (vk == PC_VK_SHIFT || vk == PC_VK_CONTROL || vk == PC_VK_CAPITAL)) {
      if (!repeat) {
        const int32_t code = vk == PC_VK_SHIFT     ? CODE_HP75_SHIFT
                             : vk == PC_VK_CONTROL ? CODE_HP75_CTRL
                             : m->caps_on          ? CODE_HP75_CAPS_ON
                                                   : CODE_HP75_CAPS_OFF;
        key_event(&r, id, code, true, false);
      }
      return r;
    }
    if (vk == PC_VK_TAB) {
      if (t->ctrl_tab_held || repeat) return r;
      if (m->ctrl && !m->shift) {
        t->turbo_ctrl = t->ctrl_tab_held = true;
        r.apply_speed = true;
        return r;
      }
      key_event(&r, id, m->shift ? CODE_SHIFT_TAB : CODE_TAB, true, true);
      return r;
    }
    // Matched by scan code, so the physical key counts whatever character the layout puts on it.
    // character drops that key's characters, or one press would be sent twice.
    if (scan_code(m->lparam) == PC_SCAN_LEFT_OF_1 && !extended(m->lparam)) {
      key_event(&r, PC_KEY_ID_LEFT_OF_1, CODE_LEFT_OF_1, true, true);
      return r;
    }
    // Must stand before the plain F1 to F11 test, which does not look at Shift.
    if (c->typewriter_keyboard && m->shift && !m->ctrl && vk >= PC_VK_F1 && vk <= PC_VK_F11) {
      key_event(&r, id, (int32_t)vk + CODE_HP75_SHIFT_F_BASE, true, false);
      return r;
    }
    if (c->typewriter_keyboard && m->ctrl && vk == PC_VK_DELETE) {
      key_event(&r, id, CODE_HP75_CTRL_DELETE, true, false);
      return r;
    }
    if (vk >= PC_VK_F1 && vk <= PC_VK_F11) {
      key_event(&r, id, (int32_t)vk + CODE_F_BASE, true, true);
      return r;
    }
    if (vk == PC_VK_DELETE) {
      key_event(&r, id, CODE_DELETE, true, true);
      return r;
    }
    if (c->typewriter_keyboard) {
      if (int32_t code = hp75_navigation_code(vk)) {
        key_event(&r, id, code, true, false);
        return r;
      }
    }
    if (vk == PC_VK_NEXT) {
      key_event(&r, id, CODE_PAGE_DOWN, true, true);
      return r;
    }
  }
  r.handled = false;
  return r;
}

pc_key_result_t key_up(const pc_key_message_t* m, const pc_key_context_t* c, pc_turbo_t* t) {
  pc_key_result_t r = {};
  const uint32_t vk = m->wparam;
  const int32_t id = pc_key_id(m->lparam);
  r.handled = true;
  // Cleared even without a calculator; otherwise the boost could outlive the key.
  if (vk == PC_VK_F12) {
    t->turbo_f12 = false;
    r.apply_speed = true;
    return r;
  }
  // Releasing Tab ends the whole hold, whether or not Ctrl is still down.
  if (vk == PC_VK_TAB && t->ctrl_tab_held) {
    t->turbo_ctrl = t->ctrl_tab_held = false;
    r.apply_speed = true;
    return r;
  }
  if (vk == PC_VK_CONTROL && t->ctrl_tab_held) {
    // m->ctrl is still true when the other Ctrl key is held, and the boost then goes on.
    if (!m->ctrl) {
      t->turbo_ctrl = false;
      r.apply_speed = true;
      if (c->has_calc && c->typewriter_keyboard) key_event(&r, id, 0, false, false);
    }
    return r;
  }
  if (c->has_calc) {
    if (c->has_sim) {
      const bool left_of_1 = scan_code(m->lparam) == PC_SCAN_LEFT_OF_1 && !extended(m->lparam);
      key_event(&r, left_of_1 ? PC_KEY_ID_LEFT_OF_1 : id, 0, false, false);
    } else {
      // Without a sim no single release is sent; all held keys are let go instead.
      r.release_all = true;
    }
  }
  return r;
}

pc_key_result_t character(const pc_key_message_t* m, const pc_key_context_t* c) {
  pc_key_result_t r = {};
  r.handled = true;
  const uint32_t ch = m->wparam;
  // The characters of Ctrl+C, Tab and Ctrl+V, whose key presses key_down has already dealt with.
  if (ch == 3 || ch == 9 || ch == 22) return r;
  if (ch == 31 && m->ctrl) return r;
  if (scan_code(m->lparam) == PC_SCAN_LEFT_OF_1 && !extended(m->lparam)) return r;
  r.cancel_paste = c->paste_running;
  if (c->has_calc && ch >= 1 && ch <= 255) {
    // 127 is also CODE_DELETE, so on a typewriter keyboard the character gets a code of its own to
    // stay apart from the Delete key.
    const int32_t code = c->typewriter_keyboard && ch == 127 ? CODE_HP75_CHAR_127 : (int32_t)ch;
    key_event(&r, pc_key_id(m->lparam), code, true, true);
  }
  return r;
}

}  // namespace

// The extended bit keeps twin keys apart: scan code 0x53 gives 0x10053 plain and 0x10153 extended.
int32_t pc_key_id(uint32_t lparam) { return 0x10000 + (int32_t)(lparam >> 16 & 0x1FF); }

pc_key_result_t pc_key_translate(const pc_key_message_t* message, const pc_key_context_t* context,
                                 pc_turbo_t* turbo) {
  switch (message->kind) {
    case PC_MSG_KEYDOWN: return key_down(message, context, turbo);
    case PC_MSG_KEYUP: return key_up(message, context, turbo);
    case PC_MSG_CHAR: return character(message, context);
  }
  return pc_key_result_t{};
}
