// The PICK on an HP-97-style definition: its key ring, the print line and
// its timers, the printed dots, and what the chip adds to the ACT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/woodstock/testsupport/woodstock_asm.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "core/woodstock/woodstock.h"
#include "core/woodstock/woodstock_pick.h"

namespace {

// Glyphs of the PICK's generator, seven rows of five dots, top row first.
const char* const glyph_1[7] = {"*...*", "*....", "*....", "*....", "*....", "*....", "*****"};
const char* const glyph_2[7] = {".....", ".....", ".....", "..*..", ".....", ".....", "....."};

std::string pick_chargen() {
  std::string xml = "<chargen type=\"bitmap\" count=\"35\">";
  for (auto [id, rows] : {std::pair{1, glyph_1}, std::pair{2, glyph_2}}) {
    xml += "<char id=\"" + std::to_string(id) + "\">";
    for (int r = 0; r < 7; r++) xml += rows[r];
    xml += "</char>";
  }
  return xml + "</chargen>";
}

// Column bytes of a glyph: bit 0 the top row.
std::vector<uint8_t> columns(const char* const rows[7]) {
  std::vector<uint8_t> cols(5, 0);
  for (int r = 0; r < 7; r++)
    for (int c = 0; c < 5; c++)
      if (rows[r][c] == '*') cols[c] |= (uint8_t)(1u << r);
  return cols;
}

struct pick_fixture_t {
  woodstock_fixture_t fx;
  pick_state_t* ps = nullptr;
  bool open(const char* program, const char* platform = "topcat") {
    woodstock_options_t o;
    o.platform = platform;
    o.model = "97";
    o.pick = true;
    o.pick_chargen = pick_chargen();
    o.calcdef_xml = "<keyboard><key user_keycode=\"31\" scan_line=\"0\" ret_line=\"pke\" hw_keycode=\"0x23\"/></keyboard>";
    if (!woodstock_open(&fx, program, o) || !fx.pick) return false;
    ps = (pick_state_t*)fx.pick->data;
    return true;
  }
  ~pick_fixture_t() { woodstock_close(&fx); }
  void key(int code) { sim_event(fx.sim, fx.pick, EVENT_KEY, code, 1, nullptr); }
  bool write(const char* name, uint64_t value) {
    return sim_write_register(fx.sim, fx.pick, sim_find_chip_register(fx.sim, fx.pick, name), 0, &value);
  }
};

// The definition's key map leads to the PICK, which keeps seven keys; the
// eighth is dropped and the first seven come out in order.
TEST(WoodstockPick, KeyRing) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("c -> data address\nregister -> c 15\nregister -> c 15\n"));
  int hw = -1, n1 = -1, n2 = -1;
  chip_t *chip1 = nullptr, *chip2 = nullptr;
  ASSERT_TRUE(calcdef_get_key_target(f.fx.sim->calcdef, 31, &hw, &chip1, &n1, &chip2, &n2));
  EXPECT_EQ(chip1, f.fx.pick);
  EXPECT_EQ(hw, 0x23);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 8; i++) f.key(0x20 + i);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PICK key buffer overflow, key 27 discarded\n");
  EXPECT_EQ(f.ps->key_count, 7);
  EXPECT_FALSE(pick_key_none(f.fx.sim));
  sim_event(f.fx.sim, f.fx.pick, EVENT_KEY, 0x20, 0, nullptr);  // releases are ignored
  EXPECT_EQ(f.ps->key_count, 7);
  ws_set_reg(f.fx.st->c, 0xFF);
  woodstock_run(&f.fx, 1);
  for (int i = 0; i < 7; i++) {
    f.fx.sim->ops->set_pc(f.fx.sim, 1);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(ws_get_reg(f.fx.st->c), (uint64_t)(0x20 + i) << 4) << i;
  }
  EXPECT_TRUE(pick_key_none(f.fx.sim));
  // An empty ring gives the entry at its head again.
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(ws_get_reg(f.fx.st->c), 0x200u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(chip_event(f.fx.sim, f.fx.pick, EVENT_KEY, 256, 1, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PICK key code 256 out of range\n");
}

// The firmware prints "12", waits for the carriage, and the paper gets one
// line: the text right-aligned, each place two blank columns and the glyph.
TEST(WoodstockPick, PrintsALine) {
  const char* program =
      "       0 -> c[w]\n"
      "       p <- 2\n"
      "       load constant 15\n"
      "       load constant 2\n"
      "       load constant 1\n"
      "       pick print 0\n"
      "wait:  0 -> s 3\n"
      "       pick print home?\n"
      "       if s 3 = 1\n"
      "       then go to done\n"
      "       go to wait\n"
      "done:  nop\n";
  pick_fixture_t f;
  ASSERT_TRUE(f.open(program));
  woodstock_run(&f.fx, 6);
  EXPECT_EQ(f.ps->print_left, 18);
  EXPECT_EQ(f.ps->print_buffer[19], 1);
  EXPECT_EQ(f.ps->print_buffer[18], 2);
  EXPECT_EQ(f.ps->cr_timer, 100);
  EXPECT_EQ(f.ps->home_timer, 200);
  // The line prints on the 200th word after the print instruction.
  for (int i = 0; i < 199; i++) f.fx.sim->ops->execute_cycle(f.fx.sim);
  EXPECT_TRUE(f.fx.lines.empty());
  f.fx.sim->ops->execute_cycle(f.fx.sim);
  ASSERT_EQ(f.fx.lines.size(), 1u);
  ASSERT_TRUE(woodstock_run_to(&f.fx, 11, 100));  // the firmware sees the carriage home

  const std::vector<uint8_t>& dots = f.fx.lines[0];
  ASSERT_EQ(dots.size(), 140u);
  std::vector<uint8_t> want(140, 0);
  std::vector<uint8_t> one = columns(glyph_1), two = columns(glyph_2);
  for (int c = 0; c < 5; c++) {
    want[7 * 19 + 2 + c] = one[c];
    want[7 * 18 + 2 + c] = two[c];
  }
  EXPECT_EQ(dots, want);
  EXPECT_EQ(one, (std::vector<uint8_t>{0x7F, 0x40, 0x40, 0x40, 0x41}));
  EXPECT_EQ(f.ps->print_left, 20);
}

TEST(WoodstockPick, PrintSixBitCharacters) {
  struct {
    uint64_t c;
    int left;
    int last;  // code at place 19
  } cases[] = {
      {0xFC5, 19, 17},  // g = 5: 16 x 1 + 1; then 63 ends it
      {0x0, 11, 0},     // at most nine characters
      {0x3F, 20, -1},   // 63 first: nothing
  };
  for (const auto& t : cases) {
    pick_fixture_t f;
    ASSERT_TRUE(f.open("pick print 6\n"));
    ws_set_reg(f.fx.st->c, t.c);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.ps->print_left, t.left) << std::hex << t.c;
    if (t.last >= 0) {
      EXPECT_EQ(f.ps->print_buffer[19], t.last) << std::hex << t.c;
    }
  }
}

TEST(WoodstockPick, BufferOverflowAndCarriageWarning) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("pick print 1\npick print 1\n"));
  ws_set_reg(f.fx.st->c, 0x11111111111111);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  woodstock_run(&f.fx, 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "PICK: printing chars while CR not seen?\n");
  // 28 characters on 20 places: the last 8 are lost.
  std::string want;
  for (int i = 0; i < 8; i++) want += "warning: PICK printer buffer overflow\n";
  EXPECT_EQ(err, want);
  EXPECT_EQ(f.ps->print_left, 0);
  EXPECT_EQ(f.ps->print_buffer[0], 16 + 1);  // page 1
}

