/*
 * Checks the settings window without opening one: which controls it has and where, and how a
 * settings record turns into control values and back. A window kind decides which optional rows
 * exist and which paper bit the list stands for, so most tests run against several kinds. The
 * round trip starts with settings_controls_from, the test then changes the values as a user would,
 * and settings_from_controls merges them with the old record. What the window doesn't show has to
 * come through from that old record unchanged.
 */
#include "native/settings_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// As the tests below show, the first flag adds the beep box, the second the paper list, and the
// third makes that list work on the HP-41-style printer's bit. hp97 and no_calculator have the
// list without the beep box, and no_printer has neither.
const settings_window_kind_t no_calculator = {false, true, false, {true, true, true, true}};
const settings_window_kind_t hp41 = {true, true, true, {true, true, true, true}};
const settings_window_kind_t hp97 = {false, true, false, {true, false, false, false}};
const settings_window_kind_t no_printer = {false, false, false, {true, false, false, false}};

// The check value stays that of the defaults; these tests compare flags and choices only.
settings_t with_flags(uint32_t flags) {
  settings_t s = settings_defaults();
  s.flags = flags;
  return s;
}

// Gives null when no control has the id, which is how the tests see that a row is absent.
const settings_control_t* find(const settings_control_t* c, int n, int id) {
  for (int i = 0; i < n; i++)
    if (c[i].id == id) return &c[i];
  return nullptr;
}

TEST(settings_dialog, controls_and_heights) {
  settings_control_t c[SETTINGS_CONTROLS_MAX];
  int n = settings_window_controls(&no_calculator, c, SETTINGS_CONTROLS_MAX);
  EXPECT_EQ(settings_window_height(&no_calculator), 773);
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_BEEP), nullptr);
  ASSERT_NE(find(c, n, SETTINGS_CTRL_PAPER), nullptr);
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_KEYBOARD)->y, 459);
  EXPECT_EQ(find(c, n, 1)->y, 693);
  EXPECT_EQ(c[0].h, 227);
  EXPECT_STREQ(find(c, n, 15)->text, "Auto Save On Exit");
  EXPECT_EQ(find(c, n, 33)->y, 527 + 78);

  n = settings_window_controls(&hp41, c, SETTINGS_CONTROLS_MAX);
  EXPECT_EQ(settings_window_height(&hp41), 800);
  ASSERT_NE(find(c, n, SETTINGS_CTRL_BEEP), nullptr);
  // The beep row takes 27 pixels at y 190, and everything below it moves down by that much: the
  // keyboard row goes from 459 to 486, the buttons from 693 to 720 and the window's height from
  // 773 to 800. The first box grows likewise from 227 to 254.
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_BEEP)->y, 190);
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_CHOOSE)->y, 193 + 27);
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_KEYBOARD)->y, 459 + 27);
  EXPECT_EQ(find(c, n, 2)->y, 693 + 27);
  EXPECT_EQ(c[0].h, 254);

  n = settings_window_controls(&no_printer, c, SETTINGS_CONTROLS_MAX);
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_PAPER), nullptr);
  // Without the paper list the rows below move up by 34, from 459 to 425.
  EXPECT_EQ(find(c, n, SETTINGS_CTRL_KEYBOARD)->y, 425);
  for (int i = 0; i < n; i++) EXPECT_NE(c[i].text, nullptr);
}

TEST(settings_dialog, ok_keeps_blue_print_and_previews_and_takes_the_rest) {
  settings_t old = with_flags(SETTINGS_BLUE_PRINT | SETTINGS_CARD_PREVIEWS_TEXT | SETTINGS_ALWAYS_ON_TOP |
                              SETTINGS_SHOW_TITLE_BAR | SETTINGS_ALWAYS_NEW);
  settings_controls_t c = settings_controls_from(&old, &no_calculator);
  EXPECT_TRUE(c.checks[0]);
  EXPECT_TRUE(c.checks[6]);
  EXPECT_EQ(c.choose, 2);
  // Clearing check 0 takes away the always-on-top flag, check 7 adds the menu bar, and choose goes
  // from 2 (always new) to 1 (always resume). Check 6, the title bar, isn't touched and must stay
  // set.
  c.checks[0] = false;
  c.checks[7] = true;
  c.choose = 1;
  c.keyboard = 1;
  c.dialect = 3;
  c.scaling = 2;
  settings_t s = settings_from_controls(&old, &c, &no_calculator);
  // Blue print and card previews are in the result although no control value carried them; they
  // come from old.
  EXPECT_EQ(s.flags, SETTINGS_BLUE_PRINT | SETTINGS_CARD_PREVIEWS_TEXT | SETTINGS_SHOW_TITLE_BAR |
                         SETTINGS_SHOW_MENU_BAR | SETTINGS_ALWAYS_RESUME | SETTINGS_KEYMAP_ALPHABETIC);
  EXPECT_EQ(s.dialect, 3u);
  EXPECT_EQ(s.scaling, 2u);
}

