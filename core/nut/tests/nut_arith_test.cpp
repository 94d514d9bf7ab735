// Class 2 of the Nut: arithmetic over the eight fields, decimal and binary.
#include <gtest/gtest.h>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

enum field_t { F_P, F_X, F_WP, F_W, F_PQ, F_XS, F_M, F_S };

struct arith_case_t {
  const char* what;
  int op;
  int field;
  bool decimal;
  int p, q, q_sel;
  uint64_t a, b, c;
  char reg;  // register checked
  uint64_t expect;
  int carry;
};

const arith_case_t arith_cases[] = {
    {"decimal increment of all nines wraps with carry", 11, F_W, true, 0, 0, 0, 0x99999999999999, 0, 0, 'a', 0, 1},
    {"binary add in X leaves digit 3", 9, F_X, false, 0, 0, 0, 0x50FF, 0x001, 0, 'a', 0x5100, 0},
    {"decimal add in X carries out of digit 2", 9, F_X, true, 0, 0, 0, 0x5999, 0x001, 0, 'a', 0x5000, 1},
    {"binary 15 + 1 in P", 17, F_P, false, 3, 0, 0, 0, 0, 0xF000, 'c', 0x0000, 1},
    {"c=c+c over M doubles digits 3..12", 15, F_M, true, 0, 0, 0, 0, 0, 0x10000000005123, 'c', 0x10000000010123, 0},
    {"decimal 0xF - 0 on the last digit: 9 with carry", 12, F_S, true, 0, 0, 0, 0xF0000000000000, 0, 0, 'a',
     0x90000000000000, 1},
    {"decimal overflow below the last digit leaves no carry", 12, F_X, true, 0, 0, 0, 0x0A0, 0, 0, 'a', 0x040, 0},
    {"decimal a=a-1 at the pointer borrows", 13, F_P, true, 3, 0, 0, 0x0000, 0, 0, 'a', 0x9000, 1},
    {"c=a-c decimal", 18, F_X, true, 0, 0, 0, 0x100, 0, 0x001, 'c', 0x099, 0},
    {"decimal c=c-1 over W borrows through every digit", 19, F_W, true, 0, 0, 0, 0, 0, 0, 'c', 0x99999999999999, 1},
    {"decimal ? a<c over M", 24, F_M, true, 0, 0, 0, 0x123000, 0, 0x124000, 'a', 0x123000, 1},
    {"decimal a-b over W with a digit above 9 keeps the overflow rule", 12, F_W, true, 0, 0, 0, 0xF0000000000000, 0,
     0, 'a', 0x90000000000000, 1},
    {"c=-c decimal of 1", 20, F_W, true, 0, 0, 0, 0, 0, 1, 'c', 0x99999999999999, 1},
    {"c=-c of 0 leaves no borrow", 20, F_W, true, 0, 0, 0, 0, 0, 0, 'c', 0, 0},
    {"c=-c-1 binary of 0", 21, F_W, false, 0, 0, 0, 0, 0, 0, 'c', 0xFFFFFFFFFFFFFF, 1},
    {"c=c-1 binary over X", 19, F_X, false, 0, 0, 0, 0, 0, 0x1000, 'c', 0x1FFF, 1},
    {"? a<c true", 24, F_W, true, 0, 0, 0, 1, 0, 2, 'a', 1, 1},
    {"? a<c false", 24, F_W, true, 0, 0, 0, 2, 0, 1, 'a', 2, 0},
    {"? a<b decimal digits above 9", 25, F_S, true, 0, 0, 0, 0xF0000000000000, 0, 0, 'a', 0xF0000000000000, 1},
    {"? b<>0 sees digit 2 in XS", 22, F_XS, true, 0, 0, 0, 0, 0x100, 0, 'b', 0x100, 1},
    {"? c#0 ignores digits outside X", 23, F_X, true, 0, 0, 0, 0, 0, 0x1000, 'c', 0x1000, 0},
    {"? a#c equal in M", 27, F_M, true, 0, 0, 0, 0x123000, 0, 0x123005, 'a', 0x123000, 0},
    {"? a#0 over WP up to the pointer", 26, F_WP, true, 2, 0, 0, 0x1000, 0, 0, 'a', 0x1000, 0},
    {"a sr over WP", 28, F_WP, true, 3, 0, 0, 0x54321, 0, 0, 'a', 0x50432, 0},
    {"a sl over W", 31, F_W, true, 0, 0, 0, 0x123, 0, 0, 'a', 0x1230, 0},
    {"c sr over XS clears the digit", 30, F_XS, true, 0, 0, 0, 0, 0, 0x777, 'c', 0x077, 0},
    {"PQ with Q below P covers P..13", 2, F_PQ, true, 5, 2, 0, 0, 0, 0xFFFFFFFFFFFFFF, 'c', 0xFFFFF,
     0},
    {"PQ with Q above P covers P..Q", 2, F_PQ, true, 2, 5, 0, 0, 0, 0xFFFFFFFFFFFFFF, 'c', 0xFFFFFFFF0000FF, 0},
    {"PQ with Q equal to P covers the one digit", 2, F_PQ, true, 4, 4, 0, 0, 0, 0xFFFFFFFFFFFFFF, 'c',
     0xFFFFFFFFF0FFFF, 0},
    {"the P field follows Q when Q is selected", 17, F_P, true, 0, 4, 1, 0, 0, 0, 'c', 0x10000, 0},
    {"ab ex over M", 3, F_M, true, 0, 0, 0, 0x11111111111111, 0x22222222222222, 0, 'a', 0x12222222222111, 0},
    {"b=a over S", 4, F_S, true, 0, 0, 0, 0x70000000000000, 0, 0, 'b', 0x70000000000000, 0},
    {"c=b over XS", 6, F_XS, true, 0, 0, 0, 0, 0x345, 0, 'c', 0x300, 0},
};

