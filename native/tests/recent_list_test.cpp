// The recent calculators list: reading its file and moving entries to the front.
#include <gtest/gtest.h>

#include <string>

#include "native/recent_list.h"

namespace {

std::string list() {
  std::string s;
  for (int i = 0; i < recent_count(); i++) s += std::string(recent_entry(i)) + "|";
  return s;
}

TEST(RecentList, ParseAndTouch) {
  std::string text = "a.kml\r\n\r\nb.kml\nc.kml\r" + std::string(4096, 'x') + "\r\nd.kml";
  recent_list_parse(text.data(), text.size());
  EXPECT_EQ(list(), "a.kml|b.kml|c.kml|d.kml|") << "empty lines and lines of 4096 bytes are dropped";

  EXPECT_FALSE(recent_list_touch("A.KML")) << "first already, ignoring case";
  EXPECT_EQ(list(), "a.kml|b.kml|c.kml|d.kml|");
  recent_list_touch("C.kml");
  EXPECT_EQ(list(), "C.kml|a.kml|b.kml|d.kml|") << "the match moves to the front, with the new spelling";
  for (const char* p : {"e", "f", "g", "h"}) recent_list_touch(p);
  EXPECT_EQ(recent_count(), 8);
  recent_list_touch("i");
  EXPECT_EQ(list(), "i|h|g|f|e|C.kml|a.kml|b.kml|") << "a ninth path drops the oldest";

  std::string nine;
  for (int i = 0; i < 9; i++) nine += std::to_string(i) + "\n";
  recent_list_parse(nine.data(), nine.size());
  EXPECT_EQ(recent_count(), 8);
}

}  // namespace
