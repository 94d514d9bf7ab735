// Data registers: the instructions that reach them, their range messages,
// and the processor table's RAM operations.
#include <gtest/gtest.h>

#include <string>

#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

// Opens a machine with the wanted number of data registers, 32 unless a test asks otherwise, and
// closes it when the test ends, also after a failed ASSERT.
struct ram_fixture_t {
  woodstock_fixture_t fx;
  bool open(const char* program, int ram = 32, uint32_t variant = 0) {
    woodstock_options_t o;
    o.ram = ram;
    o.variant = variant;
    return woodstock_open(&fx, program, o);
  }
  ~ram_fixture_t() { woodstock_close(&fx); }
  // Reads through the processor table instead of the state. A refused read marks the test as
  // failed and names the register, but lets the test go on.
  uint64_t ram(int n) {
    uint64_t v = 0;
    EXPECT_TRUE(fx.sim->ops->read_ram(fx.sim, n, &v)) << n;
    return v;
  }
};

TEST(WoodstockRam, AddressingAndRoundTrip) {
  ram_fixture_t f;
  ASSERT_TRUE(f.open(
      "c -> data address\n"  // 0: C = 0x1F
      "c -> data\n"          // 1
      "0 -> c[w]\n"          // 2
      "data -> c\n"          // 3
      "c -> register 5\n"    // 4: register 0x15
      "register -> c 3\n"));  // 5: register 0x13
  woodstock_state_t* st = f.fx.st;
  // The low two digits, 1F, choose the register; the digits above them show that the whole word is
  // stored and not just the address.
  ws_set_reg(st->c, 0x1234500000001F);
  // The third word zeroes C, so what C holds after the fourth must have come back from register
  // 0x1F.
  woodstock_run(&f.fx, 4);
  EXPECT_EQ(st->ram_addr, 0x1F);
  EXPECT_EQ(f.ram(0x1F), 0x1234500000001Fu);
  EXPECT_EQ(ws_get_reg(st->c), 0x1234500000001Fu);
  // The operand replaces the low digit of the address and the high digit stays: 0x1F with 5 gives
  // 0x15, and later 0x15 with 3 gives 0x13.
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->ram_addr, 0x15);
  EXPECT_EQ(f.ram(0x15), 0x1234500000001Fu);
  // Differs from the value in 0x15 and 0x1F, so a load from either of those would show.
  uint64_t v = 0x77;
  ASSERT_TRUE(f.fx.sim->ops->write_ram(f.fx.sim, 0x13, &v));
  woodstock_run(&f.fx, 1);
  EXPECT_EQ(st->ram_addr, 0x13);
  EXPECT_EQ(ws_get_reg(st->c), 0x77u);
}

// Registers that do not exist load 0 and store nothing, with a message.
TEST(WoodstockRam, OutOfRangeRegisters) {
  ram_fixture_t f;
  ASSERT_TRUE(f.open("c -> data address\ndata -> c\nc -> data\nregister -> c 2\nc -> register 4\n", 16));
  woodstock_state_t* st = f.fx.st;
  ws_set_reg(st->c, 0x20);
  testing::internal::CaptureStdout();
  woodstock_run(&f.fx, 2);
  EXPECT_EQ(ws_get_reg(st->c), 0u);
  // The failed load left C at 0. A non-zero C would show up below if the refused store landed in
  // one of the 16 registers, and it lets the next load prove that it zeroes C.
  ws_set_reg(st->c, 0x99);
  woodstock_run(&f.fx, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "data -> c: address 0x20 out of range, loading 0, pc 00001\n"
            "c -> data: address 0x20 out of range, pc 00002\n"
            "register -> c: address 0x22 out of range, loading 0, pc 00003\n"
            "c -> register: address 0x24 out of range, pc 00004\n");
  EXPECT_EQ(ws_get_reg(st->c), 0u);
  for (int i = 0; i < 16; i++) EXPECT_EQ(f.ram(i), 0u) << i;
}

TEST(WoodstockRam, ClearDataRegistersUnlessCmos) {
  for (uint32_t variant : {0u, (uint32_t)WS_VARIANT_CMOS}) {
    ram_fixture_t f;
    ASSERT_TRUE(f.open("c -> data address\nclear data registers\n", 48, variant));
    // Every register gets its own non-zero value, so both a wrong clear and a moved value are
    // seen.
    for (int i = 0; i < 48; i++) {
      uint64_t v = 0x100 + (uint64_t)i;
      f.fx.sim->ops->write_ram(f.fx.sim, i, &v);
    }
    ws_set_reg(f.fx.st->c, 0x17);
    woodstock_run(&f.fx, 2);
    for (int i = 0; i < 48; i++) {
      // Address 0x17 stands for its block of sixteen, 0x10 to 0x1F. The registers on either side
      // keep their values, and under the CMOS variant the block does too.
      bool cleared = !variant && i >= 0x10 && i < 0x20;
      EXPECT_EQ(f.ram(i), cleared ? 0u : 0x100u + (uint64_t)i) << i << " variant " << variant;
    }
  }
}

TEST(WoodstockRam, TraceOfDataInstructions) {
  ram_fixture_t f;
  ASSERT_TRUE(f.open("c -> data address\nc -> data\nregister -> c 5\nclear data registers\n"));
  sim_set_debug_flag(f.fx.sim, 1, true);
  ws_set_reg(f.fx.st->c, 0x15);
  testing::internal::CaptureStdout();
  // Data prints lowest digit first, so 0x15 appears as 51 and twelve zeros. Operand 5 leaves
  // address 0x15 unchanged, and the clear reports the start of its block.
  woodstock_run(&f.fx, 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "RAM select 0x15\n"
            "C -> DATA, addr 0x15  data 51000000000000\n"
            "REGISTER -> C 5, addr 0x15  data 51000000000000\n"
            "clear data regs, addr 0x10\n");
}

TEST(WoodstockRam, ProcessorTableOperations) {
  ram_fixture_t f;
  ASSERT_TRUE(f.open("nop\n", 16));
  const processor_ops_t* ops = f.fx.sim->ops;
  // The limit is one past the last register: 15 can be written, 16 cannot.
  EXPECT_EQ(ops->get_max_ram_addr(f.fx.sim), 16);
  uint64_t v = 0xFEDCBA98765432;  // 14 digits; higher bits are not kept
  ASSERT_TRUE(ops->write_ram(f.fx.sim, 15, &v));
  EXPECT_EQ(f.ram(15), 0xFEDCBA98765432u);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ops->write_ram(f.fx.sim, 16, &v));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: woodstock_write_ram: address 16 out of range\n");
  EXPECT_FALSE(ops->read_ram(f.fx.sim, 16, &v));
  // A refused read also overwrites the caller's value with 0.
  EXPECT_EQ(v, 0u);
  // RAM grows up to the 256 slots and no further.
  EXPECT_TRUE(ops->create_ram(f.fx.sim, 200, 56));
  EXPECT_EQ(ops->get_max_ram_addr(f.fx.sim), 256);
  // 250 + 7 would end at 257, one slot too many; a refused request leaves the limit as it was.
  EXPECT_FALSE(ops->create_ram(f.fx.sim, 250, 7));
  EXPECT_FALSE(ops->create_ram(f.fx.sim, -1, 2));
  EXPECT_EQ(ops->get_max_ram_addr(f.fx.sim), 256);
  // Clear memory empties every register.
  sim_clear_memory(f.fx.sim);
  EXPECT_EQ(f.ram(15), 0u);
}

}  // namespace