TEST(WoodstockPick, PulsesSetS3) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("0 -> s 3\npick key?\npick print cr?\n"));
  struct {
    bool key;
    int cr;
    int word;  // 1: key?, 2: cr?
    int s3;
  } cases[] = {{false, 0, 1, 0}, {true, 0, 1, 1}, {false, 0, 2, 1}, {false, 50, 2, 0}};
  for (const auto& c : cases) {
    sim_reset(f.fx.sim);
    if (c.key) f.key(0x11);
    f.ps->cr_timer = (uint16_t)(c.cr + 1);  // each word counts it down first
    woodstock_run(&f.fx, 1);
    f.fx.sim->ops->set_pc(f.fx.sim, (uint32_t)c.word);
    woodstock_run(&f.fx, 1);
    EXPECT_EQ(f.fx.st->s[3], c.s3) << c.word << " key " << c.key << " cr " << c.cr;
  }
}

TEST(WoodstockPick, RestoredStateChecks) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("nop\n"));
  ASSERT_TRUE(f.write("key_count", 3));
  ASSERT_TRUE(f.write("key_head", 5));
  ASSERT_TRUE(f.write("key_tail", 1));
  EXPECT_TRUE(pick_state_valid(f.fx.sim, f.fx.pick));
  ASSERT_TRUE(f.write("key_tail", 2));
  EXPECT_FALSE(pick_state_valid(f.fx.sim, f.fx.pick));
  // Writes beyond the register's range are refused.
  EXPECT_FALSE(f.write("key_head", 7));
  EXPECT_FALSE(f.write("key_count", 8));
  EXPECT_FALSE(f.write("print_left", 21));
  EXPECT_TRUE(f.write("print_left", 20));
  EXPECT_FALSE(f.write("cr_timer", 1051));
  EXPECT_FALSE(f.write("home_timer", 2101));
  f.ps->home_timer = 2001;  // within the register, beyond 20 places
  EXPECT_FALSE(pick_state_valid(f.fx.sim, f.fx.pick));
}

