// Classic instructions run one at a time from assembled programs.
#include <gtest/gtest.h>

#include <string>

#include "core/classic/testsupport/classic_asm.h"
#include "core/classic/testsupport/classic_fixture.h"

namespace {

// Gives each test a newly opened simulator built with variant 0. The table tests below also close
// and reopen it for each row, so carry, p or registers left by one row can't help the next one
// pass.
class ClassicOps : public ::testing::Test {
 protected:
  void SetUp() override { classic_fixture_open(&fx, 0); }
  void TearDown() override { classic_fixture_close(&fx); }
  // Loads one instruction at address 0 and runs it.
  void run_one(const char* text) {
    // A failed load ends only this helper, not the test that called it; the caller goes on to its
    // own checks, so the instruction text is printed here to show which one did not assemble.
    ASSERT_TRUE(classic_fixture_load(&fx, text)) << text;
    classic_fixture_run(&fx, 1);
  }
  classic_fixture_t fx{};
};

// One row: p and the registers A, B, C before the instruction, then the registers and carry
// expected after it. A register value holds one decimal digit per hex digit, so 0x5 + 0x7 gives
// 0x12, not 0xC. Registers that the instruction should leave alone are listed with their old value
// and are checked too.
struct arith_case_t {
  const char* text;
  int p;
  uint64_t a, b, c;
  uint64_t want_a, want_b, want_c;
  // For additions and subtractions this is the carry or borrow out of the field. For the "if"
  // instructions 1 means the condition is false: a = 5, c = 7 makes "if a >= c[w]" set carry, and
  // a = c = 7 leaves it clear. A borrow wraps within the field: 5 - 7 in field m gives 9999999998
  // in digits 12 to 3 with carry 1, and the digits outside stay 0.
  int want_carry;
};

// Registers are written digit 13 first, as on the display.
const arith_case_t arith_cases[] = {
    {"a + c -> c[w]", 0, 0x5, 0, 0x7, 0x5, 0, 0x12, 0},
    {"a + c -> c[w]", 0, 0x99999999999999, 0, 0x1, 0x99999999999999, 0, 0x0, 1},
    {"c + 1 -> c[x]", 0, 0, 0, 0x1999, 0, 0, 0x1000, 1},
    {"a - c -> c[m]", 0, 0x5000, 0, 0x7000, 0x5000, 0, 0x09999999998000, 1},
    {"0 - c -> c[w]", 0, 0, 0, 0x1, 0, 0, 0x99999999999999, 1},
    {"0 - c - 1 -> c[w]", 0, 0, 0, 0x0, 0, 0, 0x99999999999999, 1},
    {"0 - c - 1 -> c[x]", 0, 0, 0, 0x123, 0, 0, 0x876, 1},
    {"c - 1 -> c[wp]", 2, 0, 0, 0x5100, 0, 0, 0x5099, 0},
    {"a - 1 -> a[p]", 3, 0x0, 0, 0, 0x9000, 0, 0, 1},
    {"a + 1 -> a[s]", 0, 0x90000000000000, 0, 0, 0x00000000000000, 0, 0, 1},
    {"c + c -> c[w]", 0, 0, 0, 0x5, 0, 0, 0x10, 0},
    {"a + b -> a[ms]", 0, 0x01000000000000, 0x09000000000000, 0, 0x10000000000000, 0x09000000000000, 0, 0},
    {"a - b -> a[w]", 0, 0x10, 0x1, 0, 0x9, 0x1, 0, 0},
    {"a - c -> a[xs]", 0, 0x300, 0, 0x500, 0x800, 0, 0x500, 1},
    {"a + c -> a[w]", 0, 0x45, 0, 0x55, 0x100, 0, 0x55, 0},
    {"if a >= c[w]", 0, 0x5, 0, 0x7, 0x5, 0, 0x7, 1},
    {"if a >= c[w]", 0, 0x7, 0, 0x7, 0x7, 0, 0x7, 0},
    {"if a >= b[xs]", 0, 0x100, 0x200, 0, 0x100, 0x200, 0, 1},
    {"if b[w] = 0", 0, 0, 0x0, 0, 0, 0, 0, 0},
    {"if b[w] = 0", 0, 0, 0x10000000000000, 0, 0, 0x10000000000000, 0, 1},
    {"if c[m] >= 1", 0, 0, 0, 0x7, 0, 0, 0x7, 1},
    {"if c[x] >= 1", 0, 0, 0, 0x7, 0, 0, 0x7, 0},
    {"if c[s] = 0", 0, 0, 0, 0x10000000000000, 0, 0, 0x10000000000000, 1},
    {"if a[wp] >= 1", 1, 0x100, 0, 0, 0x100, 0, 0, 1},
    {"shift left a[w]", 0, 0x00000000000123, 0, 0, 0x1230, 0, 0, 0},
    {"shift left a[w]", 0, 0x12345678901234, 0, 0, 0x23456789012340, 0, 0, 0},
    {"shift right c[x]", 0, 0, 0, 0x4123, 0, 0, 0x4012, 0},
    {"shift right b[w]", 0, 0, 0x12345678901234, 0, 0, 0x01234567890123, 0, 0},
    {"shift right a[m]", 0, 0x10000000001010, 0, 0, 0x10000000000010, 0, 0, 0},
    {"a exchange b[m]", 0, 0x11111111111111, 0x22222222222222, 0, 0x12222222222111, 0x21111111111222, 0, 0},
    {"b exchange c[w]", 0, 0, 0x1, 0x2, 0, 0x2, 0x1, 0},
    {"a exchange c[s]", 0, 0x10000000000001, 0, 0x20000000000002, 0x20000000000001, 0, 0x10000000000002, 0},
    {"c -> a[w]", 0, 0x1, 0, 0x2, 0x2, 0, 0x2, 0},
    {"a -> b[x]", 0, 0x4321, 0x5555, 0, 0x4321, 0x5321, 0, 0},
    {"b -> c[ms]", 0, 0, 0x12345678901234, 0, 0, 0x12345678901234, 0x12345678901000, 0},
    {"0 -> a[w]", 0, 0x12, 0, 0, 0, 0, 0, 0},
    {"0 -> b[s]", 0, 0, 0x90000000000009, 0, 0, 0x00000000000009, 0, 0},
    {"0 -> c[xs]", 0, 0, 0, 0x999, 0, 0, 0x099, 0},
    // Field p with p >= 14 selects no digit; wp then means the whole word.
    {"c + 1 -> c[p]", 14, 0, 0, 0x5, 0, 0, 0x5, 1},
    {"0 -> c[wp]", 15, 0, 0, 0x12345678901234, 0, 0, 0, 0},
};

TEST_F(ClassicOps, ArithmeticTable) {
  for (const arith_case_t& t : arith_cases) {
    // SetUp has already opened the fixture, so it has to be closed before it is opened again. The
    // cpu pointer is read from fx after that, since one taken before the close would belong to the
    // old simulator.
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    classic_state_t* cpu = fx.cpu;
    cpu->p = (uint8_t)t.p;
    classic_set_reg(cpu->a, t.a);
    classic_set_reg(cpu->b, t.b);
    classic_set_reg(cpu->c, t.c);
    // Only one stdout capture can be active at a time, so each row must fetch its output before
    // the next row starts a new capture.
    testing::internal::CaptureStdout();
    run_one(t.text);
    std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(t.text);
    EXPECT_EQ(classic_get_reg(cpu->a), t.want_a);
    EXPECT_EQ(classic_get_reg(cpu->b), t.want_b);
    EXPECT_EQ(classic_get_reg(cpu->c), t.want_c);
    EXPECT_EQ(cpu->carry, t.want_carry);
    // The instruction sits at address 0, so one step leaves pc at 1, for the "if" instructions as
    // well: they only set carry and never skip.
    EXPECT_EQ(cpu->pc, 1);
    // Only rows with p at 14 or 15 may print, and the rest must be silent. With p = 14, "c + 1 ->
    // c[p]" has no digit to add to, so C stays 5 and the added 1 comes out as carry.
    if (t.p >= 14)
      EXPECT_EQ(out, "Warning! p >= WSIZE at 00000\n");
    else
      EXPECT_EQ(out, "");
  }
}

// One row for the status bits and the pointer. Bit i of the mask stands for s[i], so 0x020 is s5
// alone, 0x800 is s11 and 0xFDF is every bit but s5.
struct status_case_t {
  const char* text;
  int p;
  unsigned s;  // status bits in
  int want_p;
  unsigned want_s;
  int want_carry;
};

// As in the arithmetic table, carry 1 after an "if" means the condition is false. The pointer
// counts modulo 16 and not modulo the 14 digits: 0 - 1 gives 15, 15 + 1 gives 0, and 13 + 1 gives
// 14.
const status_case_t status_cases[] = {
    {"1 -> s5", 0, 0x000, 0, 0x020, 0},
    {"1 -> s11", 0, 0x000, 0, 0x800, 0},
    {"0 -> s5", 0, 0xFFF, 0, 0xFDF, 0},
    {"if s5 = 0", 0, 0x020, 0, 0x020, 1},
    {"if s5 = 0", 0, 0xFDF, 0, 0xFDF, 0},
    {"clear status", 0, 0xFFF, 0, 0x000, 0},
    {"7 -> p", 0, 0, 7, 0, 0},
    {"15 -> p", 0, 0, 15, 0, 0},
    {"if p # 7", 7, 0, 7, 0, 1},
    {"if p # 7", 6, 0, 6, 0, 0},
    {"p - 1 -> p", 0, 0, 15, 0, 0},
    {"p + 1 -> p", 15, 0, 0, 0, 0},
    {"p + 1 -> p", 13, 0, 14, 0, 0},
};

TEST_F(ClassicOps, StatusAndPointerTable) {
  for (const status_case_t& t : status_cases) {
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    classic_state_t* cpu = fx.cpu;
    cpu->p = (uint8_t)t.p;
    // Spreads the mask over the twelve status bytes; the loop after the run packs them again, so
    // one comparison also catches a change in a bit that the instruction does not name.
    for (int i = 0; i < 12; i++) cpu->s[i] = (t.s >> i) & 1;
    run_one(t.text);
    SCOPED_TRACE(t.text);
    unsigned s = 0;
    for (int i = 0; i < 12; i++) s |= (unsigned)cpu->s[i] << i;
    EXPECT_EQ(cpu->p, t.want_p);
    EXPECT_EQ(s, t.want_s);
    EXPECT_EQ(cpu->carry, t.want_carry);
  }
}

// The instruction word has room for status numbers up to 15, but there are only twelve bits, s0 to
// s11. Numbers 12 to 15 must print the message and leave the bits and carry as they were.
TEST_F(ClassicOps, StatusNumbersAboveElevenOnlyReport) {
  for (const char* text : {"1 -> s12", "0 -> s13", "if s15 = 0"}) {
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    // All bits start at 1 so that a stray clear by "0 -> s13" would show.
    for (int i = 0; i < 12; i++) fx.cpu->s[i] = 1;
    testing::internal::CaptureStdout();
    run_one(text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "stat >= SSIZE at 00000\n") << text;
    for (int i = 0; i < 12; i++) EXPECT_EQ(fx.cpu->s[i], 1) << text;
    EXPECT_EQ(fx.cpu->carry, 0) << text;
  }
}

TEST_F(ClassicOps, LoadConstantWalksPointerDown) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "1 -> p\n"
                                   "load constant 3\n"
                                   "load constant 9\n"
                                   "load constant 7\n"
                                   "load constant 5\n"));
  classic_set_reg(fx.cpu->c, 0x12345678901234);
  // Runs "1 -> p" and two loads. The 3 goes to digit 1, which already held 3, and the 9 replaces
  // the 4 in digit 0, so the value ends in 39. Each load then lowers p by one.
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x12345678901239);
  EXPECT_EQ(fx.cpu->p, 15);  // p = 0 wrapped to 15
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x12345678901239);  // p > 13: no digit
  EXPECT_EQ(fx.cpu->p, 14);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x12345678901239);
  EXPECT_EQ(fx.cpu->p, 13);
  // Each instruction counts as one cycle, also the two loads that had no digit to write.
  EXPECT_EQ(fx.sim->cycle_count, 5u);
}

