// Class 2 of the Nut: arithmetic over the eight fields, decimal and binary.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/nut/nut_cpu.h"
#include "core/nut/nut_ops.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

enum field_t { F_P, F_X, F_WP, F_W, F_PQ, F_XS, F_M, F_S };

// One instruction with its starting state and result. Register values are written as 14
// hexadecimal digits, one per register digit, with digit 0 on the right.
struct arith_case_t {
  const char* what;
  // The operation number goes into bits 5..9 of the word, and the low two bits are 2. Operation 11
  // on field W (3) gives 0x160 + 0xC + 2 = 0x16E.
  int op;
  // P is the digit at the active pointer, WP digits 0 up to it, X digits 0..2, XS digit 2, M
  // digits 3..12, S digit 13 and W all 14. PQ runs from P to Q, or from P to digit 13 when Q is
  // below P.
  int field;
  bool decimal;
  // q_sel 0 makes P the active pointer and 1 makes Q active, which moves the P field with it.
  int p, q, q_sel;
  uint64_t a, b, c;
  char reg;  // register checked
  uint64_t expect;
  // For the comparisons this is the answer, 1 meaning true.
  int carry;
};

// Several cases pin down decimal subtraction with digits above 9. A difference above 9 loses 6, so
// 15 - 0 gives 9 and 10 - 0 gives 4. It sets the carry only in the last digit of the field and
// takes nothing from the next digit: 0x0A0 - 0 over X gives 0x040 with the carry clear. The
// comparisons follow the same rule, so 15 < 0 comes out true in decimal mode.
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
  // Comparisons change no register, so their cases name an operand here and expect it back
  // unaltered.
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
    // Operation 2 (c=0) in bits 5..9 is 0x040, field 4 (PQ) in bits 2..4 is 0x010, and the low
    // bits are 2.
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

// Every class-2 operation and field through the table against the digit
// loops alone, on the same random state: decimal and hexadecimal mode,
// pointers 0..15 (past the register the digit loops take the word), digits
// mostly decimal and now and then above 9 (the digit loops take those too).
TEST(NutArithForms, TableMatchesTheDigitLoops) {
  uint32_t seed = 1234;
  // The low 8 bits are dropped because the low bits of such a generator repeat after short
  // periods. The fixed seed makes a failing round repeatable.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  // Zeroed memory gives the bytes that are not filled below a defined value, the same in both
  // copies.
  nut_cpu_t* start = (nut_cpu_t*)calloc(1, sizeof(nut_cpu_t));
  nut_cpu_t* x = (nut_cpu_t*)calloc(1, sizeof(nut_cpu_t));
  nut_cpu_t* y = (nut_cpu_t*)calloc(1, sizeof(nut_cpu_t));
  for (int round = 0; round < 3000; round++) {
    // a, b, c, m and n lie side by side: m and n show whether a write strays.
    uint8_t* regs = (uint8_t*)start + offsetof(nut_cpu_t, a);
    for (int i = 0; i < 5 * NUT_WSIZE; i++) {
      uint32_t r = next();
      // One digit in eight, on average, is 10..15. For r = 16 the remainder is 0 and 16 >> 3 = 2,
      // giving 12; for r = 17 the digit is 2.
      regs[i] = (uint8_t)(r % 8 == 0 ? 10 + (r >> 3) % 6 : (r >> 3) % 10);
    }
    start->g[0] = (uint8_t)next();
    start->g[1] = (uint8_t)next();
    // One draw supplies the mode from bit 0, the pointer selection from bit 1, and both pointers
    // from the higher bits.
    uint32_t r = next();
    start->decimal = r & 1;
    start->q_sel = (r >> 1) & 1;
    // Pointers 14 and 15 lie past the last digit and are kept only in every fourth round. In round
    // 5 a drawn 15 is replaced by a value 0..13 from higher bits, so most rounds use pointers
    // inside the register.
    start->p = (uint8_t)((r >> 2) % 16 < 14 || round % 4 == 0 ? (r >> 2) % 16 : (r >> 6) % 14);
    start->q = (uint8_t)((r >> 10) % 16 < 14 || round % 4 == 0 ? (r >> 10) % 16 : (r >> 14) % 14);
    // The operations reach only the registers, which come first in the state.
    const size_t registers = offsetof(nut_cpu_t, chip);
    // The index combines the operation in its upper five bits with the field in its lower three,
    // so 256 values cover 32 operations on 8 fields.
    for (int op = 0; op < 256; op++) {
      // Both copies are renewed for each operation, so a result never feeds into the next
      // comparison.
      memcpy(x, start, registers);
      memcpy(y, start, registers);
      nut_arith_ops[op](nullptr, x, op << 2 | 2);
      nut_arith_exact_ops[op](nullptr, y, op << 2 | 2);
      // Everything ahead of chip is compared, not just the result register, so a write to a wrong
      // place fails too.
      ASSERT_EQ(memcmp(x, y, registers), 0) << "op " << (op >> 3) << " field " << (op & 7) << " round " << round
                                            << " p " << (int)x->p << " q " << (int)x->q;
    }
  }
  free(start);
  free(x);
  free(y);
}

