// The Classic processor table: ROM, RAM, program counter, transfer targets,
// and the CTC/ARC register table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/chips/chip.h"
#include "core/classic/testsupport/classic_fixture.h"

namespace {

// Exercises the Classic processor through its table of operations and through the register
// requests, comparing the results with the CPU structure behind them. ROM, RAM and program counter
// tests write on one side and read on the other, which shows how digits and address parts are laid
// out. Limits are tested just inside and just outside, and failed calls must leave a defined
// result. Some tests close the fixture and open it with another variant; ops() and the chip
// pointer have to be fetched again after that.
class ClassicInterface : public ::testing::Test {
 protected:
  void SetUp() override { classic_fixture_open(&fx, 0); }
  void TearDown() override { classic_fixture_close(&fx); }
  const processor_ops_t* ops() { return fx.sim->ops; }
  classic_fixture_t fx{};
};

// 4096 is two groups of eight roms with 256 words each. The null entries mark operations this
// processor doesn't offer, so a caller must check them before use. A cycle and an instruction are
// the same function, which fits with the processor reporting that it stands at an instruction
// boundary.
TEST_F(ClassicInterface, FixedSizes) {
  EXPECT_EQ(ops()->get_max_rom_bank(fx.sim), 1);
  EXPECT_EQ(ops()->get_rom_page_size(fx.sim), 4096);
  EXPECT_EQ(ops()->get_max_rom_addr(fx.sim), 4096);
  EXPECT_EQ(ops()->get_max_ram_addr(fx.sim), 10);
  EXPECT_TRUE(ops()->at_instruction_boundary(fx.sim));
  EXPECT_EQ(ops()->set_bank_group, nullptr);
  EXPECT_EQ(ops()->create_page, nullptr);
  EXPECT_EQ(ops()->execute_cycle, ops()->execute_instruction);
  EXPECT_EQ(fx.sim->display_word_count, 15u);
}

TEST_F(ClassicInterface, RomAccessBounds) {
  rom_word_t word = 01234, out = 0;
  // A slot that was never written is reported as a failure, not as a word of 0, so callers can
  // tell an empty place from a nop.
  EXPECT_FALSE(ops()->read_rom(fx.sim, 0, 100, &out));  // never written
  EXPECT_TRUE(ops()->write_rom(fx.sim, 0, 4095, &word));
  EXPECT_TRUE(ops()->read_rom(fx.sim, 0, 4095, &out));
  EXPECT_EQ(out, 01234);
  EXPECT_FALSE(ops()->write_rom(fx.sim, 0, 4096, &word));
  EXPECT_FALSE(ops()->read_rom(fx.sim, 0, 4096, &out));
  EXPECT_FALSE(ops()->write_rom(fx.sim, 1, 0, &word));
  // 4095 exists in bank 0 by now, so this refusal is due to the bank alone.
  EXPECT_FALSE(ops()->read_rom(fx.sim, 1, 4095, &out));
  // 02000 needs eleven bits, and instruction words have ten, up to 01777.
  rom_word_t wide = 02000;  // wider than an instruction word
  EXPECT_FALSE(ops()->write_rom(fx.sim, 0, 5, &wide));
}

TEST_F(ClassicInterface, PageInformation) {
  // A pointer that isn't null, used just as a marker: the call must replace it with null. ram and
  // we start as true for the same reason.
  plugged_module_t* module = (plugged_module_t*)&fx;
  bool ram = true, we = true;
  EXPECT_TRUE(ops()->get_page_info(fx.sim, 1, 1, &module, &ram, &we));
  EXPECT_EQ(module, nullptr);
  EXPECT_FALSE(ram);
  EXPECT_FALSE(we);
  // The two refusals each push one number past 1 and leave the other in range, so both limits are
  // checked separately.
  EXPECT_FALSE(ops()->get_page_info(fx.sim, 2, 0, &module, &ram, &we));
  EXPECT_FALSE(ops()->get_page_info(fx.sim, 0, 2, &module, &ram, &we));
}

TEST_F(ClassicInterface, RamRegistersTravelAs56BitValues) {
  uint64_t value = 0x12345678901234, out = 0;
  ASSERT_TRUE(ops()->write_ram(fx.sim, 9, &value));
  // Element 0 holds the lowest digit and element 13 the highest, so the hexadecimal value reads
  // from the end of the array to its start. Fourteen digits of four bits make the 56.
  EXPECT_EQ(fx.cpu->ram[9][0], 4);
  EXPECT_EQ(fx.cpu->ram[9][13], 1);
  ASSERT_TRUE(ops()->read_ram(fx.sim, 9, &out));
  EXPECT_EQ(out, value);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ops()->write_ram(fx.sim, 10, &value));
  // Any nonzero value would do: it shows that a failed read stores 0 and doesn't leave the old
  // content behind.
  out = 7;
  EXPECT_FALSE(ops()->read_ram(fx.sim, 10, &out));
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "warning: classic_write_ram: address 10 out of range\n"
            "warning: classic_read_ram: address 10 out of range\n");
}

