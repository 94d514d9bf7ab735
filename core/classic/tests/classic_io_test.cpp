// Classic keyboard latch, display scan, switches and chip events.
#include <gtest/gtest.h>

#include <vector>

#include "core/chips/chip.h"
#include "core/classic/testsupport/classic_fixture.h"

namespace {

// Follows keys, switches and the display through the Classic processor by sending chip events and
// running a counted number of instructions. The loaded program is a jump to itself, so changes in
// the state come from the input and output side, not from firmware. Key events wait until the next
// instruction latches them, while power, reset and restore events act at once. The display scan
// handles one digit per instruction and hands over fifteen words after the fourteenth, which is
// why the tests count instructions exactly.
class ClassicIo : public ::testing::Test {
 protected:
  void SetUp() override {
    classic_fixture_open(&fx, 0);
    ASSERT_TRUE(classic_fixture_load(&fx, "loop: go to loop\n"));
  }
  void TearDown() override { classic_fixture_close(&fx); }
  // Sends a key change to the processor chip. Nothing in key_buf or s moves until an instruction
  // runs.
  void key(int code, bool pressed) { chip_event(fx.sim, fx.cpu->chip, EVENT_KEY, code, pressed, nullptr); }
  classic_fixture_t fx{};
};

// A set of pressed keys and the code the matrix presents for it.
struct key_code_case_t {
  std::vector<uint16_t> keys;  // row in bits 0..2, column in bits 3 and up
  int want;
};

// The highest row among the pressed keys gives the low three bits, and the columns connected to it
// are ORed above them. Two keys in row 2 at columns 1 and 4 give 2 + 8 * 5 = 42. No key gives 256,
// which lies outside the 8-bit codes.
TEST(ClassicKeyCode, MatrixTable) {
  const key_code_case_t cases[] = {
      {{}, 256},
      {{0x23}, 0x23},
      {{(1 << 3) | 2, (4 << 3) | 2}, 2 + 8 * (1 | 4)},  // same row: the columns join
      {{(1 << 3) | 2, (4 << 3) | 6}, 6 + 8 * 4},        // other rows and columns: highest row only
      // An L of three keys: row 5 reaches column 4, which reaches row 2, which reaches column 1.
      {{(1 << 3) | 2, (4 << 3) | 2, (4 << 3) | 5}, 5 + 8 * (4 | 1)},
      // Columns 3 and 5 share bit 0: ORed they give 7, added they would give 8.
      {{(3 << 3) | 1, (5 << 3) | 1}, 1 + 8 * 7},
  };
  for (const key_code_case_t& t : cases)
    EXPECT_EQ(classic_key_code(t.keys.data(), (int)t.keys.size()), t.want) << t.want;
}

TEST_F(ClassicIo, KeyIsLatchedBeforeTheNextInstruction) {
  EXPECT_EQ(fx.cpu->key_buf, 256);
  key(0x23, true);
  // The event alone has changed nothing yet; a program can't see a key appear in the middle of an
  // instruction.
  EXPECT_EQ(fx.cpu->key_buf, 256);
  EXPECT_EQ(fx.cpu->s[0], 0);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->key_buf, 0x23);
  EXPECT_EQ(fx.cpu->key_down, 1);
  EXPECT_EQ(fx.cpu->s[0], 1);
  // Firmware that clears s0 while the key is still down finds it set again, so it has to wait for
  // the release. After the release, the same clearing at the end of the test lasts.
  fx.cpu->s[0] = 0;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[0], 1);  // set again while the key is held
  key(0x23, false);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->key_down, 0);
  EXPECT_EQ(fx.cpu->key_buf, 0x23);  // the code stays for keys -> rom address
  fx.cpu->s[0] = 0;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[0], 0);
}

TEST_F(ClassicIo, TwoKeysInOneRowPresentTheJoinedColumns) {
  key((1 << 3) | 3, true);
  key((2 << 3) | 3, true);  // before the latch: both go into one pending list
  classic_fixture_run(&fx, 1);
  // Columns 1 and 2 join to 3, so the code is 3 + 8 * 3 = 27, a code neither key gives alone.
  // Releasing one recomputes it to 19 from the key that is left.
  EXPECT_EQ(fx.cpu->key_buf, 3 + 8 * 3);
  key((1 << 3) | 3, false);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->key_buf, (2 << 3) | 3);
  EXPECT_EQ(fx.cpu->key_down, 1);
}

