/*
 * Lays out the Settings window as a list of controls and converts between a settings record and
 * the states of those controls. The window kind decides which optional rows exist, and the
 * conversions depend on it too, so the same kind has to go to all the functions. A record is
 * turned into control states for showing, and OK builds a new record from the old one and the
 * states. Nothing here writes a file or changes the active record.
 */
#include "native/settings_dialog.h"

#include "debugger/text_helpers.h"

namespace {

// Entry i belongs to check box 10 + i and to check_texts[i], so both tables must keep the same
// order. It is not the order of the bits: box 13 is 0x800.
const uint32_t check_flags[SETTINGS_CHECKS] = {
    SETTINGS_ALWAYS_ON_TOP,     SETTINGS_ACTIVATION_FOLLOWS_MOUSE, SETTINGS_SINGLE_INSTANCE, SETTINGS_SINGLE_INSTANCE_PER_MODEL,
    SETTINGS_AUTO_SAVE_FILES,   SETTINGS_AUTO_SAVE_ON_EXIT,        SETTINGS_SHOW_TITLE_BAR,  SETTINGS_SHOW_MENU_BAR,
};

const char* const check_texts[SETTINGS_CHECKS] = {
    "Always On Top",
    "Activation Follows Mouse (this window only)",
    "Single Instance (takes effect at next launch)",
    "Single Instance per Calculator (one window for each model)",
    "Auto Save Files (every 60 seconds and before switching)",
    "Auto Save On Exit",
    "Show Title Bar",
    "Show Menu Bar",
};

}  // namespace

const char settings_write_failed_text[] =
    "Settings could not be written. Your active settings and the previous saved file are unchanged.";

int settings_window_height(const settings_window_kind_t* kind) { return kind->beep_box ? 800 : 773; }

int settings_window_controls(const settings_window_kind_t* kind, settings_control_t* out, int cap) {
  int n = 0;
  // Entries past cap are dropped and the function then returns cap, so the result is the number of
  // entries stored in out.
  auto add = [&](int id, settings_control_kind_t k, const char* text, int x, int y, int w, int h) {
    if (n < cap) out[n] = settings_control_t{id, k, text, x, y, w, h};
    n++;
  };
  // The Allow Beep row takes 27 pixels, the same 27 by which the window grows from 773 to 800.
  const int d = kind->beep_box ? 27 : 0;  // everything from "Choose Calculator:" down
  add(0, SETTINGS_GROUP, "General", 10, 6, 570, 227 + d);
  for (int i = 0; i < 6; i++) add(10 + i, SETTINGS_CHECK, check_texts[i], 24, 28 + 27 * i, 540, 24);
  if (kind->beep_box) add(SETTINGS_CTRL_BEEP, SETTINGS_CHECK, "Allow Beep", 24, 190, 540, 24);
  add(0, SETTINGS_LABEL, "Choose Calculator:", 24, 197 + d, 150, 24);
  add(SETTINGS_CTRL_CHOOSE, SETTINGS_LIST,
      "Ask whether to resume the model's latest saved state\nAlways resume the model's latest saved state\n"
      "Always start a new calculator",
      180, 193 + d, 384, 120);
  add(0, SETTINGS_LABEL,
      "Auto saves go to %LOCALAPPDATA%\\VantrelPlus\\Autosave.\r\nOpen one with File > Open State; your files are "
      "untouched.",
      18, 241 + d, 560, 56);
  add(0, SETTINGS_GROUP, "Style", 10, 301 + d, 570, 196);
  add(16, SETTINGS_CHECK, check_texts[6], 24, 323 + d, 200, 24);
  add(17, SETTINGS_CHECK, check_texts[7], 24, 349 + d, 200, 24);
  add(0, SETTINGS_LABEL,
      "With title hidden, drag the non-key display area.\r\nRight-click off keys/switches for the main menu.", 240,
      327 + d, 320, 50);
  add(0, SETTINGS_LABEL, "Smooth scaling:", 24, 395 + d, 130, 24);
  add(SETTINGS_CTRL_SCALING, SETTINGS_LIST, "Lanczos\nHalftone\nNearest neighbor", 160, 391 + d, 240, 120);
  if (kind->paper_list) {
    add(0, SETTINGS_LABEL, "Printer paper:", 24, 429 + d, 130, 24);
    add(SETTINGS_CTRL_PAPER, SETTINGS_LIST, "Dot matrix (ROM patterns)\nHP printer font (smooth)", 160, 425 + d, 240,
        120);
  }
  // Without the paper row the keyboard row moves up into its place: 459 + 27 = 486 with both
  // optional rows, 425 with neither.
  const int k = (kind->paper_list ? 459 : 425) + d;
  add(0, SETTINGS_LABEL, "Keyboard:", 24, k + 4, 130, 24);
  add(SETTINGS_CTRL_KEYBOARD, SETTINGS_LIST, "Semantic\nAlphabetic", 160, k, 240, 120);
  add(0, SETTINGS_GROUP, "Disassembler", 10, 505 + d, 570, 146);
  // Button 30 + i stands for dialect i, the number the record stores.
  for (int i = 0; i < SETTINGS_DIALECTS; i++)
    add(SETTINGS_CTRL_DIALECT_FIRST + i, SETTINGS_RADIO, mnemonic_style_description(i), 24, 527 + d + 26 * i, 540, 24);
  add(0, SETTINGS_LABEL, "Unavailable dialects use Vantrel for this architecture.", 18, 657 + d, 560, 24);
  // Ids 1 and 2 are the standard Windows IDOK and IDCANCEL.
  add(1, SETTINGS_DEFAULT_BUTTON, "OK", 370, 693 + d, 96, 28);
  add(2, SETTINGS_BUTTON, "Cancel", 476, 693 + d, 96, 28);
  return n < cap ? n : cap;
}