TEST(WoodstockPick, PrinterKeyAndPower) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("nop\n"));
  EXPECT_EQ(f.fx.st->ext_flag[1], 0);
  sim_event(f.fx.sim, f.fx.pick, EVENT_PRINTER_KEY, 1, 0, nullptr);
  EXPECT_EQ(f.fx.st->ext_flag[1], 1);
  sim_event(f.fx.sim, f.fx.pick, EVENT_PRINTER_KEY, 0, 0, nullptr);
  EXPECT_EQ(f.fx.st->ext_flag[1], 0);
  // Power on resets the PICK with the ACT.
  f.key(0x10);
  f.ps->home_timer = 7;
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_SET_FLAG, WS_EXT_POWER_OFF, 1, nullptr);
  sim_event(f.fx.sim, f.fx.st->chip, EVENT_SET_FLAG, WS_EXT_POWER_OFF, 0, nullptr);
  EXPECT_EQ(f.ps->key_count, 0);
  EXPECT_EQ(f.ps->home_timer, 0);
}

TEST(WoodstockPick, KeyTraceSwitchesPrinting) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("pick key?\npick key?\n"));
  sim_set_debug_flag(f.fx.sim, 2, true);
  f.key(0x12);
  woodstock_run(&f.fx, 1);
  EXPECT_TRUE(sim_get_debug_flag(f.fx.sim, 0));
  f.ps->key_count = 0;
  f.ps->key_tail = f.ps->key_head;
  woodstock_run(&f.fx, 1);
  EXPECT_FALSE(sim_get_debug_flag(f.fx.sim, 0));
}

TEST(WoodstockPick, ClydeLineAndRemoval) {
  pick_fixture_t f;
  ASSERT_TRUE(f.open("pick print 0\n.org 0200\nc -> data address\ndata -> c\npick key?\n", "clyde"));
  EXPECT_EQ(f.ps->line_size, 21);
  EXPECT_EQ(f.ps->print_left, 21);
  ws_set_reg(f.fx.st->c, 0xF1);
  woodstock_run(&f.fx, 1);
  for (int i = 0; i < 100; i++) f.fx.sim->ops->execute_cycle(f.fx.sim);
  ASSERT_EQ(f.fx.lines.size(), 1u);
  EXPECT_EQ(f.fx.lines[0].size(), 147u);
  // Without the PICK its instructions and register 255 are gone again.
  ASSERT_TRUE(sim_remove_chip(f.fx.sim, f.fx.pick));
  f.fx.pick = nullptr;
  ws_set_reg(f.fx.st->c, 0xFF);
  f.fx.sim->ops->set_pc(f.fx.sim, 0200);
  testing::internal::CaptureStdout();
  woodstock_run(&f.fx, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data -> c: address 0xff out of range, loading 0, pc 00201\nillegal opcode 1320 at 00202\n");
}

}  // namespace