// Without a key the buffer holds 256, and its low eight bits send the jump to 0. The notice goes
// to standard output and the instruction still completes.
TEST_F(ClassicIo, KeysToRomAddressJumpsToTheKeyCode) {
  ASSERT_TRUE(classic_fixture_load(&fx, ".org 0100\nkeys -> rom address\n"));
  fx.cpu->pc = 0100;
  testing::internal::CaptureStdout();
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "keys->rom address with no key pressed\n");
  EXPECT_EQ(fx.cpu->pc, 0);

  key(0x45, true);
  uint32_t target = 0;
  ASSERT_TRUE(fx.sim->ops->get_transfer_target(fx.sim, 0320, &target));
  EXPECT_EQ(target, 0x45u);  // the pending code that the next instruction will latch
  // The first jump left pc at 0, so it is put back on the instruction under test.
  fx.cpu->pc = 0100;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->pc, 0x45);
}

// Registers a and b and the fifteen words the display should receive for them.
struct display_case_t {
  const char* name;
  bool enable;
  uint64_t a, b;
  std::vector<uint64_t> words;  // characters; 0 blank
};

// Widens the test glyph to the 64-bit type of the display words, so rows can be written as
// characters.
uint64_t G(int ch) { return CLASSIC_TEST_GLYPH(ch); }

// The scan goes from digit 13 down to 0. In b, a 9 blanks a digit and a 2 adds a word for the
// decimal point behind it. Digits 13 and 2 of a are signs: 8 and 9 show minus, 0 and 7 are blank.
// Fourteen digits leave one spare word, so a single point fits. With two points sixteen words
// would be needed, and digit 0, the 1 in the last row, is lost.
TEST_F(ClassicIo, DisplayScanTable) {
  const display_case_t cases[] = {
      {"all masked", true, 0x12345678901234, 0x99999999999999, std::vector<uint64_t>(15, 0)},
      {"off", false, 0x12345678901234, 0, std::vector<uint64_t>(15, 0)},
      {"digits and signs", true, 0x91234567890812, 0,
       {G('-'), G('1'), G('2'), G('3'), G('4'), G('5'), G('6'), G('7'), G('8'), G('9'), G('0'), G('-'), G('1'),
        G('2'), 0}},
      {"decimal point after digit 12", true, 0x01000000000000, 0x02000000000000,
       {0, G('1'), G('.'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), 0, G('0'),
        G('0')}},
      {"sign digits of 7 are blank", true, 0x71234567890712, 0,
       {0, G('1'), G('2'), G('3'), G('4'), G('5'), G('6'), G('7'), G('8'), G('9'), G('0'), 0, G('1'), G('2'), 0}},
      {"sign digits of 8 are minus", true, 0x81234567890812, 0,
       {G('-'), G('1'), G('2'), G('3'), G('4'), G('5'), G('6'), G('7'), G('8'), G('9'), G('0'), G('-'), G('1'),
        G('2'), 0}},
      {"more points than words: the scan stops at word 15", true, 0, 0x22222222222222,
       {0, G('.'), G('0'), G('.'), G('0'), G('.'), G('0'), G('.'), G('0'), G('.'), G('0'), G('.'), G('0'), G('.'),
        G('0')}},
      {"two points: the last digit falls off", true, 0x00000000000021, 0x00200000000020,
       {0, G('0'), G('0'), G('.'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), G('0'), 0, G('2'),
        G('.')}},
  };
  for (const display_case_t& t : cases) {
    // Each row needs a scan that starts at digit 13 and an empty display list, so the simulator is
    // opened anew.
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    ASSERT_TRUE(classic_fixture_load(&fx, "loop: go to loop\n"));
    fx.cpu->display_enable = t.enable;
    classic_set_reg(fx.cpu->a, t.a);
    classic_set_reg(fx.cpu->b, t.b);
    // Thirteen instructions must not hand anything over; the fourteenth completes the frame and
    // sets the scan back to digit 13 and word 0.
    classic_fixture_run(&fx, 13);
    EXPECT_TRUE(fx.displays.empty()) << t.name;
    classic_fixture_run(&fx, 1);
    ASSERT_EQ(fx.displays.size(), 1u) << t.name;
    EXPECT_EQ(fx.displays[0], t.words) << t.name;
    EXPECT_EQ(fx.cpu->scan_digit, 13);
    EXPECT_EQ(fx.cpu->scan_word, 0);
  }
}

