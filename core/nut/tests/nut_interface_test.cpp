// The rest of the Nut's processor interface: object-file lines, transfer
// targets, reset, the idle-loop notes and the CPU-state text.
#include <gtest/gtest.h>

#include <string>

#include "core/chips/chip.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/util/log_text.h"

namespace {

// A line of an object file with the result expected from the parser. Address and word are compared
// only where the line is accepted.
struct object_line_case_t {
  const char* line;
  bool ok;
  int address;
  int word;
  const char* stderr_text;
};

// A good line has exactly eight characters: four hex digits, a colon and three hex digits. Lines
// of another length are passed over silently, which lets comments through. At the right length, a
// fault is reported with the part of the number read before the bad digit: 01g0 gives 1, and 2x0
// gives 2.
const object_line_case_t object_lines[] = {
    {"1a2B:3fF", true, 0x1A2B, 0x3FF, ""},
    {"# 0000:000", false, 0, 0, ""},
    {"0000:00", false, 0, 0, ""},
    {"0000:0000", false, 0, 0, ""},
    {"0000-000", false, 0, 0, "invalid object file format\n"},
    {"01g0:000", false, 0, 0, "invalid address 1\n"},
    {"0100:2x0", false, 0, 0, "invalid opcode 2\n"},
};

TEST(NutInterface, ObjectFileLines) {
  const processor_ops_t* ops = nut_processor_ops();
  for (const object_line_case_t& t : object_lines) {
    int bank = -1, address = -1;
    rom_word_t word = 0;
    testing::internal::CaptureStderr();
    bool ok = ops->parse_object_line(t.line, &bank, &address, &word);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), t.stderr_text) << t.line;
    EXPECT_EQ(ok, t.ok) << t.line;
    if (ok) {
      EXPECT_EQ(address, t.address);
      EXPECT_EQ(word, t.word);
      EXPECT_EQ(bank, 1);  // bank mask: bank 0
    }
  }
  int bank, address;
  rom_word_t word;
  // The listing parser refuses even a line that is valid in an object file.
  EXPECT_FALSE(ops->parse_listing_line("0000:000", &bank, &address, &word));
}

TEST(NutInterface, TransferTargets) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  cpu->stack[0] = 0x4321;
  // The last word of a 256-word block. goto keys takes its high byte from the address after the
  // instruction, 0x1300, so key code 0x47 leads to 0x1347 and not to 0x1247.
  cpu->pc = 0x12FF;
  cpu->key_buf = 0x47;
  // Digits 6 to 3 hold ABCD, the part of C that goto c uses as its address.
  nut_test_set_digits(cpu->c, 0xABCD000);
  // A zero word has a target only when it follows a call. The conditional returns 0x360 and 0x3A0
  // have one only when the carry is set or clear respectively; otherwise control just moves on.
  struct {
    uint32_t word;
    int carry, xq;
    bool ok;
    uint32_t target;
  } cases[] = {
      {0x000, 0, 0, false, 0},     {0x000, 0, 1, true, 0x4321}, {0x1E0, 0, 0, true, 0xABCD},
      {0x230, 0, 0, true, 0x1347}, {0x360, 1, 0, true, 0x4321}, {0x360, 0, 0, false, 0},
      {0x3A0, 0, 0, true, 0x4321}, {0x3A0, 1, 0, false, 0},     {0x3E0, 0, 0, true, 0x4321},
      {0x16E, 0, 0, false, 0},
  };
  for (const auto& t : cases) {
    cpu->carry = (uint8_t)t.carry;
    cpu->xq_nop_return = (uint8_t)t.xq;
    uint32_t target = 0;
    EXPECT_EQ(sim->ops->get_transfer_target(sim, t.word, &target), t.ok) << std::hex << t.word;
    if (t.ok) {
      EXPECT_EQ(target, t.target) << std::hex << t.word;
    }
  }
  sim->ops->set_pc(sim, 0x0200);
  EXPECT_EQ(cpu->xq_nop_return, 0);
  EXPECT_EQ(cpu->pc, 0x0200);
  sim_quit(sim);
}

