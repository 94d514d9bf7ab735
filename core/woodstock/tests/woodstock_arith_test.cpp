// Type-10 words: arithmetic, copies, shifts and tests on the fields.
#include <gtest/gtest.h>

#include "core/woodstock/testsupport/woodstock_fixture.h"

namespace {

struct arith_case_t {
  const char* text;
  int decimal;
  int p;
  uint64_t a, b, c;
  uint64_t want_a, want_b, want_c;
  int want_carry;
};

// Registers are written digit 13 first, as on the display.
const arith_case_t arith_cases[] = {
    {"a + c -> c[w]", 1, 0, 0x5, 0, 0x7, 0x5, 0, 0x12, 0},
    {"a + c -> c[w]", 1, 0, 0x99999999999999, 0, 0x1, 0x99999999999999, 0, 0x0, 1},
    {"c + 1 -> c[x]", 1, 0, 0, 0, 0x1999, 0, 0, 0x1000, 1},
    {"a - c -> c[m]", 1, 0, 0x5000, 0, 0x7000, 0x5000, 0, 0x09999999998000, 1},
    {"0 - c -> c[w]", 1, 0, 0, 0, 0x1, 0, 0, 0x99999999999999, 1},
    {"0 - c - 1 -> c[w]", 1, 0, 0, 0, 0x0, 0, 0, 0x99999999999999, 1},
    {"0 - c - 1 -> c[x]", 1, 0, 0, 0, 0x123, 0, 0, 0x876, 1},
    {"c - 1 -> c[wp]", 1, 2, 0, 0, 0x5100, 0, 0, 0x5099, 0},
    {"a - 1 -> a[p]", 1, 3, 0x0, 0, 0, 0x9000, 0, 0, 1},
    {"a + 1 -> a[s]", 1, 0, 0x90000000000000, 0, 0, 0x0, 0, 0, 1},
    {"c + c -> c[w]", 1, 0, 0, 0, 0x5, 0, 0, 0x10, 0},
    {"a + b -> a[ms]", 1, 0, 0x01000000000000, 0x09000000000000, 0, 0x10000000000000, 0x09000000000000, 0, 0},
    {"a - b -> a[w]", 1, 0, 0x10, 0x1, 0, 0x9, 0x1, 0, 0},
    {"a - c -> a[xs]", 1, 0, 0x300, 0, 0x500, 0x800, 0, 0x500, 1},
    {"a + c -> a[w]", 1, 0, 0x45, 0, 0x55, 0x100, 0, 0x55, 0},
    // Binary arithmetic.
    {"a + c -> a[w]", 0, 0, 0x9, 0, 0x1, 0xA, 0, 0x1, 0},
    {"c + 1 -> c[w]", 0, 0, 0, 0, 0xFFFFFFFFFFFFFF, 0, 0, 0x0, 1},
    {"a - 1 -> a[x]", 0, 0, 0x000, 0, 0, 0xFFF, 0, 0, 1},
    {"a - c -> c[x]", 0, 0, 0x10, 0, 0x1, 0x10, 0, 0xF, 0},
    // Digits above 9 follow the decimal formulas.
    {"a + c -> c[p]", 1, 0, 0xF, 0, 0x9, 0xF, 0, 0xE, 1},
    // Tests: the carry is set when the condition is false.
    {"if a >= c[w]", 1, 0, 0x5, 0, 0x7, 0x5, 0, 0x7, 1},
    {"if a >= c[w]", 1, 0, 0x7, 0, 0x7, 0x7, 0, 0x7, 0},
    {"if a >= b[xs]", 1, 0, 0x100, 0x200, 0, 0x100, 0x200, 0, 1},
    {"if b[w] = 0", 1, 0, 0, 0x0, 0, 0, 0, 0, 0},
    {"if b[w] = 0", 1, 0, 0, 0x10000000000000, 0, 0, 0x10000000000000, 0, 1},
    {"if c[m] # 0", 1, 0, 0, 0, 0x7, 0, 0, 0x7, 1},
    {"if c[x] # 0", 1, 0, 0, 0, 0x7, 0, 0, 0x7, 0},
    {"if a[wp] # 0", 1, 1, 0x100, 0, 0, 0x100, 0, 0, 1},
    {"if c[s] = 0", 1, 0, 0, 0, 0x10000000000000, 0, 0, 0x10000000000000, 1},
    // Shifts, exchanges, copies and clears.
    {"shift left a[w]", 1, 0, 0x00000000000123, 0, 0, 0x1230, 0, 0, 0},
    {"shift left a[w]", 1, 0, 0x12345678901234, 0, 0, 0x23456789012340, 0, 0, 0},
    {"shift right c[x]", 1, 0, 0, 0, 0x4123, 0, 0, 0x4012, 0},
    {"shift right b[w]", 1, 0, 0, 0x12345678901234, 0, 0, 0x01234567890123, 0, 0},
    {"shift right a[m]", 1, 0, 0x10000000001010, 0, 0, 0x10000000000010, 0, 0, 0},
    {"a exchange b[m]", 1, 0, 0x11111111111111, 0x22222222222222, 0, 0x12222222222111, 0x21111111111222, 0, 0},
    {"b exchange c[w]", 1, 0, 0, 0x1, 0x2, 0, 0x2, 0x1, 0},
    {"a exchange c[s]", 1, 0, 0x10000000000001, 0, 0x20000000000002, 0x20000000000001, 0, 0x10000000000002, 0},
    {"c -> a[w]", 1, 0, 0x1, 0, 0x2, 0x2, 0, 0x2, 0},
    {"a -> b[x]", 1, 0, 0x4321, 0x5555, 0, 0x4321, 0x5321, 0, 0},
    {"b -> c[ms]", 1, 0, 0, 0x12345678901234, 0, 0, 0x12345678901234, 0x12345678901000, 0},
    {"0 -> a[w]", 1, 0, 0x12, 0, 0, 0, 0, 0, 0},
    {"0 -> b[s]", 1, 0, 0, 0x90000000000009, 0, 0, 0x00000000000009, 0, 0},
    {"0 -> c[xs]", 1, 0, 0, 0, 0x999, 0, 0, 0x099, 0},
    // Field p beyond the register selects no digit; wp then means the whole word.
    {"c + 1 -> c[p]", 1, 14, 0, 0, 0x5, 0, 0, 0x5, 1},
    {"0 -> c[wp]", 1, 15, 0, 0, 0x12345678901234, 0, 0, 0, 0},
};

TEST(WoodstockArith, Table) {
  for (const arith_case_t& t : arith_cases) {
    woodstock_fixture_t fx;
    ASSERT_TRUE(woodstock_open(&fx, t.text)) << t.text;
    woodstock_state_t* st = fx.st;
    st->decimal = (uint8_t)t.decimal;
    st->p = (uint8_t)t.p;
    st->carry = 1;  // never a carry-in
    ws_set_reg(st->a, t.a);
    ws_set_reg(st->b, t.b);
    ws_set_reg(st->c, t.c);
    testing::internal::CaptureStdout();
    fx.sim->ops->execute_cycle(fx.sim);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ws_get_reg(st->a), t.want_a) << t.text << " p=" << t.p;
    EXPECT_EQ(ws_get_reg(st->b), t.want_b) << t.text << " p=" << t.p;
    EXPECT_EQ(ws_get_reg(st->c), t.want_c) << t.text << " p=" << t.p;
    EXPECT_EQ(st->carry, t.want_carry) << t.text << " p=" << t.p;
    bool test = strncmp(t.text, "if ", 3) == 0;
    EXPECT_EQ(st->inst_state, test ? 1 : 0) << t.text;
    EXPECT_EQ(out, t.p >= 14 ? "Warning! p >= WSIZE at 00000\n" : "") << t.text;
    woodstock_close(&fx);
  }
}