// Names the case in gtest's messages.
void PrintTo(const arith_case_t& c, std::ostream* os) { *os << c.what; }

class NutArith : public ::testing::TestWithParam<arith_case_t> {};

TEST_P(NutArith, ComputesFieldAndCarry) {
  const arith_case_t& t = GetParam();
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  rom_word_t word = nut_enc_arith(t.op, t.field);
  ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0, &word));
  cpu->pc = 0;
  cpu->decimal = t.decimal;
  cpu->p = (uint8_t)t.p;
  cpu->q = (uint8_t)t.q;
  cpu->q_sel = (uint8_t)t.q_sel;
  cpu->carry = 1;  // every instruction starts from a clear carry
  nut_test_set_digits(cpu->a, t.a);
  nut_test_set_digits(cpu->b, t.b);
  nut_test_set_digits(cpu->c, t.c);
  sim->ops->execute_instruction(sim);
  const uint8_t* reg = t.reg == 'a' ? cpu->a : t.reg == 'b' ? cpu->b : cpu->c;
  EXPECT_EQ(nut_test_digits(reg), t.expect) << std::hex << nut_test_digits(reg);
  EXPECT_EQ(cpu->carry, t.carry);
  sim_quit(sim);
}

INSTANTIATE_TEST_SUITE_P(Cases, NutArith, ::testing::ValuesIn(arith_cases));

// "c=0 pq" as the literal word 0x052 on both sides of Q = P.
TEST(NutArithWord, PqFieldAroundQEqualP) {
  struct {
    int p, q;
    uint64_t expect;
  } rows[] = {
      {4, 4, 0xFFFFFFFFF0FFFF},  // Q = P: digit 4 only
      {4, 5, 0xFFFFFFFF00FFFF},  // Q just above P: digits 4..5
      {5, 4, 0x000000000FFFFF},  // Q just below P: digits 5..13
  };
  for (const auto& r : rows) {
    sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    rom_word_t word = 0x052;
    ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0, &word));
    cpu->pc = 0;
    cpu->p = (uint8_t)r.p;
    cpu->q = (uint8_t)r.q;
    nut_test_set_digits(cpu->c, 0xFFFFFFFFFFFFFF);
    sim->ops->execute_instruction(sim);
    EXPECT_EQ(nut_test_digits(cpu->c), r.expect) << "p=" << r.p << " q=" << r.q;
    sim_quit(sim);
  }
}

}  // namespace
