// The recently used modules, a port's catalog choices and the shortened
// description texts of the Modules Browser.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/recent_modules.h"
#include "peripherals/modules/text_ellipsize.h"

namespace {

// Expected rows are looked up by file name, so the tests hold no fixed catalog indexes.
int row_of(const char* file) { return catalog_key_by_file(file, strlen(file)); }

// Twelve non-HP catalog file names in catalog order.
std::vector<std::string> third_party(int count) {
  std::vector<std::string> out;
  // Starts after the leading HP rows but still checks each row's hp flag, so an HP module further
  // down is skipped. If the catalog runs out first, fewer than count names come back.
  for (int row = CATALOG_HP_ROWS; row < CATALOG_ROWS && (int)out.size() < count; row++)
    if (!catalog_modules[row].hp) out.push_back(catalog_keys[row].file);
  return out;
}

TEST(RecentModules, NeverHoldHpModulesNewestFirstAtMostTen) {
  const auto names = third_party(12);
  char text[RECENT_MODULES_TEXT] = "";
  for (const auto& name : names) {
    // Each result goes into a separate buffer and is then copied back, so the output of one add is
    // the input of the next.
    char next[RECENT_MODULES_TEXT];
    recent_modules_add(text, name.c_str(), next, sizeof next);
    strcpy(text, next);
  }
  // Two spare slots, so a list that had grown past the limit would show up in the returned count.
  int rows[RECENT_MODULES_MAX + 2];
  ASSERT_EQ(recent_modules_parse(text, rows, RECENT_MODULES_MAX + 2), RECENT_MODULES_MAX);
  // names[11] was added last and leads. Twelve adds into ten places push out names[0] and
  // names[1], which leaves names[2] in last place.
  EXPECT_EQ(rows[0], row_of(names[11].c_str()));
  EXPECT_EQ(rows[9], row_of(names[2].c_str()));

  char again[RECENT_MODULES_TEXT];
  recent_modules_add(text, names[5].c_str(), again, sizeof again);  // moves to the front, once
  ASSERT_EQ(recent_modules_parse(again, rows, RECENT_MODULES_MAX), RECENT_MODULES_MAX);
  EXPECT_EQ(rows[0], row_of(names[5].c_str()));
  // The first and last occurrence are at the same position only if the name stands in the text
  // once.
  EXPECT_EQ(std::string(again).find(names[5]), std::string(again).rfind(names[5]));

  char with_hp[RECENT_MODULES_TEXT];
  recent_modules_add(again, "82143a.mod", with_hp, sizeof with_hp);
  EXPECT_STREQ(with_hp, again);
  // Of these lines only mortar120.mod counts: the HP name, the blank line and the name unknown to
  // the catalog are skipped. Case and a CR before the line feed don't matter.
  EXPECT_EQ(recent_modules_parse("CARD-RDR.MOD\r\n\r\nmortar120.mod\nnone.mod\n", rows, 10), 1);
  EXPECT_EQ(rows[0], row_of("MORTAR120.MOD"));
}

TEST(RecentModules, TextKeepsOnlyWholeNamesThatFit) {
  const auto names = third_party(2);
  char text[RECENT_MODULES_TEXT];
  recent_modules_add((names[1] + "\n").c_str(), names[0].c_str(), text, sizeof text);
  EXPECT_EQ(std::string(text), names[0] + "\n" + names[1] + "\n");
  std::vector<char> tight(names[0].size() + 2);  // the first name, its line feed and the terminator
  recent_modules_add((names[1] + "\n").c_str(), names[0].c_str(), tight.data(), tight.size());
  EXPECT_EQ(std::string(tight.data()), names[0] + "\n");
  // Without room for the line feed the name is left out altogether, so the result is an empty text
  // and not a cut name.
  std::vector<char> short_by_one(names[0].size() + 1);
  recent_modules_add("", names[0].c_str(), short_by_one.data(), short_by_one.size());
  EXPECT_STREQ(short_by_one.data(), "");
}

TEST(PortChoices, HpRowsThenTheOwnModuleThenRecentOnes) {
  const auto names = third_party(2);
  const std::string recent = names[0] + "\n" + names[1] + "\n";
  int rows[PORT_CHOICES_MAX];
  int n = catalog_port_choices(nullptr, recent.c_str(), rows, PORT_CHOICES_MAX);
  int hp = 0;
  // Counts the HP rows by their flag over the whole catalog, because every one of them is offered
  // for a port.
  for (int row = 0; row < CATALOG_ROWS; row++) hp += catalog_modules[row].hp;
  ASSERT_EQ(n, hp + 2);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[hp], row_of(names[0].c_str()));

  // The title matches no catalog entry, so the plugged module needs a choice of its own. It sits
  // between the HP rows and the recent ones and moves those down by one.
  module_file_info_t own = {};
  own.present = 1;
  strcpy(own.title, "NOT IN THE CATALOG");
  strcpy(own.file_name, "mine.mod");
  n = catalog_port_choices(&own, recent.c_str(), rows, PORT_CHOICES_MAX);
  ASSERT_EQ(n, hp + 3);
  EXPECT_EQ(rows[hp], PORT_CHOICE_OWN_MODULE);
  // The capacity limits the number of rows written as well as the count returned.
  EXPECT_EQ(catalog_port_choices(&own, recent.c_str(), rows, 3), 3);
}

TEST(TextEllipsize, CutsAfterAWholeWordWithAnEllipsis) {
  struct row_t {
    const char* text;
    size_t n, cap;
    const char* expected;
  };
  // n counts characters and cap counts bytes with the terminator. With cap 6, "ab", the three-byte
  // ellipsis and the terminator fill the buffer exactly. In the accented rows a cut never splits a
  // two-byte character.
  const row_t rows[] = {
      {"short", 70, 100, "short"},
      {"exactly", 7, 100, "exactly"},
      {"exactly8", 7, 100, "exactl\xE2\x80\xA6"},  // no space late enough: cut at character 6
      {"Alpha beta, gamma delta", 16, 100, "Alpha beta\xE2\x80\xA6"},  // the comma goes too
      {"Alpha: beta gamma", 9, 100, "Alpha\xE2\x80\xA6"},
      {"abcdef ghijk", 10, 100, "abcdef gh\xE2\x80\xA6"},  // the space at two thirds is too early
      {"abcdefg hijk", 10, 100, "abcdefg\xE2\x80\xA6"},
      {"caf\xC3\xA9 \xC3\xA9t\xC3\xA9 long", 8, 100, "caf\xC3\xA9 \xC3\xA9t\xE2\x80\xA6"},
      {"", 0, 10, ""},
      {"abc", 0, 10, "\xE2\x80\xA6"},
      {"abcdefgh", 6, 6, "ab\xE2\x80\xA6"},  // the cut moves back for the ellipsis and terminator
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 3, 7, "\xC3\xA9\xE2\x80\xA6"},
      {"abcdefgh", 6, 3, "ab"},  // no room for the ellipsis
      {"abcdefgh", 20, 4, "abc"},
  };
  for (const row_t& r : rows) {
    char out[100];
    const size_t length = text_ellipsize(r.text, r.n, out, r.cap);
    EXPECT_STREQ(out, r.expected) << r.text << " " << r.n;
    // The result is the length in bytes of the text written, not that of the source.
    EXPECT_EQ(length, strlen(r.expected));
  }
}

}  // namespace
