// The Woodstock disassembler and the ROM line parsers, checked against the
// instruction encodings through the test assembler.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/disasm_style.h"
#include "core/woodstock/testsupport/woodstock_asm.h"
#include "core/woodstock/testsupport/woodstock_fixture.h"

// Declared here by hand, so the parameter types must match the definitions or the test will not
// link. A true result means that bank, address and word are filled. Malformed object lines return
// false with one message on stderr, while comments and lines that are too short return false
// silently.
bool woodstock_parse_object_line(const char* line, int* bank, int* address, rom_word_t* word);
bool woodstock_parse_listing_line(const char* line, int* bank, int* address, rom_word_t* word);

namespace {

// One instruction text and the ten-bit word it must assemble to. For "jsb 0377" the low eight
// address bits sit above the two type bits: (0377 << 2) | 1 = 01775.
struct encoding_t {
  const char* text;
  int word;
};

// Words written out by hand from the encodings (octal).
const encoding_t encodings[] = {
    {"nop", 00000},           {"clear regs", 00010},        {"keys -> rom address", 00020},
    {"return", 01020},        {"bank toggle", 01060},       {"rom checksum", 01460},
    {"hi i'm woodstock", 01760}, {"1 -> s 5", 00504},       {"0 -> s 15", 01714},
    {"if s 3 = 1", 00324},    {"if 0 = s 3", 00334},        {"load constant 7", 00730},
    {"select rom 3", 00340},  {"if p = 0", 01344},          {"if p # 13", 01154},
    {"c -> register 5", 00550}, {"register -> c 5", 00570}, {"data -> c", 00070},
    {"delayed rom 2", 00264}, {"p <- 14", 00074},           {"p <- 0", 01474},
    {"crc sf 1", 00200},      {"crc fs?c 0", 00100},        {"crc sf 8", 00060},
    {"crc fs?c 11", 00760},   {"0 -> a[p]", 00002},         {"shift right c[ms]", 01776},
    {"a + c -> c[x]", 00616}, {"jsb 0377", 01775},          {"go to 0", 00003},
    {"then go to 01777", 01777}, {"f exchange a[x]", 01710}, {"pick print 6", 01660},
};

TEST(WoodstockAssembler, EncodingsTable) {
  for (const encoding_t& e : encodings) EXPECT_EQ(woodstock_encode(e.text), e.word) << e.text;
  // An operand or field name that has no encoding gives -1, which can't be mistaken for a word
  // because those run from 0 to 01777.
  EXPECT_EQ(woodstock_encode("load constant 16"), -1);
  EXPECT_EQ(woodstock_encode("a + c -> c[q]"), -1);
}

TEST(WoodstockAssembler, LabelsBanksAndErrors) {
  woodstock_program_t p;
  // ".bank" changes the bank but not the address counter, so sub follows at 0402 in bank 1. A
  // branch word carries only the low eight bits of its target: 2 for sub, 0 for loop at 0400.
  ASSERT_TRUE(woodstock_assemble(".org 0400\nloop: jsb sub\n go to loop\n.bank 1\nsub: return\n", &p)) << p.error;
  ASSERT_EQ(p.words.size(), 3u);
  EXPECT_EQ(p.words[0].word, (2 << 2) | 1);  // sub is 0402
  EXPECT_EQ(p.words[1].word, (0 << 2) | 3);
  EXPECT_EQ(p.words[2].bank, 1);
  EXPECT_FALSE(woodstock_assemble("go to nowhere\n", &p));
  EXPECT_EQ(p.error, "line 1: undefined label nowhere");
  EXPECT_FALSE(woodstock_assemble("nop\nfrobnicate\n", &p));
  EXPECT_EQ(p.error, "line 2: unknown instruction 'frobnicate'");
}

// Keeps one simulator and one args record per test. The disassembler writes its results back into
// args, so a test can call dis() and then inspect the transfer kind, target and flags.
class WoodstockDisasm : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(woodstock_open(&fx, "nop\n")); }
  void TearDown() override {
    // The style is set without naming a simulator, so the choice made by HpDialect would otherwise
    // carry over into later tests.
    mnemonic_style_set(MNEMONIC_VANTREL);
    woodstock_close(&fx);
  }
  // Puts the word at the address and disassembles it.
  std::string dis(int word, int address = 0100, int continuation = 0, int hint = 1, int select_mask = 0,
                  int select_bits = 0) {
    rom_word_t w = (rom_word_t)word;
    // Overwrites bank 0 on each call, so one address can serve for every word. These checks are
    // EXPECTs because an ASSERT returns void and can't be used in a function that returns a
    // string.
    EXPECT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, (uint32_t)address, &w));
    // Clears the results of the previous call; a leftover select or continuation would change how
    // this word is decoded.
    args = {};
    args.address = address;
    args.continuation = continuation;
    args.branch_hint = hint;
    args.select_mask = select_mask;
    args.select_bits = select_bits;
    char buf[80];
    EXPECT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, buf, sizeof buf));
    return buf;
  }
  woodstock_fixture_t fx;
  disasm_args_t args{};
};

