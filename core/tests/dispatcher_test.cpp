/*
 * Drives a simulator built on a fake processor through sim_handle_message and the wrapper
 * functions around it, then checks the returned status, the values handed back and the fake's own
 * call counters. A test first edits its private copy of the operations table if it needs a slot
 * removed, then calls make() to build the simulator, and the teardown quits it. The Dispatcher
 * tests look at single requests: memory, registers, chips, switches, display. The Advance tests
 * set the machine running and look at where sim_advance leaves it. Recording chips write to one
 * shared log, so the setup empties it before each test.
 */
#include <gtest/gtest.h>

#include "core/debug/sim_recorder.h"
#include "core/testsupport/fake_processor.h"
#include "core/util/clock.h"

namespace {

struct SimFixture : ::testing::Test {
  // A copy, so a test can null a slot without touching the table other tests copy from. The
  // simulator gets the address of this member, so an edit made after make() still takes effect,
  // and the member must outlive the simulator, which TearDown ensures.
  processor_ops_t ops = *fake_processor_ops();
  sim_t* sim = nullptr;
  void make() { sim = fake_sim_new(&ops); }
  void SetUp() override { recording_log.clear(); }
  void TearDown() override {
    if (sim) sim_quit(sim);
  }
  fake_cpu_t* cpu() { return fake_cpu(sim); }
  // Returns the message itself, since the dispatcher answers by writing into it; callers read the
  // status from the copy.
  sim_msg_t send(uint32_t kind, uint8_t flag = 0, uint32_t address = 0, void* data = nullptr, int32_t arg1 = 0) {
    sim_msg_t m{};
    m.kind = kind;
    m.flag = flag;
    m.address = address;
    m.data = data;
    m.arg1 = arg1;
    // Replaces the zero left by m{}, so a request that leaves the status alone cannot be mistaken
    // for one that set it to zero.
    m.status = 77;
    sim_handle_message(sim, &m);
    return m;
  }
};

using Dispatcher = SimFixture;

// Kinds 0 and 25 are rejected as unknown. A known kind whose slot is null is a different case: it
// ends as pending, neither done nor failed. Both slots are nulled before the simulator is built.
TEST_F(Dispatcher, StatusOfUnknownNothingAndOptionalSlots) {
  ops.set_bank_group = nullptr;
  ops.set_rom_write_enable = nullptr;
  make();
  EXPECT_EQ(send(0).status, MSG_STATUS_UNKNOWN_KIND);
  EXPECT_EQ(send(25).status, MSG_STATUS_UNKNOWN_KIND);
  EXPECT_EQ(send(MSG_NOTHING).status, MSG_STATUS_PENDING);
  EXPECT_EQ(send(MSG_SET_BANK_GROUP).status, MSG_STATUS_PENDING);
  EXPECT_EQ(send(MSG_WRITE_ENABLE).status, MSG_STATUS_PENDING);
  // A request made of nothing runs nothing.
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE] + cpu()->calls[FAKE_INSTRUCTION], 0);
}

TEST_F(Dispatcher, OptionalSlotsWhenPresent) {
  make();
  sim_msg_t m = send(MSG_SET_BANK_GROUP, 0, 0x1234, nullptr, 5);
  EXPECT_EQ(m.status, MSG_STATUS_DONE);
  EXPECT_EQ(cpu()->last_group, 5);
  EXPECT_EQ(cpu()->last_group_address, 0x1234u);
  // The slot's own refusal of group -1 comes back as a failed request.
  EXPECT_EQ(send(MSG_SET_BANK_GROUP, 0, 0, nullptr, -1).status, MSG_STATUS_FAILED);
  EXPECT_TRUE(sim_set_rom_write_enable(sim, 1, 0, true));
  EXPECT_EQ(cpu()->last_enable, 1);
  EXPECT_FALSE(sim_set_rom_write_enable(sim, 9, 0, true));
}

