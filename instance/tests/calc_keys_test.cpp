// The key queue with the counting family: timed presses and releases, and
// the key events and cycle counts at which the machine sees them.
#include <gtest/gtest.h>

#include <vector>

#include "instance/calc_keys.h"
#include "instance/calc_run.h"
#include "instance/key_state.h"
#include "instance/testsupport/counting_family.h"

namespace {

// Each kind stands for one call on the instance, chosen in run_actions(). That switch has no
// default, so a kind added here without a case there would be skipped silently.
enum action_kind_t { PRESS, RELEASE, TICK, PC_UP, RELEASE_ALL };

// Which fields count depends on the kind: a press uses id and code, a release or PC_UP only the
// id, a tick only the seconds. The helpers below set the others to zero.
struct action_t {
  action_kind_t kind;
  int32_t id;
  int32_t code;
  double seconds;
};

action_t press(int32_t id, int32_t code) { return {PRESS, id, code, 0}; }
action_t release(int32_t id) { return {RELEASE, id, 0, 0}; }
action_t tick(double seconds) { return {TICK, 0, 0, seconds}; }
action_t pc_up(int32_t id) { return {PC_UP, id, 0, 0}; }
action_t release_all() { return {RELEASE_ALL, 0, 0, 0}; }

// A key event as the machine saw it: cycle count, hardware key code, pressed.
struct key_event_t {
  uint64_t cycle;
  int hw;
  int pressed;
  // The defaulted comparison covers cycle, code and direction, so a list with the right keys fails
  // as soon as one event comes a single instruction early or late.
  bool operator==(const key_event_t&) const = default;
};

// GoogleTest finds this operator when a comparison fails and prints an event as, for example, "(17
// down @0)" for user key code 1 pressed at cycle 0.
std::ostream& operator<<(std::ostream& os, const key_event_t& e) {
  return os << "(" << e.hw << (e.pressed ? " down" : " up") << " @" << e.cycle << ")";
}

// Filters the shared event log down to key events and keeps their order. Resets and other events
// are dropped, so a scenario lists only what happened to keys.
std::vector<key_event_t> key_events() {
  std::vector<key_event_t> out;
  for (const counting_event_t& e : counting_events)
    if (e.event == EVENT_KEY) out.push_back({e.cycle, e.arg1, e.arg2});
  return out;
}

// One row of the scenario table. The arch, platform and model go into the definition, the actions
// are played in order, and the expected list must match in full, so an extra event fails as surely
// as a missing one.
struct scenario_t {
  const char* name;
  const char* arch;
  const char* platform;
  const char* model;
  std::vector<action_t> actions;
  std::vector<key_event_t> expected;
};

// Plays the steps in order. Only TICK passes host time; the key calls can still move the machine
// forward, as the first scenario shows: it has no tick, yet its events reach cycle 3000.
void run_actions(calc_t* calc, const std::vector<action_t>& actions) {
  for (const action_t& a : actions) {
    switch (a.kind) {
      case PRESS: keys_press(calc, a.id, a.code); break;
      case RELEASE: keys_release(calc, a.id); break;
      case TICK: calc_run_for(calc, a.seconds); break;
      case PC_UP: keys_pc_key_up(calc, a.id); break;
      case RELEASE_ALL: calc_release_all_keys(calc); break;
    }
  }
}

// Hardware key code of user key code k in the test definitions.
int hw(int k) { return 0x10 + k; }

// The expected cycles come from 200000 / 56 = 3571.43 instructions a second, with the remainder
// carried from tick to tick. Ticks of 0.016 s and three times 0.05 s make 0.166 s or 592.86, hence
// 592. In the "all at once" case the deferred press appears at 414, the count after 0.116 s, so
// the third 50 ms tick delivers it before running its own instructions. Its release at 1414 is
// that cycle plus the minimum hold of 1000.
TEST(CalcKeys, ScenariosDeliverKeysWithTheirHoldTimes) {
  // 200 kHz, 56 cycles per word: the minimum hold is 1000 instructions, a
  // 16 ms tick runs 57 and a 50 ms tick 178 or 179.
  const scenario_t scenarios[] = {
      {"a short tap is held for the minimum, and so is the gap before the next press",
       "woodstock", "woodstock", "21",
       {press(1, 1), release(1), press(2, 2), release(2)},
       {{0, hw(1), 1}, {1000, hw(1), 0}, {2000, hw(2), 1}, {3000, hw(2), 0}}},
      {"one at a time: releasing A makes the waiting B the key down at once",
       "woodstock", "woodstock", "21",
       {press(1, 1), tick(0.016), press(2, 2), tick(0.05), tick(0.05), tick(0.05), release(1)},
       {{0, hw(1), 1}, {592, hw(1), 0}, {592, hw(2), 1}}},
      {"a deferred press comes out once its blocking key went up",
       "woodstock", "woodstock", "21",
       {press(1, 1), tick(0.016), press(2, 2), release(1), tick(0.016)},
       {{0, hw(1), 1}, {1000, hw(1), 0}, {2000, hw(2), 1}}},
      {"all at once: the deferred press joins the held key after 0.15 s",
       "classic", "classic", "35",
       {press(1, 1), tick(0.016), press(2, 2), tick(0.05), tick(0.05), tick(0.05), release(1), release(2)},
       {{0, hw(1), 1}, {414, hw(2), 1}, {1000, hw(1), 0}, {1414, hw(2), 0}}},
      {"a press more than 0.15 s after the held key goes through at once",
       "classic", "classic", "35",
       {press(1, 1), tick(0.05), tick(0.05), tick(0.05), tick(0.05), press(2, 2)},
       {{0, hw(1), 1}, {714, hw(2), 1}}},
      {"a press released while deferred never reaches the machine",
       "classic", "classic", "35",
       {press(1, 1), tick(0.016), press(2, 2), release(2), tick(0.05), tick(0.05), tick(0.05)},
       {{0, hw(1), 1}}},
      {"PC-key holds are not deferred",
       "classic", "classic", "35",
       {press(1, 1), tick(0.016), press(-1000002, 2)},
       {{0, hw(1), 1}, {57, hw(2), 1}}},
      {"the PC key's release lets its waiting press through",
       "woodstock", "woodstock", "21",
       {press(7, 1), tick(0.016), press(8, 2), pc_up(7)},
       {{0, hw(1), 1}, {1000, hw(1), 0}, {2000, hw(2), 1}}},
      {"releasing all keys lets each held code go, then all keys up",
       "classic", "classic", "35",
       {press(-1000001, 1), press(-1000002, 2), press(-1000003, 2), release_all()},
       {{0, hw(1), 1}, {0, hw(2), 1}, {0, hw(1), 0}, {0, hw(2), 0}, {0, -1, 0}}},
      {"one at a time, releasing all keys lets the key down go after its hold",
       "woodstock", "woodstock", "21",
       {press(1, 1), press(-1000002, 2), release_all(), press(3, 3)},
       {{0, hw(1), 1}, {1000, hw(1), 0}, {2000, hw(3), 1}}},
      {"a code the key map lacks changes nothing in the machine",
       "woodstock", "woodstock", "21",
       {press(1, 99), release(1)},
       {}},
      {"HP-45: shift with 52 and 53 pressed together is one chord",
       "classic", "classic", "45",
       {press(1, 42), tick(0.016), press(2, 52), press(3, 53)},
       {{0, hw(42), 1}, {57, hw(52), 1}, {57, hw(53), 1}}},
      {"other models defer the second key of such a chord",
       "classic", "classic", "35",
       {press(1, 42), tick(0.016), press(2, 52), press(3, 53)},
       {{0, hw(42), 1}}},
  };
  // Two rows are easy to misread. In the release-all row two ids hold code 2, yet the machine sees
  // one press and one release of it, and the closing event with code -1 means all keys up. In the
  // last chord row both later presses are still deferred when the actions end, as no tick follows
  // them.
  for (const scenario_t& s : scenarios) {
    // The scope is made anew for each scenario because key_events() reads a global log, and the
    // expected lists hold only the events of their own scenario.
    counting_family_scope_t scope;
    test_definition_t def(counting_definition(s.arch, s.platform, s.model, 200000, 60));
    calc_t* calc = counting_calc_open(def);
    ASSERT_NE(calc, nullptr) << calc_open_error();
    run_actions(calc, s.actions);
    // Read before calc_free(), so events caused by closing the instance could not slip into the
    // comparison.
    EXPECT_EQ(key_events(), s.expected) << s.name;
    calc_free(calc);
  }
}

// The expected holds fit 50 ms of instructions plus one, but at least 1000. With 56 cycles a word,
// 6.3 MHz runs 112500 instructions a second, so 5625 + 1 = 5626, and 1.12 MHz gives 1000 + 1. At 1
// MHz 50 ms is only 892 instructions, so the floor of 1000 applies, as it does at 200 kHz.
TEST(CalcKeys, MinimumHoldFollowsTheClock) {
  struct row_t {
    const char* arch;
    double hz;
    int64_t hold;
  } rows[] = {{"woodstock", 200000, 1000}, {"nut", 6300000, 5626}, {"nut", 1120000, 1001}, {"nut", 1000000, 1000}};
  counting_family_scope_t scope;
  for (const row_t& r : rows) {
    // The std::string makes this a comparison of text; two const char pointers would be compared
    // by address.
    test_definition_t def(counting_definition(r.arch, r.arch == std::string("nut") ? "coconut" : "woodstock", "x",
                                              r.hz));
    calc_t* calc = counting_calc_open(def);
    ASSERT_NE(calc, nullptr) << calc_open_error();
    EXPECT_EQ(keys_min_hold(calc), r.hold) << r.hz;
    calc_free(calc);
  }
}

// Fills both lists past their limits and checks that the oldest entries stay and the surplus
// presses are dropped.
TEST(CalcKeys, QueueAndDeferralAreBounded) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("woodstock", "woodstock", "21", 200000, 4));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  keys_press(calc, 1, 1);
  // Key 1 is down on a one-at-a-time machine and no time passes, so these presses land in the
  // deferred list. Ids count up from 100, which lets the last id show that the first
  // CALC_DEFERRED_MAX were kept.
  for (int i = 0; i < 40; i++) keys_press(calc, 100 + i, 2);
  EXPECT_EQ(calc->deferred_count, CALC_DEFERRED_MAX);
  EXPECT_EQ(calc->deferred[CALC_DEFERRED_MAX - 1].id, 100 + CALC_DEFERRED_MAX - 1);
  EXPECT_EQ(calc->deferred[1].blocking_id, 100);  // each waits for the one before
  // Releasing all keys must empty the deferred list as well as the queue; a press left behind
  // would come out later with nobody holding it.
  calc_release_all_keys(calc);
  EXPECT_EQ(calc->deferred_count, 0);
  EXPECT_EQ(calc->key_queue_length, 0);
  EXPECT_EQ(calc->key_down, CALC_NO_KEY);
  // Ids from -1000000 downwards are PC-key holds, which are not deferred, so they go straight to
  // the queue and can fill it.
  for (int i = 0; i < 130; i++) keys_press(calc, -1000000 - i, 3);
  EXPECT_EQ(calc->key_queue_length, CALC_KEY_QUEUE_MAX);
  EXPECT_EQ(calc->key_queue[CALC_KEY_QUEUE_MAX - 1].id, -1000000 - (CALC_KEY_QUEUE_MAX - 1));
  calc_free(calc);
}