// Every word with a text assembles back to itself; the p tests and "p <- 14"
// have two encodings of the same value, and the assembler takes the first.
TEST_F(WoodstockDisasm, EveryWordRoundTrips) {
  const int second_encodings[] = {01044, 01054, 01744, 01754, 01774};
  for (int word = 0; word < 1024; word++) {
    std::string text = dis(word);
    // Only these two words may lack a text. They can't be assembled back, so the round trip ends
    // here for them.
    if (text.compare(0, 4, "op @") == 0) {
      EXPECT_TRUE(word == 01510 || word == 01560) << std::oct << word;
      continue;
    }
    // The disassembler leaves "%s" for a label and gives the address in args. The leading 0 makes
    // the assembler read the number as octal.
    size_t hole = text.find("%s");
    if (hole != std::string::npos) {
      char target[8];
      snprintf(target, sizeof target, "0%o", (unsigned)args.target_address);
      text.replace(hole, 2, target);
    }
    int want = word;
    for (int w : second_encodings) {
      if (w == word) want = woodstock_encode(text.c_str());
    }
    // Without this check, a text that fails to assemble would give -1 on both sides below and
    // pass.
    EXPECT_NE(want, -1) << text;
    EXPECT_EQ(woodstock_encode(text.c_str()), want) << text;
    // For a second encoding such as 01774, "p <- 14" assembles to 00074, so the two words must at
    // least disassemble alike.
    if (want != word) {
      EXPECT_EQ(dis(want), dis(word)) << text;
    }
  }
}

// Targets are built from the next address. A jsb at 01234 takes page 01000 from 01235 and adds
// 0123, giving 01123. "select rom 3" keeps the low bits 0235 and replaces the page with 3 << 8,
// giving 01635. A continuation word supplies ten bits, so 0100 after 01777 becomes 02100.
TEST_F(WoodstockDisasm, TransferKindsAndTargets) {
  struct case_t {
    int word, address, continuation, hint;
    const char* text;
    int kind, target;
  } cases[] = {
      {(0123 << 2) | 1, 01234, 0, 1, "jsb %s", TRANSFER_CALL, 01123},
      {(0123 << 2) | 3, 01234, 0, 1, "go to %s", TRANSFER_JUMP, 01123},
      {(0123 << 2) | 3, 01234, 0, 0, "if n/c go to %s", TRANSFER_COND_BRANCH, 01123},
      // The target page is that of the next address.
      {(0001 << 2) | 3, 00377, 0, 1, "go to %s", TRANSFER_JUMP, 00401},
      {0100, 01777, 1, 1, "  then go to %s", TRANSFER_COND_BRANCH, 02100},
      {00340, 01234, 0, 1, "select rom @03 (%s)", TRANSFER_JUMP, 01635},
      {00020, 0100, 0, 1, "keys -> rom address", TRANSFER_JUMP_KEYCODE, 0},
      {00220, 0100, 0, 1, "a -> rom address", TRANSFER_JUMP_REG_A, 0},
      {01020, 0100, 0, 1, "return", TRANSFER_RETURN, 0},
      {01460, 0100, 0, 1, "rom checksum", TRANSFER_RETURN, 0},
      {01060, 0100, 0, 1, "bank toggle", TRANSFER_BANK_SWITCH, 0101},
      {01344, 0100, 0, 1, "if p = 0", TRANSFER_COND_BRANCH, 0},
  };
  for (const case_t& c : cases) {
    EXPECT_EQ(dis(c.word, c.address, c.continuation, c.hint), c.text) << c.text;
    EXPECT_EQ(args.transfer_kind, c.kind) << c.text;
    EXPECT_EQ(args.target_address, c.target) << c.text;
    // The address comes back moved on by one word, wrapping from 07777 to 0.
    EXPECT_EQ(args.address, (c.address + 1) & 07777) << c.text;
  }
  dis(01060, 0100);
  EXPECT_EQ(args.target_bank, 1);
}

