// The display-copy shortcuts, the bitmap of the display area, and the text
// of the Keyboard message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "native/copy_shortcut.h"
#include "native/display_image.h"
#include "native/keyboard_message.h"
#include "native/pc_keyboard.h"
#include "native/settings.h"
#include "skins/kml_skin.h"

namespace {

// Ctrl+C depends on the calculator: with one it copies the value, without one it decides for
// nothing. Ctrl+Shift+C gives the text either way. NOTHING and NONE are separate results: the
// first still belongs to a copy shortcut, the second to keys that are not one.
TEST(CopyShortcut, WhichKeysCopyWhat) {
  const struct {
    copy_shortcut_keys_t keys;
    bool calc;
    copy_shortcut_t result;
  } rows[] = {
      // vk, repeat, ctrl, shift, left alt, right alt, windows key
      {{PC_VK_C, false, true, false, false, false, false}, true, COPY_SHORTCUT_VALUE},
      {{PC_VK_C, false, true, false, false, false, false}, false, COPY_SHORTCUT_NOTHING},
      {{PC_VK_C, false, true, true, false, false, false}, true, COPY_SHORTCUT_TEXT},
      {{PC_VK_C, false, true, true, false, false, false}, false, COPY_SHORTCUT_TEXT},
      {{PC_VK_C, false, true, false, true, false, false}, true, COPY_SHORTCUT_IMAGE},
      {{PC_VK_C, false, true, true, true, false, false}, true, COPY_SHORTCUT_NONE},   // Ctrl+Shift+Alt+C
      {{PC_VK_C, false, true, false, false, true, false}, true, COPY_SHORTCUT_NONE},  // AltGr
      {{PC_VK_C, false, true, false, false, false, true}, true, COPY_SHORTCUT_NONE},  // a Windows key
      {{PC_VK_C, true, true, false, false, false, false}, true, COPY_SHORTCUT_NONE},  // auto-repeat
      {{PC_VK_C, false, false, false, false, false, false}, true, COPY_SHORTCUT_NONE},
      {{PC_VK_V, false, true, false, false, false, false}, true, COPY_SHORTCUT_NONE},
  };
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++)
    EXPECT_EQ(copy_shortcut_decide(&rows[i].keys, rows[i].calc), rows[i].result) << "row " << i;
}

// A 3 x 2 rectangle at (1, 1) of a 5 x 4 picture: the header, then the
// rectangle's bottom row first, the words unchanged.
TEST(DisplayImage, BottomUpRowsBehindTheHeader) {
  std::vector<uint32_t> picture(20);
  // Each pixel holds its own index in the low byte under an opaque top byte, so the output shows
  // where every word came from.
  for (size_t i = 0; i < picture.size(); i++) picture[i] = 0xFF000000u | (uint32_t)i;
  // The header takes 40 bytes and the pixels 3 * 2 * 4 = 24.
  ASSERT_EQ(display_dib_size(5, 4, 1, 1, 3, 2), 40u + 24u);
  std::vector<uint8_t> out(64, 0xEE);
  ASSERT_TRUE(display_dib_write(picture.data(), 5, 4, 1, 1, 3, 2, out.data()));
  // The header fields are little-endian: its own size 40, width 3, height 2, one plane, 32 bits a
  // pixel, no compression and 24 bytes of pixels. The positive height is what tells a reader that
  // the rows run from the bottom up.
  const uint8_t header[40] = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 24, 0, 0, 0};
  EXPECT_EQ(memcmp(out.data(), header, 40), 0);
  // With 5 pixels to a row, picture row 2 from column 1 is 11, 12, 13 and row 1 is 6, 7, 8.
  const uint8_t rows[24] = {11, 0, 0, 0xFF, 12, 0, 0, 0xFF, 13, 0, 0, 0xFF,  // picture row 2
                            6,  0, 0, 0xFF, 7,  0, 0, 0xFF, 8,  0, 0, 0xFF}; // picture row 1
  EXPECT_EQ(memcmp(out.data() + 40, rows, 24), 0);
}