// Each register is given by a single digit, different for each register before the move, so a
// wrong source shows up as that register's number.
struct move_case_t {
  const char* text;
  uint64_t a, b, c, d, e, f, m;  // after; before: a=1 b=7 c=2 d=3 e=4 f=5 m=6
};

// The stack order is C, D, E, F. "c -> stack" pushes, so the old F (5) is lost; "stack -> a" pops
// D into A and leaves F as it was, so 5 then stands in both E and F. "down rotate" loses nothing:
// the old C (2) ends in F.
const move_case_t move_cases[] = {
    {"c -> stack", 1, 7, 2, 2, 3, 4, 6},
    {"stack -> a", 3, 7, 2, 4, 5, 5, 6},
    {"down rotate", 1, 7, 3, 4, 5, 2, 6},
    {"c exchange m", 1, 7, 6, 3, 4, 5, 2},
    {"m -> c", 1, 7, 6, 3, 4, 5, 6},
    {"clear registers", 0, 0, 0, 0, 0, 0, 0},
};

TEST_F(ClassicOps, RegisterMoveTable) {
  for (const move_case_t& t : move_cases) {
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    classic_state_t* cpu = fx.cpu;
    uint8_t* regs[] = {cpu->a, cpu->b, cpu->c, cpu->d, cpu->e, cpu->f, cpu->m};
    const uint64_t before[] = {1, 7, 2, 3, 4, 5, 6};
    // The factor puts the digit in both digit 13 and digit 0: 7 becomes 0x70000000000007. A move
    // that copied only part of the word would fail at one of the two ends.
    for (int i = 0; i < 7; i++) classic_set_reg(regs[i], before[i] * 0x10000000000001);
    run_one(t.text);
    const uint64_t after[] = {t.a, t.b, t.c, t.d, t.e, t.f, t.m};
    for (int i = 0; i < 7; i++)
      EXPECT_EQ(classic_get_reg(regs[i]), after[i] * 0x10000000000001) << t.text << " register " << "abcdefm"[i];
  }
}

