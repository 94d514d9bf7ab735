// The HP-10's printer inside the ACT: filling the print line, printing it as
// dot columns, and the words the printing model changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/printer/helios_glyphs.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

struct hp10_fixture_t {
  woodstock_fixture_t fx;
  bool open(const char* program, uint32_t extra_variant = 0) {
    woodstock_options_t o;
    o.platform = "kiss";
    o.variant = WS_VARIANT_HP10 | extra_variant;
    return woodstock_open(&fx, program, o);
  }
  ~hp10_fixture_t() { woodstock_close(&fx); }
  // The filled part of the line, leftmost first.
  std::vector<int> line() {
    std::vector<int> codes;
    for (int i = fx.st->hp10_position; i < HP10_PLACES; i++) codes.push_back(fx.st->hp10_buffer[i]);
    return codes;
  }
};

TEST(WoodstockHp10, PackCharacters) {
  struct {
    uint64_t c;
    std::vector<int> line;  // leftmost first
  } cases[] = {
      // Digit 0 = 15 and digit 1 = 3 make the end code 63, which is stored.
      {0x0000000000003F, {63}},
      // 1, 2, 3 give 1 + 16 x 2 and 2 / 4 + 4 x 3; then 15, 3 end it.
      {0x3F321, {63, 12, 33}},
      // All fourteen digits: nine characters, the last from digits 12 and 13.
      {0x11111111111111, {17, 4, 17, 4, 17, 4, 17, 4, 17}},
  };
  for (const auto& t : cases) {
    hp10_fixture_t f;
    ASSERT_TRUE(f.open("pick print 6\n"));  // 1660: pack C
    ws_set_reg(f.fx.st->c, t.c);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.line(), t.line) << std::hex << t.c;
  }
}

TEST(WoodstockHp10, AppendDigits) {
  hp10_fixture_t f;
  ASSERT_TRUE(f.open("pick print 6\npick print 3\npick print 3\npick print 3\n"));  // pack, then 1720
  ws_set_reg(f.fx.st->c, 0x3F);
  woodstock_run(&f.fx, 1);
  ASSERT_EQ(f.line(), std::vector<int>{63});
  // The trailing blank is taken back, then digits up to a 15.
  ws_set_reg(f.fx.st->c, 0xF321);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.line(), (std::vector<int>{15, 11, 7}));
  // Fourteen more fit; of the next fourteen only three, then the line is full.
  ws_set_reg(f.fx.st->c, 0x99999999999999);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->hp10_position, 3);
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.st->hp10_position, 0);
  EXPECT_EQ(f.line().size(), 20u);
}

TEST(WoodstockHp10, PrintLine) {
  hp10_fixture_t f;
  ASSERT_TRUE(f.open("pick print 3\npick print home?\npick print cr?\n"));
  woodstock_state_t* st = f.fx.st;
  ws_set_reg(st->c, 0xFF10);  // digits 0, 1: codes 3 ("0") and 7 ("1")
  woodstock_run(&f.fx, 1);
  st->s[3] = 0;
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->s[3], 1);
  ASSERT_EQ(f.fx.lines.size(), 1u);
  const std::vector<uint8_t>& dots = f.fx.lines[0];
  ASSERT_EQ(dots.size(), 140u);
  // Place 19 holds "0", place 18 "1"; each place is a blank column, five
  // glyph columns and a blank column.
  for (int col = 0; col < 7; col++) {
    uint8_t want1 = col >= 1 && col <= 5 ? helios_glyphs['1'][col - 1] : 0;
    uint8_t want0 = col >= 1 && col <= 5 ? helios_glyphs['0'][col - 1] : 0;
    EXPECT_EQ(dots[7 * 18 + col], want1) << col;
    EXPECT_EQ(dots[7 * 19 + col], want0) << col;
  }
  for (int i = 0; i < 7 * 18; i++) EXPECT_EQ(dots[i], 0) << i;
  EXPECT_EQ(st->hp10_lines, 1u);
  EXPECT_EQ(st->hp10_position, 20);
  // An empty line prints nothing and is not counted; s3 is still set.
  st->s[3] = 0;
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(f.fx.lines.size(), 1u);
  EXPECT_EQ(st->hp10_lines, 1u);
  EXPECT_EQ(st->s[3], 1);
}

TEST(WoodstockHp10, PrintWithKeyTest) {
  for (int key : {0, 0x21}) {
    hp10_fixture_t f;
    ASSERT_TRUE(f.open("pick key?\n"));  // 1320
    f.fx.st->s[3] = 0;
    if (key) sim_event(f.fx.sim, f.fx.st->chip, EVENT_KEY, key, 1, nullptr);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->s[3], key ? 1 : 0) << key;
  }
}

TEST(WoodstockHp10, ModelIdentification) {
  struct {
    uint32_t variant;
    int id;
  } cases[] = {{0, 4}, {WS_VARIANT_ID_1, 1}, {WS_VARIANT_ID_2, 2}};
  for (const auto& c : cases) {
    hp10_fixture_t f;
    ASSERT_TRUE(f.open("keys -> a\n", c.variant));
    f.fx.st->a[2] = 9;
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->a[2], 0);
    EXPECT_EQ(f.fx.st->a[1], c.id) << c.variant;
  }
}

TEST(WoodstockHp10, KeyRegisterAndChecksumWord) {
  hp10_fixture_t f;
  ASSERT_TRUE(f.open("c -> data address\nregister -> c 15\nregister -> c 15\njsb 010\n.org 010\nrom checksum\n"));
  woodstock_state_t* st = f.fx.st;
  ws_set_reg(st->c, 0xFF);
  sim_event(f.fx.sim, st->chip, EVENT_KEY, 0x35, 1, nullptr);
  woodstock_run(&f.fx, 2);
  EXPECT_EQ(ws_get_reg(st->c), 0x350u);
  EXPECT_EQ(st->key_buf, -1);  // the key is taken
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(ws_get_reg(st->c), 0x000u);
  // "rom checksum" is a return that clears s5.
  st->s[5] = 1;
  woodstock_run(&f.fx, 2);
  EXPECT_EQ(st->pc, 4);
  EXPECT_EQ(st->s[5], 0);
  EXPECT_EQ(st->inst_state, 0);
}

TEST(WoodstockHp10, ResetState) {
  hp10_fixture_t f;
  ASSERT_TRUE(f.open("pick print 3\n"));
  uint64_t v = 0x42;
  f.fx.sim->ops->write_ram(f.fx.sim, 3, &v);
  ws_set_reg(f.fx.st->c, 0xF1);
  woodstock_run(&f.fx, 1);
  f.fx.st->s[5] = 0;
  sim_reset(f.fx.sim);
  EXPECT_EQ(f.fx.st->s[5], 1);
  EXPECT_EQ(f.fx.st->hp10_position, 20);
  EXPECT_EQ(f.fx.st->hp10_buffer[19], 63);
  f.fx.sim->ops->read_ram(f.fx.sim, 3, &v);
  EXPECT_EQ(v, 0u);
}

}  // namespace