// With variant 0, a register is present when its address is below the limit. With the larger RAM
// the limit is 100, but only created ranges count: creating ten from 30 makes 30 to 39 present,
// with 40 and the uncreated 30 of the first check absent.
TEST_F(ClassicInterface, RamPresenceFollowsCreatedRegistersOnlyForVariantOne) {
  EXPECT_TRUE(ops()->get_ram_address_present(fx.sim, 9));
  EXPECT_FALSE(ops()->get_ram_address_present(fx.sim, 10));
  classic_fixture_close(&fx);
  // The old simulator is closed first; teardown then closes this second one.
  classic_fixture_open(&fx, CLASSIC_VARIANT_RAM100);
  EXPECT_EQ(ops()->get_max_ram_addr(fx.sim), 100);
  EXPECT_FALSE(ops()->get_ram_address_present(fx.sim, 30));
  ASSERT_TRUE(ops()->create_ram(fx.sim, 30, 10));
  EXPECT_TRUE(ops()->get_ram_address_present(fx.sim, 30));
  EXPECT_TRUE(ops()->get_ram_address_present(fx.sim, 39));
  EXPECT_FALSE(ops()->get_ram_address_present(fx.sim, 40));
  EXPECT_FALSE(ops()->get_ram_address_present(fx.sim, -1));
}

TEST_F(ClassicInterface, CreateRamBeyondTheRegistersIsRefused) {
  int before = ops()->get_max_ram_addr(fx.sim);
  // Registers 5 to 10 would end one past the last, so the whole request is refused. 0 to 9 at the
  // end of the test fits exactly.
  EXPECT_FALSE(ops()->create_ram(fx.sim, 5, 6));
  EXPECT_FALSE(ops()->create_ram(fx.sim, -1, 2));
  EXPECT_EQ(ops()->get_max_ram_addr(fx.sim), before);
  EXPECT_TRUE(ops()->create_ram(fx.sim, 0, 10));
}

// An address splits into one group bit, three rom bits and eight pc bits: 2048 + 768 + 17 gives 1,
// 3 and 17. Pending delayed selects must go, or the first jump after the change would still be
// steered by the old program flow.
TEST_F(ClassicInterface, SetPcSplitsTheAddressAndCancelsDelayedSelects) {
  fx.cpu->del_rom_flag = 1;
  fx.cpu->del_group_flag = 1;
  ops()->set_pc(fx.sim, 2048 + 3 * 256 + 17);
  EXPECT_EQ(fx.cpu->group, 1);
  EXPECT_EQ(fx.cpu->rom, 3);
  EXPECT_EQ(fx.cpu->pc, 17);
  EXPECT_EQ(fx.cpu->del_rom_flag, 0);
  EXPECT_EQ(fx.cpu->del_group_flag, 0);
}

