/*
 * Checks the theme rules and the window region on plain data, with no window and no registry. For
 * dark mode the code under test gets two function pointers and a user pointer; the fakes behind
 * them answer from a fake_store and note what was asked. Build numbers are tried around the
 * thresholds, class names with matching and differing case. The region tests paint small pictures
 * and compare the rectangles in the order they are emitted, from top to bottom.
 */
#include "native/theme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The defaults describe a system that prefers dark, so {} is the dark row. Rows are filled by
// position, so the order of the fields must not change.
struct fake_store {
  bool query_ok = true, high_contrast = false, has_value = true;
  uint32_t type = THEME_REG_DWORD, size = 4, value = 0;
  std::string asked_key = std::string(), asked_name = std::string();
};

// The flag is written even when the query fails. That row would otherwise look dark, so it passes
// only if the return value is checked.
bool fake_high_contrast(void* user, bool* on) {
  auto* f = (fake_store*)user;
  *on = f->high_contrast;
  return f->query_ok;
}

bool fake_read(void* user, const char* key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size) {
  auto* f = (fake_store*)user;
  // Noted before the value may be reported missing, so the question is known in either case.
  f->asked_key = key, f->asked_name = name;
  if (!f->has_value) return false;
  *type = f->type;
  // Four bytes are copied whatever size the row reports; the reader's buffer must hold at least
  // that many.
  memcpy(data, &f->value, 4);
  *size = f->size;
  return true;
}

// The rows with the value 0 would be dark but for the one thing their name tells, so each shows
// that its own check refuses.
TEST(theme, dark_mode_decision) {
  struct row {
    const char* name;
    fake_store store;
    bool dark;
  } rows[] = {
      {"dark apps", {}, true},
      {"light apps", {true, false, true, THEME_REG_DWORD, 4, 1}, false},
      {"high contrast on", {true, true, true, THEME_REG_DWORD, 4, 0}, false},
      {"high contrast query fails", {false, false, true, THEME_REG_DWORD, 4, 0}, false},
      {"value missing", {true, false, false, THEME_REG_DWORD, 4, 0}, false},
      {"a string value", {true, false, true, 1, 4, 0}, false},
      {"an 8-byte value", {true, false, true, 11, 8, 0}, false},
      {"a 2-byte dword", {true, false, true, THEME_REG_DWORD, 2, 0}, false},
      {"other number", {true, false, true, THEME_REG_DWORD, 4, 2}, false},
  };
  // Not const, unlike the loops of the other tables: the fake writes the asked key and name into
  // the row's store.
  for (row& r : rows) {
    theme_store_ops_t ops = {fake_high_contrast, fake_read, &r.store};
    EXPECT_EQ(theme_is_dark_preferred(&ops), r.dark) << r.name;
  }
  fake_store f;
  theme_store_ops_t ops = {fake_high_contrast, fake_read, &f};
  // The result is dropped; the call only makes the fake note the key and the name.
  theme_is_dark_preferred(&ops);
  EXPECT_EQ(f.asked_key, "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
  EXPECT_EQ(f.asked_name, "AppsUseLightTheme");
}

// Under Wine the switch functions are withheld but the title bar attribute is still given, as the
// row 17763 with 19 shows. Build 18361 has the attribute and no switch form.
TEST(theme, functions_and_attributes_by_build) {
  struct row {
    uint32_t build;
    bool wine;
    theme_switch_form_t form;
    int attribute;
  } rows[] = {
      {0, false, THEME_SWITCH_NONE, 0},        {17762, false, THEME_SWITCH_NONE, 0},
      {17763, false, THEME_SWITCH_1809, 19},   {17763, true, THEME_SWITCH_NONE, 19},
      {18361, false, THEME_SWITCH_NONE, 19},   {18362, false, THEME_SWITCH_1903, 19},
      {18984, false, THEME_SWITCH_1903, 19},   {18985, false, THEME_SWITCH_1903, 20},
      {22631, true, THEME_SWITCH_NONE, 20},
  };
  for (const row& r : rows) {
    EXPECT_EQ(theme_switch_form(r.build, r.wine), r.form) << r.build;
    EXPECT_EQ(theme_title_bar_attribute(r.build), r.attribute) << r.build;
  }
}

TEST(theme, which_windows_and_controls) {
  const char* box[] = {"Static", "Button", "button"};
  const char* only_static[] = {"Static"};
  const char* file_dialog[] = {"Button", "ComboBox", "Static"};
  EXPECT_TRUE(theme_dialog_is_message_box(box, 3));
  EXPECT_FALSE(theme_dialog_is_message_box(only_static, 1));
  EXPECT_FALSE(theme_dialog_is_message_box(file_dialog, 3));
  EXPECT_FALSE(theme_dialog_is_message_box(nullptr, 0));
  EXPECT_TRUE(theme_window_handled("VantrelSettings"));
  EXPECT_TRUE(theme_window_handled("#32770"));
  // Window class names are compared with case, the names of child controls below without it.
  EXPECT_FALSE(theme_window_handled("vantrelSettings"));
  EXPECT_FALSE(theme_window_handled("Edit"));
  EXPECT_TRUE(theme_window_paints_itself("VantrelBackLabel"));
  EXPECT_FALSE(theme_window_paints_itself("VantrelSettings"));
  EXPECT_TRUE(theme_child_handled("combobox"));
  EXPECT_TRUE(theme_child_handled("SysListView32"));
  EXPECT_FALSE(theme_child_handled("Static"));
}

// A 10 x 6 face on background 0x112233 with its four corner pixels showing
// the background (with another alpha) and one background hole inside.
std::vector<uint32_t> rounded_face() {
  const int w = 10, h = 6;
  std::vector<uint32_t> p(w * h, 0xFF808080u);
  // First and last pixel of row 0 and of row 5. Their alpha is 0 and the background's is FF, so
  // they count as background only if alpha is ignored.
  for (int i : {0, 9, 50, 59}) p[i] = 0x00112233u;
  p[2 * 10 + 5] = 0xFF112233u;  // inside the span: filled by the column flags only from row 0 on
  return p;
}

TEST(theme, window_region_follows_the_outline) {
  std::vector<uint32_t> face = rounded_face();
  std::vector<region_rect_t> r;
  // The offset 3, 20 is added to all sides and right is exclusive: columns 1 to 8 become 4 to 12.
  ASSERT_TRUE(window_region_rects(face.data(), 10, 6, 0xFF112233u, 3, 20, 10, 6, &r));
  // row 0: columns 1..8; rows 1..4: the whole width (merged); row 5: 1..8
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].left, 4);
  EXPECT_EQ(r[0].right, 12);
  EXPECT_EQ(r[0].top, 20);
  EXPECT_EQ(r[0].bottom, 21);
  EXPECT_EQ(r[1].left, 3);
  EXPECT_EQ(r[1].right, 13);
  EXPECT_EQ(r[1].top, 21);
  EXPECT_EQ(r[1].bottom, 25);  // the hole at (5, 2) keeps the column flag of row 0
  EXPECT_EQ(r[2].left, 4);
  EXPECT_EQ(r[2].bottom, 26);
  // a client taller than the picture adds its lower part
  ASSERT_TRUE(window_region_rects(face.data(), 10, 6, 0x112233u, 0, 0, 12, 9, &r));
  // The picture ends at row 6 and the client at 9, so the last rectangle spans rows 6 to 9 over
  // the client's width of 12, not the picture's 10.
  EXPECT_EQ(r.back().top, 6);
  EXPECT_EQ(r.back().bottom, 9);
  EXPECT_EQ(r.back().right, 12);
}