// Checks how keys_to_pc_hold() turns a queue entry, given by its index, into a hold whose id is
// the key code minus 1000000.
TEST(CalcKeys, QueueEntriesBecomePcKeyHolds) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("classic", "classic", "35", 200000, 4));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  keys_press(calc, 1, 3);
  keys_press(calc, -1000000 + 3, 3);  // already the hold of code 3
  // Four ticks make 0.2 s, past the 0.15 s deferral window, so the next press joins the queue as
  // entry 2 instead of being deferred.
  for (int i = 0; i < 4; i++) calc_run_for(calc, 0.05);
  keys_press(calc, 2, 4);
  ASSERT_EQ(calc->key_queue_length, 3);
  EXPECT_TRUE(keys_to_pc_hold(calc, 2));
  EXPECT_EQ(calc->key_queue[2].id, 4 - 1000000);
  // Code 3 already has its hold, so converting entry 0 would leave two entries with the same id.
  // The entry is removed instead and the call still reports success.
  EXPECT_TRUE(keys_to_pc_hold(calc, 0));  // the hold exists: entry 0 goes
  EXPECT_EQ(calc->key_queue_length, 2);
  EXPECT_EQ(calc->key_queue[0].id, 3 - 1000000);
  // Index 2 was valid before the removal but now lies past the end of a queue of two, so the call
  // refuses it.
  EXPECT_FALSE(keys_to_pc_hold(calc, 2));
  // The code is set directly in the queue to show that an existing entry is refused too when its
  // code is 1001.
  calc->key_queue[0].code = 1001;
  EXPECT_FALSE(keys_to_pc_hold(calc, 0));
  calc_free(calc);
}

