// Texts the shell bounds and links it refuses: the About text, the status
// text and the manuals' links.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/util/strings.h"
#include "native/about_text.h"
#include "native/main_window_state.h"
#include "native/manuals.h"
#include "native/status_text.h"
#include "native/window_title.h"
#include "skins/catalog/skin_catalog.h"

namespace {

TEST(ManualLink, OnlyHttpsAddresses) {
  struct row_t {
    const char* link;
    bool allowed;
  } rows[] = {
      {"https://www.example.org/items/123", true},
      {"https://h", true},
      {"http://www.example.org/items/123", false},
      {"HTTPS://www.example.org/", false},
      {"file:///C:/Windows/system32/calc.exe", false},
      {"C:\\Windows\\notepad.exe", false},
      {"https://", false},
      {"https:///etc", false},
      {"https://a.org/x y", false},
      {"https://a.org/\"x", false},
      {"https://a.org/\tx", false},
      {"https:\\\\a.org", false},
      {"", false},
      {nullptr, false},
  };
  for (const row_t& r : rows) EXPECT_EQ(manual_link_allowed(r.link), r.allowed) << (r.link ? r.link : "(none)");
}

TEST(StatusText, CutAtTheLimitOnAWholeCharacter) {
  main_window_state_t st = {};
  // The limit counts the terminating zero, so STATUS_TEXT_MAX - 1 bytes are the longest text that
  // fits.
  std::string fits(STATUS_TEXT_MAX - 1, 'a');
  status_text_show(&st, fits.c_str(), 1000);
  EXPECT_EQ(std::string(st.status_text), fits);
  // The text's end time is the time passed in plus the fixed display time.
  EXPECT_EQ(st.status_until, 1000u + STATUS_TEXT_SHOW_MS);
  status_text_show(&st, (fits + "b").c_str(), 0);
  EXPECT_EQ(std::string(st.status_text), fits) << "one byte over the limit is cut";
  // A euro sign (3 bytes) across the limit goes whole.
  std::string across = std::string(STATUS_TEXT_MAX - 2, 'a') + "\xE2\x82\xAC";
  // Only one of the sign's three bytes would fit here. Keeping it would leave broken UTF-8, so the
  // text ends before the sign.
  status_text_show(&st, across.c_str(), 0);
  EXPECT_EQ(std::string(st.status_text), std::string(STATUS_TEXT_MAX - 2, 'a'));
  // Here the three bytes end exactly at STATUS_TEXT_MAX - 1, so nothing is cut.
  std::string inside = std::string(STATUS_TEXT_MAX - 4, 'a') + "\xE2\x82\xAC";
  status_text_show(&st, inside.c_str(), 0);
  EXPECT_EQ(std::string(st.status_text), inside) << "a character that fits stays";
}

TEST(Utf8CutPartial, Rows) {
  // Pairs of a text and what must be left of it. Only an unfinished character at the end goes:
  // three bytes of a four-byte character are removed together, while the complete one stays.
  struct row_t {
    const char* in;
    const char* out;
  } rows[] = {
      {"abc", "abc"},           {"ab\xC3", "ab"},         {"ab\xC3\xA9", "ab\xC3\xA9"},
      {"a\xE2\x82", "a"},       {"a\xF0\x9F\x98", "a"},   {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x80"},
      {"", ""},
  };
  for (const row_t& r : rows) {
    char s[16];
    // The function shortens the text in place, so each row is copied to a writable buffer first.
    strcpy(s, r.in);
    utf8_cut_partial(s);
    EXPECT_STREQ(s, r.out) << r.in;
  }
}

TEST(WindowTitle, NamesAndLimit) {
  // A title that isn't empty wins over the model. In these rows a name that starts with a digit
  // gets "HP-" in front, and with neither name the program's name stands alone.
  struct row_t {
    const char* title;
    const char* model;
    const char* shown;
  } rows[] = {
      {"41CX", "41cx", "HP-41CX - Vantrel+"},
      {"Voyager", "15c", "Voyager - Vantrel+"},
      {"", "15c", "HP-15c - Vantrel+"},
      {nullptr, "sample", "sample - Vantrel+"},
      {"", "", "Vantrel+"},
      {nullptr, nullptr, "Vantrel+"},
  };
  for (const row_t& r : rows) {
    char out[WINDOW_TITLE_MAX];
    window_title_format(r.title, r.model, out, sizeof out);
    EXPECT_STREQ(out, r.shown) << r.shown;
  }
  // 499 bytes of name and " - Vantrel+" are 510 bytes; a 2-byte letter more
  // takes the last byte of the suffix.
  std::string name(499, 'n');
  char out[WINDOW_TITLE_MAX];
  window_title_format(name.c_str(), nullptr, out, sizeof out);
  EXPECT_EQ(std::string(out), name + " - Vantrel+");
  // 501 bytes of name and 11 of suffix make 512, one more than the 511 that fit, so the final plus
  // sign is lost.
  window_title_format((name + "\xC3\xA9").c_str(), nullptr, out, sizeof out);
  EXPECT_EQ(std::string(out), name + "\xC3\xA9 - Vantrel");
  std::string wide_name(510, 'n');
  // 510 bytes leave room for one more, but the letter needs two, so it is dropped whole and no
  // suffix follows.
  window_title_format((wide_name + "\xC3\xA9").c_str(), nullptr, out, sizeof out);
  EXPECT_EQ(std::string(out), wide_name) << "a letter across the limit goes whole";
}

TEST(AboutText, HeadPacListAndLimit) {
  // The catalogue is shared, so it is emptied first; skins left by another test would otherwise
  // change the text.
  skin_catalog_clear();
  char text[ABOUT_TEXT_MAX];
  about_text_build(text, sizeof text, false, "");
  // rfind with start 0 can only match at the very beginning, so this tests how the text starts.
  EXPECT_EQ(std::string(text).rfind("Vantrel+ 0.100\n\nAn emulator for pre-Saturn HP calculators.", 0), 0u);
  EXPECT_EQ(std::string(text).find("Faceplate"), std::string::npos);
  about_text_build(text, sizeof text, true, "");
  EXPECT_NE(std::string(text).find("\n\nCould not locate faceplates or calculators beside the executable or in the "
                                    "working directory."),
            std::string::npos);
  // A folder name of 9000 bytes makes the text too long for the buffer; the result has to fill it
  // up to the terminating zero.
  std::string folder(9000, 'f');
  about_text_build(text, sizeof text, true, folder.c_str());
  EXPECT_EQ(strlen(text), sizeof text - 1u) << "cut, terminated";
  char small[20];
  about_text_build(small, sizeof small, false, "");
  // Exactly 19 characters and the terminator: 14 of name and version, two line breaks and "An ".
  EXPECT_STREQ(small, "Vantrel+ 0.100\n\nAn ");
}

}  // namespace