// The flag argument of send() is the force switch. With 0 the presence test refuses address 10
// before the write slot is called, so the fake's write counter stays at 0; with 1 the same write
// goes through.
TEST_F(Dispatcher, RamPresenceRuleAndForce) {
  make();
  uint64_t v = 0x1234;
  // Address 10 exists in the fake's RAM but the presence test refuses it.
  EXPECT_EQ(send(MSG_WRITE_RAM, 0, 10, &v).status, MSG_STATUS_FAILED);
  EXPECT_EQ(cpu()->calls[FAKE_WRITE_RAM], 0);
  EXPECT_EQ(send(MSG_WRITE_RAM, 1, 10, &v).status, MSG_STATUS_DONE);
  uint64_t r = 0;
  EXPECT_EQ(send(MSG_READ_RAM, 0, 10, &r).status, MSG_STATUS_FAILED);
  EXPECT_EQ(send(MSG_READ_RAM, 1, 10, &r).status, MSG_STATUS_DONE);
  EXPECT_EQ(r, 0x1234u);
  // Forced or not, the family's own refusal fails the request.
  EXPECT_EQ(send(MSG_WRITE_RAM, 1, 99, &v).status, MSG_STATUS_FAILED);
  // The wrappers: logged and unchecked writes, checked and unchecked reads.
  EXPECT_TRUE(sim_write_ram_logged(sim, 3, &v));
  EXPECT_EQ(sim_ram_value(sim, 3), 0x1234u);
  // Address 10 still holds 0x1234 from the forced write, but the checked read refuses it and gives
  // 0, so a 0 from this function does not prove that the register is zero.
  EXPECT_EQ(sim_ram_value(sim, 10), 0u);
  EXPECT_TRUE(sim_read_unchecked_ram(sim, 10, &r));
  EXPECT_EQ(sim_ram_value_of(&sim, 3), 0x1234u);
}

// With the presence slot null there is nothing to refuse address 10 up front, so the same address
// that fails unforced in the test above is written and read back here.
TEST_F(Dispatcher, RamWithoutPresenceSlotAsksOnlyTheFamily) {
  ops.get_ram_address_present = nullptr;
  make();
  uint64_t v = 7;
  EXPECT_TRUE(sim_write_ram_logged(sim, 10, &v));
  EXPECT_EQ(sim_ram_value(sim, 10), 7u);
}

TEST_F(Dispatcher, RomRequestsAndDirectRead) {
  make();
  rom_word_t w = 0x2ff;
  EXPECT_TRUE(sim_write_rom(sim, 2, 100, &w));
  rom_word_t r = 0;
  EXPECT_TRUE(sim_read_rom(sim, 2, 100, &r));
  EXPECT_EQ(r, 0x2ff);
  // The raw request carries the bank in arg1 and the word address in address, so this reads bank
  // 2, word 100, the word written above.
  sim_msg_t m = send(MSG_READ_ROM, 0, 100, &r, 2);
  EXPECT_EQ(m.status, MSG_STATUS_DONE);
  // Addresses count from 0, so the word count used as an address is one past the last word.
  EXPECT_FALSE(sim_write_rom(sim, 2, FAKE_ROM_WORDS, &w));
  EXPECT_EQ(send(MSG_READ_ROM, 0, 0, &r, 7).status, MSG_STATUS_FAILED);
}