// A jump is taken when the instruction just before it left carry clear. "go to" and "if no carry
// go to" assemble to the same word, so a plain "go to" is unconditional only after an instruction
// that leaves carry at 0.
TEST_F(ClassicOps, CarryOfOneInstructionSteersTheNextGoTo) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "      c + 1 -> c[w]\n"      // 0: no carry
                                   "      if no carry go to a\n"  // 1: taken
                                   "      nop\n"
                                   "a:    c - 1 -> c[w]\n"       // 3
                                   "      c - 1 -> c[w]\n"       // 4: borrow
                                   "      if no carry go to 0\n"  // 5: not taken
                                   "      go to 0\n"))            // 6: carry of a go to is 0
      ;
  // C goes from 0 to 1 without a carry, so the jump at 1 skips the nop.
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->pc, 3);
  // C drops to 0 at address 3 and borrows at address 4, which makes it all nines and keeps the
  // jump at 5 from being taken.
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(fx.cpu->pc, 6);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x99999999999999);
  // The jump at 5 used up the carry although it was not taken, so the one at 6 is taken.
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->pc, 0);
}

TEST_F(ClassicOps, SubroutineCallAndReturn) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "      jsb sub\n"
                                   "      nop\n"
                                   ".org 0200\n"
                                   "sub:  return\n"));
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->pc, 0200);
  // The return address is that of the word after the jsb, so the return lands on the nop.
  EXPECT_EQ(fx.cpu->ret_pc, 1);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->pc, 1);
}