// The inverse of the split above, with rows at the edges of a group: rom 7 with pc 0377 is 03777,
// and the next address, 04000, is group 1.
TEST_F(ClassicInterface, CodeAddressJoinsGroupRomAndPc) {
  struct row_t {
    uint8_t group, rom, pc;
    uint32_t address;
  } rows[] = {{0, 0, 0, 0}, {0, 7, 0377, 03777}, {1, 0, 0, 04000}, {1, 3, 17, 2048 + 3 * 256 + 17}};
  for (const row_t& r : rows) {
    fx.cpu->group = r.group;
    fx.cpu->rom = r.rom;
    fx.cpu->pc = r.pc;
    uint32_t address = 0;
    ASSERT_TRUE(ops()->code_address(fx.sim, &address));
    EXPECT_EQ(address, r.address);
    uint32_t current = 0;
    ASSERT_TRUE(sim_current_pc(fx.sim, &current));  // the breakpoint address is the same
    EXPECT_EQ(current, r.address);
  }
}

// Asks where a return (0060) or a jump through the key code (0320) will lead, without running it.
// The return address holds only eight bits, so the rom and group come from the current ones or
// from a pending delayed select: 2048 + 6 * 256 + 0123.
TEST_F(ClassicInterface, TransferTargetsOfComputedJumps) {
  uint32_t target = 0;
  fx.cpu->rom = 2;
  fx.cpu->ret_pc = 0123;
  ASSERT_TRUE(ops()->get_transfer_target(fx.sim, 0060, &target));
  EXPECT_EQ(target, 2u * 256 + 0123);
  fx.cpu->del_rom_flag = 1;  // the next jump uses the delayed rom and group
  fx.cpu->del_rom = 6;
  fx.cpu->del_group_flag = 1;
  fx.cpu->del_group = 1;
  ASSERT_TRUE(ops()->get_transfer_target(fx.sim, 0060, &target));
  EXPECT_EQ(target, 2048u + 6 * 256 + 0123);
  // The delayed selects set above still apply here: asking for a target doesn't use them up.
  ASSERT_TRUE(ops()->get_transfer_target(fx.sim, 0320, &target));
  EXPECT_EQ(target, 2048u + 6 * 256);  // no key yet: 0
  // 0001 is a jsb with its target in the word itself and 0000 is a nop. Neither is a computed
  // jump, so the call refuses both.
  EXPECT_FALSE(ops()->get_transfer_target(fx.sim, 0001, &target));
  EXPECT_FALSE(ops()->get_transfer_target(fx.sim, 0000, &target));
}

// Order matters, since registers are addressed by index. The first 22 are common to the variants,
// and the HP-65 ones follow from index 22, so a plain Classic checks only the front part.
const char* const register_names[29] = {
    "a",      "b",        "c",        "d",           "e",           "f",           "m",
    "p",      "carry",    "s",        "ext_flag",    "group",       "rom",         "pc",
    "ret_pc", "del_group_flag", "del_group", "del_rom_flag", "del_rom", "display_enable", "ram_addr",
    "key_buf", "hp65_flags", "hp65_length", "hp65_buffer", "hp65_offset", "hp65_busy", "hp65_end",
    "hp65_program",
};

TEST_F(ClassicInterface, RegisterTableOrder) {
  chip_t* chip = sim_find_chip(fx.sim, "CTC/ARC");
  ASSERT_EQ(chip, fx.cpu->chip);
  EXPECT_EQ(chip->descriptor->kind, CHIP_KIND_CLASSIC_CPU);
  ASSERT_EQ(sim_get_register_count(fx.sim, chip), 22);
  for (int i = 0; i < 22; i++) EXPECT_STREQ(sim_get_register_info(fx.sim, chip, i)->name, register_names[i]);
  // Indexes 9 and 10 are s and ext_flag, with 12 and 3 elements.
  EXPECT_EQ(sim_get_register_info(fx.sim, chip, 9)->element_count, 12);
  EXPECT_EQ(sim_get_register_info(fx.sim, chip, 10)->element_count, 3);

  classic_fixture_close(&fx);
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  // The earlier chip belonged to the closed simulator, so it is fetched again.
  chip = fx.cpu->chip;
  ASSERT_EQ(sim_get_register_count(fx.sim, chip), 29);
  for (int i = 0; i < 29; i++) EXPECT_STREQ(sim_get_register_info(fx.sim, chip, i)->name, register_names[i]);
  EXPECT_EQ(sim_get_register_info(fx.sim, chip, 28)->element_count, 103);
}

