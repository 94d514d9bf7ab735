// HP-65 programs for the HP-67: hand-written programs with their HP-67
// listings worked out by hand, the invariants every translation keeps, the
// refusals, and the card library's short reasons.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "programs/keycode/instruction_dictionary.h"
#include "programs/translate/hp41_translate.h"
#include "programs/translate/keycode_translate.h"
#include "programs/translate/tests/translate_fixture.h"

namespace {

struct flow_result_t {
  bool ok;
  std::string steps;
  std::string message;
  uint32_t status;
};

// Every GTO and GSB names a label the listing defines; at most 224 steps.
void expect_invariants(const program_listing_t& l) {
  EXPECT_LE(l.step_count, 224);
  std::set<std::string> defined, used;
  for (int i = 0; i < l.step_count;) {
    char word[INSTRUCTION_WORD_MAX];
    int count = 1;
    ASSERT_TRUE(listing_instruction_word(&l, i, nullptr, word, &count)) << "step " << i + 1;
    std::string w = word;
    if (w.size() == 4 && w.compare(0, 3, "LBL") == 0) defined.insert(w.substr(3));
    if (w.size() == 4 && (w.compare(0, 3, "GTO") == 0 || w.compare(0, 3, "GSB") == 0)) used.insert(w.substr(3));
    i += count;
  }
  for (const std::string& u : used) EXPECT_TRUE(defined.count(u)) << "label " << u << " is not defined";
}

flow_result_t flow(const std::vector<std::string>& steps, uint32_t flags = 0, const char* target = "67") {
  auto l = listing_of("65", steps);
  listing_result_t result;
  bool ok = translate_listing(l.get(), target, &result, nullptr, flags);
  if (ok) {
    EXPECT_STREQ(l->model, target);
    EXPECT_TRUE(result.added_labels);
    expect_invariants(*l);
  } else {
    EXPECT_STREQ(l->model, "65");
  }
  return {ok, steps_text(*l), result.message, result.status};
}

TEST(Hp65Flow, ProgramsWorkedOutByHand) {
  struct row_t {
    const char* what;
    std::vector<std::string> steps;
    const char* hp67;
  } rows[] = {
      {"plain steps", {"23", "11", "34 01", "34 02", "61", "24"}, "31 25 11|34 01|34 02|61|35 22"},
      {"a test guarding one two-step instruction",
       {"23", "11", "35 22", "31", "04", "24"},
       "31 25 11|32 71|31 62|35 22"},
      {"a test over two instructions: the inverse test and a GTO",
       {"23", "11", "35 24", "01", "61", "02", "24"},
       "31 25 11|32 71|22 31 11|01|61|32 25 11|02|35 22"},
      {"a flag test without an inverse: F1?, GTO fall-through, GTO destination",
       {"23", "12", "31", "51", "31", "61", "01", "61", "24"},
       "31 25 12|35 51 01|35 71 01|22 31 12|22 31 11|32 25 12|01|61|32 25 11|35 22"},
      {"a label key in a program calls the label",
       {"23", "11", "12", "24", "23", "12", "02", "71", "24"},
       "31 25 11|31 22 12|35 22|31 25 12|02|71|35 22"},
      {"a program without a leading label is entered by A", {"01", "61", "24"}, "31 25 11|01|61|35 22"},
      {"H.MS- as CHS and H.MS+", {"23", "11", "32", "02", "24"}, "31 25 11|42|35 83|35 22"},
      {"falling off the end runs on from the top", {"23", "11", "01", "61"}, "31 25 11|01|61|22 11"},
      {"a comparison whose R9 is read later stores X in R9 first",
       {"23", "11", "35 23", "31", "04", "34", "09", "24"},
       "31 25 11|33 09|32 51|31 62|34 09|35 22"},
      {"CL STK as CLX and three ENTERs", {"23", "11", "31", "42", "24"}, "31 25 11|44|41|41|41|35 22"},
      {"flag 2 becomes flag 0; a clear flag nothing tests is left out",
       {"23", "11", "31", "71", "31", "81", "31", "04", "32", "51", "24"},
       "31 25 11|35 51 00|35 71 00|31 62|35 22"},
  };
  for (const row_t& r : rows) {
    flow_result_t f = flow(r.steps);
    EXPECT_TRUE(f.ok) << r.what << ": " << f.message;
    EXPECT_EQ(f.steps, r.hp67) << r.what;
  }
}

TEST(Hp65Flow, DszCountsInTheIndexRegister) {
  // LBL A, 4, STO 8, LBL 1, DSZ, GTO 1, RTN
  flow_result_t f = flow({"23", "11", "04", "33 08", "23", "01", "35", "83", "22", "01", "24"});
  ASSERT_TRUE(f.ok) << f.message;
  EXPECT_EQ(f.steps, "31 25 11|04|35 33|31 25 01|31 33|22 01|35 22");
  EXPECT_EQ(f.message, "HP-65 register R8 moved to index register I for DSZ.");
  // STO + 8 keeps R8 where it is: I points at it from every entry.
  f = flow({"23", "11", "33", "61", "08", "35", "83", "22", "11", "24"});
  ASSERT_TRUE(f.ok) << f.message;
  EXPECT_EQ(f.steps, "31 25 11|35 24|44|08|35 24|33 61 08|32 33|22 11|35 22");
  EXPECT_EQ(f.message, "");
}

TEST(Hp65Flow, EntryLettersOfTheCard) {
  // An empty program translates to its entry labels only.
  flow_result_t f = flow({}, 0x5);
  ASSERT_TRUE(f.ok) << f.message;
  EXPECT_EQ(f.steps, "31 25 13|31 25 11");
  f = flow({"01", "24"}, 0x2);
  EXPECT_EQ(f.steps, "31 25 12|01|35 22");
  f = flow({"23", "11", "24"}, 0, "97");
  EXPECT_EQ(f.steps, "21 11|24");
}

TEST(Hp65Flow, Refusals) {
  std::vector<std::string> too_long(101, "35 01");
  flow_result_t f = flow(too_long);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.status, 4u);
  EXPECT_EQ(f.message, "The HP-65 holds 100 program steps.");
  std::vector<std::string> end(98, "35 01");
  end.push_back("35 22");
  end.push_back("84");
  f = flow(end);
  EXPECT_EQ(f.message, "A conditional crosses the end of HP-65 memory (step 99).");
  EXPECT_EQ(flow({"23", "11", "13", "24"}).message,
            "The program calls a subroutine label it does not define (step 3).");
  EXPECT_EQ(flow({"39"}).message, "Unrecognized HP-65 instruction (step 1).");
  // 224 steps at most: each CLEAR REG sets I to 8 again.
  std::vector<std::string> big = {"33", "61", "08", "35", "83"};
  for (int i = 0; i < 46; i++) {
    big.push_back("31");
    big.push_back("43");
  }
  f = flow(big);
  EXPECT_EQ(f.status, 4u);
  EXPECT_EQ(f.message.rfind("The translated listing needs ", 0), 0u) << f.message;
  EXPECT_NE(f.message.find(" steps. The target holds 224."), std::string::npos) << f.message;
}