// A restored state has to show without waiting for the scan, so a whole frame is built at once
// from all digits. The running scan keeps its place: five instructions took it from digit 13 to 8
// and filled five words.
TEST_F(ClassicIo, StateRestoreRescansAtOnce) {
  fx.cpu->display_enable = 1;
  classic_set_reg(fx.cpu->a, 0x01234567890123);
  classic_fixture_run(&fx, 5);
  ASSERT_TRUE(fx.displays.empty());
  chip_event(fx.sim, fx.cpu->chip, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  ASSERT_EQ(fx.displays.size(), 1u);
  EXPECT_EQ(fx.displays[0][1], G('1'));
  EXPECT_EQ(fx.displays[0][13], G('3'));
  EXPECT_EQ(fx.cpu->scan_digit, 8);  // the scan goes on where it was
  EXPECT_EQ(fx.cpu->scan_word, 5);
}

// Flag 2 set to 1 means power off. The display gets a blank frame at once, even in the middle of a
// scan, and instructions are refused without counting a cycle. Setting the flag back to 0 resets
// the processor, clears RAM and restarts the cycle count.
TEST_F(ClassicIo, PowerSwitchBlanksStopsAndResets) {
  fx.cpu->display_enable = 1;
  classic_set_reg(fx.cpu->ram[3], 0x42);
  classic_fixture_run(&fx, 3);
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 2, 1, nullptr);
  ASSERT_EQ(fx.displays.size(), 1u);
  EXPECT_EQ(fx.displays[0], std::vector<uint64_t>(15, 0));
  uint64_t cycles = fx.sim->cycle_count;
  EXPECT_FALSE(fx.sim->ops->execute_instruction(fx.sim));
  EXPECT_EQ(fx.sim->cycle_count, cycles);
  // Repeating the same value must not blank again, or the list would grow to two frames.
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 2, 1, nullptr);  // no change: nothing handed over
  EXPECT_EQ(fx.displays.size(), 1u);

  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 2, 0, nullptr);  // power on: reset and clear memory
  EXPECT_EQ(fx.cpu->display_enable, 0);
  EXPECT_EQ(fx.sim->cycle_count, 0u);
  EXPECT_EQ(classic_get_reg(fx.cpu->ram[3]), 0u);
  EXPECT_TRUE(fx.sim->ops->execute_instruction(fx.sim));
}

// Flag 0 drives s3 and flag 1 drives s11. The bits are set while the flag is on, but turning it
// off doesn't clear them: the test clears s3 by hand and then checks that it stays 0.
TEST_F(ClassicIo, ExternalFlagsSetStatusBitsBeforeEachInstruction) {
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 0, 1, nullptr);
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 1, 1, nullptr);
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 7, 1, nullptr);  // no such flag: ignored
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[3], 1);
  EXPECT_EQ(fx.cpu->s[11], 1);
  chip_event(fx.sim, fx.cpu->chip, EVENT_SET_FLAG, 0, 0, nullptr);
  fx.cpu->s[3] = 0;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->s[3], 0);
}

// Reset clears the working registers, p, pc and status, but leaves carry, the return address and
// RAM alone. RAM goes only with the separate clear event, so a caller that wants a cold start has
// to send both. The events name no chip and still reach the processor.
TEST_F(ClassicIo, ResetKeepsCarryReturnAddressAndMemory) {
  fx.cpu->carry = 1;
  fx.cpu->ret_pc = 077;
  fx.cpu->p = 5;
  fx.cpu->pc = 3;
  fx.cpu->s[4] = 1;
  classic_set_reg(fx.cpu->c, 0x1234);
  classic_set_reg(fx.cpu->ram[2], 0x55);
  chip_event(fx.sim, nullptr, EVENT_RESET, 0, 0, nullptr);
  EXPECT_EQ(fx.cpu->carry, 1);
  EXPECT_EQ(fx.cpu->ret_pc, 077);
  EXPECT_EQ(classic_get_reg(fx.cpu->ram[2]), 0x55u);
  EXPECT_EQ(fx.cpu->p, 0);
  EXPECT_EQ(fx.cpu->pc, 0);
  EXPECT_EQ(fx.cpu->s[4], 0);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0u);
  chip_event(fx.sim, nullptr, EVENT_CLEAR_MEMORY, 0, 0, nullptr);
  EXPECT_EQ(classic_get_reg(fx.cpu->ram[2]), 0u);
}

}  // namespace
