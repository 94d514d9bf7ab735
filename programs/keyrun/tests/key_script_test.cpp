// Key scripts on the test calculator: statements with their keys, statuses
// and messages, the display check's settle rule and read bound, print
// checks, ALPHA typing on an HP-41 keyboard, and the summary.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "programs/keymap/keymap.h"
#include "programs/keyrun/key_script.h"
#include "programs/keyrun/testsupport/test_keycalc.h"

namespace {

// Holding the result through a unique pointer lets run() return the struct by value without
// copying the result itself.
struct script_run_t {
  std::unique_ptr<key_script_result_t> result = std::make_unique<key_script_result_t>();
  int32_t status = -1;
};

// Compares the returned status with the one stored in the result on each run, so the tests need to
// look at only one of them. The calculator is passed by reference and keeps its taken keys for the
// caller to inspect.
script_run_t run(test_keycalc_t& calc, const char* script) {
  script_run_t r;
  r.status = key_script_run(&calc.calc, script, r.result.get());
  EXPECT_EQ(r.status, r.result->status);
  return r;
}

using keys_t = std::vector<int32_t>;

// Numbers are typed digit by digit with the sign last: "-3" becomes 39 for the 3 and then 16 for
// CHS. A "#" before a number gives a raw keycode, otherwise it starts a comment. ALPHA text is
// enclosed by two presses of key 4, and shifted characters get 31 in front, so "a" is 4, 31, 11,
// 4. A bare "stop:" presses R/S, while "stop: SST" presses the named key.
TEST(KeyScript, StatementsPressTheirKeys) {
  struct row_t {
    const char* model;
    const char* script;
    keys_t taken;
  } rows[] = {
      {"11c", "keys: 1.5 -3\n", {37, 48, 28, 39, 16}},
      {"11c", "keys: #44\n", {44}},
      {"11c", "keys: 1 #A starts a comment\n# a whole comment\n\n   \nkeys: 2\n", {37, 38}},
      {"11c", "keys: -.5 #-22 x<>y ENTER\n", {48, 28, 16, -22, 34, 36}},  // -22: no such button, see below
      {"25", "keys: RDN * CHS g\n", {22, 61, 32, 15}},
      {"41cx", "alpha: HELLO\n", {4, 23, 15, 33, 33, 42, 4}},
      {"41cx", "alpha: a\n", {4, 31, 11, 4}},
      {"41cx", "alpha: %>\n", {4, 31, 22, 31, 25, 4}},
      {"41cx", "alpha: 1+-*/.\n", {4, 31, 72, 31, 61, 31, 51, 31, 71, 31, 81, 31, 83, 4}},
      {"41cx", "alpha: A B,C=?:\n", {4, 11, 82, 12, 83, 13, 73, 74, 81, 4}},
      {"41cx", "xeq: SIZE\nkeys: 0 1 7\n", {32, 4, 53, 24, 72, 15, 4, 82, 72, 52}},
      {"41cx", "keys: USER #31 #34 . .\n", {2, 31, 34, 83, 83}},
      {"41cx", "keys: C\n", {13}},  // a letter legend
      {"11c", "stop:\n", {31}},
      {"11c", "stop: SST\n", {21}},
  };
  for (const row_t& r : rows) {
    // A new calculator for each row keeps the taken list free of keys from the row before.
    test_keycalc_t calc(r.model);
    // The -22 in the fourth place only marks this row. The size test comes first because shorter
    // lists have no fourth element.
    if (r.taken.size() > 3 && r.taken[3] == -22) {
      // The 11c has no key -22: the script ends there.
      script_run_t s = run(calc, r.script);
      EXPECT_EQ(s.status, 5);
      EXPECT_STREQ(s.result->message, "Line 1: key \"#-22\" is not on the 11c.");
      // Keys are pressed as the line is worked through, not after checking all of it: the point,
      // the 5 and CHS have already gone in when the unknown key ends the script.
      EXPECT_EQ(calc.taken, (keys_t{48, 28, 16}));
      continue;
    }
    script_run_t s = run(calc, r.script);
    EXPECT_EQ(s.status, 0) << r.script << s.result->message;
    EXPECT_STREQ(s.result->message, "0 of 0 checks passed.") << r.script;
    EXPECT_EQ(calc.taken, r.taken) << r.script;
  }
}

TEST(KeyScript, FailuresGiveTheirStatusAndLine) {
  struct row_t {
    const char* model;
    const char* script;
    bool stopped;
    int stop_after;
    int32_t status;
    const char* message;
  } rows[] = {
      {"11c", "keys: 1\nfoo: 2\n", false, -1, 5,
       "Line 2: expected \"keys:\", \"alpha:\", \"xeq:\", \"print:\", \"stop:\", \"switch:\", \"wait:\" or a header."},
      {"11c", "title: t\nmodel: 25\nkeys: 1\n", false, -1, 2, "Line 2: script is for 25, calculator is 11c."},
      {"11c", "keys: FOO\n", false, -1, 5, "Line 1: key \"FOO\" is not on the 11c."},
      {"11c", "keys: 1x\n", false, -1, 5, "Line 1: key \"1x\" is not on the 11c."},
      {"11c", "switch: 1 0\n", false, -1, 5, "Line 1: no switch \"1 0\" on the 11c."},
      {"25", "switch: 1 4\n", false, -1, 5, "Line 1: no switch \"1 4\" on the 25."},
      {"25", "switch: 2 0\n", false, -1, 5, "Line 1: no switch \"2 0\" on the 25."},
      {"11c", "stop: FOO\n", false, -1, 5, "Line 1: key \"FOO\" is not on the 11c."},
      {"11c", "alpha: HELLO\n", false, -1, 5, "Line 1: cannot type \"HELLO\" in ALPHA on the 11c."},
      {"41cx", "alpha: a@b\n", false, -1, 5, "Line 1: cannot type \"a@b\" in ALPHA on the 41cx."},
      {"41cx", "alpha:\n", false, -1, 5, "Line 1: cannot type \"\" in ALPHA on the 41cx."},
      {"11c", "keys: 1\n", true, -1, 3, "Resume the calculator first."},
      {"11c", "keys: 1 2 3\n", false, 2, 3, "Line 1: key \"2\" is not on the 11c."},
  };
  for (const row_t& r : rows) {
    test_keycalc_t calc(r.model);
    // Stopped before the script starts, the calculator yields a message without a line number,
    // because no statement has been reached.
    if (r.stopped) sim_stop(calc.calc.sim);
    calc.stop_after_keys = r.stop_after;
    script_run_t s = run(calc, r.script);
    EXPECT_EQ(s.status, r.status) << r.script;
    EXPECT_STREQ(s.result->message, r.message) << r.script;
  }
  // No calculator.
  key_calc_t none;
  // With a null result pointer the outcome goes to the shared result, which is where the message
  // is read from on the next line.
  EXPECT_EQ(key_script_run(&none, "keys: 1\n", nullptr), 1);
  EXPECT_STREQ(key_script_shared_result()->message, "No calculator is loaded.");
}

TEST(KeyScript, AModelHeaderMatchesTheSkin) {
  test_keycalc_t calc("11c");
  EXPECT_EQ(run(calc, "model: 11c\nkeys: 1\n").status, 0);
}

// Passing takes 16 equal reads in a row out of at most 315. With a delay of 280,000 the formatted
// number appears with over 30 reads left, which is enough. With 305,000 only about a dozen are
// left, so the check fails although the right text is shown at the end. With 400,000 the number is
// never formatted in time.
TEST(KeyScript, DisplayChecksWaitForSixteenEqualReadsWithin315) {
  // Reads come every 1,000 instructions; the fake shows the number formatted
  // only format_delay instructions after the last key.
  struct row_t {
    uint64_t delay;
    int32_t status;
    const char* report;
  } rows[] = {
      {0, 0, "PASS line 1: 12 => 12.0000 (shown 12.0000)\n"},
      {280000, 0, "PASS line 1: 12 => 12.0000 (shown 12.0000)\n"},
      {305000, 7, "FAIL line 1: 12 => 12.0000 (shown 12.0000)\n"},
      {400000, 7, "FAIL line 1: 12 => 12.0000 (shown 12)\n"},
  };
  for (const row_t& r : rows) {
    test_keycalc_t calc("11c");
    calc.format_delay = r.delay;
    script_run_t s = run(calc, "keys: 12 => 12.0000\n");
    EXPECT_EQ(s.status, r.status) << r.delay;
    EXPECT_STREQ(s.result->report, r.report) << r.delay;
    EXPECT_EQ(s.result->checks_run, 1);
  }
  // A check that passes takes 16 reads (15 runs) after the keys.
  test_keycalc_t calc("11c");
  uint64_t before = calc.calc.sim->cycle_count;
  run(calc, "keys: 12 => 12.0000\n");
  // Two digit keys at 128 press and 2,850 settle cycles make 5,956. The first read needs no run
  // before it, so 16 reads add 15 runs of 1,000, giving 20,956 in all.
  const uint64_t keys = 2 * (128 + 2850);
  EXPECT_EQ(calc.calc.sim->cycle_count - before, keys + 15 * 1000);
}

TEST(KeyScript, TheLastCheckFailingGivesStatus7) {
  test_keycalc_t calc("11c");
  // BKSP removes the 1 before the second check, but nothing clears the 2 before the third. The 3
  // is appended to it, and the display shows 23.0000 instead of 4.
  script_run_t s = run(calc, "keys: 1 => 1.0000\nkeys: BKSP 2 => 2.0000\nkeys: 3 => 4\n");
  EXPECT_EQ(s.status, 7);
  EXPECT_STREQ(s.result->message, "2 of 3 checks passed.");
  EXPECT_EQ(s.result->checks_passed, 2);
  EXPECT_STREQ(s.result->report,
               "PASS line 1: 1 => 1.0000 (shown 1.0000)\nPASS line 2: BKSP 2 => 2.0000 (shown 2.0000)\n"
               "FAIL line 3: 3 => 4 (shown 23.0000)\n");
}

// Both bounds are exclusive: 0 and 3600 run nothing, 3599 runs in full. A value out of range or
// not a number is skipped without an error, so the status stays 0. At 10,000 instructions a
// second, 0.5 gives 5,000.
TEST(KeyScript, WaitRunsOnlyForTimesWithinItsBounds) {
  struct row_t {
    const char* script;
    uint64_t cycles;
  } rows[] = {{"wait: 0\n", 0}, {"wait: 3600\n", 0}, {"wait: -1\n", 0}, {"wait: x\n", 0},
              {"wait: 1\n", 10000}, {"wait: 0.5\n", 5000}, {"wait: 3599\n", 35990000}};
  for (const row_t& r : rows) {
    test_keycalc_t calc("11c");
    uint64_t before = calc.calc.sim->cycle_count;
    EXPECT_EQ(run(calc, r.script).status, 0) << r.script;
    EXPECT_EQ(calc.calc.sim->cycle_count - before, r.cycles) << r.script;
  }
}

TEST(KeyScript, PrintChecksTheNextPrintedLine) {
  test_keycalc_t calc("25");
  calc.prints = true;
  calc.printed = {"old line"};  // printed before the script: not looked at
  script_run_t s = run(calc, "keys: 12 ENTER\nprint: 12\nkeys: 3 ENTER\nprint:   13\nprint: 1\n");
  EXPECT_EQ(s.status, 7);
  EXPECT_STREQ(s.result->report,
               "PASS line 2: print 12 (printed 12)\nFAIL line 4: print 13 (printed 123)\n"
               "FAIL line 5: print 1 (printed nothing)\n");
  EXPECT_STREQ(s.result->message, "1 of 3 checks passed.");
}

TEST(KeyScript, SwitchMovesTheSlideSwitch) {
  test_keycalc_t calc("25");
  // Position 0 of switch 1 is PRGM on the 25, so STO 1 is stored as step 1 and the check compares
  // the program display. The script leaves the switch where it put it.
  script_run_t s = run(calc, "switch: 1 0\nkeys: STO 1 => 01- 23 01\n");
  EXPECT_EQ(s.status, 0) << s.result->report;
  EXPECT_TRUE(calc.prgm());
}

// INT32_MIN stands for "no such key", because negative codes such as -22 are valid results of the
// "#" form. The digits after "#" must be present and run to the end of the token, so "#" and "#4x"
// fail. Letter legends are case-sensitive: "K" is found, "k" is not.
TEST(KeyScript, KeyNamesAliasesAndLetters) {
  const keymap_t* map = keymap_model_find("41cx");
  struct row_t {
    const char* token;
    int32_t code;
  } rows[] = {{"#44", 44}, {"#-22", -22}, {"#", INT32_MIN}, {"#4x", INT32_MIN}, {"XEQ", 32}, {"ENTER", 41},
              {"ENTER^", 41}, {"x<>y", 21}, {"RDN", 22}, {"SQRT", 13}, {"*", 71}, {"/", 81}, {"-", 51},
              {"BKSP", 44}, {"<-", 44}, {"S+", 11}, {"K", 32}, {"k", INT32_MIN}, {"PI", INT32_MIN}, {"", INT32_MIN}};
  for (const row_t& r : rows) EXPECT_EQ(key_script_key(map, r.token), r.code) << r.token;
  EXPECT_EQ(key_script_key(nullptr, "1"), INT32_MIN);

  // An array rather than a pointer to a literal, since the function edits the text in place. Tabs
  // and line ends count as blanks too, and blanks at both ends are dropped.
  char text[] = "  a \t b\n\nc  ";
  text_collapse_blanks(text);
  EXPECT_STREQ(text, "a b c");
}

}  // namespace