TEST(Hp65Flow, IssueSummaries) {
  struct row_t {
    const char* issue;
    const char* summary;
  } rows[] = {
      {"Uses register 9 badly", "Uses register 9 in a way that can't be translated."},
      {"No free label for a conditional destination (step 4).", "Not enough free labels to translate."},
      {"A skip decodes an overlapping label (step 2).", "Not enough free labels to translate."},
      {"Target calculator does not provide X (step 1)", "Uses a function the HP-67 and HP-97 don't have."},
      {"The target lacks a command needed by DSZ (step 3).", "Uses a function the HP-67 and HP-97 don't have."},
      {"The translated listing needs 230 steps. The target holds 224.", "The translated program won't fit in memory."},
      {"Numeric entry is too long", "The translated program won't fit in memory."},
      {"Published answer", "Can give a different answer from the HP-65."},
      {"Lockstep check", "A program step behaves differently on the HP-67 and HP-97."},
      {"The program calls a subroutine label it does not define (step 3).",
       "Calls a subroutine label the card doesn't define."},
      {"number entry after a stop", "Number entry after a stop works differently on the HP-67 and HP-97."},
      {"free label and register 9", "Uses register 9 in a way that can't be translated."},
      {"Something else.", "Something else."},
      {"", "This card uses program steps that can't be translated."},
  };
  for (const row_t& r : rows) EXPECT_STREQ(translation_issue_summary(r.issue), r.summary) << r.issue;
}

}  // namespace

