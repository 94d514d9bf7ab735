// Key-code program records: tab rows, listings, the listing writer and the
// renumbering of absolute branch targets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "programs/memory/keycode_program.h"

namespace {

// Gives null for refused rows. The message is handed back in both cases and is empty if the reader
// wrote none.
std::unique_ptr<keycode_program_t> rows(const char* model, const char* text, std::string* message) {
  auto p = std::make_unique<keycode_program_t>();
  char m[256] = "";
  bool ok = keycode_program_from_rows(model, text, p.get(), m, sizeof m);
  *message = m;
  if (!ok) p.reset();
  return p;
}

TEST(KeycodeProgram, TabRowsReadAndWrite) {
  struct row_t {
    const char* text;
    const char* message;
  } bad[] = {
      {"1\t23 01\tSTO 1\n3\t23 01\tSTO 1\n", "Line 2: step number 3, expected 2."},
      {"1 23 01\n", "Line 1 is not a step row."},
      {"1\t1 2 3 4 5 6 7\tx\n", "Line 1: too many key codes."},
      {"1\t12345678\tx\n", "Line 1: unknown key code 12345678."},
      {"\n1\t\tx\n", "Line 2 has no key codes."},
  };
  std::string message;
  for (const row_t& r : bad) {
    EXPECT_FALSE(rows("25", r.text, &message)) << r.text;
    EXPECT_EQ(message, r.message) << r.text;
  }
  // Six codes and seven characters are the largest accepted.
  EXPECT_TRUE(rows("25", "1\t1 2 3 4 5 6\tx\n2\t1234567\ty\n", &message)) << message;
  // The blank line between the steps is skipped and does not come back when the rows are written;
  // the fourth column does.
  auto p = rows("15c", "1\t42 21 11\tf LBL A\n\n2\t44 11\tSTO A\tu\n", &message);
  ASSERT_TRUE(p) << message;
  char out[512];
  keycode_program_rows(p.get(), out, sizeof out);
  EXPECT_STREQ(out, "1\t42 21 11\tf LBL A\n2\t44 11\tSTO A\tu\n");
  keycode_program_text(p.get(), out, sizeof out);
  EXPECT_STREQ(out, "model: 15c\n01  f LBL A  42 21 11\n02  STO A  44 11 u\n");
  // The writer stops at the buffer's end without a cut line.
  char small[24];
  // The first row has 19 characters and the second 16, so 24 bytes hold just the first. The result
  // is the length written.
  EXPECT_EQ(keycode_program_rows(p.get(), small, sizeof small), strlen("1\t42 21 11\tf LBL A\n"));
}

TEST(KeycodeProgram, FromListing) {
  auto p = std::make_unique<keycode_program_t>();
  char m[256];
  ASSERT_TRUE(keycode_program_from_listing("25", "model: 25\n01  23 01\n02  13 05\n", p.get(), m, sizeof m)) << m;
  EXPECT_EQ(p->step_count, 2);
  // The listing gave codes alone, so this text was made from 13 05.
  EXPECT_STREQ(p->steps[1].text, "GTO 05");
  EXPECT_FALSE(keycode_program_from_listing("25", "model: 25\n05  23 01\n", p.get(), m, sizeof m));
  EXPECT_STREQ(m, "Line 2 has an invalid step number or instruction for this calculator.");
  std::string fifty = "model: 25\n";
  // Lines may leave out the step number. Fifty are one more than the HP-25's 49 steps.
  for (int i = 0; i < 50; i++) fifty += "51\n";
  EXPECT_FALSE(keycode_program_from_listing("25", fifty.c_str(), p.get(), m, sizeof m));
  EXPECT_STREQ(m, "The listing does not fit the current calculator.");
}

// Builds a step from codes separated by blanks. strtok writes into its argument, so it works on a
// copy; each code has room for seven characters and the terminator.
keycode_step_t step(const char* codes) {
  keycode_step_t s{};
  char buf[64];
  snprintf(buf, sizeof buf, "%s", codes);
  for (char* t = strtok(buf, " "); t; t = strtok(nullptr, " ")) snprintf(s.codes[s.code_count++], 8, "%s", t);
  return s;
}

// A delta of 1 stands for a step inserted at position, -1 for one deleted there. Targets at or
// behind an insertion move: GTO 12 becomes 13 for position 12 but stays for position 13.
TEST(KeycodeProgram, BranchRenumbering) {
  struct row_t {
    const char* model;
    const char* codes;
    int position, delta;
    const char* result;  // the codes after, or the message
    bool ok;
  } rows[] = {
      {"25", "13 12", 4, -1, "13 11", true},
      {"25", "13 12", 12, 1, "13 13", true},
      {"25", "13 12", 13, 1, "13 12", true},  // behind the target: unchanged
      {"25", "13 05", 5, -1, "Step 1 branches to step 5, which the edit removes.", false},
      {"25", "13 49", 2, 1, "Step 1's branch target becomes 50, outside program memory (1..49).", false},
      {"25", "13 00", 1, 1, "13 00", true},  // GTO 00 stays at the top
      {"15c", "22 12", 1, 1, "22 12", true},  // labels
      {"55", "-07", 3, 1, "-08", true},        // the HP-55's GTO with its sign
      {"25", "13 12", 15, 1, "13 12", true},  // a position past the end changes nothing
  };
  for (const row_t& r : rows) {
    // The branch first, then plain steps up to step 13.
    keycode_step_t steps[13];
    for (int i = 0; i < 13; i++) {
      steps[i] = step("51");
      steps[i].number = i + 1;
    }
    // The branch replaces the first plain step with a fresh record, so its number has to be set
    // again.
    steps[0] = step(r.codes);
    steps[0].number = 1;
    keycode_step_t& s = steps[0];
    char m[256] = "";
    bool ok = keycode_branch_renumber(r.model, steps, 13, r.position, r.delta, m, sizeof m);
    EXPECT_EQ(ok, r.ok) << r.model << " " << r.codes << " " << m;
    if (!r.ok) {
      // A refused edit is checked by its message alone; the codes are compared just for accepted
      // ones.
      EXPECT_STREQ(m, r.result);
      continue;
    }
    std::string joined;
    for (int i = 0; i < s.code_count; i++) joined += (i ? " " : "") + std::string(s.codes[i]);
    EXPECT_EQ(joined, r.result) << r.model << " " << r.codes;
  }
}

}  // namespace
