// Translation between key-code models: the HP-67 and HP-97 step for step,
// branch renumbering, the HP-55's tests, the HP-25 to HP-34C labels, and
// the refusals that leave the listing unchanged.
#include <gtest/gtest.h>

#include <string>

#include "programs/translate/keycode_translate.h"
#include "programs/translate/tests/translate_fixture.h"

namespace {

struct outcome_t {
  bool ok;
  std::string steps;  // the translated steps, or the unchanged source's
  std::string message;
  bool added_labels;
};

outcome_t translated(const char* model, const std::vector<std::string>& steps, const char* target) {
  auto l = listing_of(model, steps);
  std::string before = steps_text(*l);
  listing_result_t result;
  bool ok = translate_listing_to(l.get(), target, &result);
  if (!ok) {
    EXPECT_EQ(steps_text(*l), before) << "a failed translation changed the listing";
  }
  EXPECT_EQ(result.status, ok ? 0u : 2u);
  if (ok) {
    EXPECT_STREQ(l->model, target);
  }
  return {ok, steps_text(*l), result.message, result.added_labels};
}

TEST(KeycodeTranslate, Hp67AndHp97StepForStep) {
  // LBL A, RCL 1, +, x≤y?, GTO 1, STO + 5, f FIX DSP 4, RTN, LSTX, LN, LBL a, SF 1, STO i, DSZ I
  const std::vector<std::string> hp67 = {"31 25 11", "34 01",    "61",       "32 71", "22 01",
                                         "33 61 05", "31 23",    "23 04",    "35 22", "35 82",
                                         "31 52",    "32 25 11", "35 51 01", "33 24", "31 33"};
  const char* hp97 = "21 11|36 01|-55|16 -35|22 01|35 -55 05|-11|-63 04|24|16 -63|32|21 16 11|16 21 01|35 45|16 25 46";
  outcome_t to97 = translated("67", hp67, "97");
  ASSERT_TRUE(to97.ok) << to97.message;
  EXPECT_EQ(to97.steps, hp97);
  std::vector<std::string> back;
  for (size_t at = 0; at <= std::string(hp97).size();) {
    size_t bar = std::string(hp97).find('|', at);
    if (bar == std::string::npos) bar = std::string(hp97).size();
    back.push_back(std::string(hp97).substr(at, bar - at));
    at = bar + 1;
  }
  outcome_t to67 = translated("97", back, "67");
  ASSERT_TRUE(to67.ok) << to67.message;
  auto original = listing_of("67", hp67);
  EXPECT_EQ(to67.steps, steps_text(*original));
}

TEST(KeycodeTranslate, Hp97OnlyWordsAreNamed) {
  auto l = listing_of("97", {"-14", "01", "16 -14", "16 -11", "99 99"});
  listing_result_t result;
  EXPECT_FALSE(translate_listing_to(l.get(), "67", &result));
  EXPECT_STREQ(result.message,
               "Target calculator does not provide PRT X (step 1); PRT STK (step 3); SPACE (step 4); 99 99 (step 5)");
  EXPECT_EQ(result.failing_step, 0);
  EXPECT_STREQ(l->model, "97");
}

TEST(KeycodeTranslate, BranchesAndModelPairs) {
  struct row_t {
    const char* model;
    std::vector<std::string> steps;
    const char* target;
    const char* out;  // steps, or the failure message
    bool added_labels;
  } rows[] = {
      // the same vocabulary: branches keep their numbers
      {"25", {"13 03", "01", "51"}, "33e", "13 03|1|51", false},
      // the HP-25's GTO 00 has no HP-34C form: RTN, and RTN at the end
      {"25", {"13 00"}, "34c", "25 12|25 12", true},
      // two branches to one step share a label; a final test gets two RTNs
      {"25", {"13 02", "01", "13 02"}, "34c", "22 0|25 13 0|1|22 0|25 12", true},
      {"25", {"13 03", "01", "14 71"}, "34c", "22 0|1|25 13 0|14 71|25 12|25 12", true},
      {"25",
       {"14 71", "13 02"},
       "34c",
       "Branch destination 2 follows a conditional skip. Inserting an HP-34C label there would change the skipped "
       "instruction.",
       false},
      // the HP-55 writes x≤y? as its prefix in front of the GTO
      {"33e", {"14 41", "13 03", "01"}, "55", "31|-03|01", false},
      // and its x≤y? GTO is a test and a branch elsewhere
      {"55", {"31", "-03", "01"}, "33e", "14 41|13 03|1", false},
      {"55", {"-03", "33", "05"}, "25", "Branch at step 1 targets step 3 inside a merged command.", false},
      {"25",
       {"01"},
       "41cx",
       "Keystroke conversion is unavailable for this calculator pair. Switch to the calculator named in the listing "
       "to load it.",
       false},
  };
  for (const row_t& r : rows) {
    outcome_t o = translated(r.model, r.steps, r.target);
    EXPECT_EQ(o.ok ? o.steps : o.message, r.out) << r.model << " to " << r.target;
    if (o.ok) {
      EXPECT_EQ(o.added_labels, r.added_labels) << r.model << " to " << r.target;
    }
  }
}

TEST(KeycodeTranslate, Capacities) {
  std::vector<std::string> fifty(50, "01");
  outcome_t o = translated("29c", fifty, "25");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.message, "The translated listing needs 50 steps. The target holds 49.");
  fifty.pop_back();
  EXPECT_TRUE(translated("29c", fifty, "25").ok);
  // Eleven destinations on the HP-34C: only ten labels.
  std::vector<std::string> eleven;
  for (int i = 1; i <= 11; i++) eleven.push_back(i < 10 ? "13 0" + std::to_string(i) : "13 " + std::to_string(i));
  o = translated("25", eleven, "34c");
  EXPECT_EQ(o.message, "No free HP-34C label for destination 11 (step 11).");
}

TEST(KeycodeTranslate, MissingNotesStopAtTheMessageSize) {
  listing_result_t result;
  listing_result_clear(&result);
  translation_note_missing(&result, "A", 2);
  translation_note_missing(&result, "B", 5);
  EXPECT_STREQ(result.message, "Target calculator does not provide A (step 2); B (step 5)");
  EXPECT_EQ(result.failing_step, 1);
  std::string long_text(150, 'x');
  translation_note_missing(&result, long_text.c_str(), 6);
  std::string once = result.message;
  translation_note_missing(&result, long_text.c_str(), 7);  // does not fit: dropped
  EXPECT_EQ(std::string(result.message), once);
  translation_note_missing(&result, "C", 8);
  EXPECT_EQ(std::string(result.message), once + "; C (step 8)");
}

}  // namespace