namespace {

// The catalog words of an HP-67 listing, blank-separated.
std::string words_of(const std::vector<std::string>& hp65, uint32_t flags = 0) {
  auto l = listing_of("65", hp65);
  listing_result_t result;
  if (!translate_listing(l.get(), "67", &result, nullptr, flags)) return std::string("fail: ") + result.message;
  std::string out;
  for (int i = 0; i < l->step_count;) {
    char word[INSTRUCTION_WORD_MAX];
    int count = 1;
    listing_instruction_word(l.get(), i, nullptr, word, &count);
    out += (out.empty() ? "" : " ") + std::string(word);
    i += count;
  }
  return out;
}

TEST(Hp65Flow, ServiceSubroutines) {
  // A counter that may hold a fraction counts down in the DSZ subroutine.
  EXPECT_EQ(words_of({"23", "11", "01", "83", "05", "33 08", "35", "83", "22", "11", "24"}),
            "LBLA 1 . 5 STO8 GSBa F2? GTOd GTOA LBLd RTN "
            "LBLa STOA CF2 CLX RCL8 X=0? GTOb X<0? CHS STO0 CLX 1 STO-0 CLX RCL0 X<0? GTOc CLX RCL8 X<0? CHS STO0 "
            "CLX 1 EEX 1 0 STO-0 CLX RCL0 X<0? GTOb GTOc LBLb CLX 1 STO-8 CLX RCL8 X=0? SF2 LBLc CLX RCLA RTN");
  // Octal to decimal as a subroutine of its own.
  EXPECT_EQ(words_of({"23", "11", "32", "00", "24"}),
            "LBLA GSBa RTN LBLa P<>S STO1 CLX 1 0 STO5 RDOWN STO7 RDOWN STO8 RDOWN STO9 1 8 RCL5 - STO6 RCL1 ABS "
            "STO2 FRAC X!=0? GTOc 1 STO3 0 STO4 LBLb RCL2 RCL2 RCL5 / INT STO2 RCL5 * - RCL3 * STO+4 RCL6 STO*3 "
            "RCL2 X!=0? GTOb RCL1 X=0? 1 ENTER ABS / RCL4 * STO4 RCL1 ABS RCL9 RCL8 RCL7 RCL4 P<>S RTN LBLc P<>S 1 "
            "ENTER 0 / RTN");
  // Both directions share the body behind a common label.
  std::string both = words_of({"23", "11", "32", "00", "31", "00", "24"});
  EXPECT_EQ(both.rfind("LBLA GSBa GSBb RTN LBLa P<>S STO1 CLX 1 0 STO5 GTOc LBLb P<>S STO1 CLX 8 STO5 LBLc RDOWN", 0),
            0u)
      << both;
}

}  // namespace