// Literal words for the whole-field forms on both sides of their limits:
// digits of exactly 9 and 10 in decimal mode, a carry out of digit 13, the
// pointer at 13 (the last digit) for P and WP, and fields ending at digit 6
// and 7.
TEST(NutArithForms, LiteralWordsAtTheLimits) {
  // Two rows show how digits above 9 differ between adding and subtracting. Adding 0 to digit 10
  // gives 0 and carries 1 into the next digit, hence 0x10. Subtracting 1 from digit 11 leaves 10,
  // which loses 6 and becomes 4 with the carry set.
  struct row_t {
    const char* what;
    rom_word_t word;
    bool decimal;
    int p;
    uint64_t a, c;
    // For the comparison row this is C as it was before, since only the carry answers.
    uint64_t expect_c;
    int carry;
  } rows[] = {
      {"c=a+c w 0x20E: 9 + 0 stays, no carry", 0x20E, true, 0, 0x9, 0x0, 0x9, 0},
      {"c=a+c w 0x20E: 9 + 1 carries into digit 1", 0x20E, true, 0, 0x9, 0x1, 0x10, 0},
      {"c=a+c w 0x20E: digit 10 in A takes the digit loop", 0x20E, true, 0, 0xA, 0x0, 0x10, 0},
      {"c=a+c w 0x20E: carry out of digit 13", 0x20E, true, 0, 0x90000000000000, 0x10000000000000, 0, 1},
      {"c=a+c w 0x20E hex: 0xF + 1", 0x20E, false, 0, 0xF, 0x1, 0x10, 0},
      {"c=c-1 wp 0x26A: p 13 borrows through all digits", 0x26A, true, 13, 0, 0, 0x99999999999999, 1},
      {"c=c-1 wp 0x26A: p 12 leaves digit 13", 0x26A, true, 12, 0, 0x10000000000000, 0x19999999999999, 1},
      {"c=c-1 p 0x262: p 13 on digit 13", 0x262, true, 13, 0, 0x10000000000000, 0, 0},
      {"c=c-1 wp 0x26A: digit 11 keeps the overflow rule", 0x26A, true, 0, 0, 0xB, 0x4, 1},
      {"c=c-1 wp 0x26A: digit 10 takes the digit loop", 0x26A, true, 0, 0, 0xA, 0x9, 0},
      {"c=-c x 0x286 decimal: 0 - 1", 0x286, true, 0, 0, 0x1, 0x999, 1},
      {"? a<c x 0x306: 9 < 10 is decided by the digit loop", 0x306, true, 0, 0x9, 0xA, 0xA, 1},
      {"c=c+c m 0x1FA: 5 doubles with carry into digit 4", 0x1FA, true, 0, 0, 0x5000, 0x10000, 0},
      // WP up to digit 6 is computed on the low 8 bytes, from digit 7 on packed.
      {"c=a+c wp 0x20A: p 6, the carry leaves the field", 0x20A, true, 6, 0x9999999, 0x1, 0, 1},
      {"c=a+c wp 0x20A: p 7, the carry stays in digit 7", 0x20A, true, 7, 0x9999999, 0x1, 0x10000000, 0},
      {"c=a+c wp 0x20A hex: p 6, 0xFFFFFFF + 1", 0x20A, false, 6, 0xFFFFFFF, 0x1, 0x0, 1},
      {"c=a+c wp 0x20A: p 6, digit 10 in A takes the digit loop", 0x20A, true, 6, 0xA, 0x0, 0x10, 0},
      {"c=c-1 p 0x262: p 6 borrows", 0x262, true, 6, 0, 0x0, 0x9000000, 1},
      {"c=c-1 p 0x262: p 7 borrows", 0x262, true, 7, 0, 0x0, 0x90000000, 1},
  };
  for (const row_t& t : rows) {
    sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    rom_word_t word = t.word;
    ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0, &word));
    cpu->pc = 0;
    cpu->decimal = t.decimal;
    cpu->p = (uint8_t)t.p;
    nut_test_set_digits(cpu->a, t.a);
    nut_test_set_digits(cpu->c, t.c);
    // M follows C in the processor state, so a write running past the last digit of C would alter
    // this pattern.
    nut_test_set_digits(cpu->m, 0x12345678901234);
    sim->ops->execute_instruction(sim);
    EXPECT_EQ(nut_test_digits(cpu->c), t.expect_c) << t.what << ": " << std::hex << nut_test_digits(cpu->c);
    EXPECT_EQ(cpu->carry, t.carry) << t.what;
    EXPECT_EQ(nut_test_digits(cpu->m), 0x12345678901234u) << t.what;
    sim_quit(sim);
  }
}

}  // namespace
