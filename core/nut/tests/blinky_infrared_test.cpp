// The Blinky infrared chip: registers in data registers 32 to 47 behind the
// control byte, bytes sent to the sink, and the timer.
#include <gtest/gtest.h>

#include <vector>

#include "core/chips/chip.h"
#include "core/nut/blinky_infrared.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

void collect_byte(void* context, uint8_t byte) { ((std::vector<uint8_t>*)context)->push_back(byte); }

class Blinky : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    ASSERT_TRUE(sim->ops->create_ram(sim, 0, 16));
    chip = blinky_create(sim, nullptr, CHIP_KIND_BLINKY, 0, 0);
    ASSERT_NE(chip, nullptr);
    bl = (blinky_t*)chip->data;
    ASSERT_TRUE(blinky_set_sink(chip, collect_byte, &sent));
  }
  void TearDown() override { sim_quit(sim); }
  void steps(int n) {
    for (int i = 0; i < n; i++) chip_event(sim, chip, EVENT_CYCLE, 0, 0, nullptr);
  }
  uint8_t reg_byte(int i) { return (uint8_t)(cpu->ram[32 + i][1] * 16 + cpu->ram[32 + i][0]); }

  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  blinky_t* bl = nullptr;
  std::vector<uint8_t> sent;
};

// Peripheral-9 words written out: command 2 (0x084: timer on), a write of
// register 11 (0x2C0: bits 9..6 = 11, bits 2..1 = 00) sends C[1..0].
TEST_F(Blinky, AByteReachesTheSinkSeventyEightStepsLater) {
  struct {
    const char* name;
    const char* program;
    bool sends;
  } cases[] = {
      {"timer bit clear", "nop; ldi 0x5A; selpf 9; .word 0x2C1", false},
      {"timer bit set", "nop; selpf 9; .word 0x085; ldi 0x5A; selpf 9; .word 0x2C1", true},
  };
  for (const auto& c : cases) {
    TearDown();
    sent.clear();
    SetUp();
    ASSERT_TRUE(nut_test_load(sim, c.program));
    nut_test_run(sim, 10);
    // The program's own steps have started the transmission already: run the
    // rest of the 78 and one more.
    uint32_t busy = bl->busy_cycles;
    EXPECT_EQ(busy > 0, c.sends) << c.name;
    if (busy) {
      steps((int)busy - 1);
      EXPECT_TRUE(sent.empty()) << c.name;
      steps(1);
    } else {
      steps(100);
    }
    EXPECT_EQ(sent, c.sends ? std::vector<uint8_t>{0x5A} : std::vector<uint8_t>{}) << c.name;
  }
  // Exactly 78 steps from the moment the byte is taken.
  sent.clear();
  bl->flags |= BLINKY_FLAG_SEND;
  cpu->ram[32 + 11][0] = 7;
  cpu->ram[32 + 11][1] = 0;
  steps(1);
  EXPECT_EQ(bl->busy_cycles, 78u);
  steps(77);
  EXPECT_TRUE(sent.empty());
  steps(1);
  EXPECT_EQ(sent, std::vector<uint8_t>{0x07});
}

TEST_F(Blinky, RegistersReadZeroUntilEnabled) {
  for (int i = 0; i < 14; i++) cpu->ram[32 + 3][i] = (uint8_t)(i % 10);
  // sel ram 35; c=data reads through the hook.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 35; sel ram; c=data"));
  nut_test_run(sim, 4);
  EXPECT_EQ(nut_test_digits(cpu->c), 0u);
  // Command 4 (0x104) sets control bit 6; then the register reads back.
  ASSERT_TRUE(nut_test_load(sim, "nop; selpf 9; .word 0x105; ldi 35; sel ram; c=data"));
  nut_test_run(sim, 5);
  EXPECT_EQ(nut_test_digits(cpu->c), 0x32109876543210ull);
  // Writes are taken only while enabled; registers 40..47 keep one byte.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 41; sel ram; c=0 w; c=c-1 w; data=c"));
  nut_test_run(sim, 6);
  EXPECT_EQ(nut_test_digits(cpu->ram[41]), 0xFFu);
}

TEST_F(Blinky, DataWriteToRegister32SetsTheControlByte) {
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 32; sel ram; ldi 0x50; data=c; ldi 3; sel ram; data=c"));
  nut_test_run(sim, 8);
  EXPECT_EQ(reg_byte(BLINKY_REG_CONTROL), 0x50);
  // Elsewhere the processor's own data write runs.
  EXPECT_EQ(nut_test_digits(cpu->ram[3]), 3u);
}

TEST_F(Blinky, TimerCountsDownThenWakes) {
  // Control: timer and registers enabled; count 2 in register 10; period 75.
  ASSERT_TRUE(nut_test_load(sim, "nop; selpf 9; .word 0x045; ldi 2; selpf 9; .word 0x281"));
  nut_test_run(sim, 6);
  EXPECT_EQ(reg_byte(BLINKY_REG_CONTROL), 0x30);
  EXPECT_EQ(reg_byte(BLINKY_REG_TIMER), 1);  // the write itself counts one down
  bl->alarm_cycles = 75;
  cpu->awake = 0;
  chip_event(sim, chip, EVENT_SELECT_PERIPHERAL, 9, 0, nullptr);
  steps(75);
  EXPECT_EQ(reg_byte(BLINKY_REG_TIMER), 0);
  EXPECT_EQ(bl->flags & BLINKY_FLAG_TIMER, 0);
  // Control bit 6 on: the next expiry raises flag 12 and wakes.
  ASSERT_TRUE(nut_test_load(sim, "nop"));
  cpu->ram[32 + 14][1] |= 4;
  steps(74);
  EXPECT_EQ(cpu->awake, 0);
  steps(1);
  EXPECT_NE(bl->flags & BLINKY_FLAG_TIMER, 0);
  EXPECT_EQ(cpu->awake, 1);
  EXPECT_EQ(cpu->ext_flag[12], 1);
  // Another peripheral deselects: flags 11 and 12 drop.
  chip_event(sim, chip, EVENT_SELECT_PERIPHERAL, 5, 0, nullptr);
  EXPECT_EQ(cpu->ext_flag[12], 0);
  EXPECT_EQ(bl->selected, 0);
}

TEST(BlinkyCreate, OnePerSimulator) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  EXPECT_NE(blinky_create(sim, nullptr, CHIP_KIND_BLINKY, 0, 0), nullptr);
  EXPECT_EQ(blinky_create(sim, nullptr, CHIP_KIND_BLINKY, 0, 0), nullptr);
  sim_quit(sim);
}

}  // namespace
