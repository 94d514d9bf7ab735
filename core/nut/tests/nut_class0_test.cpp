// Class 0 of the Nut: pointer, status, G, flag-out and register-move
// instructions, and the CE variant's pause.
#include <gtest/gtest.h>

#include <functional>

#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// One row of the table below. The setup changes the processor after the program is loaded and
// before its first step; the check looks at it after the last statement of source.
struct special_case_t {
  const char* source;  // runs after a leading nop
  std::function<void(nut_cpu_t*)> setup;
  std::function<void(const nut_cpu_t*)> check;
};

void none(nut_cpu_t*) {}

// Digit 0 is the lowest, so rcr 3 brings the digits CDE from the bottom of C to its top. clr s
// reaches status 0 to 7 only: 0x3FFF becomes 0x3F00. c=stk places the 16-bit address in digits 3
// to 6 of C. Statements are separated by semicolons, with none at the end, because the test counts
// them to know how far to run.
const special_case_t special_cases[] = {
    {"dec pt", [](nut_cpu_t* c) { c->p = 0; }, [](const nut_cpu_t* c) { EXPECT_EQ(c->p, 13); }},
    {"inc pt", [](nut_cpu_t* c) { c->p = 13; }, [](const nut_cpu_t* c) { EXPECT_EQ(c->p, 0); }},
    {"sel q; pt= 9; inc pt", none,
     [](const nut_cpu_t* c) {
       // After sel q the pointer instructions act on Q: it is set to 9 and stepped to 10, while P
       // keeps its 0.
       EXPECT_EQ(c->q, 10);
       EXPECT_EQ(c->p, 0);
     }},
    {"pt= 4; ? pt= 4", none, [](const nut_cpu_t* c) { EXPECT_EQ(c->carry, 1); }},
    {"? p=q", [](nut_cpu_t* c) { c->p = c->q = 7; }, [](const nut_cpu_t* c) { EXPECT_EQ(c->carry, 1); }},
    {"lld", none, [](const nut_cpu_t* c) { EXPECT_EQ(c->carry, 0); }},
    {"g=c", [](nut_cpu_t* c) { c->p = 13, nut_test_set_digits(c->c, 0x90000000000005); },
     [](const nut_cpu_t* c) {
       // Pointer 13 is a special case. G takes digit 0 of C as its low digit and digit 13 as its
       // high one, not digit 13 first as a plain wrap would give.
       EXPECT_EQ(c->g[0], 5);
       EXPECT_EQ(c->g[1], 9);
     }},
    {"g=c", [](nut_cpu_t* c) { c->p = 4, nut_test_set_digits(c->c, 0xAB0000); },
     [](const nut_cpu_t* c) {
       // In the ordinary case the digit at the pointer is the low half: digit 4 is B and digit 5
       // is A.
       EXPECT_EQ(c->g[0], 0xB);
       EXPECT_EQ(c->g[1], 0xA);
     }},
    {"c=g", [](nut_cpu_t* c) { c->p = 13, c->g[0] = 3, c->g[1] = 4; },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c), 0x40000000000003u); }},
    {"c<>g", [](nut_cpu_t* c) { c->p = 1, c->g[0] = 1, c->g[1] = 2, nut_test_set_digits(c->c, 0x780); },
     [](const nut_cpu_t* c) {
       // With the pointer at 1, digits 1 and 2 of C, 8 and 7, trade places with G's 1 and 2. Digit
       // 0 is outside the exchange.
       EXPECT_EQ(nut_test_digits(c->c), 0x210u);
       EXPECT_EQ(c->g[0], 8);
       EXPECT_EQ(c->g[1], 7);
     }},
    {"rcr 0", [](nut_cpu_t* c) { nut_test_set_digits(c->c, 0x123456789ABCDE); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c), 0x123456789ABCDEu); }},
    {"rcr 3", [](nut_cpu_t* c) { nut_test_set_digits(c->c, 0x123456789ABCDE); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c), 0xCDE123456789ABu); }},
    {"s=1 13; s=1 3; ? s=1 3", none,
     [](const nut_cpu_t* c) {
       EXPECT_EQ(c->s[13], 1);
       // The carry reports the last statement, the test of status 3, which the statement before it
       // had set.
       EXPECT_EQ(c->carry, 1);
     }},
    {"clr s", [](nut_cpu_t* c) { nut_status_set(c, 0, 14, 0x3FFF); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_status_get(c, 0, 14), 0x3F00u); }},
    {"st=c", [](nut_cpu_t* c) { nut_test_set_digits(c->c, 0xA5); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_status_get(c, 0, 8), 0xA5u); }},
    {"c<>st", [](nut_cpu_t* c) { nut_status_set(c, 0, 8, 0x3C), nut_test_set_digits(c->c, 0x12); },
     [](const nut_cpu_t* c) {
       // The two low digits of C trade with status 0 to 7, so both sides must be checked: a plain
       // copy would satisfy one of them.
       EXPECT_EQ(nut_test_digits(c->c), 0x3Cu);
       EXPECT_EQ(nut_status_get(c, 0, 8), 0x12u);
     }},
    {"f=sb", [](nut_cpu_t* c) { nut_status_set(c, 0, 8, 0x81); }, [](const nut_cpu_t* c) { EXPECT_EQ(c->fo, 0x81); }},
    {"f<>sb", [](nut_cpu_t* c) { c->fo = 0x0F, nut_status_set(c, 0, 8, 0xF0); },
     [](const nut_cpu_t* c) {
       EXPECT_EQ(c->fo, 0xF0);
       EXPECT_EQ(nut_status_get(c, 0, 8), 0x0Fu);
     }},
    {"c<>m; n=c", [](nut_cpu_t* c) { nut_test_set_digits(c->c, 1), nut_test_set_digits(c->m, 2); },
     [](const nut_cpu_t* c) {
       EXPECT_EQ(nut_test_digits(c->m), 1u);
       // N receives 2, the value that the exchange has just brought from M into C, and not the 1
       // that C held at the start.
       EXPECT_EQ(nut_test_digits(c->n), 2u);
     }},
    {"clr abc", [](nut_cpu_t* c) { c->a[0] = c->b[5] = c->c[13] = 1; },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->a) | nut_test_digits(c->b) | nut_test_digits(c->c), 0u); }},
    {"c=c|a", [](nut_cpu_t* c) { nut_test_set_digits(c->a, 0x35), nut_test_set_digits(c->c, 0x53); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c), 0x77u); }},
    {"c=c&a", [](nut_cpu_t* c) { nut_test_set_digits(c->a, 0x36), nut_test_set_digits(c->c, 0x53); },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c), 0x12u); }},
    {"set dec; set hex", none, [](const nut_cpu_t* c) { EXPECT_EQ(c->decimal, 0); }},
    {"? ext 3", [](nut_cpu_t* c) { c->ext_flag[3] = 1; }, [](const nut_cpu_t* c) { EXPECT_EQ(c->carry, 1); }},
    {"c=stk", [](nut_cpu_t* c) { c->stack[0] = 0xBEEF; },
     [](const nut_cpu_t* c) { EXPECT_EQ(nut_test_digits(c->c + 3, 4), 0xBEEFu); }},
};

