// Program-step stepping on synthetic ROM words and RAM: which firmware is
// supported, where each kind of model keeps its step, the depth and the
// fingerprint, the stop decisions on scripted arrivals and the program-step
// breakpoints.
#include <gtest/gtest.h>

#include <string>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "core/chips/chip.h"
#include "core/debug/sim_recorder.h"
#include "core/nut/testsupport/nut_asm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"
#include "debugger/usercode.h"

namespace {

// A Nut machine of the model with 256 RAM registers and the given ROM words.
sim_t* model_sim(const char* platform, const char* model, std::initializer_list<std::pair<uint32_t, uint16_t>> words) {
  // The machine is built as a definition in memory and loaded from its text, so no ROM file is
  // needed. Only the words listed by the caller, and word 0, are set here. The caller must end the
  // returned machine with sim_quit.
  vcd_builder_t b;
  nut_program_t program;
  program.words[0] = 0;
  for (const auto& w : words) program.words[w.first] = w.second;
  nut_test_definition(&b, platform, model, 220000.0, program, 256);
  std::string text = vcd_text(&b);
  return sim_init_memory("model.vcd", text.data(), text.size(), nullptr, nullptr);
}

// A failed ASSERT leaves only this helper, not the test that called it. ASSERT also needs a
// function returning void, which is why neither setter returns a result.
void set_ram(sim_t* sim, int reg, uint64_t value) { ASSERT_TRUE(sim_write_unchecked_ram(sim, reg, &value)); }

void set_cpu(sim_t* sim, const char* name, uint64_t value) {
  // Passing a null chip starts the walk over the chips, so the register is looked up on the first
  // one.
  ASSERT_TRUE(write_chip_register_by_name(sim, sim_get_next_chip(sim, nullptr), name, 0, value));
}

// A 15C whose two ROM words match what the program-step code expects, giving 448 usable steps.
// Tests move it by writing RAM and then asking for the decision, mostly without running firmware.
struct voyager15 : testing::Test {
  sim_t* sim = nullptr;
  void SetUp() override {
    sim = model_sim("voyager", "15C", {{2092, 257}, {3407, 613}});
    ASSERT_NE(sim, nullptr);
    ASSERT_NE(usercode_attach(sim), nullptr);
    set_cpu(sim, "s", 2);  // the firmware's state bits at a step fetch
  }
  void TearDown() override { sim_quit(sim); }
  sim_recorder_t* rec() { return sim_recorder_get(sim); }
  // The 15C's pointer at step n of one-byte steps (register 255 down).
  void at_step(uint32_t n) {
    // Seven one-byte steps fit in a register, filled from 255 downwards. Step 12 gives register
    // 254 and index 5, stored as 5 << 8 | 1.
    uint32_t reg = 255 - (n - 1) / 7, index = (n - 1) % 7 + 1;
    // Program memory is cleared so that each step is one byte long; leftover two-byte steps would
    // make the pointer count to a different step.
    for (int r = 200; r < 256; r++) set_ram(sim, r, 0);
    set_ram(sim, 23, (uint64_t)index << 8 | (255 - reg));
  }
  // The depth by the pair rule of register 23: levels in RAM 23 above bit 12.
  void at_depth(uint32_t levels) {
    uint64_t v = 0;
    // Return entries are 12 bits apart, so depth 2 sets bits 12 and 24. Register 22 is cleared as
    // well because it holds the deeper entries.
    for (uint32_t i = 0; i < levels; i++) v |= 1ull << (12 * (i + 1));
    uint64_t pointer = 0;
    sim_read_ram(sim, 23, &pointer);
    set_ram(sim, 22, 0);
    // The low 12 bits are the step pointer and must survive the change of depth.
    set_ram(sim, 23, (pointer & 0xFFF) | v);
  }
  // Plays one fetch of a step at ROM address 2092 and returns whether the machine should stop
  // there. The step has to be set before the depth, since at_step overwrites all of register 23
  // and would wipe the return entries.
  bool arrive(uint32_t step, uint32_t depth = 0) {
    at_step(step);
    at_depth(depth);
    return usercode_step_check(sim, 2092);
  }
};

// One wrong or absent ROM word is enough to refuse a model, and so is a name in the wrong case. A
// usable size of 0 means not supported. Sizes follow the seven steps a register holds: 192
// registers give 1344.
TEST(UsercodeDescriptor, SupportedOnlyWithTheExpectedRomWords) {
  const struct {
    const char* model;
    std::initializer_list<std::pair<uint32_t, uint16_t>> words;
    uint32_t usable;
  } rows[] = {
      {"15C", {{2092, 257}, {3407, 613}}, 448},
      {"15C-192", {{2092, 257}, {3407, 613}}, 1344},
      {"15C", {{2092, 256}, {3407, 613}}, 0},
      {"15C", {{2092, 257}}, 0},
      {"15c", {{2092, 257}, {3407, 613}}, 0},  // names match exactly
      {"11C", {{2095, 525}}, 203},
      {"12C", {{533, 1009}}, 99},
      {"41cx", {{296, 624}, {305, 28}, {311, 444}}, 2304},
      {"41cx", {{296, 624}, {305, 28}, {311, 445}}, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.model);
    sim_t* sim = model_sim(r.model[0] == '4' ? "coconut" : "voyager", r.model, r.words);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(usercode_desc_usable(sim), r.usable);
    sim_recorder_t* rec = usercode_attach(sim);
    ASSERT_NE(rec, nullptr);
    // Attaching returns a recorder even for an unsupported model, so support has to be read from
    // program_memory and not from the pointer being non-null.
    EXPECT_EQ(rec->program_memory != nullptr, r.usable != 0);
    sim_quit(sim);
  }
}

// Each row's label starts with its kind, the rule for finding the step. For kind 1, 0x32F means
// register 47, byte 3, and the step is 7 x (47 - 47) + 7 - 3 = 4; 0x12E gives 7 + 7 - 1 = 13. Kind
// 8 counts down from register 30 and leaves out 15: register 20, byte 3 is 7 x 10 + 3 = 73, while
// register 10 is 7 x 19 + 3 = 136. Step 0 stands for no valid step.
TEST_F(voyager15, CurrentStepByKindFromRam) {
  struct ram_t {
    int reg;
    uint64_t value;
  };
  // Kind 14 takes the slot's start from the step: 0x52F is step 2, so 4 - 2 = 2. Kind 2 walks
  // bytes from the low end: with 0x34120F, bytes 1 and 2 form step 1, byte 3 is step 2 and index 4
  // is step 3.
  const struct {
    const char* what;
    uint32_t kind, size;
    std::initializer_list<ram_t> ram;
    uint64_t s;
    bool arriving;
    uint32_t step, position;
  } rows[] = {
      {"1: reg 47 byte 3", 1, 224, {{61, 0x32F}}, 0, false, 4, 0},
      {"1: reg 46 byte 1", 1, 224, {{61, 0x12E}}, 0, false, 13, 0},
      {"1: no pointer", 1, 224, {{61, 0}}, 0, false, 0, 0},
      {"1: pointer 1792", 1, 224, {{61, 0x700}}, 0, false, 0, 0},
      {"1: above the size", 1, 3, {{61, 0x32F}}, 0, false, 0, 0},
      {"14: less the slot start", 14, 200, {{61, 0x32F}, {58, 2ull << 48 | 0x52Full << 12}}, 0, false, 2, 2},
      {"14: never negative", 14, 200, {{61, 0x52F}, {58, 0x32Full << 12}}, 0, false, 0, 0},
      {"7: BCD", 7, 49, {{8, 0x42ull << 12}}, 0, false, 42, 0},
      {"7: not decimal", 7, 49, {{8, 0x4Aull << 12}}, 0, false, 0, 0},
      {"8: above 15", 8, 210, {{47, 3 << 8 | 20}}, 0, false, 73, 0},
      {"8: below 15", 8, 210, {{47, 3 << 8 | 10}}, 0, false, 136, 0},
      {"8: 15", 8, 210, {{47, 3 << 8 | 15}}, 0, false, 0, 0},
      {"8: bit 11", 8, 210, {{47, 8 << 8 | 20}}, 0, false, 0, 0},
      {"8: 31", 8, 210, {{47, 3 << 8 | 31}}, 0, false, 0, 0},
      {"11: 250", 11, 203, {{255, 2 << 8 | 250}}, 0, false, 16, 0},
      {"11: 253", 11, 203, {{255, 2 << 8 | 253}}, 0, false, 0, 0},
      {"9: low byte 16", 9, 99, {{8, 16}}, 0, false, 1, 0},
      {"9: pointer", 9, 99, {{8, 0x23}}, 0, false, 81, 0},
      {"10: pointer", 10, 99, {{30, 0x23}}, 0, false, 81, 0},
      {"10: arriving after a skip", 10, 99, {{30, 0x23}}, 0x1002, true, 80, 0},
      {"10: the skip only when arriving", 10, 99, {{30, 0x23}}, 0x1002, false, 81, 0},
      {"12: pointer", 12, 79, {{251, 0x23}}, 0, false, 61, 0},
      {"12: digit above 12", 12, 79, {{251, 0x2D}}, 0, false, 0, 0},
      {"13: first step", 13, 99, {{254, 0x6F}}, 0, false, 1, 0},
      {"13: 112", 13, 99, {{254, 0x70}}, 0, false, 0, 0},
      {"2: two-byte step then two", 2, 448, {{255, 0x34120F}, {23, 4 << 8}}, 0, false, 3, 0},
      {"2: into register 254", 2, 448, {{255, 0}, {254, 0}, {23, 2 << 8 | 1}}, 0, false, 9, 0},
      {"2: byte index 0", 2, 448, {{23, 0}}, 0, false, 0, 0},
      {"2: byte index 8", 2, 448, {{23, 8 << 8}}, 0, false, 0, 0},
      {"4: CPU c", 4, 49, {}, 0, false, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows share one machine, so RAM is cleared to keep a pointer from an earlier row out of
    // the next.
    for (int reg = 0; reg < 256; reg++) set_ram(sim, reg, 0);
    for (const ram_t& w : r.ram) set_ram(sim, w.reg, w.value);
    set_cpu(sim, "s", r.s);
    // The descriptor is made by hand, which lets one 15C stand in for every kind: the lookup goes
    // by the kind in this row, not by the attached model.
    usercode_desc_t row = {"test", r.kind, r.size, {1}, {0}, 0, 0};
    uint64_t key = program_current_step(sim, &row, r.arriving);
    EXPECT_EQ(program_key_step(key), r.step);
    EXPECT_EQ(program_key_position(key), r.position);
  }
  // Kind 4 takes its step from a CPU register, which the RAM table cannot set, so it gets its own
  // check. The digits start at bit 12 and are decimal.
  set_cpu(sim, "c", 0x42ull << 12);
  usercode_desc_t row = {"test", 4, 49, {1}, {0}, 0, 0};
  EXPECT_EQ(program_key_step(program_current_step(sim, &row, false)), 42u);
}

TEST(UsercodeDescriptor, A25ReadsItsStepCounterInBcd) {
  woodstock_fixture_t fx;
  woodstock_options_t options;
  options.model = "25";
  ASSERT_TRUE(woodstock_open(&fx, "l0: nop\n", options));
  // The digits 4 and 2 must read as step 42; taken as a binary number they would be 66.
  ASSERT_TRUE(write_chip_register_by_name(fx.sim, sim_get_next_chip(fx.sim, nullptr), "m1", 0, 0x42ull << 12));
  usercode_desc_t row = {"25", 0, 49, {1007}, {233}, 0, 482};
  EXPECT_EQ(program_key_step(program_current_step(fx.sim, &row, false)), 42u);
  woodstock_close(&fx);
}

// The depth is that of the deepest entry that is not zero, even when nearer ones are empty. For
// kind 2, register 22 holds the deep end in reverse: bit 52 is level 4 and bit 16 is level 7. Bits
// below the first entry, such as the pointer's 0xFFF, do not count.
TEST_F(voyager15, DepthAndFingerprint) {
  const struct {
    uint32_t kind;
    int reg;
    uint64_t value;
    uint32_t depth;
  } rows[] = {
      {2, 22, 1ull << 16, 7}, {2, 22, 1ull << 28, 6}, {2, 22, 1ull << 40, 5}, {2, 22, 1ull << 52, 4},
      {2, 23, 0x001001ull << 12 | 0xFFF, 2},      {8, 47, 1ull << 12, 1},    {11, 255, 0x100ull << 24, 2},
      {1, 61, 0x123456ull << 12, 2},              {7, 8, 0x010100ull << 20, 3}, {9, 8, 0xFFFFFFull, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    for (int reg = 0; reg < 256; reg++) set_ram(sim, reg, 0);
    set_ram(sim, r.reg, r.value);
    EXPECT_EQ(program_return_depth(sim, r.kind), r.depth);
  }
  for (int reg = 0; reg < 256; reg++) set_ram(sim, reg, 0);
  set_ram(sim, 22, 100);  // program memory from register 100
  // Taken after the start register is written, so that only the two writes below can change it.
  // Register 50 lies under the start at 100 and must not matter; register 200 lies within the
  // program and must.
  uint64_t before = program_fingerprint(sim);
  set_ram(sim, 50, 7);
  EXPECT_EQ(program_fingerprint(sim), before);
  set_ram(sim, 200, 7);
  EXPECT_NE(program_fingerprint(sim), before);
}

// The second argument of usercode_step_start is the mode: 0 run, 1 into, 2 over, 3 out, 4 to
// cursor. The blocks share one machine, and each starts from the state in which the last one
// stopped.
TEST_F(voyager15, StopDecisionsOnScriptedArrivals) {
  // Into stops at the next step.
  ASSERT_TRUE(usercode_step_start(sim, 1, 0));
  EXPECT_TRUE(arrive(3));
  EXPECT_EQ(rec()->arrival_key, program_key_of(0, 3));
  EXPECT_TRUE(rec()->stop_decided);
  // Over from a step: not inside the subroutine, at the next step back at depth 0.
  ASSERT_TRUE(usercode_step_start(sim, 2, 0));
  EXPECT_FALSE(arrive(4, 1));
  EXPECT_FALSE(arrive(7, 1));
  EXPECT_TRUE(arrive(5, 0));
  // Over away from a step ignores the first arrival.
  rec()->stop_decided = rec()->in_step = 0;
  ASSERT_TRUE(usercode_step_start(sim, 2, 0));
  EXPECT_FALSE(arrive(6));
  EXPECT_TRUE(arrive(7));
  // Out at depth 0 is refused; from depth 1 it stops once back at depth 0.
  at_depth(0);
  EXPECT_FALSE(usercode_can_step_out(sim));
  // The start itself refuses too, so a caller that skips usercode_can_step_out cannot begin a run
  // that has no return to wait for.
  EXPECT_FALSE(usercode_step_start(sim, 3, 0));
  at_depth(1);
  EXPECT_TRUE(usercode_can_step_out(sim));
  ASSERT_TRUE(usercode_step_start(sim, 3, 0));
  // Still at the depth where Out began, so the subroutine has not returned yet.
  EXPECT_FALSE(arrive(20, 1));
  EXPECT_TRUE(arrive(8, 0));
  // To cursor stops at the target, or at an enabled breakpoint on the way.
  ASSERT_TRUE(program_breakpoint_set(sim, program_key_of(0, 12), true));
  ASSERT_TRUE(usercode_step_start(sim, 4, program_key_of(0, 14)));
  EXPECT_FALSE(arrive(9));
  EXPECT_TRUE(arrive(12));
  // Starting again from the breakpoint at 12 goes on to the target, which has to be passed anew.
  ASSERT_TRUE(usercode_step_start(sim, 4, program_key_of(0, 14)));
  EXPECT_FALSE(arrive(13));
  EXPECT_TRUE(arrive(14));
  // Run stops only at enabled breakpoints, and not while they are off.
  ASSERT_TRUE(usercode_step_start(sim, 0, 0));
  EXPECT_FALSE(arrive(11));
  EXPECT_TRUE(arrive(12));
  // The switch silences breakpoints without removing them: step 12 is still in the list but no
  // longer stops the run.
  rec()->program_breakpoints_off = 1;
  ASSERT_TRUE(usercode_step_start(sim, 0, 0));
  EXPECT_FALSE(arrive(12));
}

// An arrival is reported as the key of the step, or 0 when any condition fails. Both ROM addresses
// of the 15C count, but not the address next to one.
TEST_F(voyager15, ArrivalsNeedAStepAddressItsWordAndTheFetchState) {
  ASSERT_TRUE(usercode_step_start(sim, 1, 0));
  at_step(3);
  EXPECT_EQ(usercode_step_arrival(sim, 3407), program_key_of(0, 3));
  EXPECT_EQ(usercode_step_arrival(sim, 2093), 0u);
  EXPECT_EQ(usercode_step_arrival(sim, 0), 0u);
  // Of the values 0 to 7, only 2 and 4 pass as a step fetch; 2 is what SetUp leaves.
  for (uint64_t s : {0, 1, 3, 5, 6, 7}) {
    set_cpu(sim, "s", s);
    EXPECT_EQ(usercode_step_arrival(sim, 2092), 0u) << s;
  }
  set_cpu(sim, "s", 4);
  EXPECT_EQ(usercode_step_arrival(sim, 2092), program_key_of(0, 3));
  // The top of memory is no step: nothing is decided there.
  set_ram(sim, 23, 0);
  EXPECT_FALSE(usercode_step_check(sim, 2092));
  EXPECT_EQ(rec()->arrival_key, 0u);
}

TEST_F(voyager15, TheRunLoopStopsBeforeTheStep) {
  at_step(2);
  ASSERT_TRUE(usercode_step_start(sim, 1, 0));
  // Placing the program counter on a step address makes the very first check of the run loop an
  // arrival.
  sim->ops->set_pc(sim, 2092);
  uint64_t cycles = sim_get_cycle_count(sim);
  sim_advance(sim, 10);
  EXPECT_FALSE(sim_running(sim));
  // An unchanged cycle count proves that the stop comes before the instruction at 2092 is
  // executed.
  EXPECT_EQ(sim_get_cycle_count(sim), cycles);
  EXPECT_EQ(usercode_shown_step(sim), program_key_of(0, 2));
}

// Toggling goes from none (0) to enabled (1) to disabled (2) and back to none. The list holds at
// most 100 entries, sorted by step.
TEST_F(voyager15, BreakpointsCycleSortAndAreBounded) {
  const uint64_t k = program_key_of(0, 5);
  EXPECT_EQ(program_breakpoint_state(sim, k), 0);
  EXPECT_TRUE(program_breakpoint_toggle(sim, k));
  EXPECT_EQ(program_breakpoint_state(sim, k), 1);
  EXPECT_TRUE(program_breakpoint_toggle(sim, k));
  EXPECT_EQ(program_breakpoint_state(sim, k), 2);
  EXPECT_TRUE(program_breakpoint_toggle(sim, k));
  EXPECT_EQ(program_breakpoint_state(sim, k), 0);
  EXPECT_EQ(rec()->program_breakpoint_count, 0u);
  // The step must lie from 1 to the model's size.
  EXPECT_FALSE(program_breakpoint_set(sim, program_key_of(0, 0), true));
  EXPECT_FALSE(program_breakpoint_set(sim, program_key_of(0, 449), true));
  EXPECT_TRUE(program_breakpoint_set(sim, program_key_of(0, 448), true));
  // Steps are added from 99 down to 1, after 448, so that the order found below can only come from
  // sorting on insertion. Together they fill the list exactly.
  for (uint32_t step = 99; step >= 1; step--) EXPECT_TRUE(program_breakpoint_set(sim, program_key_of(0, step), true));
  EXPECT_EQ(rec()->program_breakpoint_count, 100u);
  EXPECT_FALSE(program_breakpoint_set(sim, program_key_of(0, 100), true));
  // A full list makes toggling an absent step fail as well, and the list stays as it was.
  EXPECT_FALSE(program_breakpoint_toggle(sim, program_key_of(0, 100)));
  EXPECT_EQ(rec()->program_breakpoint_count, 100u);
  for (uint32_t i = 0; i < 99; i++) EXPECT_EQ(rec()->program_breakpoints[i].step, i + 1);
  EXPECT_EQ(rec()->program_breakpoints[99].step, 448u);
  // Room again after one is removed.
  EXPECT_TRUE(program_breakpoint_set(sim, program_key_of(0, 448), false));
  EXPECT_TRUE(program_breakpoint_set(sim, program_key_of(0, 100), true));
}

// A model with a step-done address: back from the step, the step mode ends
// and the shown step follows the live pointer.
TEST(UsercodeStepDone, BackFromAStepEndsTheStepMode) {
  sim_t* sim = model_sim("voyager", "67", {{237, 37}});
  ASSERT_NE(sim, nullptr);
  sim_recorder_t* rec = usercode_attach(sim);
  // The recorder alone does not show that model 67 is supported, so its program memory is checked
  // too.
  ASSERT_TRUE(rec && rec->program_memory);
  set_ram(sim, 61, 0x32F);  // step 4
  ASSERT_TRUE(usercode_step_start(sim, 2, 0));
  EXPECT_FALSE(usercode_step_check(sim, 237));  // an Over started away from a step
  // The ignored arrival still marks the machine as being within a step, which the step-done
  // address needs to end.
  EXPECT_TRUE(rec->in_step);
  set_ram(sim, 61, 0x22F);  // step 5 now
  // Address 119 is where this model is done with a step. Reaching it ends the step mode and stores
  // the key read from the pointer now, 0x22F or 7 - 2 = 5, yet the check itself asks for no stop.
  // Keeping the key from the arrival would go on showing step 4.
  EXPECT_FALSE(usercode_step_check(sim, 119));
  EXPECT_FALSE(rec->in_step);
  EXPECT_EQ(rec->step_mode, 0);
  EXPECT_EQ(rec->key_after_step, program_key_of(0, 5));
  EXPECT_EQ(usercode_shown_step(sim), program_key_of(0, 5));
  sim_quit(sim);
}

}  // namespace