settings_controls_t settings_controls_from(const settings_t* s, const settings_window_kind_t* kind) {
  settings_controls_t c = {};
  for (int i = 0; i < SETTINGS_CHECKS; i++) c.checks[i] = (s->flags & check_flags[i]) != 0;
  c.beep = !(s->flags & SETTINGS_BEEP_OFF);
  // If a record has both bits, resume wins; the way back sets at most one of them.
  c.choose = (s->flags & SETTINGS_ALWAYS_RESUME) ? 1 : (s->flags & SETTINGS_ALWAYS_NEW) ? 2 : 0;
  c.scaling = (int)s->scaling;
  // Each printer kind has its own bit, and a clear bit means the opposite in each: dot matrix (0)
  // for the 41 style, printer font (1) otherwise.
  if (kind->paper_41_style)
    c.paper = (s->flags & SETTINGS_PAPER_PRINTER_FONT) ? 1 : 0;
  else
    c.paper = (s->flags & SETTINGS_PAPER_DOT_MATRIX) ? 0 : 1;
  c.keyboard = (s->flags & SETTINGS_KEYMAP_ALPHABETIC) ? 1 : 0;
  c.dialect = (int)s->dialect;
  return c;
}

settings_t settings_from_controls(const settings_t* old, const settings_controls_t* c,
                                  const settings_window_kind_t* kind) {
  // The copy brings along the old check value, which need not fit the new flags, so it must be
  // renewed before the record is used.
  settings_t s = *old;
  // The flags are built anew, and only bits without a control in this window are carried over
  // here. A new flag without a control must join this mask, or OK would clear it.
  uint32_t flags = old->flags & (SETTINGS_BLUE_PRINT | SETTINGS_CARD_PREVIEWS_TEXT);
  // Without the box c->beep means nothing, so the old choice stays.
  bool beep = kind->beep_box ? c->beep : !(old->flags & SETTINGS_BEEP_OFF);
  if (!beep) flags |= SETTINGS_BEEP_OFF;
  for (int i = 0; i < SETTINGS_CHECKS; i++)
    if (c->checks[i]) flags |= check_flags[i];
  // A value outside the list, such as -1 for no selection, becomes 0, so the record stays in
  // range.
  s.dialect = (uint32_t)(c->dialect >= 0 && c->dialect < SETTINGS_DIALECTS ? c->dialect : 0);
  s.scaling = (uint32_t)(c->scaling >= 0 && c->scaling <= 2 ? c->scaling : 0);
  const uint32_t paper_bits = SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT;
  if (!kind->paper_list) {
    flags |= old->flags & paper_bits;
  } else if (kind->paper_41_style) {
    // The other printer kind's bit is kept, so a choice made for one leaves the other's alone: old
    // 0x4000 with paper 1 gives 0xC000.
    flags |= old->flags & SETTINGS_PAPER_DOT_MATRIX;
    if (c->paper == 1) flags |= SETTINGS_PAPER_PRINTER_FONT;
  } else {
    flags |= old->flags & SETTINGS_PAPER_PRINTER_FONT;
    if (c->paper != 1) flags |= SETTINGS_PAPER_DOT_MATRIX;
  }
  if (c->keyboard == 1) flags |= SETTINGS_KEYMAP_ALPHABETIC;
  if (c->choose == 1) flags |= SETTINGS_ALWAYS_RESUME;
  if (c->choose == 2) flags |= SETTINGS_ALWAYS_NEW;
  s.flags = flags;
  return s;
}
