/*
 * Drives the recorder on a Nut simulation and checks its ring of recent instructions, its profile
 * table, its stopwatch text and its program breakpoint keys. The fixture creates the simulation,
 * then the record. Where a test needs chosen addresses or banks, report() plays the processor by
 * calling the instruction hook for each word and then for the end; the long-call test runs
 * assembled code instead.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/debug/sim_recorder.h"
#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

struct RecorderHooks : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  // Members are initialised in the order declared, so sim must stay above rec.
  sim_recorder_t* rec = sim_recorder_create(sim);
  void TearDown() override { sim_quit(sim); }
  // One instruction of `words` words at (bank, address), reported through the hook.
  void report(uint32_t address, uint8_t bank = 0, int words = 1) {
    // Only word 0 is flagged as the start of an instruction. report(0x30, 0, 2) sends 0x100 at
    // 0x30 and 0x101 at 0x31, then ends with next address 0x32.
    for (int w = 0; w < words; w++)
      sim->instruction_hook->begin(sim, nullptr, w == 0, bank, address + (uint32_t)w, (uint16_t)(0x100 + w));
    sim->instruction_hook->end(sim, nullptr, address + (uint32_t)words);
  }
  const history_entry_t& newest() const { return rec->last[(rec->last_pos + RECORDER_RING_SIZE - 1) % RECORDER_RING_SIZE]; }
};

TEST_F(RecorderHooks, TheRingHoldsTheLast256Instructions) {
  for (uint32_t a = 0; a < 256; a++) report(a);
  EXPECT_EQ(rec->last_count, 256u);
  EXPECT_EQ(rec->last[0].address, 0u);
  report(256);  // the 257th overwrites the oldest
  EXPECT_EQ(rec->last_count, 256u);
  EXPECT_EQ(rec->last[0].address, 256u);
  EXPECT_EQ(rec->last[1].address, 1u);
  EXPECT_EQ(rec->last_pos, 1u);
}

TEST_F(RecorderHooks, ProfileTableFullAt49153Addresses) {
  ASSERT_TRUE(profile_start(sim));
  for (uint32_t a = 0; a < PROFILE_SLOTS_MAX_USED; a++) report(a);
  EXPECT_TRUE(rec->profile_recording);
  EXPECT_EQ(rec->profile_slots_used, 49152u);
  EXPECT_EQ(rec->profile_message, nullptr);
  report(0x0005);  // a known address still counts
  EXPECT_TRUE(rec->profile_recording);
  // Addresses 0 to 49151 took the 49,152 slots allowed, so address 49152 is new and ends the
  // recording without being stored.
  report(PROFILE_SLOTS_MAX_USED);  // the 49,153rd distinct address
  EXPECT_FALSE(rec->profile_recording);
  EXPECT_STREQ(rec->profile_message, "Address table full");
  EXPECT_EQ(rec->profile_slots_used, 49152u);
  // A restart clears the table.
  ASSERT_TRUE(profile_start(sim));
  EXPECT_EQ(rec->profile_slots_used, 0u);
  EXPECT_EQ(rec->profile_message, nullptr);
}

// Scans the table from the start, so it does not depend on where a slot was placed. A slot with no
// executions counts as empty, and an address not found gives 0.
uint64_t executions_of(const sim_recorder_t* rec, uint32_t address, uint32_t module = 0) {
  for (uint32_t i = 0; i < PROFILE_SLOTS; i++) {
    const profile_slot_t& s = rec->profile[i];
    if (s.executions && s.address == address && s.module == module) return s.executions;
  }
  return 0;
}

TEST_F(RecorderHooks, ProfileCountsWordsAndSkipsTheInstructionInProgress) {
  // Started during an instruction: that instruction is not counted.
  sim->instruction_hook->begin(sim, nullptr, true, 0, 0x20, 0x100);
  ASSERT_TRUE(profile_start(sim));
  sim->instruction_hook->end(sim, nullptr, 0x21);
  EXPECT_EQ(executions_of(rec, 0x20), 0u);
  report(0x30, 0, 2);
  report(0x30, 0, 2);
  EXPECT_EQ(executions_of(rec, 0x30), 2u);
  for (uint32_t i = 0; i < PROFILE_SLOTS; i++)
    if (rec->profile[i].executions && rec->profile[i].address == 0x30) {
      // Two runs of two words each: 2 * 2 = 4 cycles.
      EXPECT_EQ(rec->profile[i].cycles, 4u);
    }
  EXPECT_EQ(newest().word_count, 2u);
  EXPECT_EQ(newest().words[0], 0x100);
  EXPECT_EQ(newest().words[1], 0x101);
  // A note stops the profile with its reason.
  sim_recorder_note(sim, "RAM write");
  EXPECT_FALSE(rec->profile_recording);
  EXPECT_STREQ(rec->profile_message, "RAM write");
}

TEST_F(RecorderHooks, ProfileSeparatesModulesByPort) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  plugged_module_t* two = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  plugged_module_t* three = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  two->port = 2;
  two->name = strdup("Math");
  three->port = 3;
  three->name = strdup("Stat");
  sim_append_module(sim, two);
  sim_append_module(sim, three);
  // Both modules fill page 8, addresses 0x8000 to 0x8FFF, in banks 0 and 1, so the two reports of
  // 0x8010 differ only by bank and must be counted under separate ports.
  ASSERT_TRUE(sim->ops->create_page(sim, 0, 8, false, two));
  ASSERT_TRUE(sim->ops->create_page(sim, 1, 8, false, three));
  ASSERT_TRUE(profile_start(sim));
  report(0x8010, 0);
  report(0x8010, 1);
  EXPECT_EQ(executions_of(rec, 0x8010, 2), 1u);
  EXPECT_EQ(executions_of(rec, 0x8010, 3), 1u);
  EXPECT_STREQ(rec->module_names[2], "Math");
  EXPECT_STREQ(rec->module_names[3], "Stat");
  (void)cpu;
}

TEST_F(RecorderHooks, LongCallIsOneEntryOfTwoWords) {
  ASSERT_TRUE(nut_test_load(sim, "gosub 0x0100\n.org 0x0100\nrtn\n"));
  // The Nut's long call depends on the carry, so it is cleared for the call to be taken.
  nut_cpu_of_sim(sim)->carry = 0;
  ASSERT_TRUE(profile_start(sim));
  nut_test_run(sim, 1);
  EXPECT_EQ(rec->last_count, 1u);
  EXPECT_EQ(newest().word_count, 2u);
  EXPECT_EQ(newest().kind, INSTR_KIND_CALL);
  EXPECT_EQ(newest().next_address, 0x0100u);
  EXPECT_EQ(rec->calls_count, 1u);
}

TEST_F(RecorderHooks, StopwatchTextAndProgramBreakpointKeys) {
  // The time is in microseconds: 12345 prints as 12.345 ms.
  rec->stopwatch_time = 12345;
  rec->stopwatch_cycles = 77;
  char text[80];
  stopwatch_text(sim, text, sizeof text);
  EXPECT_STREQ(text, "12.345 ms (77 cycles)");
  rec->program_breakpoints[0] = {3, 12, 1};
  rec->program_breakpoint_count = 1;
  // The key holds the entry's first value in the low 32 bits and the second above them, so 3 with
  // 12 << 32 finds index 0 and the swapped key finds nothing.
  EXPECT_EQ(program_breakpoint_find(rec, 3 | (uint64_t)12 << 32), 0);
  EXPECT_EQ(program_breakpoint_find(rec, 12 | (uint64_t)3 << 32), -1);
  EXPECT_EQ(program_breakpoint_find(nullptr, 3), -1);
}

}  // namespace