TEST_F(Dispatcher, FlagsCountsHoldAndRun) {
  make();
  EXPECT_FALSE(sim_get_hold(sim));
  *sim->time_record = 0;
  // Changing the hold also writes a nonzero value through time_record, which was cleared just
  // before so that the write shows.
  sim_set_hold(sim, true);
  EXPECT_TRUE(sim_get_hold(sim));
  EXPECT_NE(*sim->time_record, 0u);
  // Larger than 32 bits can hold (4294967295), so a count cut to 32 bits on the way in or out
  // would be caught.
  sim_set_cycle_count(sim, 123456789012ull);
  EXPECT_EQ(sim_get_cycle_count(sim), 123456789012ull);
  EXPECT_FALSE(sim_running(sim));
  sim_start(sim);
  EXPECT_TRUE(sim_running(sim));
  sim_stop(sim);
  EXPECT_FALSE(sim_running(sim));
  sim_set_debug_flag(sim, 31, true);
  sim_set_debug_flag(sim, 2, true);
  EXPECT_TRUE(sim_get_debug_flag(sim, 31));
  EXPECT_FALSE(sim_get_debug_flag(sim, 1));
  sim_set_debug_flag(sim, 31, false);
  // Flags are bits chosen by number. With 31 set and cleared again only bit 2 is left, and 1 << 2
  // is 4.
  EXPECT_EQ(sim->debug_flags, 4);
  // Bit 31 is accepted above, so 32 is the first number past the range.
  EXPECT_EQ(send(MSG_SET_DEBUG_FLAG, 1, 0, nullptr, 32).status, MSG_STATUS_FAILED);
  // Quitting by request only raises quit_flag here: the simulator is still readable on the next
  // line and is released later by TearDown.
  EXPECT_EQ(send(MSG_QUIT).status, MSG_STATUS_DONE);
  EXPECT_EQ(sim->quit_flag, 1);
}

TEST_F(Dispatcher, DeferredStepThenInstructionRunAfterTheRequest) {
  make();
  EXPECT_TRUE(sim_single_cycle(sim));
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 1);
  cpu()->inst_state = 1;  // the step does not complete an instruction
  // The cycle still runs although the result is false: the result tells whether an instruction was
  // completed, not whether a step was made.
  EXPECT_FALSE(sim_single_cycle(sim));
  EXPECT_TRUE(sim_single_instruction(sim));
  EXPECT_EQ(cpu()->calls[FAKE_INSTRUCTION], 1);
  // Both pending: the step runs first, the result is the instruction's.
  sim->deferred_step = 1;
  sim->deferred_instruction = 1;
  // MSG_NOTHING has no work of its own, yet handling it runs both deferred steps and clears their
  // flags.
  EXPECT_TRUE(send(MSG_NOTHING).status == MSG_STATUS_PENDING);
  // Three cycles in all: one from each sim_single_cycle call and one from the deferred step.
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 3);
  EXPECT_EQ(cpu()->calls[FAKE_INSTRUCTION], 2);
  EXPECT_EQ(sim->deferred_step + sim->deferred_instruction, 0);
}

// A chip event handler may ask for one more step without re-entering.
static int defer_from_event(sim_t* sim, chip_t* chip, int event, int, int, void*) {
  sim_msg_t m{};
  m.kind = MSG_DEFER_STEP;
  sim_handle_message(sim, &m);
  return 0;
}

// The handler sends its request while sim_event is still being handled, so the two calls are
// nested. The single counted cycle shows that the step ran once, neither lost nor repeated by the
// inner and outer calls.
TEST_F(Dispatcher, DeferredStepRequestedInsideAnEventHandler) {
  make();
  // Static, so the descriptor still exists when TearDown quits the simulator with this chip
  // installed.
  static const chip_descriptor_t d = {"Deferrer", CHIP_KIND_UNKNOWN, 0, nullptr, defer_from_event};
  chip_t* c = install_chip_record(sim, nullptr, &d, nullptr);
  sim_event(sim, c, EVENT_KEY, 1, 1, nullptr);
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 1);
}