// The fields are first given values that differ from their reset state, so that what reset clears
// can be told from what it keeps.
TEST(NutInterface, ResetKeepsGDecimalStackAndRam) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  ASSERT_TRUE(sim->ops->create_ram(sim, 0, 2));
  cpu->a[3] = cpu->m[0] = 7;
  cpu->p = 5;
  cpu->s[2] = 1;
  cpu->g[1] = 9;
  cpu->decimal = 1;
  cpu->stack[1] = 0x77;
  cpu->ram[1][0] = 3;
  cpu->pc = 0x1234;
  cpu->awake = 0;
  cpu->carry = 0;
  sim->cycle_count = 99;
  sim_reset(sim);
  EXPECT_EQ(nut_test_digits(cpu->a) | nut_test_digits(cpu->m), 0u);
  EXPECT_EQ(cpu->p, 0);
  EXPECT_EQ(cpu->s[2], 0);
  EXPECT_EQ(cpu->pc, 0);
  EXPECT_EQ(cpu->awake, 1);
  // The carry comes out of reset set, not clear, unlike the registers and status flags.
  EXPECT_EQ(cpu->carry, 1);
  EXPECT_EQ(sim->cycle_count, 0u);
  EXPECT_EQ(cpu->g[1], 9);
  EXPECT_EQ(cpu->decimal, 1);
  EXPECT_EQ(cpu->stack[1], 0x77);
  EXPECT_EQ(cpu->ram[1][0], 3);
  // Reset leaves the data registers alone; clearing them takes this separate call.
  sim_clear_memory(sim);
  EXPECT_EQ(cpu->ram[1][0], 0);
  // External flags from chip event 13, within the fourteen flags only.
  chip_event(sim, sim->first_chip, EVENT_SET_FLAG, 4, 1, nullptr);
  chip_event(sim, sim->first_chip, EVENT_SET_FLAG, 14, 1, nullptr);
  EXPECT_EQ(cpu->ext_flag[4], 1);
  sim_quit(sim);
}

TEST(NutInterface, IdleAddressesAreNotedAtInstructionStarts) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  sim_apply_idle_rows(sim, "41CX");
  ASSERT_EQ(sim->idle_address, 412);
  ASSERT_EQ(sim->idle_address2, 2975);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  ASSERT_TRUE(nut_test_load(sim, "nop"));
  cpu->pc = 412;
  sim->cycle_count = 1000;
  sim->ops->execute_cycle(sim);
  // The count noted is the one at the start of the cycle, before the cycle itself is added.
  EXPECT_EQ(sim->idle_seen_at, 1000);
  cpu->pc = 2975;
  sim->ops->execute_cycle(sim);
  // The second address sets a quiet period instead: the count has reached 1001 by now, and the
  // period runs 2400 cycles on from there.
  EXPECT_EQ(sim->quiet_until, 1001u + 2400u);
  sim_quit(sim);
}

// Appends, so the text may arrive in several pieces. The data pointer must be a std::string.
void collect_text(void* data, const char* text) { *(std::string*)data += text; }

TEST(NutInterface, StateTraceText) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  std::string text;
  sim_set_text_callback(sim, collect_text, &text);
  ASSERT_TRUE(nut_test_load(sim, "nop; a=a+1 w"));
  nut_test_run(sim, 1);
  // The selected pointer is printed with a capital letter, hence p=3 but Q=a below.
  cpu->q_sel = 1;
  cpu->p = 3;
  cpu->q = 0xA;
  // G is printed high digit first, so these two read as 21.
  cpu->g[0] = 1, cpu->g[1] = 2;
  // Status flags appear by position, with the flag's own hex digit when set and a dot when clear:
  // flag 11 shows as b.
  cpu->s[0] = cpu->s[11] = 1;
  cpu->a[0] = 5;
  cpu->stack[0] = 0xBEEF;
  sim->ops->print_state(sim);
  // Only the nop has run, so the count is 1 and the last line shows the instruction about to run
  // at address 1.
  EXPECT_EQ(text,
            "cycle     1  p=3 Q=a g=21 carry=0  stat=0..........b..\n"
            "a=00000000000005\n"
            "b=00000000000000\n"
            "c=00000000000000\n"
            "m=00000000000000\n"
            "n=00000000000000\n"
            "stack: beef 0000 0000 0000\n"
            "pc=0001: 0001: 16e          a=a+1   w\n");
  sim_quit(sim);
}

}  // namespace
