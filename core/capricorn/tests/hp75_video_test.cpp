// The HP-75's video interface: joining the loop, and its rows of the state
// image.
#include <gtest/gtest.h>

#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_state.h"
#include "core/capricorn/hp75_video.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"

namespace {

// Rows run from VIDEO_ROWS up to but not including LOOP_ROWS, 36890 - 24832 = 12058 of them, and
// each carries one byte.
enum { VIDEO_ROWS = 24832, LOOP_ROWS = 36890 };

// Two machines start from the same image, so a test can read rows from one and write them into the
// other, which has never had an interface.
class Hp75Video : public ::testing::Test {
 protected:
  void SetUp() override {
    // The word at address 0 holds 0x100, where the program jumps to itself, so the firmware has no
    // part in what these tests see.
    ASSERT_TRUE(hp75_test_rom(".org 0\n.word start\n.org 0x100\nstart: JMP start\n", &image));
    for (sim_t*& s : sims) {
      s = hp75_test_sim(image);
      ASSERT_NE(capricorn_machine(s), nullptr);
    }
  }
  void TearDown() override {
    for (sim_t* s : sims) sim_quit(s);
  }
  std::vector<uint8_t> read_rows(sim_t* sim) {
    std::vector<uint8_t> rows;
    for (int p = VIDEO_ROWS; p < LOOP_ROWS; p++) {
      // The non-zero start value makes a read that returns true without storing anything show up
      // in the tests that expect zero rows.
      uint64_t v = 99;
      EXPECT_TRUE(hp75_state_read(capricorn_machine(sim), p, &v));
      rows.push_back((uint8_t)v);
    }
    return rows;
  }
  std::vector<uint8_t> image;
  sim_t* sims[2] = {};
};

TEST_F(Hp75Video, CreatedOnceAndFirstOnTheLoop) {
  hp75_machine_t* m = capricorn_machine(sims[0]);
  EXPECT_EQ(capricorn_video_device(sims[0]), nullptr);
  ASSERT_TRUE(hp75_video_create(sims[0], 80, 22));
  video_terminal_t* d = capricorn_video_device(sims[0]);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(m->hpil_outgoing.count, 1);
  EXPECT_EQ(m->hpil_outgoing.hooks[0].user, d);
  terminal_put(&d->screen, 'q');
  ASSERT_TRUE(hp75_video_create(sims[0], 40, 10));  // present: kept as it is
  EXPECT_EQ(d->screen.columns, 80);
  EXPECT_EQ(terminal_char(&d->screen, 0, 0), 'q');
  // The resize works on the device already present: the pointer d stays valid and the loop still
  // has one entry.
  hp75_video_resize(sims[0], 40, 24);
  EXPECT_EQ(d->columns, 40);
  EXPECT_EQ(m->hpil_outgoing.count, 1);
}

TEST_F(Hp75Video, WithoutAnInterfaceTheRowsAreZero) {
  for (uint8_t b : read_rows(sims[0])) ASSERT_EQ(b, 0);
}

TEST_F(Hp75Video, TheImageRestoresOnAMachineWithoutOne) {
  ASSERT_TRUE(hp75_video_create(sims[0], 80, 22));
  video_terminal_t* d = capricorn_video_device(sims[0]);
  for (char c : std::string("TV")) terminal_put(&d->screen, (uint8_t)c);
  std::vector<uint8_t> rows = read_rows(sims[0]);
  // n = 16 + 68 + 3888 = 3972, or 0xF84, stored low byte first, so the first two rows are 0x84 and
  // 0x0F. With the four length rows the image fills 3976 rows, and the other 8082 must be zero.
  const uint32_t n = 16 + 68 + 48 * 81;
  EXPECT_EQ(rows[0] | rows[1] << 8 | rows[2] << 16 | rows[3] << 24, (int)n);
  for (size_t k = 4 + n; k < rows.size(); k++) ASSERT_EQ(rows[k], 0) << k;

  hp75_machine_t* other = capricorn_machine(sims[1]);
  for (int p = VIDEO_ROWS; p < LOOP_ROWS; p++) ASSERT_TRUE(hp75_state_write(other, p, rows[p - VIDEO_ROWS]));
  EXPECT_EQ(capricorn_video_device(sims[1]), nullptr);  // only the state load restores it
  // Writing the rows creates no device; this call builds it from them and joins it to the loop.
  hp75_after_state_load(other);
  video_terminal_t* restored = capricorn_video_device(sims[1]);
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->rows, 22);
  EXPECT_EQ(terminal_char(&restored->screen, 0, 1), 'V');
  EXPECT_EQ(other->hpil_outgoing.count, 1);
}

