// The Nut's data registers and peripheral bus, and the RAM and register
// access that editors and state files use.
#include <gtest/gtest.h>

#include <vector>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Each test gets its own Coconut simulator with sixteen data registers, 0x40 to 0x4F. Addresses
// outside that block are absent, which the stray-access and peripheral tests depend on, so
// widening the block would change what they see.
class NutBus : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    ASSERT_TRUE(sim->ops->create_ram(sim, 0x40, 0x10));
  }
  void TearDown() override { sim_quit(sim); }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
};

// The count given to nut_test_run is in instructions, not words: a two-word ldi counts once. The
// first six steps therefore end with c=0 w, which wipes C so that the later 0x123 can have come
// from the register alone.
TEST_F(NutBus, RegisterWriteAndReadThroughTheSelectedAddress) {
  // sel ram 0x40; reg=c 5 writes register 0x45; c=data reads it back as it stands.
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        ldi 0x40
        sel ram
        ldi 0x123
        reg=c 5
        c=0 w
        c=data
        c=reg 6
  )"));
  nut_test_run(sim, 6);
  // reg=c 5 leaves its register selected: the low digit of 0x40 becomes 5, and the following
  // c=data reads 0x45 without a new sel ram.
  EXPECT_EQ(cpu->ram_addr, 0x45);
  EXPECT_EQ(nut_test_digits(cpu->ram[0x45]), 0x123u);
  nut_test_run(sim, 1);
  EXPECT_EQ(nut_test_digits(cpu->c), 0x123u);
  nut_test_run(sim, 1);
  // c=reg 6 moves the selection again. Register 0x46 was not written, so its zero replaces the
  // 0x123 in C.
  EXPECT_EQ(cpu->ram_addr, 0x46);
  EXPECT_EQ(nut_test_digits(cpu->c), 0u);
}

TEST_F(NutBus, AbsentRegisterReadsZeroWithAStrayWarning) {
  // C holds 7 before the read, so a zero afterwards shows that reading an absent register
  // overwrites C and does not leave it alone.
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x200; sel ram; ldi 7; c=data; reg=c 1"));
  nut_test_run(sim, 4);
  testing::internal::CaptureStdout();
  // These two steps are the read and then a write to another absent register. The captured text
  // holds one line, so the stray write passes silently.
  nut_test_run(sim, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "warning: stray read RAM 200 PF 00 reg 0\n");
  EXPECT_EQ(nut_test_digits(cpu->c), 0u);
}

// Log of handler calls, as kind plus register: 0x100 for a read, 0x200 for a write, 0x300 for a
// data write. It is global because the handlers are plain functions, so a test must clear it
// before it attaches them.
std::vector<int> pf_calls;

bool pf_read(chip_t* cpu_chip, int reg, int pf_addr) {
  nut_cpu_t* c = (nut_cpu_t*)cpu_chip->data;
  // Leaves a mark in the lowest digit of C, so a test can tell a value given by the peripheral
  // from one given by a data register.
  c->c[0] = 9;
  pf_calls.push_back(0x100 | reg);
  return true;
}
bool pf_write(chip_t* cpu_chip, int reg, int pf_addr) {
  pf_calls.push_back(0x200 | reg);
  return true;
}
bool pf_data(chip_t* cpu_chip, int reg, int pf_addr) {
  pf_calls.push_back(0x300 | reg);
  return true;
}

TEST_F(NutBus, PeripheralHandlersTakeAccessesOfTheSelectedAddress) {
  pf_calls.clear();
  ASSERT_TRUE(nut_pf_attach(cpu, 0xFB, pf_read, pf_write, pf_data));
  // Peripheral addresses end at 255; 256 is refused with otherwise valid handlers.
  EXPECT_FALSE(nut_pf_attach(cpu, 256, pf_read, pf_write, pf_data));
  // Register 0x200 is absent: the peripheral alone answers, without warnings.
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        ldi 0x0FB
        sel pfad
        ldi 0x200
        sel ram
        c=reg 3
        reg=c 4
        data=c
  )"));
  testing::internal::CaptureStdout();
  nut_test_run(sim, 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(cpu->pf_addr, 0xFB);
  // Calls arrive in program order. The first two carry the instruction's register number, 3 and 4;
  // data=c has no such number, and its handler receives 0xFB, the selected peripheral address.
  EXPECT_EQ((std::vector<int>{0x103, 0x204, 0x3FB}), pf_calls);
}