TEST_F(Dispatcher, RegistersByIndexAndName) {
  make();
  chip_t* c = sim->first_chip;
  int a = sim_find_chip_register(sim, c, "a");
  ASSERT_GE(a, 0);
  // Fourteen hex digits, spread one to an element of a: the lowest digit, 4, lands in a[0] and the
  // highest, 1, in a[13].
  uint64_t v = 0x12345678901234ull;
  EXPECT_TRUE(sim_write_register(sim, c, a, 0, &v));
  EXPECT_EQ(cpu()->a[0], 4);
  EXPECT_EQ(cpu()->a[13], 1);
  EXPECT_EQ(cpu_register_value_by_name(sim, "a"), v);
  EXPECT_TRUE(write_chip_register_by_name(sim, c, "wide", 0, ~0ull));
  EXPECT_EQ(cpu_get_register({sim, c}, "wide"), ~0ull);
  EXPECT_FALSE(write_chip_register_by_name(sim, c, "nope", 0, 1));
  // An unknown name reads as 0, the same as a register that holds 0; use sim_find_chip_register,
  // which gives -1, to tell them apart.
  EXPECT_EQ(cpu_register_value_by_name(sim, "nope"), 0u);
  // Names are matched with case: "a" was found above, "A" is not.
  EXPECT_EQ(sim_find_chip_register(sim, c, "A"), -1);

  int banks = sim_find_chip_register(sim, c, "active_bank");
  // Starts at a value the reads below should not give, so each check shows that the call wrote r,
  // on failure as well as on success.
  uint64_t r = 99;
  EXPECT_TRUE(write_chip_register_by_name(sim, c, "active_bank", 15, 2));
  EXPECT_TRUE(sim_read_register(sim, c, banks, 15, &r));
  EXPECT_EQ(r, 2u);
  // Element out of range fails in the request; register index out of range
  // is refused before any request, with the value cleared.
  r = 99;
  EXPECT_FALSE(sim_read_register(sim, c, banks, 16, &r));
  EXPECT_EQ(r, 0u);
  int count = sim_get_register_count(sim, c);
  r = 99;
  // Valid indices run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_FALSE(sim_read_register(sim, c, count, 0, &r));
  EXPECT_EQ(r, 0u);
  // -1 is also what a failed name lookup returns, so passing such a result straight on is refused.
  EXPECT_FALSE(sim_write_register(sim, c, -1, 0, &v));
  EXPECT_EQ(sim_get_register_info(sim, c, count), nullptr);

  // A failing setter fails the request.
  cpu()->refuse_writes = 1;
  EXPECT_FALSE(write_chip_register_by_name(sim, c, "guarded", 0, 1));
  cpu()->refuse_writes = 0;
  EXPECT_TRUE(write_chip_register_by_name(sim, c, "guarded", 0, 1));
  EXPECT_EQ(cpu()->guarded, 1);

  uint64_t nut;
  EXPECT_FALSE(cpu_get_nut_register(sim, "pc", &nut));  // the fake is not named "Nut"
}

TEST_F(Dispatcher, EventsReachChipsInOrderAndRemovalSendsEvent11) {
  make();
  chip_t* one = recording_chip_add(sim, "one");
  chip_t* two = recording_chip_add(sim, "two");
  recording_chip_add(sim, "three");
  // A null chip addresses the whole chain, and the recorders answer in the order they were added.
  // A log entry reads name, event number, then the two integer arguments.
  sim_event(sim, nullptr, EVENT_SET_FLAG, 4, 1, nullptr);
  EXPECT_EQ(recording_log, (std::vector<std::string>{"one:13:4:1", "two:13:4:1", "three:13:4:1"}));
  // A single chip's event returns its handler's result through the request.
  EXPECT_EQ(chip_event(sim, one, EVENT_KEY, 0, 0, nullptr), 1012);
  // Drops the earlier entries, so the next comparison covers just the removal and the reset.
  recording_log.clear();
  // The chip being removed gets event 11 itself; the reset that follows no longer reaches it, so
  // "two" appears once in the log.
  EXPECT_TRUE(sim_remove_chip(sim, two));
  sim_reset(sim);
  EXPECT_EQ(recording_log, (std::vector<std::string>{"two:11:0:0", "one:0:0:0", "three:0:0:0"}));
  EXPECT_EQ(sim_find_chip(sim, "Recorder"), one);
  // The last chip is "three". Its back link must now skip the removed chip and point at "one".
  EXPECT_EQ(sim->last_chip->prev, one);
}