TEST_F(Hp75Video, ABrokenImageLeavesTheMachineWithoutOne) {
  ASSERT_TRUE(hp75_video_create(sims[0], 80, 22));
  std::vector<uint8_t> rows = read_rows(sims[0]);
  // Row 4 is the first byte after the four length rows, so the length stays valid and only this
  // byte differs.
  rows[4] = 2;  // version
  hp75_machine_t* other = capricorn_machine(sims[1]);
  // Write results are not checked here, because the test judges only what the load leaves behind.
  for (int p = VIDEO_ROWS; p < LOOP_ROWS; p++) hp75_state_write(other, p, rows[p - VIDEO_ROWS]);
  hp75_after_state_load(other);
  EXPECT_EQ(capricorn_video_device(sims[1]), nullptr);
  EXPECT_EQ(other->hpil_outgoing.count, 0);
}

// The firmware addresses the interface through the HP-IL chip and sends it
// bytes, as the Large Screen GUI test's firmware does.
TEST_F(Hp75Video, FramesFromTheChipReachTheScreen) {
  // A value at FF11 is followed by data at FF12. The second letter needs no new FF11 write, since
  // the 0 stored there still applies.
  const char* source = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      LDB R22,=20H ; STBD R22,=0FF10H
      LDB R22,=0A0H ; STBD R22,=0FF11H ; LDB R22,=81H ; STBD R22,=0FF12H
      LDB R22,=80H ; STBD R22,=0FF11H ; LDB R22,=21H ; STBD R22,=0FF12H
      LDB R22,=0 ; STBD R22,=0FF11H
      LDB R22,=48H ; STBD R22,=0FF12H
      LDB R22,=49H ; STBD R22,=0FF12H
idle: JMP idle
)";
  std::vector<uint8_t> rom;
  ASSERT_TRUE(hp75_test_rom(source, &rom));
  // The bytes the GUI test writes by hand for the same statements.
  const std::vector<uint8_t> start = {0x46, 0xA9, 0x00, 0x90, 0x52, 0xA8, 0x20, 0x52, 0xB2, 0x10, 0xFF};
  // Traced through the assembler: 46 is DRP R6, A9 the LDM literal with 9000 low byte first, 52
  // DRP R22 (octal, so 18), A8 the LDB literal, and B2 the STBD to a literal address.
  EXPECT_EQ(std::vector<uint8_t>(rom.begin() + 0x100, rom.begin() + 0x10B), start);
  // This simulator has its own ROM and is not in sims, so the test must quit it itself.
  sim_t* sim = hp75_test_sim(rom);
  ASSERT_TRUE(hp75_video_create(sim, 80, 22));
  capricorn_execute(capricorn_machine(sim), 200);
  const video_terminal_t* d = capricorn_video_device(sim);
  EXPECT_EQ(d->hpil.primary, 0x81);
  EXPECT_EQ(terminal_char(&d->screen, 0, 0), 'H');
  EXPECT_EQ(terminal_char(&d->screen, 0, 1), 'I');
  EXPECT_EQ(terminal_char(&d->screen, 0, 2), ' ');  // each byte once: it came back compared, not passed on
  sim_quit(sim);
}

}  // namespace