namespace {

TEST(Hp65Flow, NumberPrompts) {
  // LBL A, 1, R/S, +, CL STK, RTN: a number keyed at the stop replaces the 1.
  EXPECT_EQ(words_of({"23", "11", "01", "84", "61", "31", "42", "24"}),
            "LBLA 1 CF3 R/S F3? GSBa + CLX ENTER ENTER ENTER RTN LBLa X<>Y RDOWN RTN");
  // Pressing A again reuses the whole stack: T is live after the stop.
  EXPECT_EQ(words_of({"23", "11", "01", "02", "84", "61", "24"}),
            "LBLA 1 2 RUP STOB RDOWN CF3 R/S F3? GSBa + RTN LBLa X<>Y CLX RCLB RDOWN RTN");
  // With T live after the stop, T is saved in B and put back.
  EXPECT_EQ(words_of({"23", "11", "01", "84", "61", "61", "61", "24"}),
            "LBLA 1 RUP STOB RDOWN CF3 R/S F3? GSBa + + + RTN LBLa X<>Y CLX RCLB RDOWN RTN");
  // Nothing of the stack is needed after it: a plain R/S.
  EXPECT_EQ(words_of({"23", "11", "01", "84", "44", "24"}), "LBLA 1 R/S CLX RTN");
  // The card info marks the prompt.
  auto l = listing_of("65", {"23", "11", "01", "02", "84", "61", "24"});
  listing_result_t result;
  uint8_t info[100];  // bits 0-4: the stack live after each step
  ASSERT_TRUE(translate_listing(l.get(), "67", &result, info, 0));
  EXPECT_EQ(info[4] & 0x80, 0x80);
  EXPECT_EQ(info[3] & 0x80, 0);
  EXPECT_EQ(info[50], 31);  // never reached
}

TEST(Hp65Flow, ClxBeforeATestGuardingAGto) {
  // CLX, x=y?, GTO 1, then 5: the destination digit replaces X as after CLX.
  EXPECT_EQ(words_of({"23", "11", "44", "35 23", "22", "01", "05", "23", "01", "24"}),
            "LBLA CLX X=Y? GTO1 CLX 5 LBL1 RTN");
  EXPECT_EQ(flow({"23", "11", "44", "35 23", "01", "61", "24"}).message,
            "number entry after CLX and a test is not translated (step 4).");
}

}  // namespace

namespace {

TEST(Hp65Flow, ReturnsReachedFromTheKeyboardAndFromCalls) {
  // LBL A, GSB B, RTN, LBL B, 1, RTN, 2, RTN: pressed as B the first RTN
  // stops and R/S goes on with 2; called from A it returns.
  EXPECT_EQ(words_of({"23", "11", "12", "24", "23", "12", "01", "24", "02", "24"}),
            "LBLA SF2 GSBB RTN LBLB 1 F2? RTN R/S 2 RTN");
  // A subroutine that also returns plainly clears flag 2 after the call.
  EXPECT_EQ(words_of({"23", "11", "12", "24", "23", "12", "35 24", "01", "24", "02", "24"}),
            "LBLA SF2 GSBB CF2 RTN LBLB X<=Y? GTOa 1 F2? RTN R/S LBLa 2 RTN");
  // A call inside a subroutine the keyboard reaches too: called from A it
  // jumps to C, whose RTN returns to A as on the HP-65, past the 5.
  EXPECT_EQ(words_of({"23", "11", "12", "24", "23", "12", "13", "05", "24", "23", "13", "01", "24"}),
            "LBLA SF2 GSBB CF2 RTN LBLB F2? GTOa GSBC GTOb LBLa SF2 GTOC LBLb 5 RTN LBLC 1 RTN");
  // Reached from the keyboard only, a RTN with code after it stops as R/S.
  EXPECT_EQ(words_of({"23", "11", "01", "24", "02", "24"}), "LBLA 1 R/S 2 RTN");
}

}  // namespace