TEST_F(ClassicOps, SelectRomTakesEffectAtOnce) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   ".org 0010\n"
                                   "select rom 2\n"
                                   ".org 01011\n"
                                   "0 -> a[w]\n"));
  // Loading only fills ROM and does not move pc, so the test places pc on the instruction itself.
  fx.cpu->pc = 010;
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->rom, 2);
  // Only the ROM number changes; pc still advances by one. The next word therefore comes from
  // 01011 octal, which is 2 * 256 + 9: ROM 2, address 011.
  EXPECT_EQ(fx.cpu->pc, 011);
}

TEST_F(ClassicOps, DelayedRomAppliesAfterTheFollowingJump) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "delayed rom 3\n"
                                   "jsb 0123\n"
                                   ".org 01523\n"  // rom 3, address 0123
                                   "return\n"));
  // The select is only noted at first: del_rom_flag is set while rom stays 0, so the jsb is still
  // fetched from ROM 0.
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->rom, 0);
  EXPECT_EQ(fx.cpu->del_rom_flag, 1);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->rom, 3);
  EXPECT_EQ(fx.cpu->pc, 0123);
  EXPECT_EQ(fx.cpu->del_rom_flag, 0);
  classic_fixture_run(&fx, 1);  // the return stays in rom 3
  EXPECT_EQ(fx.cpu->rom, 3);
  // The return restores only the address within a ROM. The jsb was at address 1 of ROM 0, but the
  // return goes to address 2 of ROM 3.
  EXPECT_EQ(fx.cpu->pc, 2);
}

// A group holds 2048 words, so 04040 octal is group 1, ROM 0, address 040. The first pair of
// instructions jumps there, and the second pair, fetched from group 1, jumps back to group 0.
TEST_F(ClassicOps, DelayedGroupAppliesAfterTheFollowingJump) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "delayed group 1\n"
                                   "go to 040\n"
                                   ".org 04040\n"
                                   "delayed group 0\n"
                                   "go to 050\n"));
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->group, 1);
  EXPECT_EQ(fx.cpu->pc, 040);
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->group, 0);
  EXPECT_EQ(fx.cpu->pc, 050);
}