// Names the case in gtest's messages.
void PrintTo(const special_case_t& c, std::ostream* os) { *os << c.source; }

class NutSpecial : public ::testing::TestWithParam<special_case_t> {};

// Runs one row on a simulator of its own: load the program, apply the setup, run the statements,
// check.
TEST_P(NutSpecial, Effect) {
  const special_case_t& t = GetParam();
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  std::string source = std::string("nop; ") + t.source + "; end: nop";
  ASSERT_TRUE(nut_test_load(sim, source));
  // The setup follows the load so that its values are in place right before the first instruction.
  t.setup(cpu);
  int statements = 1;
  // Counts one statement more than there are semicolons: "pt= 4; ? pt= 4" gives 2. This holds as
  // long as each statement in the table is a single instruction.
  for (const char* s = t.source; *s; s++) statements += *s == ';';
  // The extra step is the leading nop. The nop at the end is not run, because it would use up the
  // carry that many rows check.
  nut_test_run(sim, 1 + statements);
  t.check(cpu);
  sim_quit(sim);
}

INSTANTIATE_TEST_SUITE_P(Cases, NutSpecial, ::testing::ValuesIn(special_cases));

// The same opcode, 0x118, is a pause on variant 0x100 and illegal on variant 0, so the two passes
// share one program and differ in what they expect.
TEST(NutSpecialVariant, PauseOnlyOnTheCeVariant) {
  for (uint32_t variant : {0u, 0x100u}) {
    sim_t* sim = nut_test_sim(PLATFORM_VOYAGER, variant);
    // The rate is in instructions per microsecond: 215000 / 56 is about 3839 a second, or 0.00384
    // per microsecond. The 3000 microseconds of the pause then make 11.5 steps, cut to 11.
    sim->instruction_rate_us = 215000.0 / 56 / 1e6;  // 215 kHz clock
    nut_cpu_t* cpu = nut_cpu_of_sim(sim);
    ASSERT_TRUE(nut_test_load(sim, "nop; ldi 4; con 0x118; nop"));
    testing::internal::CaptureStdout();
    nut_test_run(sim, 3);
    std::string out = testing::internal::GetCapturedStdout();
    if (variant) {
      // 4 x 0.75 ms at 3839 instructions per second: 11 pause steps.
      EXPECT_EQ(cpu->ce_pause_cycles, 11u);
      // The low three digits of C, which held the 4, are already zero when the pause begins; the
      // waiting itself is kept in ce_pause_cycles.
      EXPECT_EQ(nut_test_digits(cpu->c, 3), 0u);
      EXPECT_EQ(out, "");
      uint64_t pc = cpu->pc;
      // Each of these cycles uses up one pause step and fetches nothing, so the program counter
      // must not move.
      for (int i = 0; i < 11; i++) sim->ops->execute_cycle(sim);
      EXPECT_EQ(cpu->pc, pc);
      EXPECT_EQ(cpu->ce_pause_cycles, 0u);
    } else {
      // The address is 3 because nop takes word 0 and ldi takes words 1 and 2.
      EXPECT_EQ(out, "illegal opcode 118 at 0003\n");
    }
    sim_quit(sim);
  }
}

}  // namespace