// A negative arg1 makes creation fail, so one function serves both the success and the failure
// case below.
static chip_t* create_recorder(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2) {
  return arg1 < 0 ? nullptr : recording_chip_add(sim, "made");
}

// Stores the buffer pointer in the variable that user points to and does not free it: with a
// callback installed, the buffer becomes the receiver's to release, which the test does.
static void collect_output(sim_t*, chip_t*, void* user, void* buffer) {
  *(void**)user = buffer;
}

TEST_F(Dispatcher, AddChipThroughTheTypeTable) {
  make();
  chip_create_fn old = chip_type_replace_create(15, create_recorder);
  void* got = nullptr;
  chip_t* c = sim_add_chip(sim, nullptr, 15, 0, 0, collect_output, &got);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(sim->last_chip, c);
  void* buffer = malloc(8);
  sim_send_chip_output(sim, c, buffer);
  EXPECT_EQ(got, buffer);
  free(buffer);
  EXPECT_EQ(sim_add_chip_plain(sim, nullptr, 15, -1, 0), nullptr);  // create failed: status 3
  // The type table is reached without a simulator argument, so the replacement would outlast this
  // simulator and affect later tests; the saved function goes back in.
  chip_type_replace_create(15, old);
  sim_remove_chip(sim, c);
}

TEST_F(Dispatcher, AddChipOfTypeWithoutCreateFailsWithAWarning) {
  make();
  ::testing::internal::CaptureStderr();
  sim_msg_t m{};
  m.kind = MSG_ADD_CHIP;
  m.chip_type = 20;  // nut_cpu: part of the processor
  sim_handle_message(sim, &m);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.status, MSG_STATUS_FAILED);
  EXPECT_EQ(m.chip, nullptr);
  EXPECT_EQ(err, "warning: don't know how to add chip of type 20\n");
  // A type number far above the others fails in the same way. Its stderr output is captured and
  // dropped, so the wording is not checked for this case.
  m.chip_type = 1000;
  ::testing::internal::CaptureStderr();
  sim_handle_message(sim, &m);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(m.status, MSG_STATUS_FAILED);
  // A chip output without a callback is freed (ASan checks it).
  sim_send_chip_output(sim, sim->first_chip, malloc(16));
}

struct display_capture_t {
  int calls = 0;
  int count = 0;
  uint64_t first = 0;
};

// The simulator hands display_data back untouched as the first argument, which is how a plain
// function reaches the test's capture record.
static void capture_display(void* data, int count, const uint64_t* words) {
  display_capture_t* d = (display_capture_t*)data;
  d->calls++;
  d->count = count;
  d->first = words[0];
}

TEST_F(Dispatcher, DisplayHandOff) {
  make();
  sim_request_display(sim);  // no callback: nothing happens
  display_capture_t cap;
  sim->display_callback = capture_display;
  sim->display_data = &cap;
  // The callback's count comes from this field, so 12 is what the capture must show.
  sim->display_word_count = 12;
  sim->display_words[0] = 0xabc;
  sim_request_display(sim);
  EXPECT_EQ(cap.calls, 1);
  EXPECT_EQ(cap.count, 12);
  EXPECT_EQ(cap.first, 0xabcu);
}

// Switch 3 and position 2 are accepted; switch 4 and position 3, each one step further, are
// refused.
TEST_F(Dispatcher, SwitchesAreBoundedAndStored) {
  make();
  EXPECT_TRUE(sim_set_switch(sim, 3, 2));
  uint8_t pos = 0;
  EXPECT_TRUE(sim_get_switch(sim, 3, &pos));
  EXPECT_EQ(pos, 2);
  EXPECT_FALSE(sim_set_switch(sim, 4, 0));
  EXPECT_FALSE(sim_set_switch(sim, 0, 3));
  EXPECT_FALSE(sim_get_switch(sim, 4, &pos));
}

