// HP-41 ALPHA and flag reads from RAM words written as literals.
#include <gtest/gtest.h>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "debugger/mem41_reads.h"

namespace {

// Sixteen registers are enough here: ALPHA lies in registers 5-8 and the flags in register 14.
struct Mem41Reads : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  debug_target_t target;
  void SetUp() override {
    target.sim = sim;
    ASSERT_TRUE(sim_create_ram(sim, 0, 16));
  }
  void TearDown() override { sim_quit(sim); }
  // The assertion leaves only this helper when it fails; the test that called it goes on.
  void set(int reg, uint64_t value) { ASSERT_TRUE(sim_write_ram_logged(sim, reg, &value)); }
};

TEST_F(Mem41Reads, AlphaIsReadLeftToRightWithoutNuls) {
  char alpha[MEM41_ALPHA_MAX + 1];
  EXPECT_EQ(mem41_read_alpha(&target, alpha), MEM41_OK);
  EXPECT_STREQ(alpha, "");

  set(5, 0x00000048454C4C4Full);  // "HELLO" right-aligned in register 5
  EXPECT_EQ(mem41_read_alpha(&target, alpha), MEM41_OK);
  EXPECT_STREQ(alpha, "HELLO");

  // All 24 positions; register 8 keeps other data above its byte 2.
  set(8, 0xFFFFFFFF414243ull);
  set(7, 0x4445464748494Aull);
  set(6, 0x50515253545556ull);
  set(5, 0x61626300646566ull);  // a NUL among the characters is skipped
  EXPECT_EQ(mem41_read_alpha(&target, alpha), MEM41_OK);
  // 3 + 7 + 7 + 6 characters: the NUL in register 5 closes up to nothing, so 23 remain, and the FF
  // bytes of register 8 don't appear.
  EXPECT_STREQ(alpha, "ABCDEFGHIJPQRSTUVabcdef");
}

TEST_F(Mem41Reads, FlagsAreBitsOfRegister14FromTheTop) {
  set(14, (1ull << 55) | (1ull << 27) | 1ull);  // flags 0, 28 and 55
  // Flag n is bit 55 - n, so bit 27 is flag 28. Its neighbours 27 and 29 must read 0, which would
  // catch a shift by one.
  const struct {
    int n;
    uint8_t value;
  } cases[] = {{0, 1}, {1, 0}, {27, 0}, {28, 1}, {29, 0}, {54, 0}, {55, 1}};
  for (const auto& c : cases) {
    uint8_t value = 9;
    EXPECT_EQ(mem41_read_flag(&target, c.n, &value), MEM41_OK) << c.n;
    EXPECT_EQ(value, c.value) << c.n;
  }
  uint8_t value = 0;
  EXPECT_EQ(mem41_read_flag(&target, 56, &value), MEM41_OUT_OF_RANGE);
  EXPECT_EQ(mem41_read_flag(&target, -1, &value), MEM41_OUT_OF_RANGE);
  // A missing result pointer gets the same status as a flag number outside 0-55.
  EXPECT_EQ(mem41_read_flag(&target, 0, nullptr), MEM41_OUT_OF_RANGE);
  EXPECT_STREQ(mem41_status_text(MEM41_OUT_OF_RANGE), "register not installed or out of range");
}

TEST(Mem41ReadsRefused, OtherCalculatorsMissingRamAndNoTarget) {
  char alpha[MEM41_ALPHA_MAX + 1];
  uint8_t flag = 0;
  EXPECT_EQ(mem41_read_alpha(nullptr, alpha), MEM41_OUT_OF_RANGE);

  sim_t* voyager = nut_test_sim(PLATFORM_VOYAGER);
  debug_target_t other;
  other.sim = voyager;
  // The platform decides, before the flag's value matters: 28 is a valid flag number.
  EXPECT_EQ(mem41_read_flag(&other, 28, &flag), MEM41_NOT_SUPPORTED);
  EXPECT_STREQ(mem41_status_text(MEM41_NOT_SUPPORTED), "not supported by this calculator");
  sim_quit(voyager);

  sim_t* bare = nut_test_sim(PLATFORM_COCONUT);  // no RAM
  debug_target_t hp41;
  hp41.sim = bare;
  EXPECT_EQ(mem41_read_alpha(&hp41, alpha), MEM41_CORRUPT);
  // The buffer holds an empty string even after a failure, so it can be printed without looking at
  // the status.
  EXPECT_STREQ(alpha, "");
  // The flag number is in range but register 14 doesn't exist, which counts as MEM41_CORRUPT and
  // not as MEM41_OUT_OF_RANGE.
  EXPECT_EQ(mem41_read_flag(&hp41, 28, &flag), MEM41_CORRUPT);
  // An unknown code still gives a printable text.
  EXPECT_STREQ(mem41_status_text(99), "unknown status");
  sim_quit(bare);
}

}  // namespace