// The two flags returned describe how to read the following word. Continuation 1 makes it a raw
// branch address. Hint 0, left by an addition that can carry, turns a following "go to" into "if
// n/c go to"; clearing a register can't carry and leaves the hint at 1.
TEST_F(WoodstockDisasm, ContinuationAndBranchHint) {
  dis(woodstock_encode("if c[w] = 0"));
  EXPECT_EQ(args.continuation, 1);
  EXPECT_EQ(args.branch_hint, 1);
  dis(woodstock_encode("if s 3 = 1"));
  EXPECT_EQ(args.continuation, 1);
  dis(woodstock_encode("a + 1 -> a[w]"));
  EXPECT_EQ(args.continuation, 0);
  EXPECT_EQ(args.branch_hint, 0);
  dis(woodstock_encode("0 -> a[w]"));
  EXPECT_EQ(args.branch_hint, 1);
}

TEST_F(WoodstockDisasm, DelayedSelect) {
  EXPECT_EQ(dis(woodstock_encode("delayed rom 2")), "delayed rom @02");
  EXPECT_EQ(args.select_mask, 0xF00);
  EXPECT_EQ(args.select_bits, 0x200);
  // The pending ROM number replaces the target's.
  EXPECT_EQ(dis(woodstock_encode("jsb 050"), 0101, 0, 1, 0xF00, 0x200), "jsb %s");
  // The jsb alone would reach 050 in page 0; the pending bits 2 << 8 = 01000 make it 01050. The
  // mask then returns to 0, since a select serves one instruction only.
  EXPECT_EQ(args.target_address, 01050);
  EXPECT_EQ(args.select_mask, 0);
  testing::internal::CaptureStdout();
  dis(woodstock_encode("nop"), 0101, 0, 1, 0xF00, 0x200);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "delayed select precedes non-branch instruction!\n");
  // Despite the warning the select still takes effect: the next address 0102 moves to 01102, and
  // the nop is reported as a jump.
  EXPECT_EQ(args.transfer_kind, TRANSFER_JUMP);
  EXPECT_EQ(args.target_address, 01102);
  testing::internal::CaptureStdout();
  dis(woodstock_encode("if b[w] = 0"), 0101, 0, 1, 0xF00, 0x200);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "delayed select precedes two-word instruction!\n");
}

TEST_F(WoodstockDisasm, OptionPrefixes) {
  rom_word_t w = 01020;
  fx.sim->ops->write_rom(fx.sim, 0, 01234, &w);
  disasm_args_t a = {};
  a.options = 3;
  a.address = 01234;
  char buf[80];
  ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &a, buf, sizeof buf));
  EXPECT_STREQ(buf, "1234: 1020  <label>  return");
  // Set again because the successful call above moved the address on.
  a.address = 01234;
  a.bank = 1;  // no ROM in bank 1
  EXPECT_FALSE(fx.sim->ops->disassemble(fx.sim, &a, buf, sizeof buf));
}