// A chip of the printer kind that records the printer key's events.
std::vector<counting_event_t> printer_events;
// Records the event with the machine's cycle count in the same form as the counting family's log,
// but in a list of its own, so printer events can be compared without the others.
int printer_event(sim_t* sim, chip_t*, int event, int arg1, int arg2, void*) {
  printer_events.push_back({sim->cycle_count, event, arg1, arg2});
  return 0;
}
const chip_descriptor_t printer_descriptor = {"Printer", CHIP_KIND_PICK, 0, nullptr, printer_event};

TEST(CalcKeys, PrinterKeyStaysDownFourHundredInstructions) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("woodstock", "topcat", "97", 200000));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  install_chip_record(calc->sim, nullptr, &printer_descriptor, nullptr);
  // The chip was installed after the instance opened, so the chips must be bound again before
  // printer_chip can point to it.
  calc_bind_chips(calc);
  ASSERT_NE(calc->printer_chip, nullptr);
  printer_events.clear();
  printer_key_down(calc);
  // Eight ticks make 0.128 s, or 457.14 instructions. The key's 400 run out inside the loop, so
  // the release is logged at 400 and the later printer_key_up() adds nothing.
  for (int i = 0; i < 8; i++) calc_run_for(calc, 0.016);  // 457 instructions
  printer_key_up(calc);  // already released
  printer_key_down(calc);
  // No tick follows, yet the release is expected at 857 = 457 + 400, so this call has to carry the
  // machine through the rest of the hold.
  printer_key_up(calc);  // a short press still lasts 400 instructions
  const std::vector<counting_event_t> expected = {
      {0, EVENT_PRINTER_KEY, 1, 0}, {400, EVENT_PRINTER_KEY, 0, 0},
      {457, EVENT_PRINTER_KEY, 1, 0}, {857, EVENT_PRINTER_KEY, 0, 0}};
  EXPECT_EQ(printer_events, expected);
  calc_free(calc);
}