TEST_F(ClassicOps, DataRegisters) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "c -> data address\n"
                                   "c -> data\n"
                                   "0 -> c[w]\n"
                                   "data -> c\n"
                                   ".word 0370\n"));  // another encoding of data -> c
  // The same value is address and data: digit 12 selects register 7, and then the whole of C is
  // stored in it.
  classic_set_reg(fx.cpu->c, 0x07000000000042);  // C[12] = 7
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(fx.cpu->ram_addr, 7);
  EXPECT_EQ(classic_get_reg(fx.cpu->ram[7]), 0x07000000000042u);
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x07000000000042u);
  // Clears C again, so the value can only come back through the second encoding.
  classic_set_reg(fx.cpu->c, 0);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x07000000000042u);
}

// All three instructions run and each prints its own message, so a bad address is kept and is
// checked again at each access.
TEST_F(ClassicOps, DataAddressOutOfRangeReportsAndLoadsZero) {
  ASSERT_TRUE(classic_fixture_load(&fx,
                                   "c -> data address\n"
                                   "c -> data\n"
                                   "data -> c\n"));
  classic_set_reg(fx.cpu->c, 0x0C000000000042);  // C[12] = 12: beyond 10 registers
  testing::internal::CaptureStdout();
  classic_fixture_run(&fx, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "c -> ram addr: address 12 out of range\n"
            "c -> data: address 12 out of range\n"
            "data -> c: address 12 out of range, loading 0\n");
  EXPECT_EQ(classic_get_reg(fx.cpu->c), 0u);
  // No existing register may have taken the value, for instance through an address reduced to fit.
  for (int i = 0; i < fx.cpu->ram_count; i++) EXPECT_EQ(classic_get_reg(fx.cpu->ram[i]), 0u);
}

// Opens and closes its own fixture because ClassicOps is fixed to variant 0.
TEST(ClassicRam100, TwoDigitDataAddressWhenDigitZeroIsSet) {
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_RAM100);
  EXPECT_EQ(fx.cpu->ram_max, 100);
  ASSERT_TRUE(classic_fixture_load(&fx, "c -> data address\nc -> data address\n"));
  classic_set_reg(fx.cpu->c, 0x03500000000001);  // C[12] = 3, C[11] = 5, C[0] = 1
  classic_fixture_run(&fx, 1);
  // With C[0] not 0 the two digits are joined in base 16, so 3 and 5 give 53, not 35. With C[0] =
  // 0 only C[12] counts, and the address is 3.
  EXPECT_EQ(fx.cpu->ram_addr, 16 * 3 + 5);
  classic_set_reg(fx.cpu->c, 0x03500000000000);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(fx.cpu->ram_addr, 3);
  classic_fixture_close(&fx);
}

TEST_F(ClassicOps, IllegalOpcodesReportAndChangeNothing) {
  // Legality depends on the variant: 0200 is the word for "memory insert", which the HP-65 tests
  // run, but here it is illegal.
  for (int word : {0010, 0120, 0040, 01000 | 0034, 0160, 0200}) {
    classic_fixture_close(&fx);
    classic_fixture_open(&fx, 0);
    classic_set_reg(fx.cpu->c, 0x5);
    // The number is written in decimal, which the assembler also reads, since only a leading 0
    // marks octal: 0120 becomes ".word 80". The expected message has it in octal again.
    std::string src = ".word " + std::to_string(word) + "\n";
    testing::internal::CaptureStdout();
    run_one(src.c_str());
    char want[64];
    snprintf(want, sizeof want, "illegal opcode %04o at 00000\n", (unsigned)word);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    EXPECT_EQ(classic_get_reg(fx.cpu->c), 0x5u);
    EXPECT_EQ(fx.cpu->pc, 1);
  }
}

TEST_F(ClassicOps, NopAndRomAddressToBufferDoNothing) {
  ASSERT_TRUE(classic_fixture_load(&fx, "nop\nrom address -> buffer\n"));
  testing::internal::CaptureStdout();
  classic_fixture_run(&fx, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(fx.cpu->pc, 2);
  // Both still take a cycle each and advance pc.
  EXPECT_EQ(fx.sim->cycle_count, 2u);
}

TEST_F(ClassicOps, PcWrapsWithinTheRom) {
  ASSERT_TRUE(classic_fixture_load(&fx, ".org 01377\nnop\n"));  // rom 3, address 0377
  fx.cpu->rom = 3;
  fx.cpu->pc = 0377;
  classic_fixture_run(&fx, 1);
  // pc has eight bits, so 0377 + 1 gives 0 with no carry into the ROM number: the next word is the
  // first of ROM 3, not of ROM 4.
  EXPECT_EQ(fx.cpu->pc, 0);
  EXPECT_EQ(fx.cpu->rom, 3);
}

}  // namespace