// A test and its target are one instruction: true (carry clear) jumps within
// the 1K block of the target word (here the block after the test's), false
// goes on after it.
TEST(WoodstockArith, TestTargetStaysInItsBlock) {
  const char* program =
      ".org 03777\n"
      "if c[w] = 0\n"
      "then go to 0100\n";
  for (uint64_t c : {0ull, 1ull}) {
    woodstock_fixture_t fx;
    ASSERT_TRUE(woodstock_open(&fx, program));
    fx.sim->ops->set_pc(fx.sim, 03777);
    ws_set_reg(fx.st->c, c);
    ASSERT_TRUE(fx.sim->ops->execute_instruction(fx.sim));
    EXPECT_EQ(fx.st->inst_state, 0);
    EXPECT_EQ(fx.st->pc, c == 0 ? 04100 : 04001) << c;
    woodstock_close(&fx);
  }
}

// "if n/c go to" looks at the carry of the word before it; jumps stay in the
// 256-word page of the next address.
TEST(WoodstockArith, ConditionalJumpUsesPreviousCarry) {
  const char* program =
      ".org 0375\n"
      "a + 1 -> a[x]\n"
      "if n/c go to 020\n";
  for (uint64_t a : {0x999ull, 0x1ull}) {
    woodstock_fixture_t fx;
    ASSERT_TRUE(woodstock_open(&fx, program));
    fx.sim->ops->set_pc(fx.sim, 0375);
    ws_set_reg(fx.st->a, a);
    woodstock_run(&fx, 2);
    EXPECT_EQ(fx.st->pc, a == 0x999 ? 0377 : 0020) << std::hex << a;
    woodstock_close(&fx);
  }
  woodstock_fixture_t fx;
  ASSERT_TRUE(woodstock_open(&fx, ".org 0377\ngo to 020\n"));
  fx.sim->ops->set_pc(fx.sim, 0377);
  woodstock_run(&fx, 1);
  EXPECT_EQ(fx.st->pc, 0420);
  woodstock_close(&fx);
}

}  // namespace
