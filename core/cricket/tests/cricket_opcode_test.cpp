// The Cricket instruction set, one row per encoding as a literal word with
// its mnemonic (which the test assembler must turn into the same word).
#include <gtest/gtest.h>

#include "core/cricket/testsupport/cricket_asm.h"
#include "core/cricket/testsupport/cricket_fixture.h"

namespace {

// Executes single Cricket words on a simulated machine and compares registers, flags and program
// counter with expected values. The fixture opens the machine with a two-word sleep loop; run_word
// then plants a word in page 1, sets the state it depends on and takes one step. Tables drive the
// register, status and flag words, while jumps, page changes and sleep are checked as short
// sequences in which a step can build on what the previous one left in the stack, page or ROM. The
// executed words are literals, so an assembler error cannot hide an execution error. The assembler
// gets a test of its own, without the machine.
const char* const idle_program =
    "idle:  sleep\n"
    "       go to idle\n";

// Page 1, offset 0x40. Lying outside page 0, it makes a lost or wrongly cleared page number show
// up in the checks, and it stays clear of the idle program at the start of the ROM.
enum { AT = 0x140 };  // where single words are run: page 1

// Gives each test a freshly opened machine in fx. Within one test the machine is not reset between
// words, so registers, flags and planted ROM words carry over until something overwrites them.
class CricketOps : public ::testing::Test {
 protected:
  // A failed assertion here makes gtest skip the test body, so no test runs on a machine that did
  // not open; TearDown is still called.
  void SetUp() override { ASSERT_TRUE(cricket_open(&fx, idle_program)); }
  void TearDown() override { cricket_close(&fx); }

  // Runs one word at AT with the given carry of the previous instruction.
  void run_word(uint16_t word, uint8_t prev_carry = 0) {
    // sim_write_rom takes a pointer to a rom_word_t, so the uint16_t needs a variable of that
    // type.
    rom_word_t w = word;
    // A failed assertion leaves only this helper, not the calling test, whose own checks then go
    // on with the state as it was.
    ASSERT_TRUE(sim_write_rom(fx.sim, 0, AT, &w));
    fx.sim->ops->set_pc(fx.sim, AT);
    // A sleeping machine steps without executing anything, so the flag must be cleared or the
    // planted word would not run.
    fx.st->sleeping = 0;
    // The step moves this value to prev_carry and leaves the word's own carry in its place. A
    // conditional jump decides on the value given here.
    fx.st->carry = prev_carry;
    fx.sim->ops->execute_instruction(fx.sim);
  }

