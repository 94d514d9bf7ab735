// The main window's key translation: shortcuts, the boosts of F12 and
// Ctrl+Tab, the key left of 1, the HP-75 codes and the characters.
#include <gtest/gtest.h>

#include "native/pc_keyboard.h"

namespace {

// Builds the value as Windows packs it into a key message: repeat count 1 in the low bits, scan
// code from bit 16, extended key at bit 24, previously down at bit 30. Scan code 0x1E alone gives
// 0x001E0001.
uint32_t lparam(uint32_t scan, bool ext = false, bool repeat = false) {
  return scan << 16 | (ext ? 1u << 24 : 0) | (repeat ? 1u << 30 : 0) | 1;
}

// The four flags at the end start as false; tests set ctrl, alt, shift or caps_on by name on the
// returned message.
pc_key_message_t down(uint32_t vk, uint32_t scan, bool repeat = false) {
  return pc_key_message_t{PC_MSG_KEYDOWN, vk, lparam(scan, false, repeat), false, false, false, false};
}

// Bits 30 and 31 are both set, as Windows does for a release: the key was down and is now going
// up.
pc_key_message_t up(uint32_t vk, uint32_t scan) {
  return pc_key_message_t{PC_MSG_KEYUP, vk, lparam(scan) | 3u << 30, false, false, false, false};
}

// A character message carries the character where the other two carry the virtual key, with the
// scan code of the key that produced it.
pc_key_message_t chr(uint32_t ch, uint32_t scan) {
  return pc_key_message_t{PC_MSG_CHAR, ch, lparam(scan), false, false, false, false};
}

// The contexts differ by position: the third flag selects the HP-75 codes, and k_none has all
// flags off, as without a calculator.
const pc_key_context_t k_calc = {true, true, false, false, false, false};
const pc_key_context_t k_hp75 = {true, true, true, false, false, false};
const pc_key_context_t k_none = {};

// The id is 0x10000, plus 0x100 for an extended key, plus the scan code: 0x53 extended gives
// 0x10153. Since the repeat bit is left out, a press, its repeats and its release share one id.
TEST(PcKeyboard, KeyIdsCarryTheScanCodeAndExtendedBit) {
  EXPECT_EQ(pc_key_id(lparam(0x1E)), 0x1001E);
  EXPECT_EQ(pc_key_id(lparam(0x53, true)), 0x10153);
  EXPECT_EQ(pc_key_id(lparam(0x53, true, true)), 0x10153);  // repeat bit is not part of it
}

// One key press and its expected result. The fields code and feedback are compared only if send is
// true.
struct down_case_t {
  const char* name;
  pc_key_message_t message;
  const pc_key_context_t* context;
  bool handled, send;
  int32_t code;
  bool feedback;
  int command;
};

// Being handled and sending a key are separate results: a repeated Tab is handled, so it goes no
// further, yet sends nothing. A letter is not handled here, because it arrives later as a
// character.
TEST(PcKeyboard, KeyDownTable) {
  pc_key_message_t ctrl_plus = down(PC_VK_OEM_PLUS, 0x0D);
  ctrl_plus.ctrl = true;
  // The keypad's plus, where ctrl_plus is the main keyboard's; both count as plus.
  pc_key_message_t ctrl_plus_repeat = down(PC_VK_ADD, 0x4E, true);
  ctrl_plus_repeat.ctrl = true;
  // A copy of ctrl_plus, so it must come after ctrl has been set there.
  pc_key_message_t ctrl_alt_plus = ctrl_plus;
  ctrl_alt_plus.alt = true;
  pc_key_message_t ctrl_minus = down(PC_VK_SUBTRACT, 0x4A);
  ctrl_minus.ctrl = true;
  pc_key_message_t ctrl_zero = down(PC_VK_0, 0x0B);
  ctrl_zero.ctrl = true;
  pc_key_message_t ctrl_v = down(PC_VK_V, 0x2F);
  ctrl_v.ctrl = true;
  pc_key_message_t ctrl_v_repeat = down(PC_VK_V, 0x2F, true);
  ctrl_v_repeat.ctrl = true;
  pc_key_message_t ctrl_c = down(PC_VK_C, 0x2E);
  ctrl_c.ctrl = true;
  pc_key_message_t shift_tab = down(PC_VK_TAB, 0x0F);
  shift_tab.shift = true;
  // Function keys are numbered in sequence, so F1 + 2 is F3.
  pc_key_message_t shift_f3 = down(PC_VK_F1 + 2, 0x3D);
  shift_f3.shift = true;
  pc_key_message_t ctrl_del = down(PC_VK_DELETE, 0x53);
  ctrl_del.ctrl = true;
  pc_key_message_t caps_on = down(PC_VK_CAPITAL, 0x3A);
  caps_on.caps_on = true;
  const down_case_t cases[] = {
      {"Ctrl+plus zooms in", ctrl_plus, &k_calc, true, false, 0, false, PC_CMD_ZOOM_IN},
      {"repeated Ctrl+plus sends nothing", ctrl_plus_repeat, &k_calc, true, false, 0, false, 0},
      {"Ctrl+plus without a calculator", ctrl_plus, &k_none, true, false, 0, false, 0},
      {"Ctrl+Alt+plus is no zoom", ctrl_alt_plus, &k_none, false, false, 0, false, 0},
      {"Ctrl+minus zooms out", ctrl_minus, &k_calc, true, false, 0, false, PC_CMD_ZOOM_OUT},
      {"Ctrl+0 default zoom", ctrl_zero, &k_calc, true, false, 0, false, PC_CMD_DEFAULT_ZOOM},
      {"Ctrl+V pastes", ctrl_v, &k_calc, true, false, 0, false, PC_CMD_PASTE},
      {"repeated Ctrl+V pastes once", ctrl_v_repeat, &k_calc, true, false, 0, false, 0},
      {"Ctrl+C swallowed", ctrl_c, &k_calc, true, false, 0, false, 0},
      {"Tab", down(PC_VK_TAB, 0x0F), &k_calc, true, true, 9, true, 0},
      {"repeated Tab", down(PC_VK_TAB, 0x0F, true), &k_calc, true, false, 0, false, 0},
      {"Shift+Tab", shift_tab, &k_calc, true, true, 0x1101, true, 0},
      {"left of 1", down(0xC0, 0x29), &k_calc, true, true, 0x60, true, 0},
      {"left of 1, dead key", down(0xDC, 0x29), &k_calc, true, true, 0x60, true, 0},
      {"F1", down(PC_VK_F1, 0x3B), &k_calc, true, true, 0x1001, true, 0},
      {"F11", down(PC_VK_F11, 0x57), &k_calc, true, true, 0x100B, true, 0},
      {"F1 without a calculator", down(PC_VK_F1, 0x3B), &k_none, false, false, 0, false, 0},
      {"Delete", down(PC_VK_DELETE, 0x53), &k_calc, true, true, 0x7F, true, 0},
      {"Page Down", down(PC_VK_NEXT, 0x51), &k_calc, true, true, 0x1100, true, 0},
      {"Page Down without a calculator", down(PC_VK_NEXT, 0x51), &k_none, false, false, 0, false, 0},
      {"Left is no calculator key", down(PC_VK_LEFT, 0x4B), &k_calc, false, false, 0, false, 0},
      {"HP-75 Left", down(PC_VK_LEFT, 0x4B), &k_hp75, true, true, 0x1102, false, 0},
      {"HP-75 Insert", down(PC_VK_INSERT, 0x52), &k_hp75, true, true, 0x1109, false, 0},
      {"HP-75 Shift+F3", shift_f3, &k_hp75, true, true, 0x1203, false, 0},
      {"Shift+F3 elsewhere is F3", shift_f3, &k_calc, true, true, 0x1003, true, 0},
      {"HP-75 Ctrl+Delete", ctrl_del, &k_hp75, true, true, 0x110B, false, 0},
      {"HP-75 Shift", down(PC_VK_SHIFT, 0x2A), &k_hp75, true, true, 0x1300, false, 0},
      {"HP-75 Ctrl", down(PC_VK_CONTROL, 0x1D), &k_hp75, true, true, 0x1301, false, 0},
      {"HP-75 Caps on", caps_on, &k_hp75, true, true, 0x1302, false, 0},
      {"HP-75 Caps off", down(PC_VK_CAPITAL, 0x3A), &k_hp75, true, true, 0x1303, false, 0},
      {"HP-75 repeated Shift", down(PC_VK_SHIFT, 0x2A, true), &k_hp75, true, false, 0, false, 0},
      {"Shift elsewhere", down(PC_VK_SHIFT, 0x2A), &k_calc, false, false, 0, false, 0},
      {"a letter goes on as a character", down('A', 0x1E), &k_calc, false, false, 0, false, 0},
  };
  for (const down_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so that no boost carries over from the one before.
    pc_turbo_t turbo = {};
    const pc_key_result_t r = pc_key_translate(&c.message, c.context, &turbo);
    EXPECT_EQ(r.handled, c.handled);
    EXPECT_EQ(r.send_key, c.send);
    EXPECT_EQ(r.command, c.command);
    if (c.send) {
      EXPECT_EQ(r.key_code, c.code);
      EXPECT_EQ(r.feedback, c.feedback);
      EXPECT_TRUE(r.key_down);
    }
  }
}

// The key is recognised by scan code 0x29, since its virtual key depends on the layout. The press
// already sends 0x60, so the character that follows must be dropped or the key would be entered
// twice.
TEST(PcKeyboard, LeftOfOneHasItsOwnIdAndNoCharacter) {
  pc_turbo_t turbo = {};
  pc_key_message_t m = down(0xC0, 0x29);
  EXPECT_EQ(pc_key_translate(&m, &k_calc, &turbo).key_id, 0x10029);
  m = chr('^', 0x29);
  EXPECT_FALSE(pc_key_translate(&m, &k_calc, &turbo).send_key);
  m = up(0xC0, 0x29);
  pc_key_result_t r = pc_key_translate(&m, &k_calc, &turbo);
  EXPECT_TRUE(r.send_key);
  EXPECT_EQ(r.key_id, 0x10029);
  EXPECT_FALSE(r.key_down);
}

// The boost follows the key's state: on with the first press, off with the release. The speed is
// applied only at those two changes, so a repeat neither switches the boost nor applies it again.
TEST(PcKeyboard, F12BoostsWhileHeldAndRepeatsDoNotToggle) {
  pc_turbo_t turbo = {};
  pc_key_message_t m = down(PC_VK_F12, 0x58);
  pc_key_result_t r = pc_key_translate(&m, &k_calc, &turbo);
  EXPECT_TRUE(turbo.turbo_f12);
  EXPECT_TRUE(r.apply_speed);
  EXPECT_FALSE(r.send_key);
  m = down(PC_VK_F12, 0x58, true);
  r = pc_key_translate(&m, &k_calc, &turbo);
  EXPECT_TRUE(turbo.turbo_f12);
  EXPECT_FALSE(r.apply_speed);
  m = up(PC_VK_F12, 0x58);
  r = pc_key_translate(&m, &k_calc, &turbo);
  EXPECT_FALSE(turbo.turbo_f12);
  EXPECT_TRUE(r.apply_speed);
  EXPECT_FALSE(r.send_key);
  // F12 is never an HP-75 key.
  m = down(PC_VK_F12, 0x58);
  // With an HP-75, F12 still sends no key, although F3 with Shift has a code of its own there.
  EXPECT_FALSE(pc_key_translate(&m, &k_hp75, &turbo).send_key);
}

// The boost needs both keys, so letting go of either one ends it. Both orders run through the same
// steps up to the release.
TEST(PcKeyboard, CtrlTabBoostEndsWithWhicheverKeyGoesUpFirst) {
  for (int tab_first = 0; tab_first < 2; tab_first++) {
    SCOPED_TRACE(tab_first ? "Tab released first" : "Ctrl released first");
    pc_turbo_t turbo = {};
    pc_key_message_t m = down(PC_VK_TAB, 0x0F);
    m.ctrl = true;
    pc_key_result_t r = pc_key_translate(&m, &k_calc, &turbo);
    EXPECT_TRUE(turbo.turbo_ctrl && turbo.ctrl_tab_held);
    EXPECT_FALSE(r.send_key);
    // Ctrl's own auto-repeat keeps the boost.
    m = down(PC_VK_CONTROL, 0x1D, true);
    // Ctrl is still down during its own repeat, so the message says so, as the real one would.
    m.ctrl = true;
    pc_key_translate(&m, &k_calc, &turbo);
    EXPECT_TRUE(turbo.turbo_ctrl);
    // Tab repeating while held sends nothing.
    m = down(PC_VK_TAB, 0x0F, true);
    m.ctrl = true;
    EXPECT_FALSE(pc_key_translate(&m, &k_calc, &turbo).send_key);
    m = tab_first ? up(PC_VK_TAB, 0x0F) : up(PC_VK_CONTROL, 0x1D);
    // When Tab goes up first, Ctrl is still held; when Ctrl itself goes up, it no longer counts as
    // held.
    m.ctrl = tab_first != 0;
    r = pc_key_translate(&m, &k_calc, &turbo);
    EXPECT_FALSE(turbo.turbo_ctrl);
    EXPECT_TRUE(r.apply_speed);
  }
}

// A release names its key by id alone, with key code 0, so it does not depend on what the press
// sent: scan code 8 gives 0x10008.
TEST(PcKeyboard, KeyUpReleasesByIdOrEverything) {
  pc_turbo_t turbo = {};
  pc_key_message_t m = up('7', 0x08);
  pc_key_result_t r = pc_key_translate(&m, &k_calc, &turbo);
  EXPECT_TRUE(r.send_key);
  EXPECT_EQ(r.key_id, 0x10008);
  EXPECT_EQ(r.key_code, 0);
  EXPECT_FALSE(r.key_down);
  // With only the first flag set, a single key cannot be released, so the result asks for all keys
  // to be released instead. With no flags at all, nothing is asked for.
  const pc_key_context_t no_sim = {true, false, false, false, false, false};
  r = pc_key_translate(&m, &no_sim, &turbo);
  EXPECT_FALSE(r.send_key);
  EXPECT_TRUE(r.release_all);
  r = pc_key_translate(&m, &k_none, &turbo);
  EXPECT_FALSE(r.send_key || r.release_all);
}

// Characters that the key press has already dealt with are dropped here: Tab (9), Ctrl+C (3) and
// Ctrl+V (22). Code 31 is dropped only with Ctrl held, where it belongs to the zoom shortcut;
// without Ctrl it passes as a character. Codes up to 255 pass, and the HP-75 gets 0x110A in place
// of 127.
TEST(PcKeyboard, CharactersTable) {
  const struct {
    uint32_t ch;
    bool ctrl;
    const pc_key_context_t* context;
    bool send;
    int32_t code;
  } rows[] = {
      {'7', false, &k_calc, true, '7'},   {8, false, &k_calc, true, 8},        // Backspace
      {13, false, &k_calc, true, 13},     {3, true, &k_calc, false, 0},         // Ctrl+C
      {9, false, &k_calc, false, 0},      {22, true, &k_calc, false, 0},        // Tab, Ctrl+V
      {31, true, &k_calc, false, 0},      {31, false, &k_calc, true, 31},       // Ctrl+minus
      {127, false, &k_calc, true, 127},   {127, false, &k_hp75, true, 0x110A},
      {'a', false, &k_none, false, 0},    {255, false, &k_calc, true, 255},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ch);
    pc_turbo_t turbo = {};
    pc_key_message_t m = chr(row.ch, 0x10);
    // Set by hand because the character alone does not tell whether Ctrl was held, as the two rows
    // for 31 show.
    m.ctrl = row.ctrl;
    const pc_key_result_t r = pc_key_translate(&m, row.context, &turbo);
    EXPECT_EQ(r.send_key, row.send);
    if (row.send) {
      EXPECT_EQ(r.key_code, row.code);
      EXPECT_TRUE(r.feedback);
      EXPECT_EQ(r.key_id, 0x10010);
    }
  }
}

