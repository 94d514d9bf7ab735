// The keystroke runner on the test calculator: key lists, mode changes, the
// stop on a missing key, the wake's Error clear, and the step comparison and
// formatting.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "programs/keyrun/key_runner.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

namespace {

// Pairs a test calculator with a runner set up on it. The calculator is declared first because the
// constructor hands the runner its address and its descriptor, so both must exist by then.
struct runner_fixture_t {
  test_keycalc_t calc;
  key_runner_t runner;
  explicit runner_fixture_t(const char* model) : calc(model) {
    // The two zeros ask for the default press and settle cycles: the descriptor's when there is
    // one, otherwise values worked out from the instruction rate.
    key_runner_init(&runner, &calc.calc, calc.desc, 0, 0);
  }
};

// A single digit or a point is looked up as the key with that legend, while a longer number is
// taken as a keycode. On the 25, "13 . 0 0" therefore gives code 13, then 73 for the point and 72
// for each zero.
TEST(KeyRunner, KeyListsPressDigitsPointAndCodes) {
  runner_fixture_t f("25");
  EXPECT_TRUE(key_runner_keys(&f.runner, "13 . 0 0"));
  EXPECT_EQ(f.calc.taken, (std::vector<int32_t>{13, 73, 72, 72}));
  EXPECT_EQ(f.runner.keys_pressed, 4u);
  // A token longer than 7 characters ends the list before any key.
  f.calc.taken.clear();
  // The first token has 8 characters, so the call fails there and the valid "1" behind it is not
  // pressed either.
  EXPECT_FALSE(key_runner_keys(&f.runner, "12345678 1"));
  EXPECT_TRUE(f.calc.taken.empty());
  // A null list counts as an empty one and succeeds.
  EXPECT_TRUE(key_runner_keys(&f.runner, nullptr));
}

TEST(KeyRunner, PressAndSettleCyclesComeFromTheDescriptor) {
  runner_fixture_t f("25");
  EXPECT_EQ(f.runner.press_cycles, 32u);
  EXPECT_EQ(f.runner.settle_cycles, 1000u);
  key_runner_press(&f.runner, 31);
  // One press costs its press cycles plus its settle cycles: 32 + 1000 = 1032.
  EXPECT_EQ(key_runner_used(&f.runner), 1032u);
  // Without a descriptor: the instruction rate (10,000) / 20 and / 5.
  key_runner_t plain;
  key_runner_init(&plain, &f.calc.calc, nullptr, 0, 0);
  EXPECT_EQ(plain.press_cycles, 500u);
  EXPECT_EQ(plain.settle_cycles, 2000u);
}

// The 11c uses the same two keys, 43 31, to enter and to leave PRGM mode. The runner has to look
// at the current mode first, since pressing them without need would switch to the wrong one.
TEST(KeyRunner, SwitchlessModeTogglesOnlyWhenNeeded) {
  runner_fixture_t f("11c");
  EXPECT_TRUE(key_runner_set_mode(&f.runner, true));
  EXPECT_EQ(f.calc.taken, (std::vector<int32_t>{43, 31}));
  EXPECT_TRUE(key_runner_set_mode(&f.runner, true));
  EXPECT_EQ(f.calc.taken.size(), 2u);  // already in PRGM: no keys
  EXPECT_TRUE(key_runner_set_mode(&f.runner, false));
  EXPECT_EQ(f.calc.taken.size(), 4u);
  EXPECT_FALSE(f.calc.prgm());
}

// The 25 changes mode with a slide switch, so no key may appear in the taken list; the only cost
// is the longer settling time, 4 x 1000 cycles.
TEST(KeyRunner, SwitchModelsMoveTheModeSwitch) {
  runner_fixture_t f("25");
  EXPECT_TRUE(key_runner_set_mode(&f.runner, true));
  EXPECT_TRUE(f.calc.prgm());
  EXPECT_TRUE(f.calc.taken.empty());
  EXPECT_EQ(key_runner_used(&f.runner), 4000u);  // four times the settle cycles
  EXPECT_TRUE(key_runner_set_mode(&f.runner, false));
  EXPECT_FALSE(f.calc.prgm());
}

TEST(KeyRunner, AMissingKeyStopsTheRunner) {
  runner_fixture_t f("25");
  f.calc.lack_button(24);
  EXPECT_FALSE(key_runner_press(&f.runner, 24));
  EXPECT_TRUE(f.runner.stopped);
  // Key 31 exists on the 25, so this refusal comes from the stopped flag set by the first failure.
  // A stopped runner lets no later key through, and neither refused key is counted.
  EXPECT_FALSE(key_runner_press(&f.runner, 31));
  EXPECT_FALSE(key_runner_press(&f.runner, INT32_MIN));
  EXPECT_TRUE(f.calc.taken.empty());
  EXPECT_EQ(f.runner.keys_pressed, 0u);
}

// The key reached the calculator before the stop, so it is counted although the press reports
// failure. Compare the missing key, which leaves the count at 0.
TEST(KeyRunner, AStopDuringAPressStopsTheRunner) {
  runner_fixture_t f("25");
  f.calc.stop_after_keys = 1;
  EXPECT_FALSE(key_runner_press(&f.runner, 31));
  EXPECT_TRUE(f.runner.stopped);
  EXPECT_EQ(f.runner.keys_pressed, 1u);
}

TEST(KeyRunner, WakeClearsErrorOnceAndSwitchesOn) {
  runner_fixture_t f("25");
  f.calc.error = true;
  key_runner_wake(&f.runner);
  EXPECT_EQ(f.calc.taken, (std::vector<int32_t>{34}));  // CLx
  EXPECT_FALSE(f.calc.error);

  // The clearing key depends on the model: CLx on the 25, the back arrow here. The taken list
  // keeps growing over both wakes, so {41, 35} also shows that the second wake did not press ON
  // again.
  runner_fixture_t v("11c");
  v.calc.on = false;
  key_runner_wake(&v.runner);
  EXPECT_EQ(v.calc.taken, (std::vector<int32_t>{41}));  // ON
  EXPECT_EQ(v.calc.display(), "0.0000");
  v.calc.error = true;
  key_runner_wake(&v.runner);
  EXPECT_EQ(v.calc.taken, (std::vector<int32_t>{41, 35}));  // ←
}

TEST(KeyRunner, TopAndReadStep) {
  runner_fixture_t f("11c");
  f.calc.store({"42 21 11", "5", "43 32"});
  ASSERT_TRUE(key_runner_set_mode(&f.runner, true));
  // Starting at step 2 makes the move to the top observable; the first read must then give step 0,
  // and one SST leads to step 1 with its three codes 42 21 11.
  f.calc.set_pointer(2);
  ASSERT_TRUE(key_runner_goto_top(&f.runner, 'A'));
  display_step_t step;
  ASSERT_TRUE(key_runner_read_step(&f.runner, &step));
  EXPECT_EQ(step.number, 0);
  ASSERT_TRUE(key_runner_keys(&f.runner, f.calc.desc->sst_keys));
  ASSERT_TRUE(key_runner_read_step(&f.runner, &step));
  EXPECT_EQ(step.number, 1);
  ASSERT_EQ(step.code_count, 3);
  EXPECT_STREQ(step.codes[2], "11");
}

// The step starts zeroed, so fields not set here stay empty. The codes passed in must fit the
// fixed arrays of the step, in number and in length.
listing_step_t listing_step(std::vector<const char*> codes, bool user = false) {
  listing_step_t s{};
  s.code_count = (int32_t)codes.size();
  for (size_t i = 0; i < codes.size(); i++) strcpy(s.codes[i], codes[i]);
  s.user = user;
  return s;
}

// A letter of 0 means that the display shows no program letter; the formatter then leaves out the
// "C-" style prefix.
display_step_t shown_step(int number, std::vector<const char*> codes, bool user = false, char letter = 0) {
  display_step_t s{};
  s.number = number;
  s.code_count = (int32_t)codes.size();
  for (size_t i = 0; i < codes.size(); i++) strcpy(s.codes[i], codes[i]);
  s.user = user;
  s.letter = letter;
  return s;
}

// A match needs the same number of codes, the same USER mark and equal codes. Letter case is
// ignored and "05" equals "5", but "015" is not reduced to "15", and "105" keeps its inner zero.
TEST(KeyRunner, StepsMatchAfterNormalising) {
  struct row_t {
    listing_step_t listing;
    display_step_t shown;
    bool match;
  } rows[] = {
      {listing_step({"05"}), shown_step(1, {"5"}), true},
      {listing_step({"13", "05"}), shown_step(1, {"13", "5"}), true},
      {listing_step({"a"}), shown_step(1, {"A"}), true},
      {listing_step({".b"}), shown_step(1, {".B"}), true},
      {listing_step({"42", "21", "11"}), shown_step(1, {"42", "21", "12"}), false},
      {listing_step({"42", "21"}), shown_step(1, {"42", "21", "11"}), false},
      {listing_step({"31"}, true), shown_step(1, {"31"}), false},
      {listing_step({"31"}, true), shown_step(1, {"31"}, true), true},
      {listing_step({"105"}), shown_step(1, {"105"}), true},
      {listing_step({"15"}), shown_step(1, {"015"}), false},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(listing_step_matches(&r.listing, &r.shown), r.match) << r.listing.codes[0] << " / " << r.shown.codes[0];
}

// Without a letter the step number has at least two digits, with one it has three: 7 gives "07",
// while 12 in program C gives "C-012". USER steps end in " u".
TEST(KeyRunner, DisplayStepFormat) {
  char out[DISPLAY_STEP_TEXT];
  display_step_t a = shown_step(7, {"13", "05"});
  display_step_format(&a, out);
  EXPECT_STREQ(out, "07  13 05");
  display_step_t b = shown_step(12, {"61", "22", "6"}, false, 'C');
  display_step_format(&b, out);
  EXPECT_STREQ(out, "C-012  61 22 6");
  display_step_t c = shown_step(123, {"45", "1"}, true);
  display_step_format(&c, out);
  EXPECT_STREQ(out, "123  45 1 u");
  // Eight codes of three characters with letter and USER mark make 40 characters, 41 with the
  // terminator, and DISPLAY_STEP_TEXT must have room for them.
  display_step_t d = shown_step(1, {"123", "123", "123", "123", "123", "123", "123", "123"}, true, 'A');
  display_step_format(&d, out);
  EXPECT_STREQ(out, "A-001  123 123 123 123 123 123 123 123 u");
}

}  // namespace
