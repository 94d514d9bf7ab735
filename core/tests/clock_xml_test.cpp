#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <ctime>

#include "core/util/clock.h"
#include "core/util/xml_text.h"

namespace {

TEST(Clock, ConversionNeverOverflows) {
  EXPECT_EQ(ticks_to_microseconds(10000000, 10000000), 1000000u);
  EXPECT_EQ(ticks_to_microseconds(15, 10), 1500000u);
  // A counter at 10 MHz after 58,000 years: a plain ticks * 10^6 would overflow.
  uint64_t ticks = 0x7fffffffffffffffull;
  EXPECT_EQ(ticks_to_microseconds(ticks, 10000000), ticks / 10);
  EXPECT_EQ(ticks_to_microseconds(ticks, 1000000000), ticks / 1000);
}

TEST(Clock, MonotonicAndWallClock) {
  uint64_t a = get_microseconds(), b = get_microseconds();
  EXPECT_LE(a, b);
  double now = unix_time_seconds();
  EXPECT_NEAR(now, (double)time(nullptr), 2.0);
}

TEST(XmlText, CopiesTextAndCdataOnly) {
  const char* doc = "<r><a>one<![CDATA[ two]]></a><b>x<i/>y</b><c/></r>";
  xmlDoc* d = xmlReadMemory(doc, (int)strlen(doc), "t.xml", nullptr, XML_PARSE_NONET);
  ASSERT_NE(d, nullptr);
  xmlNode* a = xmlDocGetRootElement(d)->children;
  xmlNode* b = a->next;
  xmlNode* c = b->next;
  char buf[16];
  EXPECT_TRUE(xml_node_text_copy(a, buf, sizeof buf));
  EXPECT_STREQ(buf, "one two");
  EXPECT_FALSE(xml_node_text_copy(a, buf, 7));  // "one two" needs 8 bytes
  EXPECT_FALSE(xml_node_text_copy(b, buf, sizeof buf));
  EXPECT_TRUE(xml_node_text_copy(c, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  xmlFreeDoc(d);
}

}  // namespace