namespace {

TEST(Hp65Flow, BranchesIntoNumbers) {
  // x>y? skips the 1 and 2 of 123 and lands on the 3: the 3 is entered
  // through a block of its own, inline the number stays whole.
  EXPECT_EQ(words_of({"23", "11", "35 24", "01", "02", "03", "61", "24"}),
            "LBLA X<=Y? GTOa 1 2 3 LBLb + RTN LBLa 3 GTOb");
  // After CLX and the test a keyed digit replaces X: CLX after the jumps and in the block.
  EXPECT_EQ(words_of({"23", "11", "44", "35 23", "01", "02", "03", "61", "24"}),
            "LBLA CLX X!=Y? GTOa CLX 1 2 3 LBLb + RTN LBLa CLX 3 GTOb");
  // A number that ends the program returns to the label after it.
  EXPECT_EQ(words_of({"23", "11", "35 24", "01", "02", "03"}), "LBLA X<=Y? GTOa 1 2 3 LBLb GTOA LBLa 3 GTOb");
  std::vector<std::string> to_the_end = {"23", "11", "35 24"};
  while (to_the_end.size() < 100) to_the_end.push_back("01");
  EXPECT_EQ(flow(to_the_end).message, "A branch enters a number that reaches the end of memory (step 6).");
}

}  // namespace

namespace {

TEST(Hp65Flow, SkipsIntoInstructions) {
  // x=y? skips CLX and GTO's first step: the 1 of GTO 1 is decoded as a
  // digit and written right after the GTO.
  EXPECT_EQ(words_of({"23", "11", "35 23", "44", "22", "01", "24", "23", "01", "02", "24"}),
            "LBLA X!=Y? GTOa CLX GTO1 LBLa 1 RTN LBL1 2 RTN");
  // Landing inside STO + 5: + and 5 after the program, then back to the RTN.
  EXPECT_EQ(words_of({"23", "11", "35 24", "01", "33", "61", "05", "24"}),
            "LBLA X<=Y? GTOa 1 STO+5 LBLb RTN LBLa + 5 GTOb");
  // Landing on the label of GTO B: a label key, so a call of B, inline after the GTO.
  EXPECT_EQ(words_of({"23", "11", "35 23", "01", "22", "12", "24", "23", "12", "02", "24"}),
            "LBLA X!=Y? GTOa 1 GTOB LBLa GSBB RTN LBLB 2 RTN");
  // A skip-decoded digit that runs on into a number of the main pass
  // re-enters the rest of the number and goes on behind it.
  EXPECT_EQ(words_of({"23", "11", "35 24", "01", "33", "61", "05", "02", "03", "24"}),
            "LBLA X<=Y? GTOa 1 STO+5 2 3 LBLb RTN LBLa + 5 2 3 GTOb");
}

}  // namespace

namespace {

TEST(Hp65Flow, TheRsStartPathAndMissingGtoReturns) {
  // Started by R/S at the top: flag 3 set, and the RTN it reaches goes on at the top.
  EXPECT_EQ(words_of({"01", "61", "24"}, HP65_CARD_RS_START), "SF3 GTOa LBLA CF3 LBLa 1 + F3? GTOA RTN GTOA");
  // A GTO to a missing label inside B returns; the RTN after the call then
  // goes on at LBL B. From the keyboard it goes to the top.
  EXPECT_EQ(words_of({"23", "11", "12", "24", "23", "12", "22", "05", "24"}),
            "LBLA CF3 SF2 GSBB F3? GTOB RTN LBLB CF3 F2? GTOa GTOA RTN GTOA LBLa SF3 RTN");
}

}  // namespace

namespace {

TEST(Hp65Flow, CallsOfLettersTheProgramDoesNotDefine) {
  // RAD, B, RTN: B becomes an entry letter at the top beside A.
  EXPECT_EQ(words_of({"35", "42", "12", "24"}), "LBLB LBLA RAD GSBB RTN");
  // A call of an undefined label that nothing reaches is left out.
  EXPECT_EQ(words_of({"23", "11", "22", "11", "13", "24"}), "LBLA GTOA RTN");
}

}  // namespace
