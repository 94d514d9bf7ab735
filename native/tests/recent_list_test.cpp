// The recent calculators list: reading its file and moving entries to the front.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "native/recent_list.h"

namespace {

// Checks how the recent list is read from raw bytes and how touching a path reorders it. The list
// is one state shared by the process, so the tests replace its content through recent_list_parse
// before each new case. list() joins the entries front first with a bar after each, so a single
// comparison covers order, count and spelling.
std::string list() {
  std::string s;
  for (int i = 0; i < recent_count(); i++) s += std::string(recent_entry(i)) + "|";
  return s;
}

TEST(RecentList, ParseAndTouch) {
  // Mixes CR LF, LF and a lone CR as line ends, and the last line has none. That line is 3 + 4092
  // = 4095 bytes, the longest kept.
  std::string text = "C:\\a.kml\r\n\r\nC:\\b.kml\nC:\\c.kml\r" + std::string(4096, 'x') + "\r\nC:\\d.kml\r\nC:\\" +
                     std::string(4092, 'x');
  recent_list_parse(text.data(), text.size());
  EXPECT_EQ(list(), "C:\\a.kml|C:\\b.kml|C:\\c.kml|C:\\d.kml|C:\\" + std::string(4092, 'x') + "|")
      << "empty lines and lines of 4096 bytes are dropped; 4095 bytes are kept";

  recent_list_parse("", 0);
  // Touched in reverse, because each new path goes to the front and "a.kml" must end there.
  for (const char* p : {"d.kml", "c.kml", "b.kml", "a.kml"}) recent_list_touch(p);
  EXPECT_FALSE(recent_list_touch("A.KML")) << "first already, ignoring case";
  EXPECT_EQ(list(), "a.kml|b.kml|c.kml|d.kml|");
  recent_list_touch("C.kml");
  EXPECT_EQ(list(), "C.kml|a.kml|b.kml|d.kml|") << "the match moves to the front, with the new spelling";
  for (const char* p : {"e", "f", "g", "h"}) recent_list_touch(p);
  EXPECT_EQ(recent_count(), 8);
  // The list is h, g, f, e, C, a, b, d at this point, so d.kml falls off.
  recent_list_touch("i");
  EXPECT_EQ(list(), "i|h|g|f|e|C.kml|a.kml|b.kml|") << "a ninth path drops the oldest";

  std::string nine;
  for (int i = 0; i < 9; i++) nine += "/p/" + std::to_string(i) + "\n";
  recent_list_parse(nine.data(), nine.size());
  EXPECT_EQ(recent_count(), 8);
}

TEST(RecentList, LinesThatNameNoFileAreDropped) {
  // Random bytes in place of the file: none of their lines becomes an entry.
  std::string junk;
  uint32_t state = 12345;
  for (int i = 0; i < 4000; i++) {
    // A fixed seed gives the same bytes on every run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    junk += (char)(state >> 24);
  }
  recent_list_parse(junk.data(), junk.size());
  EXPECT_EQ(recent_count(), 0) << list();

  // The line with an embedded zero needs its length, 12, spelled out; as a plain literal it would
  // end at that zero.
  std::string text = std::string("C:\\a\xc3\xa9\\x.kml\r\n") +  // UTF-8: kept
                     "C:\\a\xe9\\x.kml\r\n" +                // Latin-1: dropped
                     "C:\\tab\there.kml\r\n" +               // a control character
                     "C:\\what?.kml\r\n" + "C:\\a|b.kml\n" + std::string("C:\\nul\0.kml\n", 12) +
                     "C:\\a:stream.kml\n" + "relative\\x.kml\n" + "C:x.kml\n" + "\\\\server\\share\\x.kml\n" +
                     "/home/user/x y.kml\n";
  recent_list_parse(text.data(), text.size());
  EXPECT_EQ(list(), "C:\\a\xc3\xa9\\x.kml|\\\\server\\share\\x.kml|/home/user/x y.kml|");
}

}  // namespace
