/*
 * Checks the breakpoint list, the hit test, the program-counter setter and the recorder against a
 * simulation with a fake processor. The Breakpoints tests share a fixture that makes a simulation
 * for each test and quits it in TearDown; the Recorder tests make and quit their own. Where a
 * recorder test needs instructions, it plays the processor itself: it calls the instruction hook's
 * begin once for each word, then end with the next address, and reads the result from the record.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/testsupport/fake_processor.h"

namespace {

struct Breakpoints : ::testing::Test {
  sim_t* sim = fake_sim_new();
  void TearDown() override { sim_quit(sim); }
  std::vector<std::pair<uint32_t, int32_t>> list() {
    std::vector<std::pair<uint32_t, int32_t>> r;
    for (int i = 0; i < sim_breakpoint_count(sim); i++) {
      uint32_t a;
      int32_t b;
      sim_breakpoint_get(sim, i, &a, &b, nullptr);
      r.push_back({a, b});
    }
    return r;
  }
};

TEST_F(Breakpoints, KeptInAddressThenBankOrder) {
  sim_set_breakpoint_bank(sim, 0x234, 2);
  // Bank -1 stands for every bank; it sorts as a number, so it comes before bank 2 of the same
  // address.
  sim_set_breakpoint_bank(sim, 0x234, -1);
  sim_set_breakpoint_bank(sim, 0x100, 3);
  EXPECT_EQ(list(), (std::vector<std::pair<uint32_t, int32_t>>{{0x100, 3}, {0x234, -1}, {0x234, 2}}));
  // Out-of-range bank or address: nothing added.
  sim_set_breakpoint_bank(sim, 0x10, 4);
  sim_set_breakpoint_bank(sim, 0x10, -2);
  sim_set_breakpoint_bank(sim, FAKE_ROM_WORDS, 0);
  EXPECT_EQ(sim_breakpoint_count(sim), 3);
  // An existing pair is enabled again, not added.
  sim_breakpoint_set_enabled(sim, 1, false);
  // Without a bank the pair is (0x234, -1), which is index 1, the entry just disabled; bank 2 at
  // index 2 is a different pair.
  sim_set_breakpoint(sim, 0x234);
  bool on = false;
  sim_breakpoint_get(sim, 1, nullptr, nullptr, &on);
  EXPECT_TRUE(on);
  EXPECT_EQ(sim_breakpoint_count(sim), 3);
  sim_clear_breakpoints_at(sim, 0x234);
  EXPECT_EQ(list(), (std::vector<std::pair<uint32_t, int32_t>>{{0x100, 3}}));
  sim_clear_breakpoint(sim, 0x100, 2);
  EXPECT_EQ(sim_breakpoint_count(sim), 1);
  sim_clear_breakpoint(sim, 0x100, 3);
  EXPECT_EQ(sim_breakpoint_count(sim), 0);
  EXPECT_FALSE(sim_breakpoint_get(sim, 0, nullptr, nullptr, nullptr));
}

TEST_F(Breakpoints, FullListAcceptsOnlyReenabling) {
  // Even addresses leave the odd ones free, so address 1 below is a new pair that would belong
  // between 0 and 2.
  for (uint32_t a = 0; a < BREAKPOINT_MAX; a++) sim_set_breakpoint(sim, a * 2);
  EXPECT_EQ(sim_breakpoint_count(sim), BREAKPOINT_MAX);
  sim_set_breakpoint(sim, 1);
  EXPECT_EQ(sim_breakpoint_count(sim), BREAKPOINT_MAX);
  sim_breakpoint_set_enabled(sim, 0, false);
  sim_set_breakpoint(sim, 0);
  bool on = false;
  sim_breakpoint_get(sim, 0, nullptr, nullptr, &on);
  EXPECT_TRUE(on);
  // With 100 entries the last is 99 * 2 = 198; it would be gone if address 1 had pushed the list
  // up.
  EXPECT_EQ(list().back().first, 198u);
}

TEST_F(Breakpoints, HitTestBanksSwitchAndInstructionState) {
  fake_cpu_t* cpu = fake_cpu(sim);
  cpu->pc = 0x1234;
  // The index is the address divided by 0x1000: 0x1234 >> 12 = 1.
  cpu->active_bank[1] = 1;  // the page of 0x1234 runs in bank 1
  EXPECT_FALSE(sim_breakpoint_hit(sim));
  sim_set_breakpoint_bank(sim, 0x1234, 2);
  EXPECT_FALSE(sim_breakpoint_hit(sim));
  sim_set_breakpoint_bank(sim, 0x1234, 1);
  EXPECT_TRUE(sim_breakpoint_hit(sim));
  // Between the words of an instruction nothing stops.
  cpu->inst_state = 1;
  EXPECT_FALSE(sim_breakpoint_hit(sim));
  cpu->inst_state = 0;
  // Master switch off: list entries no longer stop, a run-to target does.
  sim_breakpoints_enable(sim, false);
  EXPECT_FALSE(sim_breakpoint_hit(sim));
  // The list is switched off, so a hit can come only from the run-to fields, whose bank must be
  // the one running.
  sim->run_to_flag = true;
  sim->run_to_address = 0x1234;
  sim->run_to_bank = 1;
  EXPECT_TRUE(sim_breakpoint_hit(sim));
  sim->run_to_bank = 0;
  EXPECT_FALSE(sim_breakpoint_hit(sim));
}

TEST_F(Breakpoints, EveryBankEntryStopsInAnyBank) {
  fake_cpu_t* cpu = fake_cpu(sim);
  cpu->pc = 0x2000;
  sim_set_breakpoint(sim, 0x2000);
  for (uint8_t bank = 0; bank < 4; bank++) {
    cpu->active_bank[2] = bank;
    EXPECT_TRUE(sim_breakpoint_hit(sim)) << (int)bank;
  }
}

// The Classic family composes its address in its code-address slot
// (ClassicInterface.CodeAddressJoinsGroupRomAndPc); without that slot the
// "pc" register is the address, whatever the architecture number says.
TEST_F(Breakpoints, WithoutACodeAddressSlotThePcRegisterIsTheAddress) {
  fake_cpu_t* cpu = fake_cpu(sim);
  sim->arch = ARCH_CLASSIC;
  // Nonzero group and ROM numbers make an address composed from them differ from the plain 0x3a7.
  cpu->group = 1;
  cpu->rom = 5;
  cpu->pc = 0x3a7;
  EXPECT_EQ(breakpoint_current_address(sim), 0x3a7);
  uint32_t pc;
  EXPECT_TRUE(sim_current_pc(sim, &pc));
  EXPECT_EQ(pc, 0x3a7u);
}

TEST_F(Breakpoints, SetPcAtNeedsAStoppedMachineAndAReadableWord) {
  EXPECT_TRUE(sim_set_pc_at(sim, 0, 0x123));
  EXPECT_EQ(fake_cpu(sim)->pc, 0x123);
  EXPECT_FALSE(sim_set_pc_at(sim, 1, 0x124));  // the page runs in bank 0
  EXPECT_FALSE(sim_set_pc_at(sim, 0, FAKE_ROM_WORDS));
  sim_start(sim);
  // Bank 0 was accepted while the machine stood still, so here the running state is what refuses.
  EXPECT_FALSE(sim_set_pc_at(sim, 0, 0x10));
}

TEST(Recorder, NotesAreRecordedOnceInARowAndTheRingWraps) {
  sim_t* sim = fake_sim_new();
  sim_recorder_note(sim, "Reset");  // no record: nothing
  sim_recorder_t* rec = sim_recorder_create(sim);
  sim_reset(sim);
  sim_reset(sim);
  EXPECT_EQ(rec->last_count, 1u);
  EXPECT_EQ(rec->calls_count, 1u);
  for (int i = 0; i < 300; i++) {
    sim->instruction_hook->begin(sim, sim->instruction_hook_data, true, 0, (uint32_t)i, 0x100);
    sim->instruction_hook->begin(sim, sim->instruction_hook_data, false, 0, (uint32_t)i + 1, 0x200);
    sim->instruction_hook->begin(sim, sim->instruction_hook_data, false, 0, (uint32_t)i + 2, 0x300);
    sim->instruction_hook->end(sim, sim->instruction_hook_data, (uint32_t)i + 3);
  }
  EXPECT_EQ(rec->last_count, 256u);
  // last_pos is the slot written next; adding 255 modulo 256 steps one back without going below
  // zero when it is 0.
  const history_entry_t& newest = rec->last[(rec->last_pos + 255) % 256];
  EXPECT_EQ(newest.address, 299u);
  EXPECT_EQ(newest.word_count, 3u);
  EXPECT_EQ(newest.words[1], 0x200);
  sim_reset(sim);  // after instructions the same reason is noted again
  EXPECT_EQ(rec->last[(rec->last_pos + 255) % 256].reason, rec->calls[(rec->calls_pos + 255) % 256].reason);
  EXPECT_STREQ(rec->last[(rec->last_pos + 255) % 256].reason, "Reset");
  uint64_t v = 1;
  sim_write_rom(sim, 0, 0, (rom_word_t*)&v);
  EXPECT_EQ(rec->change_count, 1u);
  sim_quit(sim);
}

struct step_out_case_t {
  int32_t levels;  // the family's return-stack levels
  int calls_to_stop;
};

TEST(Recorder, StepOutStopsWhenTheHardwareStackOverflows) {
  // The routine being left uses one return slot itself. With 4 levels three nested calls still fit
  // and the fourth overwrites that slot; with 1 level the first call already does.
  for (step_out_case_t c : {step_out_case_t{4, 4}, {1, 1}, {2, 2}}) {
    // A copy is changed so that the fake's shared table keeps its own levels for other tests.
    processor_ops_t ops = *fake_processor_ops();
    ops.return_stack_levels = c.levels;
    sim_t* sim = fake_sim_new(&ops);
    // Arming also provides the record and starts the run: neither is done separately here.
    sim_arm_step_out(sim, 0, 0x40);
    for (int i = 1; i <= c.calls_to_stop; i++) {
      EXPECT_TRUE(sim_running(sim)) << c.levels << " call " << i;
      sim->instruction_hook->begin(sim, sim->instruction_hook_data, true, 0, 0x10, 0x1);
      // The kind is set by hand between begin and end, since it belongs to the instruction in
      // progress.
      sim->recorder->current.kind = INSTR_KIND_CALL;
      sim->instruction_hook->end(sim, sim->instruction_hook_data, 0x20);
    }
    EXPECT_FALSE(sim_running(sim)) << c.levels;
    EXPECT_STREQ(sim->recorder->stop_reason, "Hardware return slot overwritten");
    sim_quit(sim);
  }
}

TEST(Recorder, StepOutReturnHomeOrElsewhere) {
  // 0x40 is the armed continuation and 0x41 misses it by one; the run stops at both and only the
  // reason differs.
  for (uint32_t next : {0x40u, 0x41u}) {
    sim_t* sim = fake_sim_new();
    sim_arm_step_out(sim, 0, 0x40);
    sim->instruction_hook->begin(sim, sim->instruction_hook_data, true, 0, 0x10, 0x1);
    sim->recorder->current.kind = INSTR_KIND_RETURN;
    sim->instruction_hook->end(sim, sim->instruction_hook_data, next);
    EXPECT_FALSE(sim_running(sim));
    EXPECT_STREQ(sim->recorder->stop_reason,
                 next == 0x40 ? "Returned to continuation" : "Returned to a different address or bank");
    EXPECT_EQ(sim_halt_count(sim), 1u);
    sim_quit(sim);
  }
}

TEST(Recorder, RegisterWriteWhileSteppingOutStops) {
  sim_t* sim = fake_sim_new();
  sim_arm_step_out(sim, 0, 0x40);
  EXPECT_TRUE(write_chip_register_by_name(sim, sim->first_chip, "wide", 0, 5));
  EXPECT_FALSE(sim_running(sim));
  EXPECT_STREQ(sim->recorder->stop_reason, "Register write");
  sim_quit(sim);
}

TEST(Recorder, StopwatchMeasuresTheRun) {
  sim_t* sim = fake_sim_new();
  sim_recorder_create(sim);
  sim_start(sim);
  EXPECT_TRUE(sim->recorder->stopwatch_running);
  // The 25 cycles advanced between start and stop are the whole run, so the reading must be
  // exactly 25.
  sim_advance(sim, 25);
  sim_stop(sim);
  uint64_t us = 0, cycles = 0;
  EXPECT_TRUE(sim_stopwatch_read(sim, &us, &cycles));
  EXPECT_EQ(cycles, 25u);
  EXPECT_FALSE(sim->recorder->stopwatch_running);
  sim_quit(sim);
}

}  // namespace