TEST(settings_dialog, ok_rules_for_beep_and_paper) {
  struct row {
    const char* name;
    const settings_window_kind_t* kind;
    uint32_t old_flags;
    bool beep;
    int paper;
    uint32_t expected;  // the beep and paper bits of the result
  } rows[] = {
      // without the beep box the beep flag stays as it was
      {"no box, beep off kept", &no_calculator, SETTINGS_BEEP_OFF, true, 1, SETTINGS_BEEP_OFF},
      {"no box, beep on kept", &no_calculator, 0, false, 1, 0},
      {"box unchecked", &hp41, 0, false, 0, SETTINGS_BEEP_OFF},
      {"box checked", &hp41, SETTINGS_BEEP_OFF, true, 0, 0},
      // an HP-41-style printer sets only 0x8000 and keeps 0x4000
      {"41 font", &hp41, SETTINGS_PAPER_DOT_MATRIX, true, 1, SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT},
      {"41 dots", &hp41, SETTINGS_PAPER_PRINTER_FONT, true, 0, 0},
      // others set only 0x4000 and keep 0x8000
      {"97 dots", &hp97, SETTINGS_PAPER_PRINTER_FONT, true, 0, SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT},
      {"97 font", &hp97, SETTINGS_PAPER_DOT_MATRIX, true, 1, 0},
      // without the list both stay
      {"no list", &no_printer, SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT, true, 0,
       SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT},
  };
  // Limits the comparison to the three flags that the rows are about.
  const uint32_t bits = SETTINGS_BEEP_OFF | SETTINGS_PAPER_DOT_MATRIX | SETTINGS_PAPER_PRINTER_FONT;
  for (const row& r : rows) {
    settings_t old = with_flags(r.old_flags);
    settings_controls_t c = settings_controls_from(&old, r.kind);
    // Both values are set even for kinds that lack the control, to show that they are then
    // ignored: the first row sets beep to true, yet the beep-off flag of the old record stays.
    c.beep = r.beep;
    c.paper = r.paper;
    settings_t s = settings_from_controls(&old, &c, r.kind);
    EXPECT_EQ(s.flags & bits, r.expected) << r.name;
  }
}

TEST(settings_dialog, paper_list_shows_the_bit_of_the_printer_kind) {
  settings_t s = with_flags(SETTINGS_PAPER_PRINTER_FONT);
  // The two kinds read different bits with opposite sense: for hp41 a set 0x8000 means entry 1,
  // for hp97 a clear 0x4000 does. With only 0x8000 set, both therefore show 1, and with only
  // 0x4000 set both show 0.
  EXPECT_EQ(settings_controls_from(&s, &hp41).paper, 1);
  EXPECT_EQ(settings_controls_from(&s, &hp97).paper, 1);  // 0x4000 clear
  s = with_flags(SETTINGS_PAPER_DOT_MATRIX);
  EXPECT_EQ(settings_controls_from(&s, &hp41).paper, 0);
  EXPECT_EQ(settings_controls_from(&s, &hp97).paper, 0);
}

TEST(settings_dialog, an_unchanged_window_gives_back_the_record) {
  // The resume and new flags share one choice in the window, so a record with both could not come
  // back unchanged. The three values cover neither flag, new together with many others, and resume
  // alone.
  for (uint32_t flags : {0u, 0x9DF7Fu & ~(uint32_t)(SETTINGS_ALWAYS_RESUME), (uint32_t)SETTINGS_ALWAYS_RESUME}) {
    settings_t old = with_flags(flags);
    settings_controls_t c = settings_controls_from(&old, &hp41);
    settings_t s = settings_from_controls(&old, &c, &hp41);
    EXPECT_EQ(s.flags, flags) << std::hex << flags;
  }
}

}  // namespace
