// The display scan of each platform: which digits of A and B become which
// display words, and when the words are handed over.
#include <gtest/gtest.h>

#include <vector>

#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

const uint64_t G_POINT = WS_GLYPH_POINT, G_MINUS = WS_GLYPH_MINUS, G_COMMA = WS_GLYPH_COMMA;
uint64_t g(int d) { return ws_test_glyph(d); }

struct display_fixture_t {
  woodstock_fixture_t fx;
  bool open(const char* platform, const char* program = "display toggle\n") {
    woodstock_options_t o;
    o.platform = platform;
    std::string source = program;
    for (int i = 0; i < 40; i++) source += "nop\n";
    return woodstock_open(&fx, source.c_str(), o);
  }
  ~display_fixture_t() { woodstock_close(&fx); }
  void regs(uint64_t a, uint64_t b) {
    ws_set_reg(fx.st->a, a);
    ws_set_reg(fx.st->b, b);
  }
};

// Twelve digits, 13 down to 2; the hand-over always has 15 words.
TEST(WoodstockDisplay, TwelveDigitScan) {
  display_fixture_t f;
  ASSERT_TRUE(f.open("woodstock"));
  f.regs(0x12345678901234, 0x31200020020000);
  woodstock_run(&f.fx, 11);
  EXPECT_EQ(f.fx.display_count, 0);
  woodstock_run(&f.fx, 1);
  ASSERT_EQ(f.fx.display_count, 1);
  const std::vector<uint64_t> want = {
      G_POINT,           // digit 13: a = 1 with bit 1 is blank, bit 0 adds the point
      g(2) | G_POINT,    // 12
      G_MINUS,           // 11: bit 1 with a = 3 is the minus sign
      g(4), g(5), g(6),
      0,                 // 7: bit 1 with a = 7 stays blank
      g(8), g(9),
      0,                 // 4: bit 1 with a = 0 stays blank
      g(1), g(2), 0, 0, 0};
  EXPECT_EQ(f.fx.display, want);
}

// Fourteen digits after "reset twf": word 0 is the sign; the exponent-sign
// place (word 12) lends its minus to word 0.
TEST(WoodstockDisplay, FourteenDigitScan) {
  for (int digit2 : {2, 1}) {
    display_fixture_t f;
    ASSERT_TRUE(f.open("woodstock", "display toggle\nreset twf\n"));
    uint64_t a = 0x98765432109034 & ~(0xFull << 8);
    f.regs(a | ((uint64_t)digit2 << 8), 0);
    woodstock_run(&f.fx, 20);
    ASSERT_EQ(f.fx.display_count, 1);  // the first scan was cut short by "reset twf"
    std::vector<uint64_t> want = {0, g(9), g(8), g(7), g(6), g(5), g(4), g(3), g(2), g(1), g(0), g(9), 0, g(3), g(4)};
    if (digit2 == 2) {
      want[0] = G_MINUS;                  // G[2] has segment e (0x10)
      want[12] = g(2) & G_MINUS;
    } else {
      want[12] = g(1) & G_MINUS;
    }
    EXPECT_EQ(f.fx.display, want) << digit2;
  }
}

TEST(WoodstockDisplay, SpiceScan) {
  display_fixture_t f;
  ASSERT_TRUE(f.open("spice"));
  // Digits 12..3; B: 12 = 4 (sign), 10 = 6 with a = 9 (minus), 9 = 6 with a = 1
  // (blank), 8 = 2 (point and comma), 7 = 1 (point).
  f.regs(0x03491234567000, 0x04066210000000);
  woodstock_run(&f.fx, 10);
  ASSERT_EQ(f.fx.display_count, 1);
  const std::vector<uint64_t> want = {G_MINUS, g(3), g(4), G_MINUS, 0, g(2) | G_POINT | G_COMMA, g(3) | G_POINT,
                                      g(4), g(5), g(6), g(7), 0, 0, 0, 0};
  EXPECT_EQ(f.fx.display, want);
  // B digit 2 with a = 8 in the first place also shows the sign.
  f.regs(0x08000000000000, 0x02000000000000);
  woodstock_run(&f.fx, 10);
  EXPECT_EQ(f.fx.display[0], G_MINUS);
  EXPECT_EQ(f.fx.display[1], g(8) | G_POINT | G_COMMA);
}

TEST(WoodstockDisplay, KissScanAndBlanking) {
  display_fixture_t f;
  ASSERT_TRUE(f.open("kiss"));
  f.regs(0x00123456789012, 0);
  woodstock_run(&f.fx, 12);
  ASSERT_EQ(f.fx.display_count, 1);
  const std::vector<uint64_t> want = {g(1), g(2), g(3), g(4), g(5), g(6), g(7), g(8), g(9), g(0), g(1), g(2), 0, 0, 0};
  EXPECT_EQ(f.fx.display, want);
  // Key line 2 of group 2 (external flag 14) blanks the display.
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_SET_FLAG, 14, 1, nullptr);
  woodstock_run(&f.fx, 12);
  EXPECT_EQ(f.fx.display, std::vector<uint64_t>(15, 0));
}

// Clyde: word 0 is never written, word 14 is always blank, and a pattern in
// A hides the point of digit 1.
TEST(WoodstockDisplay, ClydeScan) {
  for (bool pattern : {true, false}) {
    display_fixture_t f;
    ASSERT_TRUE(f.open("clyde", "display toggle\nreset twf\n"));
    uint64_t a = pattern ? 0xEAACA000000010 : 0xEAACB000000010;
    f.regs(a | 0xF0, 0xF0);
    woodstock_run(&f.fx, 15);
    ASSERT_EQ(f.fx.display_count, 1);
    EXPECT_EQ(f.fx.display[0], 0u);
    EXPECT_EQ(f.fx.display[13], pattern ? 0u : G_POINT) << pattern;
    EXPECT_EQ(f.fx.display[14], 0u);
    EXPECT_EQ(f.fx.display[1], g(14));
  }
}

TEST(WoodstockDisplay, OffAndRestore) {
  display_fixture_t f;
  ASSERT_TRUE(f.open("woodstock", "nop\n"));
  f.regs(0x12345678901234, 0);
  woodstock_run(&f.fx, 12);
  ASSERT_EQ(f.fx.display_count, 1);
  EXPECT_EQ(f.fx.display, std::vector<uint64_t>(15, 0));
  // After a state load the display is set up again and scanned at once.
  woodstock_run(&f.fx, 3);
  f.fx.st->display_enable = 1;
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  EXPECT_EQ(f.fx.display_count, 2);
  EXPECT_EQ(f.fx.display[0], g(1));
  EXPECT_EQ(f.fx.display[11], g(2));
  EXPECT_EQ(f.fx.st->scan_digit, 13);
  EXPECT_EQ(f.fx.st->scan_word, 0);
  EXPECT_EQ(f.fx.sim->display_word_count, 15u);
}

}  // namespace