// A size of 0 is the refusal. A rectangle may touch the far edges, as 1 + 4 = 5 and 1 + 3 = 4 do,
// but one more in either direction fails, as do empty sides and negative corners.
TEST(DisplayImage, TheRectangleMustLieInThePicture) {
  const struct {
    int32_t x, y, w, h;
    bool fits;
  } rows[] = {
      {0, 0, 5, 4, true},  {1, 1, 4, 3, true},   {1, 1, 5, 3, false}, {1, 1, 4, 4, false},
      {0, 0, 0, 4, false}, {0, 0, 5, 0, false},  {-1, 0, 2, 2, false}, {0, -1, 2, 2, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(display_dib_size(5, 4, r.x, r.y, r.w, r.h) != 0, r.fits) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  uint8_t out[64];
  EXPECT_FALSE(display_dib_write(nullptr, 5, 4, 0, 0, 1, 1, out));
}

// Builds a bare calculator with just a skin, since the message depends on that and on the keyboard
// map in the settings.
struct KeyboardMessage : ::testing::Test {
  calc_t* calc = nullptr;
  // The settings are global, so they are copied before the test body runs and put back in
  // TearDown; otherwise a changed map would leak into later tests.
  settings_t saved = settings_active;
  void use_skin(const std::string& text) {
    calc = calc_alloc();
    calc->skin = kml_load_memory(text.data(), text.size());
    ASSERT_NE(calc->skin, nullptr);
  }
  void TearDown() override {
    if (calc) calc_free(calc);
    settings_active = saved;
  }
  std::string message(size_t size = KEYBOARD_MESSAGE_MAX) {
    // Eight spare bytes behind the stated size keep a marker, so a write past the end shows up in
    // the check below.
    std::vector<char> out(size + 8, '#');
    keyboard_message_text(calc, out.data(), size);
    EXPECT_EQ(out[size], '#') << "nothing past the size";
    return std::string(out.data());
  }
};

// Begins with a line feed of its own, which leaves a blank line after the first line of the
// message.
const char* const boost_line = "\nHold Ctrl+Tab for 16x emulation speed. F12 also works.\n\n";

// With no known model there is no key table, so the message is just the first line and the boost
// line.
TEST_F(KeyboardMessage, AKmlOnlySkinHasAnEmptyKeyTable) {
  use_skin("global model \"sample\" end\n");
  EXPECT_EQ(message(), std::string("This skin uses the keyboard bindings in its own KML file.\n") + boost_line);
}

TEST_F(KeyboardMessage, TheMapOfTheSettingsMode) {
  use_skin("global model \"35\" end\n");
  // Clearing the flag selects the semantic map and setting it the alphabetic one. The same STO key
  // is then listed with different PC keys, which proves that the table changes and not just the
  // heading.
  settings_active.flags &= ~SETTINGS_KEYMAP_ALPHABETIC;
  std::string semantic = message();
  EXPECT_EQ(semantic.rfind("Keyboard: Semantic map (change it in Settings).\n", 0), 0u) << semantic;
  EXPECT_NE(semantic.find(boost_line + std::string("xʸ\t^\n")), std::string::npos) << "the table follows the line";
  EXPECT_NE(semantic.find("\nSTO\tM =\n"), std::string::npos);
  settings_active.flags |= SETTINGS_KEYMAP_ALPHABETIC;
  std::string alphabetic = message();
  EXPECT_EQ(alphabetic.rfind("Keyboard: Alphabetic map", 0), 0u);
  EXPECT_NE(alphabetic.find("\nSTO\tN\n"), std::string::npos);
}

// A short buffer: the text is cut at its end and the later blocks stay out.
TEST_F(KeyboardMessage, CutAtTheBuffersEnd) {
  use_skin("global model \"35\" end\n");
  std::string whole = message();
  // The closing NUL counts in the size: 1 leaves an empty text, the full length loses the last
  // character, and one more holds everything.
  for (size_t size : {(size_t)1, (size_t)20, (size_t)60, whole.size(), whole.size() + 1}) {
    std::string part = message(size);
    EXPECT_EQ(part, whole.substr(0, size - 1)) << size;
  }
}

}  // namespace