TEST(theme, window_region_needs_half_the_picture) {
  const int w = 10, h = 4;
  std::vector<uint32_t> p(w * h, 0xFF112233u);
  std::vector<region_rect_t> r;
  EXPECT_FALSE(window_region_rects(p.data(), w, h, 0x112233u, 0, 0, w, h, &r));
  // Two of four rows are 20 of 40 pixels, and half is still enough.
  for (int x = 0; x < 10; x++) p[x] = p[10 + x] = 0xFFFFFFFFu;  // exactly half
  EXPECT_TRUE(window_region_rects(p.data(), w, h, 0x112233u, 0, 0, w, h, &r));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].bottom, 2);
  p[10] = 0xFF112233u;  // column 0 off in both rows: 18 of 40
  p[0] = 0xFF112233u;
  // Twice 18 is 36, below 40, so the rectangles already gathered must be thrown away as well.
  EXPECT_FALSE(window_region_rects(p.data(), w, h, 0x112233u, 0, 0, w, h, &r));
  EXPECT_TRUE(r.empty());
}

}  // namespace

// The limit itself is still accepted and one more is not. A single row keeps the picture small,
// and no pixel has the background colour, so coverage cannot be the cause of the refusal.
TEST(theme, window_region_refuses_an_oversized_side) {
  for (int32_t w : {(int32_t)WINDOW_REGION_MAX_SIDE, (int32_t)WINDOW_REGION_MAX_SIDE + 1}) {
    std::vector<uint32_t> p((size_t)w, 0xFFFFFFFFu);
    std::vector<region_rect_t> r;
    EXPECT_EQ(window_region_rects(p.data(), w, 1, 0x112233u, 0, 0, w, 1, &r), w == WINDOW_REGION_MAX_SIDE) << w;
    EXPECT_EQ(r.empty(), w != WINDOW_REGION_MAX_SIDE) << w;
  }
}
