// Key-code listings into HP-41 user code: the bytes of single instructions,
// the catalog words' HP-41 instructions, and whole listings checked by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "programs/hp41/hp41_usercode.h"
#include "programs/translate/hp41_translate.h"
#include "programs/translate/tests/translate_fixture.h"

namespace {

// Assembles one instruction and returns its bytes as hex, or "fail: " and the message, so a table
// row can expect either. The assembly is static and must be cleared on each call, or bytes and
// failures of the previous row would remain.
std::string emitted(const char* instruction, const char* word = nullptr) {
  static hp41_assembly_t a;
  a = hp41_assembly_t{};
  hp41_emit(&a, instruction, 7, word);
  return a.failed ? std::string("fail: ") + a.message : hex_text(a.code, a.length);
}

struct translated_t {
  std::string bytes;  // without the global label "T" and the END, or the failure
  std::string notes;
  int registers = 0;
};

// Translates a listing under the global label "T" and strips the fixed frame, so that the tables
// list just the bytes in between.
translated_t translate(const program_listing_t& l) {
  static hp41_assembly_t a;
  a = hp41_assembly_t{};
  // True is expected for refused listings too; a refusal shows in a.failed and its message.
  EXPECT_TRUE(translate_listing_hp41(&l, "T", &a));
  translated_t out;
  out.notes = a.notes;
  out.registers = a.registers_needed;
  if (a.failed) {
    out.bytes = std::string("fail: ") + a.message;
    return out;
  }
  std::string all = hex_text(a.code, a.length);
  // The frame is the global label with its one character 54, "T", and the three bytes of END.
  const std::string head = "C0 00 F2 00 54", end = "C0 00 0D";
  EXPECT_EQ(all.substr(0, head.size()), head);
  EXPECT_EQ(all.substr(all.size() - end.size()), end);
  // The head is 14 characters and the end 8, so an empty program gives 23 with the blank between
  // them. For "54 11" the whole text has 29 characters, and 29 - 14 - 8 - 2 leaves the 5 of the
  // body.
  out.bytes = all.size() == head.size() + end.size() + 1
                  ? ""
                  : all.substr(head.size() + 1, all.size() - head.size() - end.size() - 2);
  return out;
}

// The rows sit on both sides of the points where the encoding changes: RCL 15 is the single byte
// 2F while RCL 16 takes the two bytes 90 10, and GTO grows from two bytes to three between 14 and
// 15.
TEST(Hp41Emit, InstructionBytes) {
  struct row_t {
    const char* text;
    const char* bytes;
  } rows[] = {
      // GTO 00 to 14 in the two-byte form, 15 and above in the three-byte form
      {"GTO 00", "B1 00"},
      {"GTO 14", "BF 00"},
      {"GTO 15", "D0 00 0F"},
      {"GTO 25", "D0 00 19"},
      {"XEQ 10", "E0 00 0A"},
      {"LBL 00", "01"},
      {"LBL 14", "0F"},
      {"LBL 25", "CF 19"},
      {"RCL 15", "2F"},
      {"RCL 16", "90 10"},
      {"STO 00", "30"},
      {"STO 34", "91 22"},
      {"ST+ 05", "92 05"},
      {"ST/ 29", "95 1D"},
      {"FIX 4", "9C 04"},
      {"ENG 9", "9E 09"},
      {"FS?C 02", "AA 02"},
      {"FS? 01", "AC 01"},
      {"SF 03", "A8 03"},
      {"CF 00", "A9 00"},
      {"+", "40"},
      {"LN", "50"},
      {"X#Y?", "79"},
      {"ENTER^", "83"},
      {"STOP", "84"},
      {"CLRG", "8A"},
      {"ADV", "8F"},
      {"R^", "74"},
      {"LBL \"AB\"", "C0 00 F3 00 41 42"},
      {"GTO \"AB\"", "1D F2 41 42"},
      {"", ""},
      {"XYZ", "fail: Step 0 (line 7), XYZ. The mapped HP-41 instruction could not be assembled."},
      {"PRX",
       "fail: Step 0 (line 7), PRX. Install a printer module providing PRX (82143A, 82160A with printer "
       "ROM, or 82242A)."},
  };
  for (const row_t& r : rows) EXPECT_EQ(emitted(r.text), r.bytes) << r.text;
  // The decoder reads the long GTO and the two-byte label back.
  for (const char* hex : {"D0 00 19", "CF 19", "BF 00"}) {
    std::vector<uint8_t> b;
    // A pair of digits followed by a blank advances by 3, the last pair by 2, which lands on the
    // final zero.
    for (const char* p = hex; *p; p += p[2] ? 3 : 2)
      b.push_back((uint8_t)strtoul(std::string(p, 2).c_str(), nullptr, 16));
    char text[64];
    size_t length = 0;
    hp41_instruction_text(b.data(), b.size(), 0, &length, text, sizeof text);
    // The consumed length is what is compared: the decoder must take all bytes of the row as one
    // instruction.
    EXPECT_EQ(length, b.size()) << hex;
  }
  // The digits become 11, 15 and 13, the point 1A, the exponent key 1B and the minus sign 1C.
  EXPECT_EQ(emitted("1.5E-3", "number"), "11 1A 15 1B 1C 13");
}

// Several calls on one assembly, to check the state kept between them: the number separator, the
// highest register, the notes and the first failure.
TEST(Hp41Emit, NumbersRegistersNotesAndTheLengthLimit) {
  static hp41_assembly_t a;
  a = hp41_assembly_t{};
  hp41_emit(&a, "12", 1, "number");
  hp41_emit(&a, "3", 1, "number");  // a second number needs a separator
  hp41_emit(&a, "SIGMA+", 2, "SIGMA+");
  // The 4 needs no separator, since SIGMA+ stands between it and the previous number.
  hp41_emit(&a, "4", 3, "number");
  hp41_emit(&a, "RCL 20", 4, "RCL2");
  EXPECT_EQ(hex_text(a.code, a.length), "11 12 00 13 47 14 90 14");
  // Registers count from R00, so the use of R20 needs 21 of them.
  EXPECT_EQ(a.registers_needed, 21);
  EXPECT_STREQ(a.notes, "Use the default HP-41 statistics block beginning at R11.");
  // A note that is already present is not added again; a new one follows on its own line.
  hp41_note(a.notes, "Use the default HP-41 statistics block beginning at R11.");
  hp41_note(a.notes, "second");
  EXPECT_STREQ(a.notes, "Use the default HP-41 statistics block beginning at R11.\nsecond");

  a = hp41_assembly_t{};
  // Each push returns the new length, so 0 is free to mean that the byte was refused.
  for (int i = 0; i < HP41_ASSEMBLY_BYTES; i++) ASSERT_EQ(hp41_assembly_push(&a, 0x40), (size_t)i + 1);
  EXPECT_EQ(hp41_assembly_push(&a, 0x40), 0u);
  EXPECT_STREQ(a.message, "Step 0 (line 0), program length. The assembled program exceeds HP-41 program memory.");
  // The first failure is kept, and a later one does not replace its message.
  hp41_fail(&a, "X", 3, 4, "later");
  EXPECT_STREQ(a.message, "Step 0 (line 0), program length. The assembled program exceeds HP-41 program memory.");

  bool taken[HP41_LOCAL_LABELS] = {};
  taken[0] = taken[2] = true;
  // The allocator marks what it hands out: with 0 and 2 taken it gives 1, and then 3 because 1 is
  // now taken as well. With every label taken it gives -1.
  EXPECT_EQ(local_label_alloc(taken), 1);
  EXPECT_EQ(local_label_alloc(taken), 3);
  for (bool& t : taken) t = true;
  EXPECT_EQ(local_label_alloc(taken), -1);
}

// Letters and dotted numbers move to fixed ranges: labels A to E become 10 to 14, registers A to E
// become 30 to 34, and .3 becomes 20 + 3 = 23.
TEST(Hp41Emit, CatalogWords) {
  struct row_t {
    const char* word;
    const char* hp41;  // null: none
  } rows[] = {
      {"X!=Y?", "X#Y?"},   {"R/S", "STOP"},     {"RUP", "R^"},        {"NOP", ""},         {"SIN", "SIN"},
      {"LBLA", "LBL 10"},  {"GTOE", "GTO 14"},  {"GSBB", "XEQ 11"},   {"STOA", "STO 30"},  {"RCLE", "RCL 34"},
      {"STO5", "STO 05"},  {"STO+5", "ST+ 05"}, {"STO/.3", "ST/ 23"}, {"RCL.3", "RCL 23"}, {"FIX4", "FIX 4"},
      {"SCI.5", "SCI 25"}, {"F?3", "FS? 03"},   {"F1?", "FS? 01"},    {"F2?", "FS?C 02"},  {"DSP5", "FIX 5"},
      {"GTO.5", "GTO 25"}, {"GSB7", "XEQ 07"},  {"SF3", "SF 03"},     {"STO12", nullptr},  {"DSZI", nullptr},
      {"LBLa", nullptr},   {"X>=Y?", nullptr},
  };
  for (const row_t& r : rows) {
    // Filled beforehand, so that the empty instruction expected for NOP cannot be mistaken for a
    // buffer left untouched.
    char out[32] = "x";
    bool ok = hp41_instruction_for_word(r.word, out);
    EXPECT_EQ(ok, r.hp41 != nullptr) << r.word;
    if (r.hp41) {
      EXPECT_STREQ(out, r.hp41) << r.word;
    }
  }
}

// The branch rows show how one-instruction skips are kept. For x≥y?, the opposite test 44 guards a
// GTO 01 past the next instruction, whose own label 00 can then stand in front of it. The exit
// after a test takes two instructions, STOP and GTO "T", so it sits at the front under label 00,
// jumped over at the start, and the test guards a single GTO 00.
TEST(Hp41Translate, ListingsCheckedByHand) {
  struct row_t {
    const char* model;
    std::vector<std::string> steps;
    const char* bytes;
  } rows[] = {
      {"67", {}, ""},
      // 1 EEX 2 CHS: one number with a negative exponent
      {"67", {"01", "43", "02", "42"}, "11 1B 1C 12"},
      // the 25 drops a second point; the 11C starts a new number with it
      {"25", {"01", "73", "02", "73", "03"}, "11 1A 12 13"},
      {"11c", {"1", "48", "2", "48", "3"}, "11 1A 12 00 1A 13"},
      // CHS without a number is an ordinary instruction
      {"67", {"42", "01"}, "54 11"},
      // LBL A, RCL 1, X>Y?, GTO 1, STO A, LBL 1, f SCI DSP 2, RTN
      {"67",
       {"31 25 11", "34 01", "32 81", "22 01", "33 11", "31 25 01", "32 23", "23 02", "35 22"},
       "0B 21 45 B2 00 91 1E 02 9D 02 85"},
      // f LBL A, GTO .5, f LBL .5, g RTN
      {"15c", {"42 21 11", "22 .5", "42 21 .5", "43 32"}, "0B D0 00 19 CF 19 85"},
      // the HP-55's x≤y? GTO 04 keeps its test in front of the branch
      {"55", {"31", "-04", "01", "84"}, "46 B1 00 11 01 84"},
      // a rewritten x≥y? right before a branch destination
      {"25", {"14 51", "21", "13 02"}, "44 B2 00 01 71 02 B1 00"},
      // GTO 00 alone: R/S and GTO to the program's label
      {"25", {"13 00"}, "84 1D F1 54"},
      // after a test: the conditional exit in the prologue
      {"25", {"14 41", "13 00"}, "B2 00 01 84 1D F1 54 02 44 B1 00"},
      // RCL .5 and f 1/x
      {"38e", {"22 73 5", "24 71"}, "90 19 60"},
  };
  for (const row_t& r : rows) {
    auto l = listing_of(r.model, r.steps);
    EXPECT_EQ(translate(*l).bytes, r.bytes) << r.model << " " << steps_text(*l);
  }
}

// Register A becomes R30, so STO A is 91 1E and the program needs 31 registers.
TEST(Hp41Translate, NotesAndRegisters) {
  auto l = listing_of("67", {"31 25 11", "33 11", "34 01", "35 22"});
  translated_t t = translate(*l);
  EXPECT_EQ(t.bytes, "0B 91 1E 21 85");
  EXPECT_EQ(t.registers, 31);
  EXPECT_NE(t.notes.find("Local letter labels A–E become numeric labels 10–14."), std::string::npos);
  EXPECT_NE(t.notes.find("HP-67/97 storage registers A–E become R30–R34."), std::string::npos);
  auto dotted = listing_of("38e", {"22 73 5"});
  EXPECT_NE(translate(*dotted).notes.find("Dotted registers .0–.9 become R20–R29."), std::string::npos);
  auto branch = listing_of("25", {"13 02", "01"});
  // The branch to step 2 gets local label 00, placed in front of the digit 1.
  EXPECT_EQ(translate(*branch).bytes, "B1 00 01 11");
  EXPECT_NE(translate(*branch).notes.find("branches by step number given local labels"), std::string::npos);
}

// Each row has a reason why the HP-41 program would behave differently or cannot be written. Two
// digits behind a test, for example, form one HP-41 number that is skipped as a whole, where the
// HP-25 skips just the first digit.
TEST(Hp41Translate, Refusals) {
  struct row_t {
    const char* model;
    std::vector<std::string> steps;
    const char* message;
  } rows[] = {
      {"67", {"35 71 03"}, "Step 1 (line 2), F3?. the HP-67/97 data-entry flag"},
      {"11c", {"49", "45 2"}, "Step 2 (line 3), RCL2. a statistics register of this model"},
      {"55", {"-03", "33", "05"}, "Step 1 (line 2), GTO@3. its destination is inside a command of two steps"},
      {"25", {"01", "02", "13 02"}, "Step 3 (line 4), GTO@2. its destination is inside a number"},
      {"25", {"14 41", "01", "13 02"}, "Step 3 (line 4), GTO@2. its destination follows a conditional test"},
      {"25", {"14 41"}, "Step 1 (line 2), X<Y?. the HP-41 conditional would skip a different instruction"},
      {"25", {"14 41", "01", "02"}, "the HP-41 conditional would skip a different instruction"},
      {"67", {"31 33"}, "Step 1 (line 2), DSZI. the HP-41 has no such command"},
      {"65", {"35 05"}, "Step 1 (line 2), 35 05. the catalog does not name these key codes"},
  };
  for (const row_t& r : rows) {
    auto l = listing_of(r.model, r.steps);
    std::string got = translate(*l).bytes;
    // Part of the message is enough for a match, so a row may give the reason without the step.
    EXPECT_NE(got.find(r.message), std::string::npos) << r.model << " " << steps_text(*l) << ": " << got;
  }
  // A source statistics register without accumulation is only noted.
  auto noted = listing_of("11c", {"45 2"});
  translated_t t = translate(*noted);
  EXPECT_EQ(t.bytes, "22");
  EXPECT_NE(t.notes.find("The listing names a source statistics register."), std::string::npos);
  // A USER-mode step.
  auto user = listing_of("15c", {"44 11"});
  // listing_of is given key codes alone, so the USER flag is set by hand.
  user->steps[0].user = true;
  EXPECT_NE(translate(*user).bytes.find("USER-mode and multiple program slots cannot be converted"), std::string::npos);
  // Sixteen destinations: the sixteenth finds no local label.
  std::vector<std::string> many;
  // Branch i leads to step i, with the number padded to two digits. The first fifteen destinations
  // use up labels 00 to 14.
  for (int i = 1; i <= 16; i++) many.push_back(i < 10 ? "13 0" + std::to_string(i) : "13 " + std::to_string(i));
  auto full = listing_of("25", many);
  EXPECT_EQ(translate(*full).bytes,
            "fail: Step 16 (line 17), GTO@16. no local label is free for its destination (the HP-41 has 00-14).");
}

// Covers both answers of the single-step lookup: the source word together with its HP-41 wording,
// and false for a step without one.
TEST(Hp41Translate, StepWordsForThePrinterChecks) {
  auto l = listing_of("97", {"-14", "35 -55 05", "16 -11"});
  char hp41[32], source[INSTRUCTION_WORD_MAX];
  ASSERT_TRUE(listing_step_hp41_text(l.get(), 0, hp41, source));
  EXPECT_STREQ(source, "PRTX");
  EXPECT_STREQ(hp41, "PRX");
  ASSERT_TRUE(listing_step_hp41_text(l.get(), 1, hp41, source));
  EXPECT_STREQ(source, "STO+5");
  EXPECT_STREQ(hp41, "ST+ 05");
  EXPECT_FALSE(listing_step_hp41_text(l.get(), 2, hp41, source));  // SPACE has no HP-41 wording
  // Index 3 is one past the last of the three steps and is refused by the range check.
  EXPECT_FALSE(listing_step_hp41_text(l.get(), 3, hp41, source));
}

}  // namespace
