// Listing text: the parser's faults with their messages, the line-length
// boundary, headers, step numbers, key-code gaps and the HP-16C "#B" key.
#include <gtest/gtest.h>

#include <memory>
#include <cstring>
#include <string>

#include "programs/keycode/listing_text.h"

namespace {

// The listing sits on the heap, so returning a parsed_t by value moves one pointer, while the
// error text is copied as an array.
struct parsed_t {
  std::unique_ptr<program_listing_t> listing = std::make_unique<program_listing_t>();
  bool ok = false;
  char error[256] = "";
};

// A null model means that the text must bring its own "model:" line; otherwise model is the
// default that the parser starts from.
parsed_t parse(const std::string& text, bool allow_empty = false, const char* model = nullptr) {
  parsed_t p;
  p.ok = parse_listing(text.c_str(), p.listing.get(), p.error, sizeof p.error, allow_empty, model);
  return p;
}

TEST(ListingText, FaultsGiveTheirMessages) {
  struct row_t {
    const char* text;
    const char* default_model;
    const char* error;
  } rows[] = {
      {"\xEF\xBB\xBFmodel: 25\n", nullptr, "the listing has no steps"},
      {"", nullptr, "the listing has no \"model:\" line"},
      {"01  LBL A  42 21 11\n", nullptr, "line 1: the listing must start with \"model:\""},
      {"MODEL: 25\n01 23\n", nullptr, "line 1: unknown header \"MODEL\""},
      {"model: 25\n01 23\nmodel: 29c\n", "25", "line 3: put the model name before the first step"},
      {"model:\n", "25", "line 1: put the model name before the first step"},
      {"model: 25\nu\n", nullptr, "line 2: no keycodes"},
      {"model: 25\n01  LBL A  11 12 13 14 15 16 17\n", nullptr, "line 2: more than 6 keycodes"},
      {"model: 15c\n012  g #B  43 57\n", nullptr, "line 2: no keycodes"},
      {"model: 25\n01  STO  23 00 # store\n\n# only a comment\n01  long words here\n", nullptr, "line 5: no keycodes"},
  };
  for (const row_t& r : rows) {
    // allow_empty stays false here, because the first row's text parses without steps once it is
    // true, as a later test shows.
    parsed_t p = parse(r.text, false, r.default_model);
    EXPECT_FALSE(p.ok) << r.text;
    EXPECT_STREQ(p.error, r.error) << r.text;
  }
}

TEST(ListingText, LineLengthBoundaryAndFieldCount) {
  std::string head = "model: 25\n01  ";
  // The prefix "01  " takes 4 characters and " 23" takes 3, so 504 x's fill the line to 511, the
  // longest one accepted.
  std::string line511 = head.substr(10) + std::string(511 - 4 - 3, 'x') + " 23";
  ASSERT_EQ(line511.size(), 511u);
  parsed_t ok = parse("model: 25\n" + line511 + "\n");
  EXPECT_TRUE(ok.ok) << ok.error;
  // The added x also spoils the last code, turning 23 into 23x, so the expected message shows that
  // the length fault is reported ahead of a missing keycode.
  parsed_t too_long = parse("model: 25\n" + line511 + "x\n");
  EXPECT_STREQ(too_long.error, "line 2 is too long");

  std::string fields = "model: 25\n";
  for (int i = 0; i < 64; i++) fields += "w ";
  EXPECT_STREQ(parse(fields + "\n").error, "line 2: no keycodes");  // 64 fields are read
  // The 23 is field 65. It would be a good keycode, but the field limit is reported first.
  EXPECT_STREQ(parse(fields + "23\n").error, "line 2: too many fields");
}

TEST(ListingText, HeadersSourcesAndStepLimit) {
  // A repeated title replaces the earlier one, the model name is stored in lower case, and a
  // seventeenth source is dropped without failing the parse.
  std::string text = "model: 15C\ntitle: First\ntitle: Second\n";
  for (int i = 1; i <= 17; i++) text += "source: s" + std::to_string(i) + "\n";
  text += "01 42\n";
  parsed_t p = parse(text);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_STREQ(p.listing->model, "15c");
  EXPECT_STREQ(p.listing->title, "Second");
  EXPECT_EQ(p.listing->source_count, 16);
  EXPECT_STREQ(p.listing->sources[15], "s16");

  // With allow_empty a header alone is enough; a wholly empty text also needs the default model,
  // which the next check supplies.
  EXPECT_TRUE(parse("\xEF\xBB\xBFmodel: 25\n", true).ok);
  EXPECT_TRUE(parse("", true, "25").ok);

  std::string steps = "model: 25\n";
  for (int i = 0; i < 512; i++) steps += "23\n";
  EXPECT_TRUE(parse(steps).ok);
  EXPECT_STREQ(parse(steps + "23\n").error, "line 514: more than 512 steps");
}

TEST(ListingText, StepFields) {
  struct row_t {
    const char* model;
    const char* line;
    // A line without a step number gives -1, and letter is 0 unless the number has the "A-001"
    // form.
    int number;
    char letter;
    const char* codes;  // joined by blanks
    const char* text;
    bool user;
  } rows[] = {
      {"25", "001 42 21 11 u", 1, 0, "42 21 11", "", true},
      {"25", "42 u", -1, 0, "42", "", true},
      {"95c", "A-001  LBL A  42 21 11", 1, 'A', "42 21 11", "LBL A", false},
      {"25", "015-  STO 1  23 01", 15, 0, "23 01", "STO 1", false},
      {"25", "015.  STO 1  23 01", 15, 0, "23 01", "STO 1", false},
      {"15c", "12  LBL A  42 21 11", 12, 0, "42 21 11", "LBL A", false},
      {"15c", "12 LBL A 42 21 11", 12, 0, "A 42 21 11", "LBL", false},  // without a gap A reads as a code
      {"15c", "12\tf\tLBL\tA\t42,21,11", 12, 0, "42 21 11", "f LBL A", false},
      {"97", "003  RCL  -63 .5 A", 3, 0, "-63 .5 A", "RCL", false},
      {"16c", "012  g #B  43 57", 12, 0, "43 57", "g #B", false},
      {"16c", "g #B  43 57 # comment # more", -1, 0, "43 57", "g #B", false},
      {"16c", "012  .F  .f", 12, 0, ".f", ".F", false},
  };
  for (const row_t& r : rows) {
    parsed_t p = parse(std::string("model: ") + r.model + "\n" + r.line + "\n");
    // A failed parse ends the test here, so steps[0] is read only from a listing that has a step.
    ASSERT_TRUE(p.ok) << r.line << ": " << p.error;
    const listing_step_t& s = p.listing->steps[0];
    std::string codes;
    for (int i = 0; i < s.code_count; i++) codes += (i ? " " : "") + std::string(s.codes[i]);
    EXPECT_EQ(s.number, r.number) << r.line;
    EXPECT_EQ(s.letter, r.letter) << r.line;
    EXPECT_EQ(codes, r.codes) << r.line;
    EXPECT_STREQ(s.text, r.text) << r.line;
    EXPECT_EQ(s.user, r.user) << r.line;
    EXPECT_EQ(s.line, 2);
  }
}

TEST(ListingText, HexKeyCommentRule) {
  // The '#' of "g #B" stays only after a lone g that is the first word or follows a step number.
  struct row_t {
    const char* line;
    bool kept;
  } rows[] = {
      {"012  g #B  43 57", true},    {"g #B  43 57", true},       {"012  g  #B  43 57", true},
      {"012  fg #B  43 57", false},  {"012 x g #B  43 57", true}, {"012  g #Bx  43 57", false},
      {"#B  43 57", false},          {"x g #B  43 57", false},
  };
  for (const row_t& r : rows) {
    parsed_t p = parse(std::string("model: 16c-extended\n") + r.line + "\n");
    // A '#' that opens a comment takes the codes after it along, which can leave the line without
    // keycodes. A failed parse thus counts as not kept, and testing p.ok first avoids reading a
    // step that was not stored.
    bool kept = p.ok && std::string(p.listing->steps[0].text).find("#B") != std::string::npos;
    EXPECT_EQ(kept, r.kept) << r.line << ": " << p.error;
  }
}

TEST(ListingText, KeycodeTokens) {
  struct row_t {
    const char* token;
    // With hex set, a dot may stand before a lone letter: .F fails without it and passes with it,
    // while .1F fails even with it.
    bool hex;
    bool valid;
  } rows[] = {
      {"-24", false, true}, {"-2", false, false}, {"-2a", false, false}, {".", false, false},
      {".5", false, true},  {".12", false, true}, {".F", false, false}, {".F", true, true},
      {".1F", true, false}, {"7", false, true},  {"f", false, true},   {"g", false, false},
      {"42", false, true},  {"A1", false, true}, {"1A", false, false}, {"123", false, false},
      {"u", false, false},
  };
  for (const row_t& r : rows) EXPECT_EQ(keycode_token_valid(r.token, strlen(r.token), r.hex), r.valid) << r.token;
  EXPECT_FALSE(keycode_token_valid("1234", 4, false));
}

TEST(ListingText, WordInList) {
  // Only whole words match, and several blanks between words are skipped: "15" is not found in
  // "15c".
  EXPECT_TRUE(word_in_list("16c  16c-extended", "16c-extended"));
  EXPECT_FALSE(word_in_list("15c 15c-192", "15c-ce"));
  EXPECT_FALSE(word_in_list("15c", "15"));
  char small[4];
  listing_error(small, sizeof small, "line %d", 12);
  EXPECT_STREQ(small, "lin");
  // A null buffer must be left alone even when the size given is not zero.
  listing_error(nullptr, 10, "x");
}

}  // namespace