// Each direction is checked against the CPU structure, so an error made in the same way by the
// read and the write request can't cancel out.
TEST_F(ClassicInterface, RegistersReadAndWriteThroughRequests) {
  chip_t* chip = fx.cpu->chip;
  uint64_t v = 0x98765432109876;
  ASSERT_TRUE(sim_write_register(fx.sim, chip, sim_find_chip_register(fx.sim, chip, "c"), 0, &v));
  EXPECT_EQ(classic_get_reg(fx.cpu->c), v);
  uint64_t out = 0;
  fx.cpu->s[7] = 1;
  ASSERT_TRUE(sim_read_register(fx.sim, chip, sim_find_chip_register(fx.sim, chip, "s"), 7, &out));
  EXPECT_EQ(out, 1u);
  // With no key the buffer holds 256, one above the largest 8-bit code.
  EXPECT_EQ(cpu_get_register({fx.sim, chip}, "key_buf"), 256u);
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, chip, "rom", 0, 5));
  EXPECT_EQ(fx.cpu->rom, 5);
}

// A value the register takes and one it must refuse, for a given element.
struct setter_case_t {
  const char* name;
  int element;
  uint64_t good, bad;
};

// Where a register has several elements the last one is used, such as s 11 and hp65_program 102.
// key_buf takes 256 because that stands for no key. hp65_length appears twice to test both ends:
// 102 and 103 are accepted, 101 and 104 refused.
TEST(ClassicRegisterSetters, RefuseValuesWiderThanTheRegister) {
  const setter_case_t cases[] = {
      {"p", 0, 15, 16},          {"pc", 0, 255, 256},        {"rom", 0, 7, 8},
      {"group", 0, 1, 2},        {"ret_pc", 0, 255, 256},    {"del_rom", 0, 7, 8},
      {"del_group", 0, 1, 2},    {"ram_addr", 0, 99, 256},   {"key_buf", 0, 256, 512},
      {"s", 11, 1, 2},           {"ext_flag", 2, 1, 2},      {"carry", 0, 1, 2},
      {"hp65_length", 0, 103, 101}, {"hp65_length", 0, 102, 104}, {"hp65_buffer", 0, 63, 64},
      {"hp65_offset", 0, 63, 64}, {"hp65_busy", 0, 15, 16},  {"hp65_end", 0, 3, 4},
      {"hp65_program", 102, 63, 64}, {"hp65_flags", 7, 1, 2},
  };
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  chip_t* chip = fx.cpu->chip;
  for (const setter_case_t& t : cases) {
    int reg = sim_find_chip_register(fx.sim, chip, t.name);
    ASSERT_GE(reg, 0) << t.name;
    uint64_t v = t.good, out = 0;
    EXPECT_TRUE(sim_write_register(fx.sim, chip, reg, t.element, &v)) << t.name;
    // Comes after the good value on purpose: the read that follows shows that a refused write
    // leaves the register as it was.
    v = t.bad;
    EXPECT_FALSE(sim_write_register(fx.sim, chip, reg, t.element, &v)) << t.name << " " << t.bad;
    ASSERT_TRUE(sim_read_register(fx.sim, chip, reg, t.element, &out));
    EXPECT_EQ(out, t.good) << t.name;
  }
  classic_fixture_close(&fx);
}

}  // namespace