// Peripheral 0xFB and data register 0x42 both answer here. The first five steps only select the
// two addresses, so the captured text comes from the write and the read alone.
TEST_F(NutBus, PeripheralAndPresentRegisterConflict) {
  pf_calls.clear();
  nut_pf_attach(cpu, 0xFB, pf_read, pf_write, pf_data);
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x0FB; sel pfad; ldi 0x40; sel ram; reg=c 2; c=reg 2"));
  nut_test_run(sim, 5);
  testing::internal::CaptureStdout();
  nut_test_run(sim, 2);
  // The warnings give RAM 042, not the 040 that was selected, because the register number has
  // replaced the low digit by the time they are printed.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "warning: conflicting write RAM 042 PF fb reg 2\nwarning: conflicting read RAM 042 PF fb reg 2\n");
  // The register still takes the write and gives the read.
  EXPECT_EQ(nut_test_digits(cpu->ram[0x42]), 0x40u);
  // pf_read put 9 in the lowest digit; had that survived, C would read 0x49. The register's value
  // has the last word.
  EXPECT_EQ(nut_test_digits(cpu->c), 0x40u);
}

// Answers with the low digit of the register's address, so 0x47 reads as 7, a value that storage
// does not hold.
void hook_read(sim_t*, nut_cpu_t*, int reg, uint8_t* digits) { digits[0] = (uint8_t)(reg & 15); }
std::vector<int> hook_writes;
// Packs the address and the lowest digit into one number: register 0x47 written with 5 is logged
// as 0x47 << 4 | 5 = 0x475.
void hook_write(sim_t*, nut_cpu_t* c, int reg, const uint8_t* digits) { hook_writes.push_back(reg << 4 | digits[0]); }

TEST_F(NutBus, DataRegisterHooksReplaceStorage) {
  hook_writes.clear();
  ASSERT_TRUE(nut_ram_hook(cpu, 0x47, hook_read, hook_write));
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 0x40; sel ram; ldi 5; reg=c 7; c=0 w; c=reg 7"));
  nut_test_run(sim, 7);
  EXPECT_EQ(hook_writes, std::vector<int>{0x475});
  // The storage behind the hooked register stays zero: the write went to the hook alone, and the 7
  // in C below comes from hook_read.
  EXPECT_EQ(nut_test_digits(cpu->ram[0x47]), 0u);
  EXPECT_EQ(nut_test_digits(cpu->c), 7u);
}

int pf_words[4];
int pf_word_count;
// Counts words past the fourth without storing them, so a mode that fails to end shows up as a
// wrong count and not as a write beyond the array. The true result is what a flag test delivers as
// the carry.
bool pf_instr(sim_t*, int word) {
  if (pf_word_count < 4) pf_words[pf_word_count] = word;
  pf_word_count++;
  return true;
}

// The words at 2 and 3 have bit 0 clear and keep the mode going; 0x0C3 at 4 has it set, so normal
// decoding resumes at 5.
TEST_F(NutBus, PeripheralModeLastsUntilAWordWithBitZero) {
  pf_word_count = 0;
  ASSERT_TRUE(nut_pf_instr_attach(cpu, 9, pf_instr));
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        selpf 9
        .word 0x040
        .word 0x080
        .word 0x0C3  // flag test; bit 0 ends the mode
  after: ?c goto pass
  fail: goto fail
  pass: goto pass
  )"));
  nut_test_run(sim, 1);
  sim->ops->execute_instruction(sim);  // selpf and its three words
  EXPECT_EQ(cpu->pc, 5);
  EXPECT_EQ(cpu->inst_state, NUT_INST_NORMAL);
  ASSERT_EQ(pf_word_count, 3);
  EXPECT_EQ(pf_words[0], 0x040);
  EXPECT_EQ(pf_words[2], 0x0C3);
  // With the carry set, the jump at 5 goes to pass at 7. Without it the program would loop at 6
  // until the step limit runs out.
  EXPECT_TRUE(nut_test_run_to(sim, 7, 5));  // the flag test's result is the carry
}

