// Step words of the key-code models, the HP-95C names, and the export texts
// of a program view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keycode/hp95c_program.h"
#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/tests/step_fixture.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/program_view.h"
#include "programs/keycode/step_text.h"

namespace {

TEST(StepWords, FixedFormsAndLegends) {
  struct row_t {
    const char* model;
    const char* codes;
    // Sets the step's USER flag, which shows as "(USER)" after the words of the 15C's STO A.
    bool user;
    // Line numbers are padded to two digits, so "22 5" and "22 05" both read GTO 05 on the 10C,
    // while the digit of "f SCI 3" stays single.
    const char* text;
  } rows[] = {
      {"12c", "43 33 5", false, "g GTO 05"},   {"10c", "22 5", false, "GTO 05"},
      {"10c", "22 05", false, "GTO 05"},        {"16c", "42 b", false, "f SR"},
      {"16c", "43 d", false, "g RRC"},          {"15c", "45 16 13", false, "RCL MATRIX C"},
      {"15c", "43 30 6", false, "g TEST 6 (x≠y?)"}, {"15c", "44 11", true, "STO A (USER)"},
      {"33e", "13 25", false, "GTO 25"},        {"33e", "13 5", false, "GTO 05"},
      {"25", "13 05", false, "GTO 05"},         {"25", "14 51", false, "f x≥y?"},
      {"29c", "23 22", false, "STO i"},         {"19c", "16 14 3", false, "f SCI 3"},
      {"34c", "14 72 11", false, "f INTEGRATE A"}, {"34c", "14 7", false, "f SIN"},
      {"38e", "21 73 5", false, "STO .5"},      {"38e", "22 12", false, "RCL i"},
      {"67", "31 25 11", false, "LBL A"},       {"97", "16 -11", false, "SPACE"},
      {"25", "23 41 03", false, "STO − 3"},     {"11c", "45 49", false, "RCL Σ+"},
      {"15c", "42 21 11", false, "f LBL A"},
      // The 11C's label keys read as letters; a code past E stays a number.
      {"11c", "42 21 11", false, "f LBL A"},  {"11c", "32 11", false, "GSB A"},
      {"11c", "22 15", false, "GTO E"},       {"11c", "32 16", false, "GSB 16"},
      {"11c", "42 21 5", false, "f LBL 5"},
      // The 29C's dotted registers.
      {"29c", "24 73 03", false, "RCL .3"},   {"29c", "23 73 9", false, "STO .9"},
      {"29c", "24 03", false, "RCL 3"},
  };
  for (const row_t& r : rows) {
    keycode_step_t s = step_of(r.codes, r.user);
    char out[72];
    ASSERT_TRUE(listing_step_text(r.model, &s, out, sizeof out)) << r.model << " " << r.codes;
    EXPECT_STREQ(out, r.text) << r.model << " " << r.codes;
  }
  keycode_step_t seven = step_of("1 2 3 4 5 6");
  // step_of stops at its own limit, so the count is raised by hand to exceed the six codes
  // written. The step must be refused, and out starts as "x" to show that a refusal also clears
  // the buffer.
  seven.code_count = 7;
  char out[72] = "x";
  EXPECT_FALSE(listing_step_text("25", &seven, out, sizeof out));
  EXPECT_STREQ(out, "");
  keycode_step_t tiny = step_of("42 21 11");
  // "f LBL A" needs 8 bytes with its terminator. Four are too few, and the result is a failure
  // with an empty string, not a shortened text.
  char small[4] = "x";
  EXPECT_FALSE(listing_step_text("15c", &tiny, small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST(StepWords, Hp55Steps) {
  char out[64];
  // The leading minus in "-07" selects the conditional form, where the first argument supplies the
  // target line: 31 gives the test and 07 its GTO.
  ASSERT_TRUE(hp55_step_text("-07", "31", out, sizeof out));
  EXPECT_STREQ(out, "f x≤y? GTO 07");
  // The same second code 32 is refused after 11 and accepted after 12, so the pair decides, not
  // either code alone.
  EXPECT_FALSE(hp55_step_text("11", "32", out, sizeof out));
  EXPECT_STREQ(out, "");
  ASSERT_TRUE(hp55_step_text("12", "32", out, sizeof out));
  EXPECT_STREQ(out, "g sin⁻¹");
  EXPECT_FALSE(hp55_step_text("12", nullptr, out, sizeof out));
}

TEST(StepWords, EveryInstructionHasWords) {
  for (const char* model : {"25", "29c", "19c", "55", "33e", "34c", "38e", "10c", "11c", "12c", "15c", "16c", "67", "97"}) {
    // Indexes run from 0 to one below the model's count, and each must yield a step; only the
    // return value is tested.
    int n = model_instruction_count(model);
    for (int i = 0; i < n; i++) {
      keycode_step_t s;
      EXPECT_TRUE(keycode_step_from_index(model, i, &s)) << model << " " << i;
    }
  }
}

TEST(Hp95c, EveryRowNamesItself) {
  int named = 0;
  for (int i = 0; i < HP95C_INSTRUCTIONS; i++) {
    listing_step_t s;
    ASSERT_TRUE(hp95c_instruction(i, &s));
    char name[HP95C_NAME_MAX];
    ASSERT_TRUE(hp95c_step_name(&s, name)) << i;
    named++;
  }
  // Each ASSERT above ends the test at its first failure, so reaching this line means the loop ran
  // to its end, and the check pins HP95C_INSTRUCTIONS to 266.
  EXPECT_EQ(named, 266);
  listing_step_t s;
  ASSERT_TRUE(hp95c_instruction(0, &s));
  char name[HP95C_NAME_MAX];
  ASSERT_TRUE(hp95c_step_name(&s, name));
  EXPECT_STREQ(name, "R/S");
  // 265 is the last index; 266 and -1, tried below, lie just outside the range and are refused.
  ASSERT_TRUE(hp95c_instruction(265, &s));
  EXPECT_EQ(s.code_count, 3);
  EXPECT_STREQ(s.codes[2], "d9");
  ASSERT_TRUE(hp95c_step_name(&s, name));
  EXPECT_STREQ(name, "JUMP D 9");
  EXPECT_FALSE(hp95c_instruction(266, &s));
  EXPECT_FALSE(hp95c_instruction(-1, &s));
  s.code_count = 7;
  EXPECT_FALSE(hp95c_step_name(&s, name));
  // Each half byte is one decimal digit: 0x42 gives 4 * 10 + 2 = 42. A half above 9 on either side
  // makes the whole value 0, as with 0x4A and 0xA0.
  EXPECT_EQ(bcd_byte_value(0x42), 42);
  EXPECT_EQ(bcd_byte_value(0x4A), 0);
  EXPECT_EQ(bcd_byte_value(0xA0), 0);
  EXPECT_EQ(bcd_byte_value(0x99), 99);
}

TEST(ProgramView, ExportsAndTabRows) {
  program_row_t rows[] = {{(char*)"42 21 11", (char*)"LBL A"}, {(char*)"44 11 u", (char*)"STO A"},
                          {(char*)"35 01", (char*)""}};
  program_view_t view{};
  program_snapshot_t snapshot{};
  // The view points at the snapshot and the snapshot at the row array, so the later assignments to
  // snapshot.rows are seen without setting current again. All of them must outlive the calls.
  view.current = &snapshot;
  snprintf(view.model, sizeof view.model, "15c");
  snapshot.rows = {rows, 2, false};
  char* text = program_view_export(&view, false);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "model: 15c\n01  LBL A  42 21 11\n02  STO A  44 11 u\n");
  auto listing = std::make_unique<program_listing_t>();
  char error[256];
  // The exported text is read back by the parser, which shows that the trailing u of a codes
  // column becomes the step's user flag and not a fourth code.
  ASSERT_TRUE(parse_listing(text, listing.get(), error, sizeof error, false, nullptr)) << error;
  EXPECT_EQ(listing->steps[0].code_count, 3);
  EXPECT_TRUE(listing->steps[1].user);
  // Exports and tab rows are handed over as C heap blocks that the caller frees.
  free(text);

  char* tsv = program_view_tsv(&snapshot.rows);
  // Tab rows number the steps without padding and move the u out of the codes into a fourth
  // column, present only where it is set.
  EXPECT_STREQ(tsv, "1\t42 21 11\tLBL A\n2\t44 11\tSTO A\tu\n");
  free(tsv);

  view.kind = PROGRAM_KIND_HP65;
  snapshot.rows = {rows + 2, 1, false};
  text = program_view_export(&view, false);
  // The HP-65 form has neither a model line nor step numbers.
  EXPECT_STREQ(text, "PROG 0\n");
  free(text);
  view.kind = PROGRAM_KIND_HP95C;
  // Letters count from A = 0, so 2 gives the C of "C-001".
  view.letter_index = 2;
  snapshot.rows = {rows, 1, false};
  text = program_view_export(&view, true);
  EXPECT_STREQ(text, "C-001  42 21 11\n");
  free(text);
  snapshot.rows.display_only = true;
  // Rows marked display_only give no export, hence nothing to free; the size text below still
  // counts them.
  EXPECT_EQ(program_view_export(&view, false), nullptr);

  char size[64];
  program_view_size_text(&view, size);
  EXPECT_STREQ(size, "1 step");
  // An HP-41 view adds the byte count of its listing assembled as user code:
  // STO 01 and RCL 01 take one byte each, and the END the assembler appends three.
  program_row_t hp41_rows[] = {{(char*)"", (char*)"STO 01"}, {(char*)"", (char*)"RCL 01"}};
  snprintf(view.model, sizeof view.model, "41c");
  view.kind = PROGRAM_KIND_HP41;
  snapshot.rows = {hp41_rows, 2, false};
  program_view_size_text(&view, size);
  EXPECT_STREQ(size, "2 steps, 5 bytes");
  snapshot.rows = {hp41_rows, 1, false};
  program_view_size_text(&view, size);
  EXPECT_STREQ(size, "1 step, 4 bytes");
}

}  // namespace