TEST_F(Dispatcher, SlotWrappersPassThrough) {
  make();
  EXPECT_EQ(sim_get_max_ram(sim), FAKE_RAM_REGS);
  EXPECT_EQ(sim_get_max_rom(sim), FAKE_ROM_WORDS);
  EXPECT_EQ(sim_get_max_rom_bank(sim), FAKE_BANKS);
  EXPECT_EQ(sim_get_rom_page_size(sim), 1024);
  EXPECT_FALSE(sim_create_page(sim, 0, 1, true, nullptr));  // slot absent
  EXPECT_FALSE(sim_create_ram(sim, 0, 8));
  disasm_args_t args{};
  args.address = 8;
  char text[32];
  EXPECT_TRUE(sim_disassemble(sim, &args, text, sizeof text));
  // The address is printed in octal, so 8 appears as 10. The call also moves args.address on to
  // the following word, 9.
  EXPECT_STREQ(text, "word@10");
  EXPECT_EQ(args.address, 9);
  EXPECT_EQ(sim_get_next_module(sim, nullptr), nullptr);
}

TEST_F(Dispatcher, DecodeAtPcNeedsAStoppedMachineAtABoundary) {
  make();
  rom_word_t w = 0x100;
  // Placed in bank 0 at address 5, where the pc is put next, so this is the word that gets
  // decoded.
  sim_write_rom(sim, 0, 5, &w);
  cpu()->pc = 5;
  uint32_t target = 0;
  EXPECT_TRUE(sim_decode_at_pc(sim, &target));
  EXPECT_EQ(target, 0x101u);
  // Two separate conditions block the decode: first a stopped machine inside an instruction, then
  // a running one at a boundary.
  cpu()->inst_state = 1;
  EXPECT_FALSE(sim_decode_at_pc(sim, &target));
  cpu()->inst_state = 0;
  sim_start(sim);
  EXPECT_FALSE(sim_decode_at_pc(sim, &target));
}

TEST_F(Dispatcher, EffectiveBankComesFromTheFamily) {
  make();
  // The top hex digit of a 16-bit address picks the entry: 0x3456 >> 12 is 3 and finds bank 2,
  // while 0x2456 looks at entry 2 and finds bank 0.
  cpu()->active_bank[3] = 2;
  EXPECT_EQ(sim_effective_bank(sim, 0x3456), 2);
  EXPECT_EQ(sim_effective_bank(sim, 0x2456), 0);
  ops.effective_bank = nullptr;  // a family without banks: always bank 0
  EXPECT_EQ(sim_effective_bank(sim, 0x3456), 0);
}

using Advance = SimFixture;

// Running and held are independent states. A hold suppresses the steps but leaves the machine
// running, so releasing it resumes without another sim_start.
TEST_F(Advance, RunsOnlyWhileRunningAndNotHeld) {
  make();
  sim_advance(sim, 10);
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 0);
  sim_start(sim);
  sim_set_hold(sim, true);
  sim_advance(sim, 10);
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 0);
  EXPECT_TRUE(sim_running(sim));
  sim_set_hold(sim, false);
  sim_advance(sim, 10);
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 10);
  EXPECT_EQ(sim->cycle_count, 10u);
  EXPECT_FALSE(sim->executing);
}

TEST_F(Advance, StopsBeforeABreakpointAndPassesItOnceOnContinue) {
  make();
  sim_set_breakpoint(sim, 5);
  sim_start(sim);
  sim_advance(sim, 100);
  // The run ends with the pc on the breakpoint and that instruction not yet executed, long before
  // the 100 steps are used up.
  EXPECT_EQ(cpu()->pc, 5);
  EXPECT_FALSE(sim_running(sim));
  EXPECT_EQ(sim_halt_count(sim), 1u);
  // Continuing passes the breakpoint under the pc once.
  sim_defer_break_continue(sim);
  // No sim_start follows: the continue request also sets the machine running again. The three
  // steps then take the pc from 5 to 8.
  EXPECT_TRUE(sim->pass_once_flag);
  sim_advance(sim, 3);
  EXPECT_EQ(cpu()->pc, 8);
  EXPECT_TRUE(sim_running(sim));
  // Back at the address later, it stops again.
  cpu()->pc = 4;
  // One step leads from 4 to 5, where the breakpoint holds again because the pass was used up.
  sim_advance(sim, 100);
  EXPECT_EQ(cpu()->pc, 5);
  EXPECT_EQ(sim_halt_count(sim), 2u);
}