// During a paste, Escape cancels it with a notice, while another key cancels it silently and is
// still sent.
TEST(PcKeyboard, PasteAndDragCancelling) {
  pc_turbo_t turbo = {};
  const pc_key_context_t pasting = {true, true, false, true, false, false};
  pc_key_message_t m = down(PC_VK_ESCAPE, 0x01);
  pc_key_result_t r = pc_key_translate(&m, &pasting, &turbo);
  EXPECT_TRUE(r.cancel_paste && r.cancel_paste_notify);
  m = down(PC_VK_F1, 0x3B);
  r = pc_key_translate(&m, &pasting, &turbo);
  EXPECT_TRUE(r.cancel_paste);
  EXPECT_FALSE(r.cancel_paste_notify);
  EXPECT_TRUE(r.send_key);
  // Paste and drag are both under way here. Escape ends only the drag, so the paste goes on.
  const pc_key_context_t dragging = {true, true, false, true, true, false};
  m = down(PC_VK_ESCAPE, 0x01);
  r = pc_key_translate(&m, &dragging, &turbo);
  EXPECT_TRUE(r.cancel_drag);
  EXPECT_FALSE(r.cancel_paste);
  // With the last flag set, C is swallowed even without Ctrl: handled, but neither a key nor a
  // command.
  const pc_key_context_t copying = {true, true, false, false, false, true};
  m = down(PC_VK_C, 0x2E);
  r = pc_key_translate(&m, &copying, &turbo);
  EXPECT_TRUE(r.handled);
  EXPECT_FALSE(r.send_key || r.command);
}

}  // namespace