TEST_F(WoodstockDisasm, HpDialect) {
  ASSERT_TRUE(mnemonic_style_set(MNEMONIC_HP));
  struct {
    const char* text;
    const char* hp;
  } cases[] = {
      {"0 -> a[w]", "0 -> A[W]"},         {"a exchange b[ms]", "A EXCHANGE B[MS]"},
      {"if b[x] = 0", "if 0 = B[X]"},     {"if a >= c[wp]", "if A >= C[WP]"},
      {"if c[m] # 0", "if 0 # C[M]"},     {"1 -> s 5", "1 -> S 5"},
      {"0 -> s 5", "0 -> S5"},            {"if s 5 = 1", "if 1 = S 5"},
      {"clear regs", "CLEAR REGISTERS"},  {"bank toggle", "BANK SWITCH"},
      {"rom checksum", "ROM CHECKSUM"},   {"hi i'm woodstock", "HI I'M WOODSTOCK"},
      {"keys -> rom address", "KEYS -> ROM ADDRESS"}, {"pick key?", "pick key?"},
      {"crc sf 1", "crc sf 1"},           {"jsb 0", "JSB %s"},
      {"select rom 3", "select rom 03 (%s)"}, {"delayed rom 12", "delayed rom 14"},
  };
  // The assembler still takes the default texts while the HP style is active; only the output
  // changes. ROM numbers print in octal, so 12 appears as 14.
  for (const auto& c : cases) EXPECT_EQ(dis(woodstock_encode(c.text)), c.hp) << c.text;
  EXPECT_EQ(dis(0100, 0100, 1), "  THEN GO TO %s");
}

// The shared fixture opens with default options, so this test opens and closes its own simulator
// with the four-bank variant.
TEST(WoodstockDisasmVariant, FourBankWords) {
  woodstock_fixture_t fx;
  woodstock_options_t o;
  o.variant = WS_VARIANT_FOUR_BANKS;
  ASSERT_TRUE(woodstock_open(&fx, ".org 01000\nbank 2 on\nbank 2 off\nbank 3 on\nbank 3 off\n", o));
  const char* want[] = {"bank 2 on", "bank 2 off", "bank 3 on", "bank 3 off"};
  for (int i = 0; i < 4; i++) {
    disasm_args_t a = {};
    a.address = 01000 + i;
    char buf[80];
    ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &a, buf, sizeof buf));
    EXPECT_STREQ(buf, want[i]);
  }
  woodstock_close(&fx);
}

TEST(WoodstockLineParsers, ObjectLines) {
  struct {
    const char* line;
    bool ok;
    // A mask with one bit per bank: "[13]" sets bits 1 and 3, giving 0xA, and a line without a
    // prefix gives 3, banks 0 and 1.
    int banks, address, word;
    const char* error;
  } cases[] = {
      {"0123:1777", true, 3, 0123, 01777, ""},
      {"[13]7777:0001", true, 0xA, 07777, 1, ""},
      {"0123:1777\n", true, 3, 0123, 01777, ""},
      {"# comment", false, 0, 0, 0, ""},
      {"0123:17", false, 0, 0, 0, ""},
      {"[8]0100:0001", false, 0, 0, 0, "invalid bank in object line '[8]0100:0001'\n"},
      {"0100-0001", false, 0, 0, 0, "invalid object file format '0100-0001'\n"},
      {"01x0:0001", false, 0, 0, 0, "invalid address in object line '01x0:0001'\n"},
      {"0100:2000", false, 0, 0, 0, "invalid opcode in object line '0100:2000'\n"},
  };
  for (const auto& c : cases) {
    int bank = -1, address = -1;
    rom_word_t word = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(woodstock_parse_object_line(c.line, &bank, &address, &word), c.ok) << c.line;
    // Collected before the skip below, because a capture must end before the next case can start
    // another.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(bank, c.banks) << c.line;
    EXPECT_EQ(address, c.address) << c.line;
    EXPECT_EQ(word, c.word) << c.line;
  }
}

TEST(WoodstockLineParsers, ListingLines) {
  int bank, address;
  rom_word_t word;
  // The opcode from column 10, the address from column 16.
  ASSERT_TRUE(woodstock_parse_listing_line("   12    1020  1234   return", &bank, &address, &word));
  EXPECT_EQ(bank, 1);
  EXPECT_EQ(word, 01020);
  EXPECT_EQ(address, 01234);
  // The line ends before the opcode column is reached.
  EXPECT_FALSE(woodstock_parse_listing_line("too short", &bank, &address, &word));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(woodstock_parse_listing_line("   12    10x0  1234   return", &bank, &address, &word));
  // The message shows only the digits read before the bad character, so "10x0" is reported as 10.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "invalid opcode 10\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(woodstock_parse_listing_line("   12    1020  12x4   return", &bank, &address, &word));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "invalid address 12\n");
}

}  // namespace