TEST_F(Advance, PassOnceLastsUntilAnInstructionCompletesOrThePcMoves) {
  make();
  sim_set_breakpoint(sim, 5);
  cpu()->pc = 5;
  sim_defer_break_continue(sim);
  cpu()->inst_state = 1;  // the step ends inside an instruction
  sim_advance(sim, 1);
  // The pc has already left 5, but the flag is dropped only when a later step begins at another
  // address, so it is still set here.
  EXPECT_TRUE(sim->pass_once_flag);
  // The next step starts at another address: the pass is over.
  sim_advance(sim, 1);
  EXPECT_FALSE(sim->pass_once_flag);
  cpu()->inst_state = 0;
  cpu()->pc = 5;
  sim_defer_break_continue(sim);
  sim_advance(sim, 1);  // completes an instruction
  EXPECT_FALSE(sim->pass_once_flag);
}

TEST_F(Advance, RunToStopsAndDisarms) {
  make();
  // Takes the bank, then the address, and sets the machine running by itself. Arriving clears
  // run_to_flag, so a later run does not stop at 7 again.
  sim_run_to(sim, 0, 7);
  sim_advance(sim, 100);
  EXPECT_EQ(cpu()->pc, 7);
  EXPECT_FALSE(sim_running(sim));
  EXPECT_FALSE(sim->run_to_flag);
}

TEST_F(Advance, DeviceStopPendingStopsAtTheNextBoundary) {
  make();
  sim_recorder_t* rec = sim_recorder_create(sim);
  ASSERT_NE(rec, nullptr);
  rec->device_watch_mask = 1;
  sim_start(sim);
  cpu()->inst_state = 1;  // inside an instruction: the stop waits
  // Mimics a device reporting from within a step, so the breakpoint is noted as pending instead of
  // stopping the machine on the spot.
  sim->executing = true;
  // Only bit 0 is in the watch mask, yet both reported bits are recorded: 1 | 4 is 5.
  sim_device_breakpoint(sim, 1 | 4);
  sim->executing = false;
  EXPECT_EQ(rec->device_fired, 5u);
  EXPECT_TRUE(rec->device_stop_pending);
  sim_advance(sim, 1);
  EXPECT_TRUE(sim_running(sim));
  cpu()->inst_state = 0;
  sim_advance(sim, 10);
  EXPECT_FALSE(sim_running(sim));
  // One step from the first advance and one from the second: of the ten allowed, the first that
  // ends on an instruction boundary stops the run.
  EXPECT_EQ(cpu()->calls[FAKE_CYCLE], 2);
  EXPECT_STREQ(rec->stop_reason, "Device breakpoint");
  // A new run clears the record's stop state.
  sim_start(sim);
  EXPECT_EQ(rec->stop_reason, nullptr);
  EXPECT_EQ(rec->device_fired, 0u);
}

// A stop has to clear every kind of unfinished stepping, or the leftovers would act on the next
// run. The fields are set by hand to have all of them active at once.
TEST_F(Advance, StopRequestCancelsStepping) {
  make();
  sim_recorder_t* rec = sim_recorder_create(sim);
  sim_start(sim);
  rec->step_mode = 2;
  rec->run_pending[1] = 1;
  sim->run_to_flag = true;
  sim->pass_once_flag = true;
  sim_stop(sim);
  EXPECT_EQ(rec->step_mode, 0);
  EXPECT_EQ(rec->run_pending[1], 0);
  EXPECT_FALSE(sim->run_to_flag);
  EXPECT_FALSE(sim->pass_once_flag);
}

}  // namespace
