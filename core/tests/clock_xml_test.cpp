/*
 * Checks time conversion and calendar arithmetic against fixed values, the system clocks against
 * each other and the C library, and the copying of an XML node's text into a fixed buffer. The
 * clock tests must tolerate time passing between two calls and any zone setting on the machine.
 */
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
  // At 10 MHz ten ticks make a microsecond, so the exact answer is ticks / 10, rounded down.
  EXPECT_EQ(ticks_to_microseconds(ticks, 10000000), ticks / 10);
  EXPECT_EQ(ticks_to_microseconds(ticks, 1000000000), ticks / 1000);
}

TEST(Clock, MonotonicAndWallClock) {
  uint64_t a = get_microseconds(), b = get_microseconds();
  EXPECT_LE(a, b);
  double now = unix_time_seconds();
  // time() drops the fraction of a second and is called slightly later, hence the tolerance.
  EXPECT_NEAR(now, (double)time(nullptr), 2.0);
}

TEST(Clock, DaysFromCivil) {
  struct row_t {
    int64_t year;
    int month, day;
    int64_t days;
  } rows[] = {
      {1970, 1, 1, 0},        {1969, 12, 31, -1},     {1900, 1, 1, -25567},  {2000, 2, 29, 11016},
      {2000, 3, 1, 11017},    {2100, 2, 28, 47540},   {2100, 3, 1, 47541},   {1600, 3, 1, -135080},
      {2026, 12, 19, 20806},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(days_from_civil(r.year, r.month, r.day), r.days) << r.year << "-" << r.month << "-" << r.day;
}

TEST(Clock, LocalTimeIsUtcPlusAZoneOffset) {
  int64_t t = 1700000000, local = 0;
  ASSERT_TRUE(local_time_seconds(t, &local));
  // Zone offsets are whole quarter hours within a day.
  EXPECT_LE(local - t > 0 ? local - t : t - local, 14 * 3600);
  // The remainder takes the sign of the dividend, so comparing with zero also works for zones
  // behind UTC.
  EXPECT_EQ((local - t) % 900, 0);
}

TEST(XmlText, CopiesTextAndCdataOnly) {
  const char* doc = "<r><a>one<![CDATA[ two]]></a><b>x<i/>y</b><c/></r>";
  xmlDoc* d = xmlReadMemory(doc, (int)strlen(doc), "t.xml", nullptr, XML_PARSE_NONET);
  ASSERT_NE(d, nullptr);
  // The document has no white space between elements; any there would appear as text nodes and
  // break the steps through next.
  xmlNode* a = xmlDocGetRootElement(d)->children;
  xmlNode* b = a->next;
  xmlNode* c = b->next;
  char buf[16];
  EXPECT_TRUE(xml_node_text_copy(a, buf, sizeof buf));
  EXPECT_STREQ(buf, "one two");
  EXPECT_FALSE(xml_node_text_copy(a, buf, 7));  // "one two" needs 8 bytes
  // The child element between x and y makes the copy fail, although both texts would fit.
  EXPECT_FALSE(xml_node_text_copy(b, buf, sizeof buf));
  EXPECT_TRUE(xml_node_text_copy(c, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
  xmlFreeDoc(d);
}

}  // namespace