TEST(CalcKeys, ScheduledPrinterPressWaitsForThePaper) {
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("woodstock", "topcat", "97", 200000));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  install_chip_record(calc->sim, nullptr, &printer_descriptor, nullptr);
  calc_bind_chips(calc);
  printer_events.clear();
  calc->printer_auto = CALC_PRINTER_AUTO_ON;
  printed_line_t* line = printed_line_new(20);
  printed_line_dots(line)[0] = 0x7F;
  // Sending the line through the chip's output takes the path a real printout takes: it adds a row
  // to the paper and, with the automatic mode on, schedules a press of the printer key.
  sim_send_chip_output(calc->sim, calc->printer_chip, line);
  EXPECT_EQ(calc->paper.row_count, 1);
  EXPECT_EQ(paper_row(&calc->paper, 0)[0], 0x7F);
  printer_key_down(calc);  // a scheduled press is pending: the user's press waits
  // Runs for at most 1.5 s of host time, so a press that never comes ends in a failed assertion
  // and not in an endless loop.
  for (int i = 0; i < 30 && printer_events.empty(); i++) calc_run_for(calc, 0.05);
  ASSERT_EQ(printer_events.size(), 1u);
  EXPECT_GE(calc->host_time, 0.55);  // the line has advanced and the countdown run out
  // Another 0.2 s is about 714 instructions, enough for the 400 of the hold. Exactly two events
  // then show that the user's press did not add a second pair.
  for (int i = 0; i < 4; i++) calc_run_for(calc, 0.05);
  ASSERT_EQ(printer_events.size(), 2u);
  EXPECT_EQ(printer_events[1].cycle - printer_events[0].cycle, 400u);
  EXPECT_EQ(calc->printer_auto & CALC_PRINTER_AUTO_SCHEDULED, 0u);
  calc_free(calc);
}

}  // namespace