  cricket_fixture_t fx;
};

// Type 10 on field x (digits 0..2) unless the row sets p for a field of its
// own; registers as 12-digit numbers.
struct arith_row_t {
  // Assembler source for the word. It also labels the failure trace, where rows that share a text
  // can be told apart only by their values.
  const char* text;
  uint16_t word;
  // Selects the digit for field p and the upper end of field wp: with p = 5, [p] is digit 5 and
  // [wp] is digits 0 to 5. Digit 0 is the rightmost.
  int p;
  uint64_t a, b, c;
  uint64_t a_out, b_out, c_out;
  // For the "if" words the carry is the inverse of the condition: 0 when it holds, 1 when it
  // fails. A following "if no carry go to" is therefore taken when the condition is true.
  int carry;
};

// The words are octal. The lowest two bits are 10, the next three pick the field and the top five
// the operation: 0112 is 00010 010 10, operation 2 on field 2, which is x. Nonzero digits above
// the field reveal a carry or borrow leaking out: 0x333333333999 plus 1 must give 0x333333333000
// with the carry set, not a 4 in digit 3. Differences below zero wrap in tens complement, as 123 -
// 456 = 667 with carry 1.
const arith_row_t arith_rows[] = {
    {"if c[x] = 0", 0012, 0, 0, 0, 0x333333333000, 0, 0, 0x333333333000, 0},
    {"if c[x] = 0", 0012, 0, 0, 0, 0x000000000001, 0, 0, 0x000000000001, 1},
    {"0 -> c[x]", 0052, 0, 0, 0, 0x333333333579, 0, 0, 0x333333333000, 0},
    {"c + 1 -> c[x]", 0112, 0, 0, 0, 0x333333333998, 0, 0, 0x333333333999, 0},
    {"c + 1 -> c[x]", 0112, 0, 0, 0, 0x333333333999, 0, 0, 0x333333333000, 1},
    {"c - 1 -> c[x]", 0152, 0, 0, 0, 0x333333333001, 0, 0, 0x333333333000, 0},
    {"c - 1 -> c[x]", 0152, 0, 0, 0, 0x333333333000, 0, 0, 0x333333333999, 1},
    {"if c[x] # 0", 0212, 0, 0, 0, 0x333333333000, 0, 0, 0x333333333000, 1},
    {"if c[x] # 0", 0212, 0, 0, 0, 0x000000000010, 0, 0, 0x000000000010, 0},
    {"c + c -> c[x]", 0252, 0, 0, 0, 0x000000000495, 0, 0, 0x000000000990, 0},
    {"c + c -> c[x]", 0252, 0, 0, 0, 0x000000000500, 0, 0, 0x000000000000, 1},
    // A digit above 9 stays four bits: F + F gives digit 4 and a carry.
    {"c + c -> c[x]", 0252, 0, 0, 0, 0x00000000000F, 0, 0, 0x000000000014, 0},
    {"0 - c -> c[x]", 0312, 0, 0, 0, 0x333333333000, 0, 0, 0x333333333000, 0},
    {"0 - c -> c[x]", 0312, 0, 0, 0, 0x333333333001, 0, 0, 0x333333333999, 1},
    {"0 - c - 1 -> c[x]", 0352, 0, 0, 0, 0x333333333998, 0, 0, 0x333333333001, 1},
    {"a exchange c[x]", 0412, 0, 0x111111111123, 0, 0x333333333456, 0x111111111456, 0, 0x333333333123, 0},
    {"c -> a[x]", 0452, 0, 0x111111111123, 0, 0x333333333456, 0x111111111456, 0, 0x333333333456, 0},
    {"a + c -> a[x]", 0512, 0, 0x000000000500, 0, 0x000000000499, 0x000000000999, 0, 0x000000000499, 0},
    {"a + c -> a[x]", 0512, 0, 0x000000000500, 0, 0x000000000500, 0x000000000000, 0, 0x000000000500, 1},
    {"a - c -> a[x]", 0552, 0, 0x000000000500, 0, 0x000000000500, 0x000000000000, 0, 0x000000000500, 0},
    {"a - c -> a[x]", 0552, 0, 0x000000000500, 0, 0x000000000501, 0x000000000999, 0, 0x000000000501, 1},
    {"if a >= c[x]", 0612, 0, 0x000000000500, 0, 0x000000000500, 0x000000000500, 0, 0x000000000500, 0},
    {"if a >= c[x]", 0612, 0, 0x000000000500, 0, 0x000000000501, 0x000000000500, 0, 0x000000000501, 1},
    {"if a[x] # 0", 0652, 0, 0x111111111000, 0, 0, 0x111111111000, 0, 0, 1},
    {"if a[x] # 0", 0652, 0, 0x000000000100, 0, 0, 0x000000000100, 0, 0, 0},
    {"a + c -> c[x]", 0712, 0, 0x000000000123, 0, 0x000000000456, 0x000000000123, 0, 0x000000000579, 0},
    {"a - c -> c[x]", 0752, 0, 0x000000000456, 0, 0x000000000123, 0x000000000456, 0, 0x000000000333, 0},
    {"a - c -> c[x]", 0752, 0, 0x000000000123, 0, 0x000000000456, 0x000000000123, 0, 0x000000000667, 1},
    {"if a >= b[x]", 01012, 0, 0x000000000500, 0x000000000500, 0, 0x000000000500, 0x000000000500, 0, 0},
    {"if a >= b[x]", 01012, 0, 0x000000000499, 0x000000000500, 0, 0x000000000499, 0x000000000500, 0, 1},
    {"0 -> a[x]", 01052, 0, 0x111111111357, 0, 0, 0x111111111000, 0, 0, 0},
    {"a + 1 -> a[x]", 01112, 0, 0x000000000009, 0, 0, 0x000000000010, 0, 0, 0},
    {"a + 1 -> a[x]", 01112, 0, 0x111111111999, 0, 0, 0x111111111000, 0, 0, 1},
    {"a - 1 -> a[x]", 01152, 0, 0x000000000010, 0, 0, 0x000000000009, 0, 0, 0},
    {"a - 1 -> a[x]", 01152, 0, 0x111111111000, 0, 0, 0x111111111999, 0, 0, 1},
    {"a -> b[x]", 01212, 0, 0x111111111123, 0x222222222456, 0, 0x111111111123, 0x222222222123, 0, 0},
    {"a exchange b[x]", 01252, 0, 0x111111111123, 0x222222222456, 0, 0x111111111456, 0x222222222123, 0, 0},
    {"a + b -> a[x]", 01312, 0, 0x000000000123, 0x000000000877, 0, 0x000000000000, 0x000000000877, 0, 1},
    {"a - b -> a[x]", 01352, 0, 0x000000000123, 0x000000000124, 0, 0x000000000999, 0x000000000124, 0, 1},
    {"0 -> b[x]", 01412, 0, 0, 0x222222222468, 0, 0, 0x222222222000, 0, 0},
    {"if b[x] = 0", 01452, 0, 0, 0x222222222000, 0, 0, 0x222222222000, 0, 0},
    {"if b[x] = 0", 01452, 0, 0, 0x000000000200, 0, 0, 0x000000000200, 0, 1},
    {"b -> c[x]", 01512, 0, 0, 0x222222222456, 0x333333333123, 0, 0x222222222456, 0x333333333456, 0},
    {"b exchange c[x]", 01552, 0, 0, 0x222222222456, 0x333333333123, 0, 0x222222222123, 0x333333333456, 0},
    {"shift right a[x]", 01612, 0, 0x111111111357, 0, 0, 0x111111111035, 0, 0, 0},
    {"shift left a[x]", 01652, 0, 0x111111111357, 0, 0, 0x111111111570, 0, 0, 0},
    {"shift right b[x]", 01712, 0, 0, 0x222222222468, 0, 0, 0x222222222046, 0, 0},
    {"shift right c[x]", 01752, 0, 0, 0, 0x333333333579, 0, 0, 0x333333333057, 0},
    // The eight fields, through 0 -> c on a register of nines.
    {"0 -> c[p]", 0042, 5, 0, 0, 0x999999999999, 0, 0, 0x999999099999, 0},
    {"0 -> c[p]", 0042, 11, 0, 0, 0x999999999999, 0, 0, 0x099999999999, 0},
    {"0 -> c[m]", 0046, 5, 0, 0, 0x999999999999, 0, 0, 0x900000000999, 0},
    {"0 -> c[x]", 0052, 5, 0, 0, 0x999999999999, 0, 0, 0x999999999000, 0},
    {"0 -> c[w]", 0056, 5, 0, 0, 0x999999999999, 0, 0, 0x000000000000, 0},
    {"0 -> c[wp]", 0062, 5, 0, 0, 0x999999999999, 0, 0, 0x999999000000, 0},
    {"0 -> c[wp]", 0062, 0, 0, 0, 0x999999999999, 0, 0, 0x999999999990, 0},
    {"0 -> c[ms]", 0066, 5, 0, 0, 0x999999999999, 0, 0, 0x000000000999, 0},
    {"0 -> c[xs]", 0072, 5, 0, 0, 0x999999999999, 0, 0, 0x999999999099, 0},
    {"0 -> c[s]", 0076, 5, 0, 0, 0x999999999999, 0, 0, 0x099999999999, 0},
    // Whole-register carry out of digit 11.
    {"c + 1 -> c[w]", 0116, 0, 0, 0, 0x999999999999, 0, 0, 0x000000000000, 1},
};

TEST_F(CricketOps, ArithmeticOnFields) {
  for (const arith_row_t& r : arith_rows) {
    SCOPED_TRACE(r.text);
    // Checks the assembler against the literal; the literal is what gets executed below, so the
    // two checks stay independent.
    EXPECT_EQ(cricket_encode(r.text), r.word);
    cricket_set_reg(fx.st->a, r.a);
    cricket_set_reg(fx.st->b, r.b);
    cricket_set_reg(fx.st->c, r.c);
    fx.st->p = (uint8_t)r.p;
    // An incoming carry of 1 proves that arithmetic does not add it in: 998 + 1 must give 999, not
    // 000. It also proves that a word without a carry of its own clears the flag.
    run_word(r.word, 1);
    EXPECT_EQ(cricket_get_reg(fx.st->a), r.a_out);
    EXPECT_EQ(cricket_get_reg(fx.st->b), r.b_out);
    EXPECT_EQ(cricket_get_reg(fx.st->c), r.c_out);
    EXPECT_EQ(fx.st->carry, r.carry);
    // The carry handed to run_word must have been kept as the previous one, since conditional
    // jumps test it after the step has begun.
    EXPECT_EQ(fx.st->prev_carry, 1);
  }
}

// Type 00 words on the status bits, the pointer and A (pc and the page stay).
struct type00_row_t {
  const char* text;  // none: a word without text ("op @..."), run as no operation
  uint16_t word;
  // Status bit n is bit n of this value, so "1 -> s 15" turns 0x0000 into 0x8000.
  uint16_t s;
  int p;
  uint64_t a;
  uint16_t s_out;
  int p_out;
  uint64_t a_out;
  // Set by "if s n = 0" when the bit is 1, and by "if p # n" when the pointer matches; other rows
  // expect 0 although the word starts with a carry of 1.
  int carry;
};

// The operand n sits in the top four bits, so 00324 has n = 3. The texts treat it differently: "8
// -> p" names the resulting pointer and encodes as n = 2, while "if p # 2" names n itself and
// compares the pointer with 8. Changing one map in the assembler or the simulator must not disturb
// the other.
const type00_row_t type00_rows[] = {
    {"nop", 00000, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 01700, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {"1 -> s 0", 00004, 0x0000, 3, 0, 0x0001, 3, 0, 0},
    {"1 -> s 15", 01704, 0x0000, 3, 0, 0x8000, 3, 0, 0},
    {"0 -> s 0", 00044, 0xFFFF, 3, 0, 0xFFFE, 3, 0, 0},
    {"0 -> s 15", 01744, 0xFFFF, 3, 0, 0x7FFF, 3, 0, 0},
    {"if s 3 = 0", 00324, 0x0008, 3, 0, 0x0008, 3, 0, 1},
    {"if s 3 = 0", 00324, 0xFFF7, 3, 0, 0xFFF7, 3, 0, 0},
    {"if s 15 = 0", 01724, 0x8000, 3, 0, 0x8000, 3, 0, 1},
    {"clear s 0-7", 00020, 0xFFFF, 3, 0, 0xFF00, 3, 0, 0},
    {"clear s 8-15", 00120, 0xFFFF, 3, 0, 0x00FF, 3, 0, 0},
    {"p + 1 -> p", 00320, 0, 10, 0, 0, 11, 0, 0},
    {"p + 1 -> p", 00320, 0, 11, 0, 0, 0, 0, 0},
    {"p - 1 -> p", 00420, 0, 1, 0, 0, 0, 0, 0},
    {"p - 1 -> p", 00420, 0, 0, 0, 0, 11, 0, 0},
    // n -> p through its map; n = 0, 5, 10 and 15 leave p.
    {nullptr, 00014, 0, 6, 0, 0, 6, 0, 0},
    {"11 -> p", 00114, 0, 6, 0, 0, 11, 0, 0},
    {"8 -> p", 00214, 0, 6, 0, 0, 8, 0, 0},
    {"0 -> p", 00314, 0, 6, 0, 0, 0, 0, 0},
    {"5 -> p", 00414, 0, 6, 0, 0, 5, 0, 0},
    {nullptr, 00514, 0, 6, 0, 0, 6, 0, 0},
    {"9 -> p", 00614, 0, 6, 0, 0, 9, 0, 0},
    {"1 -> p", 00714, 0, 6, 0, 0, 1, 0, 0},
    {"4 -> p", 01014, 0, 6, 0, 0, 4, 0, 0},
    {"2 -> p", 01114, 0, 6, 0, 0, 2, 0, 0},
    {nullptr, 01214, 0, 6, 0, 0, 6, 0, 0},
    {"3 -> p", 01314, 0, 6, 0, 0, 3, 0, 0},
    {"7 -> p", 01414, 0, 6, 0, 0, 7, 0, 0},
    {"6 -> p", 01514, 0, 0, 0, 0, 6, 0, 0},
    {"10 -> p", 01614, 0, 6, 0, 0, 10, 0, 0},
    {nullptr, 01714, 0, 6, 0, 0, 6, 0, 0},
    // if p # n: the carry is set when p equals the value of n; its map
    // differs from that of n -> p at 0 (1) and 7 (none).
    {"if p # 0", 00054, 0, 1, 0, 0, 1, 0, 1},
    {"if p # 0", 00054, 0, 0, 0, 0, 0, 0, 0},
    {"if p # 1", 00154, 0, 11, 0, 0, 11, 0, 1},
    {"if p # 2", 00254, 0, 8, 0, 0, 8, 0, 1},
    {"if p # 3", 00354, 0, 0, 0, 0, 0, 0, 1},
    {"if p # 4", 00454, 0, 5, 0, 0, 5, 0, 1},
    {"if p # 4", 00454, 0, 4, 0, 0, 4, 0, 0},
    {"if p # 5", 00554, 0, 5, 0, 0, 5, 0, 0},
    {"if p # 6", 00654, 0, 9, 0, 0, 9, 0, 1},
    {"if p # 7", 00754, 0, 1, 0, 0, 1, 0, 0},
    {"if p # 7", 00754, 0, 7, 0, 0, 7, 0, 0},
    {"if p # 8", 01054, 0, 4, 0, 0, 4, 0, 1},
    {"if p # 9", 01154, 0, 2, 0, 0, 2, 0, 1},
    {"if p # 10", 01254, 0, 10, 0, 0, 10, 0, 0},
    {"if p # 11", 01354, 0, 3, 0, 0, 3, 0, 1},
    {"if p # 12", 01454, 0, 7, 0, 0, 7, 0, 1},
    {"if p # 13", 01554, 0, 6, 0, 0, 6, 0, 1},
    {"if p # 14", 01654, 0, 10, 0, 0, 10, 0, 1},
    {"if p # 15", 01754, 0, 0, 0, 0, 0, 0, 0},
    // load constant n puts n into A[p] and moves p down, 0 wrapping to 11.
    {"load constant 5", 00530, 0, 3, 0, 0, 2, 0x000000005000, 0},
    {"load constant 9", 01130, 0, 0, 0x111111111111, 0, 11, 0x111111111119, 0},
    {nullptr, 01430, 0, 11, 0, 0, 10, 0xC00000000000, 0},
    // Words without an operation.
    {nullptr, 00010, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 00050, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 00060, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 00070, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 00720, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 01720, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 00534, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
    {nullptr, 01634, 0x1234, 3, 0x5, 0x1234, 3, 0x5, 0},
};

TEST_F(CricketOps, StatusPointerAndConstants) {
  for (const type00_row_t& r : type00_rows) {
    // Rows without a text have nothing else to identify them, and octal matches the way the table
    // is written.
    SCOPED_TRACE(testing::Message() << std::oct << r.word);
    if (r.text) {
      EXPECT_EQ(cricket_encode(r.text), r.word);
    }
    fx.st->s = r.s;
    fx.st->p = (uint8_t)r.p;
    cricket_set_reg(fx.st->a, r.a);
    run_word(r.word, 1);
    EXPECT_EQ(fx.st->s, r.s_out);
    EXPECT_EQ(fx.st->p, r.p_out);
    EXPECT_EQ(cricket_get_reg(fx.st->a), r.a_out);
    EXPECT_EQ(fx.st->carry, r.carry);
    // None of these words jumps, so the counter must advance by exactly one, the words without an
    // operation included.
    EXPECT_EQ(fx.st->pc, AT + 1);
    EXPECT_EQ(fx.st->rom_page, 1);
  }
}

// Every register starts with its own repeated digit, so a copy from the wrong source or into the
// wrong target is visible at once.
TEST_F(CricketOps, WholeRegisterWords) {
  const uint64_t A = 0x111111111111, B = 0x222222222222, C = 0x333333333333, D = 0x444444444444,
                 M = 0x555555555555, DSP = 0x666666666666;
  // The values are the registers after the word, which is why most entries repeat the starting
  // constants. "clear registers" zeroes A to D but must leave M alone.
  struct row_t {
    const char* text;
    uint16_t word;
    uint64_t a, b, c, d, m;
  } rows[] = {
      {"clear registers", 00034, 0, 0, 0, 0, M},
      {"c exchange d", 00134, A, B, D, C, M},
      {"m -> c", 00234, A, B, M, D, M},
      {"d -> c", 00334, A, B, D, D, M},
      {"c -> m", 00434, A, B, C, D, C},
      {"dsp -> a", 01734, DSP, B, C, D, M},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(cricket_encode(r.text), r.word);
    // All registers are loaded again for each row, because the previous word may have overwritten
    // any of them.
    cricket_set_reg(fx.st->a, A);
    cricket_set_reg(fx.st->b, B);
    cricket_set_reg(fx.st->c, C);
    cricket_set_reg(fx.st->d, D);
    cricket_set_reg(fx.st->m, M);
    cricket_set_reg(fx.st->dsp, DSP);
    run_word(r.word);
    EXPECT_EQ(cricket_get_reg(fx.st->a), r.a);
    EXPECT_EQ(cricket_get_reg(fx.st->b), r.b);
    EXPECT_EQ(cricket_get_reg(fx.st->c), r.c);
    EXPECT_EQ(cricket_get_reg(fx.st->d), r.d);
    EXPECT_EQ(cricket_get_reg(fx.st->m), r.m);
  }
}

// The flags are not reset between rows, so the row order matters: "display off" follows "display
// blink" and thereby proves that it clears both display_on and blink.
TEST_F(CricketOps, FlagWords) {
  // Each row gives all three flags after the word, including those it must not touch.
  struct row_t {
    const char* text;
    uint16_t word;
    uint8_t display_on, blink, scwp;
  } rows[] = {
      {"display on", 00734, 1, 0, 0},     {"display blink", 01134, 1, 1, 0}, {"display off", 01034, 0, 0, 0},
      {"wakeup every second", 01434, 0, 0, 1}, {"wakeup off", 01534, 0, 0, 0},
  };
  for (const row_t& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(cricket_encode(r.text), r.word);
    run_word(r.word);
    EXPECT_EQ(fx.st->display_on, r.display_on);
    EXPECT_EQ(fx.st->blink, r.blink);
    EXPECT_EQ(fx.st->scwp, r.scwp);
  }
  // f -> a[p] and a[p] -> f.
  EXPECT_EQ(cricket_encode("f -> a[p]"), 01234);
  EXPECT_EQ(cricket_encode("a[p] -> f"), 01334);
  // With p = 4 the value of f must land in digit 4 alone: 7 becomes 0x70000.
  fx.st->p = 4;
  fx.st->f = 7;
  cricket_set_reg(fx.st->a, 0);
  run_word(01234);
  EXPECT_EQ(cricket_get_reg(fx.st->a), 0x000000070000u);
  // Digit 1 of 0x90 is 9, which must replace the 7 still in f.
  fx.st->p = 1;
  cricket_set_reg(fx.st->a, 0x90);
  run_word(01334);
  EXPECT_EQ(fx.st->f, 9);
}

TEST_F(CricketOps, JumpsCallsAndPages) {
  // jsb 0x40 in page 1: the return address goes on the stack.
  fx.st->sp = 0;
  // 00401 is 0x40 << 2 with 01 in the low bits. Its target in page 1 is AT itself, so the counter
  // alone would not show that the return address, AT + 1, was pushed.
  run_word(00401);
  EXPECT_EQ(fx.st->pc, 0x140);
  EXPECT_EQ(fx.st->stack[0], AT + 1);
  EXPECT_EQ(fx.st->sp, 1);
  // return (at 0x140) comes back and takes the page of the address.
  run_word(00520);
  EXPECT_EQ(fx.st->pc, AT + 1);
  EXPECT_EQ(fx.st->sp, 0);
  EXPECT_EQ(fx.st->rom_page, 1);

  // if no carry go to: taken when the previous instruction left no carry.
  run_word(00403, 0);
  EXPECT_EQ(fx.st->pc, 0x140);
  run_word(00403, 1);
  EXPECT_EQ(fx.st->pc, AT + 1);

  // select rom moves at once, delayed rom at the next jump.
  run_word(00240);
  EXPECT_EQ(fx.st->pc, 0x241);
  EXPECT_EQ(fx.st->rom_page, 2);
  // The counter stays in page 1 while rom_page already holds 3, so until the next jump the two
  // disagree and fetching follows the counter.
  run_word(00364);
  EXPECT_EQ(fx.st->pc, AT + 1);
  EXPECT_EQ(fx.st->rom_page, 3);
  fx.st->carry = 0;
  // An ordinary word in between must not lose the pending page. The nop also leaves no carry, so
  // the jump after it is taken.
  fx.sim->ops->execute_instruction(fx.sim);  // the word at AT + 1 is a nop
  rom_word_t go = 00023;  // go to 4
  // Planted directly rather than through run_word, which would restart at AT and disturb the
  // pending page.
  sim_write_rom(fx.sim, 0, AT + 2, &go);
  fx.sim->ops->execute_instruction(fx.sim);
  // Page 3 with offset 4 from the word: 00023 is 4 << 2 with 11 in the low bits.
  EXPECT_EQ(fx.st->pc, 0x304);

  // keys -> rom address: key_buf within the current page.
  fx.st->key_buf = 052;
  run_word(00220);
  EXPECT_EQ(fx.st->pc, 0x100 + 052);
}

// Relies on ROM words that were never written running as a nop, so a step does nothing but advance
// the counter.
TEST_F(CricketOps, ProgramCounterWrapsAndCrossesPages) {
  fx.sim->ops->set_pc(fx.sim, 0x0FF);
  fx.st->sleeping = 0;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(fx.st->pc, 0x100);
  EXPECT_EQ(fx.st->rom_page, 1);
  // Octal 07777 is 4095, the last of 16 pages of 256 words; one step further must wrap both the
  // counter and the page to 0.
  fx.sim->ops->set_pc(fx.sim, 07777);
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(fx.st->pc, 0);
  EXPECT_EQ(fx.st->rom_page, 0);
  // A jump in page 15 and keys with the largest code stay inside the ROM.
  fx.st->rom_page = 15;
  fx.st->key_buf = 63;
  rom_word_t keys = 00220;
  sim_write_rom(fx.sim, 0, 07400, &keys);
  // Octal 07400 is 0xF00, the start of page 15. The counter is set directly here, together with
  // rom_page above, instead of through set_pc.
  fx.st->pc = 07400;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(fx.st->pc, 07400 + 63);
}

TEST_F(CricketOps, SleepAndItsGuardWord) {
  EXPECT_EQ(cricket_encode("sleep"), 00620);
  // Must come before the guard word is planted: that word stays in the ROM at AT + 1 and would
  // turn this sleep into a no operation as well.
  run_word(00620);
  EXPECT_EQ(fx.st->sleeping, 1);
  // sleep followed directly by 0414 runs as no operation.
  rom_word_t guard = 00414;
  sim_write_rom(fx.sim, 0, AT + 1, &guard);
  run_word(00620);
  EXPECT_EQ(fx.st->sleeping, 0);
  // The guard word is looked at but not consumed; it is still the next word to execute.
  EXPECT_EQ(fx.st->pc, AT + 1);
  // Asleep, a step executes nothing but is counted.
  fx.st->sleeping = 1;
  fx.st->clock_running = 0;  // no timed wake-up in between
  uint16_t pc = fx.st->pc;
  // Read just before the step, because the check is on the difference: the frozen watch derives
  // its time from this count, which has to go on during sleep.
  uint64_t cycles = fx.sim->cycle_count;
  // A pending wake-up could end the sleep within the step and let the counter move.
  fx.st->wakeup_pending = 0;
  fx.sim->ops->execute_instruction(fx.sim);
  EXPECT_EQ(fx.st->pc, pc);
  EXPECT_EQ(fx.sim->cycle_count, cycles + 1);
}

TEST(CricketAssembler, LabelsJumpsAndErrors) {
  cricket_program_t program;
  // The labels fall at 0x105 and 0x107. A jump word holds only the low eight bits of its target,
  // so "jsb sub" becomes 0x07 << 2 | 1. The text after the semicolon is a comment and produces no
  // word, and "sub" is used before it is defined.
  ASSERT_TRUE(cricket_assemble(".org 0x105\nstart: jsb sub\n  if no carry go to start ; back\nsub: return\n"
                               ".word 01777\n",
                               &program));
  // Fatal on purpose, since the checks below index the vector and would read past its end if words
  // were missing.
  ASSERT_EQ(program.words.size(), 4u);
  EXPECT_EQ(program.words[0].address, 0x105u);
  EXPECT_EQ(program.words[0].word, (0x07 << 2) | 1);
  EXPECT_EQ(program.words[1].word, (0x05 << 2) | 3);
  EXPECT_EQ(program.words[2].word, 00520);
  EXPECT_EQ(program.words[3].word, 01777);
  EXPECT_FALSE(cricket_assemble("  frobnicate\n", &program));
  EXPECT_EQ(program.error, "line 1: unknown instruction 'frobnicate'");
  // The leading empty line shows that blank lines are counted. The same program object is used
  // again, so its error must be replaced by the new one.
  EXPECT_FALSE(cricket_assemble("\n  go to nowhere\n", &program));
  EXPECT_EQ(program.error, "line 2: unknown label 'nowhere'");
}

}  // namespace
