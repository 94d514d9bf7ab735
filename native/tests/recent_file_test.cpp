// The bytes of recent.cfg after a sequence of opens, and the menu texts of
// the recent entries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "native/choose_calculator.h"
#include "native/recent_list.h"
#include "native/tests/native_test_files.h"
#include "skins/catalog/skin_catalog.h"

namespace {


// Compares recent.cfg byte for byte after opens and removals, then checks the menu texts. The list
// lives in the process and its file under the folder that APPDATA names, so the first test
// redirects APPDATA, empties the list, and puts the variable back and empties the list again at
// the end. recent_touch updates both list and file; after removals the test calls recent_save
// before it reads the file.
std::string file_text(const std::string& path) {
  std::vector<uint8_t> b = read_test_file(path);
  return std::string(b.begin(), b.end());
}

TEST(RecentFile, BytesAfterASequenceOfOpens) {
  test_folder_t folder("recent_file");
  const char* old = getenv("APPDATA");
  // Copied before APPDATA changes, because the pointer from getenv may not outlive a change to the
  // environment.
  std::string saved = old ? old : "";
  set_test_appdata(folder.root);
  recent_list_parse("", 0);
  char path[RECENT_PATH_MAX];
  ASSERT_TRUE(recent_path(path, sizeof path));
  struct row_t {
    const char* open;
    const char* bytes;
  } rows[] = {
      {"C:\\s\\a.kml", "C:\\s\\a.kml\r\n"},
      {"C:\\s\\b.kml", "C:\\s\\b.kml\r\nC:\\s\\a.kml\r\n"},
      {"C:\\S\\A.KML", "C:\\S\\A.KML\r\nC:\\s\\b.kml\r\n"},
  };
  // The third row differs from the first only in case, so it moves that entry to the front in its
  // new spelling and adds no third line.
  for (const row_t& r : rows) {
    recent_touch(r.open);
    EXPECT_EQ(file_text(path), r.bytes) << r.open;
  }
  // Opening the first entry again writes nothing: the file stays as it is.
  write_test_text(path, "marker\r\n");
  recent_touch("c:\\s\\a.kml");
  EXPECT_EQ(file_text(path), "marker\r\n");
  for (int i = 0; i < 8; i++) recent_touch(("C:\\n\\" + std::to_string(i) + ".kml").c_str());
  std::string want;
  for (int i = 7; i >= 0; i--) want += "C:\\n\\" + std::to_string(i) + ".kml\r\n";
  EXPECT_EQ(file_text(path), want) << "eight newer opens push the old entries out";
  // Removing an entry whose file is gone (Yes in the question) and saving.
  recent_list_remove(0);
  // With "7" gone, seven entries remain and index 6 is the oldest, "0"; after this, six are left.
  recent_list_remove(6);
  recent_list_remove(7);  // past the end: nothing
  recent_list_remove(-1);
  EXPECT_TRUE(recent_save());
  want.clear();
  for (int i = 6; i >= 1; i--) want += "C:\\n\\" + std::to_string(i) + ".kml\r\n";
  EXPECT_EQ(file_text(path), want);
  recent_list_parse("", 0);
  set_test_appdata(saved);
}

TEST(RecentFile, MenuTextsOfEntriesOutsideTheCatalog) {
  skin_catalog_clear();
  char text[RECENT_ITEM_TEXT_MAX];
  // Index 0 is numbered 1. The '&' in the name is doubled, since a single one would mark a menu
  // shortcut.
  recent_item_text(0, "C:\\skins\\R&D.kml", text, sizeof text);
  EXPECT_STREQ(text, "&1 R&&D.kml");
  recent_item_text(7, "/home/me/x.lod", text, sizeof text);
  EXPECT_STREQ(text, "&8 x.lod");
  std::string long_name = "C:\\" + std::string(3000, '&') + ".kml";
  recent_item_text(2, long_name.c_str(), text, sizeof text);
  EXPECT_LE(strlen(text), (size_t)RECENT_ITEM_TEXT_MAX - 1);
  // A pair cut in half would make the length even and leave a stray '&' at the end.
  EXPECT_EQ(strlen(text) % 2, 1u) << "3 bytes of prefix, then whole '&&' pairs";
  // Six bytes hold the prefix "&1 ", two letters and the closing zero.
  char small[6];
  recent_item_text(0, "C:\\abcdef.kml", small, sizeof small);
  EXPECT_STREQ(small, "&1 ab");
}

}  // namespace