TEST_F(NutBus, RamAccessBeyondTheLastRegisterFails) {
  // Fourteen digits fill a whole register, so the round trip checks the top digit too.
  uint64_t v = 0x12345678901234;
  EXPECT_TRUE(sim->ops->write_ram(sim, 0x4F, &v));
  uint64_t back = 0;
  EXPECT_TRUE(sim->ops->read_ram(sim, 0x4F, &back));
  EXPECT_EQ(back, v);
  // One below zero, the neighbours on both sides of the created block, the first address past the
  // 1024 possible ones, and one far beyond. The unchecked read must refuse them as well.
  for (int address : {-1, 0x3F, 0x50, 1024, 5000}) {
    EXPECT_FALSE(sim->ops->read_ram(sim, address, &back)) << address;
    EXPECT_FALSE(sim->ops->write_ram(sim, address, &v)) << address;
    EXPECT_FALSE(sim_read_unchecked_ram(sim, address, &back)) << address;
  }
  // 1020 + 5 = 1025 runs one register past the end, so the request is refused as a whole.
  EXPECT_FALSE(sim->ops->create_ram(sim, 1020, 5));
  EXPECT_FALSE(sim->ops->create_ram(sim, -1, 2));
}

// These registers index arrays inside the simulator, so a value loaded from outside must be
// checked on entry. The highest legal value is accepted, and the next one is refused.
TEST_F(NutBus, IndexRegistersRefuseValuesPastTheirTables) {
  struct bound_t {
    const char* name;
    uint64_t highest;
  };
  const bound_t bounds[] = {{"p", 13}, {"q", 13}, {"ram_addr", 1023}, {"selpf", 15}, {"active_bank", 4}};
  chip_t* chip = sim->first_chip;
  for (const bound_t& b : bounds) {
    int reg = sim_find_chip_register(sim, chip, b.name);
    ASSERT_GE(reg, 0) << b.name;
    uint64_t value = b.highest;
    EXPECT_TRUE(sim_write_register(sim, chip, reg, 0, &value)) << b.name;
    value = b.highest + 1;
    EXPECT_FALSE(sim_write_register(sim, chip, reg, 0, &value)) << b.name;
    // A refused write must leave the earlier value in place, not clip or clear it.
    uint64_t back = 0;
    EXPECT_TRUE(sim_read_register(sim, chip, reg, 0, &back));
    EXPECT_EQ(back, b.highest) << b.name;
  }
}

// The order of the table matters as well as the names: the writes below address c, s and stack by
// their positions 2, 10 and 12. A new register means changing both the count and the list.
TEST_F(NutBus, RegisterTableNamesAndDigitRegisters) {
  chip_t* chip = sim->first_chip;
  EXPECT_STREQ(chip->descriptor->name, "Nut");
  EXPECT_EQ(sim_get_register_count(sim, chip), 33);
  const char* names[] = {"a", "b", "c", "m", "n", "g", "p", "q", "q_sel", "fo", "s", "pc", "stack", "decimal",
                         "carry", "awake", "key_down", "held_keys", "min_clrkey", "kb_state", "key_buf",
                         "kb_debounce", "prev_carry", "xq_nop_return", "inst_state", "first_word", "cxisa_addr",
                         "pf_addr", "ram_addr", "active_bank", "ce_pause_cycles", "selpf", "ext_flag"};
  for (int i = 0; i < 33; i++) EXPECT_STREQ(sim_get_register_info(sim, chip, i)->name, names[i]);
  // Fourteen different digits show the order of storage: the lowest digit, E, lands in element 0
  // and the highest, 1, in element 13.
  uint64_t value = 0x123456789ABCDE;
  ASSERT_TRUE(sim_write_register(sim, chip, 2, 0, &value));
  EXPECT_EQ(cpu->c[0], 0xE);
  EXPECT_EQ(cpu->c[13], 0x1);
  // Bits 13 and 0 are set, the two ends of the fourteen status flags.
  value = 0x2001;
  ASSERT_TRUE(sim_write_register(sim, chip, 10, 0, &value));  // s: one bit per status
  EXPECT_EQ(cpu->s[0], 1);
  EXPECT_EQ(cpu->s[13], 1);
  value = 0xABCD;
  ASSERT_TRUE(sim_write_register(sim, chip, 12, 2, &value));  // stack element 2
  EXPECT_EQ(cpu->stack[2], 0xABCD);
  uint64_t got = 0;
  EXPECT_TRUE(cpu_get_nut_register(sim, "stack", &got));
}

}  // namespace
