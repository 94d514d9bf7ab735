// Classic disassembler (both dialects), CPU-state text, and the object and
// listing line formats.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/disasm_style.h"
#include "core/classic/testsupport/classic_fixture.h"
#include "core/util/log_text.h"

namespace {

// Checks the Classic disassembler by writing single octal words into a simulated ROM and comparing
// the text and transfer data that come back. The fixture's dis() starts from empty arguments and
// leaves the updated ones in args, so a test can inspect them or hand them to a second disassemble
// call, as a listing loop would. The carry-hint and delayed-select tests depend on that
// carry-over. Later tests collect state and trace text through a callback, and run the object and
// listing parsers through one table checker. The mnemonic dialect is set without naming a
// simulator, so teardown puts it back for the next test.
class ClassicDisasm : public ::testing::Test {
 protected:
  void SetUp() override { classic_fixture_open(&fx, 0); }
  void TearDown() override {
    mnemonic_style_set(MNEMONIC_VANTREL);
    classic_fixture_close(&fx);
  }
  // Disassembles `word` placed at `address`; the raw text of the slot.
  std::string dis(int word, int address = 0, int hint = 1) {
    rom_word_t w = (rom_word_t)word;
    EXPECT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, (uint32_t)address, &w));
    // Drops the hint and any delayed select left by an earlier word. Disassembly then advances
    // args.address, so after dis(word, 0) the arguments point at address 1.
    args = {};
    args.address = address;
    args.branch_hint = hint;
    // Starts as an empty string so that a disassembler that fails before writing still leaves
    // something valid to return.
    char buf[80] = "";
    EXPECT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, buf, sizeof buf));
    return buf;
  }
  classic_fixture_t fx{};
  disasm_args_t args{};
};

// One instruction word with its expected text in both dialects. kind is the TRANSFER_ value that
// tells a caller whether the word, or the branch it conditions, can leave the straight path.
struct text_case_t {
  int word;
  const char* vantrel;
  const char* hp;
  int kind;
};

// Builds an arithmetic word: operation from bit 5 up, field in bits 2 to 4, and 2 in the low two
// bits. arith(14, 3) is 448 + 12 + 2 = 0716. Fields 0 to 7 print as p, m, x, w, wp, ms, xs and s.
constexpr int arith(int op, int field) { return (op << 5) | (field << 2) | 2; }

// Several rows carry a number in bits 6 and up: 00404 is (4 << 6) | 4 and names s4, 01130 is (9 <<
// 6) | 030 and loads 9. Delayed rom keeps its number one bit higher, so 00364 is (1 << 7) | 0164.
// Words without a meaning on this variant print as "op @" and four octal digits, in lower case in
// both dialects.
const text_case_t text_cases[] = {
    {00000, "nop", "NO OPERATION", TRANSFER_NONE},
    {01000, "rom address -> buffer", "ROM ADDRESS -> BUFFER", TRANSFER_NONE},
    {arith(14, 3), "a + c -> c[w]", "A + C -> C[W]", TRANSFER_NONE},
    {arith(7, 4), "0 - c - 1 -> c[wp]", "0 - C - 1 -> C[WP]", TRANSFER_NONE},
    {arith(0, 4), "if b[wp] = 0", "IF 0 = B[WP]", TRANSFER_COND_BRANCH},
    {arith(3, 2), "if c[x] >= 1", "IF 0 # C[X]", TRANSFER_COND_BRANCH},
    {arith(13, 7), "if c[s] = 0", "IF 0 = C[S]", TRANSFER_COND_BRANCH},
    {arith(19, 5), "if a[ms] >= 1", "IF 0 # A[MS]", TRANSFER_COND_BRANCH},
    {arith(2, 1), "if a >= c[m]", "IF A >= C[M]", TRANSFER_COND_BRANCH},
    {arith(16, 6), "if a >= b[xs]", "IF A >= B[XS]", TRANSFER_COND_BRANCH},
    {arith(25, 0), "a exchange b[p]", "A EXCHANGE B[P]", TRANSFER_NONE},
    {arith(8, 3), "shift left a[w]", "SHIFT LEFT A[W]", TRANSFER_NONE},
    {00404, "1 -> s4", "1 -> S4", TRANSFER_NONE},
    {01344, "0 -> s11", "0 -> S11", TRANSFER_NONE},
    {00524, "if s5 = 0", "IF 0 = S5", TRANSFER_COND_BRANCH},
    {00714, "7 -> p", "7 -> P", TRANSFER_NONE},
    {00354, "if p # 3", "IF P # 3", TRANSFER_COND_BRANCH},
    {01130, "load constant 9", "LOAD CONSTANT 9", TRANSFER_NONE},
    {00034, "p - 1 -> p", "P - 1 -> P", TRANSFER_NONE},
    {00074, "p + 1 -> p", "P + 1 -> P", TRANSFER_NONE},
    {00064, "clear status", "CLEAR STATUS", TRANSFER_NONE},
    {00364, "delayed rom 1", "DELAYED ROM 1", TRANSFER_NONE},
    {01264, "delayed group 1", "DELAYED GROUP 1", TRANSFER_NONE},
    {00060, "return", "RETURN", TRANSFER_RETURN},
    {00320, "keys -> rom address", "KEYS -> ROM ADDRESS", TRANSFER_JUMP_KEYCODE},
    {01160, "c -> data address", "C -> DATA ADDRESS", TRANSFER_NONE},
    {01360, "c -> data", "C -> DATA", TRANSFER_NONE},
    {01770, "data -> c", "DATA -> C", TRANSFER_NONE},
    {00050, "display toggle", "DISPLAY TOGGLE", TRANSFER_NONE},
    {01050, "display off", "DISPLAY OFF", TRANSFER_NONE},
    {00250, "c exchange m", "C EXCHANGE M", TRANSFER_NONE},
    {01250, "m -> c", "M -> C", TRANSFER_NONE},
    {00450, "c -> stack", "C -> STACK", TRANSFER_NONE},
    {00650, "stack -> a", "STACK -> A", TRANSFER_NONE},
    {01450, "down rotate", "DOWN ROTATE", TRANSFER_NONE},
    {01650, "clear registers", "CLEAR REGISTERS", TRANSFER_NONE},
    {00010, "op @0010", "op @0010", TRANSFER_NONE},
    {00240, "op @0240", "op @0240", TRANSFER_NONE},  // an HP-65 word on a plain Classic
};

TEST_F(ClassicDisasm, TextTableInBothDialects) {
  for (const text_case_t& t : text_cases) {
    mnemonic_style_set(MNEMONIC_VANTREL);
    EXPECT_EQ(dis(t.word), t.vantrel) << std::oct << t.word;
    EXPECT_EQ(args.transfer_kind, t.kind) << t.vantrel;
    // Disassembly moves the address past the word it has read, which is what lets a caller loop
    // without counting.
    EXPECT_EQ(args.address, 1);
    mnemonic_style_set(MNEMONIC_HP);
    EXPECT_EQ(dis(t.word), t.hp) << std::oct << t.word;
  }
}

// Opens its own fixture because the class fixture uses variant 0, where these words have no text:
// 00240 is "op @0240" there and "1 -> f 1" here. The flag number sits in bits 7 and up, so 01740
// is (7 << 7) | 0140 and tests flag 7. 00040 stays unknown on this variant too.
TEST(ClassicDisasmHp65, MemoryInstructionTexts) {
  const text_case_t cases[] = {
      {00240, "1 -> f 1", "1 -> F 1", TRANSFER_NONE},
      {01740, "fs?c 7", "FS?C 7", TRANSFER_NONE},
      {00140, "fs?c 0", "FS?C 0", TRANSFER_NONE},
      {00100, "buffer -> rom address", "BUFFER -> ROM ADDRESS", TRANSFER_NONE},
      {00170, "end -> a", "END -> A", TRANSFER_NONE},
      {00200, "memory insert", "MEMORY INSERT", TRANSFER_NONE},
      {00400, "mark and search", "MARK AND SEARCH", TRANSFER_NONE},
      {00600, "memory delete", "MEMORY DELETE", TRANSFER_NONE},
      {01200, "search for label", "SEARCH FOR LABEL", TRANSFER_NONE},
      {01400, "pointer advance", "POINTER ADVANCE", TRANSFER_NONE},
      {01600, "memory initialize", "MEMORY INITIALIZE", TRANSFER_NONE},
      {00040, "op @0040", "op @0040", TRANSFER_NONE},
  };
  classic_fixture_t fx{};
  classic_fixture_open(&fx, CLASSIC_VARIANT_HP65);
  for (const text_case_t& t : cases) {
    rom_word_t w = (rom_word_t)t.word;
    ASSERT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, 0, &w));
    for (int style : {MNEMONIC_VANTREL, MNEMONIC_HP}) {
      mnemonic_style_set(style);
      char buf[80];
      // Fresh arguments for each dialect: the previous call has advanced the address, and the word
      // under test is at address 0.
      disasm_args_t a{};
      ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &a, buf, sizeof buf));
      EXPECT_STREQ(buf, style == MNEMONIC_HP ? t.hp : t.vantrel);
    }
  }
  // This test has no fixture class to restore the shared dialect, so it does so itself.
  mnemonic_style_set(MNEMONIC_VANTREL);
  classic_fixture_close(&fx);
}

// A branch word holds only eight address bits; the rom comes from where the word stands. At 01234,
// which is 2 * 256 + 0234, the operand 0156 therefore becomes 01000 + 0156 = 01156. Hint 0 means
// the word before may have set the carry, which makes the go to conditional. A jsb reads the same
// with either hint.
TEST_F(ClassicDisasm, BranchesFollowTheCarryHint) {
  const int at = 01234;  // rom 2, address 0234
  // The low two bits tell the kinds apart: 3 is go to and 1 is jsb. The text keeps a %s in place
  // of the target, which the caller fills in from target_address.
  const int go = (0156 << 2) | 3, call = (0156 << 2) | 1;
  EXPECT_EQ(dis(go, at, 1), "go to %s");
  EXPECT_EQ(args.transfer_kind, TRANSFER_JUMP);
  EXPECT_EQ(args.target_address, 01000 + 0156);
  EXPECT_EQ(dis(go, at, 0), "if no carry go to %s");
  EXPECT_EQ(args.transfer_kind, TRANSFER_COND_BRANCH);
  EXPECT_EQ(args.target_address, 01000 + 0156);
  EXPECT_EQ(dis(call, at, 0), "jsb %s");
  EXPECT_EQ(args.transfer_kind, TRANSFER_CALL);
  EXPECT_EQ(args.target_address, 01000 + 0156);
  mnemonic_style_set(MNEMONIC_HP);
  EXPECT_EQ(dis(go, at, 0), "IF NO CARRY GO TO %s");
  EXPECT_EQ(dis(call, at, 0), "JSB %s");

  // The hint left for the next word: 0 after a row that can carry.
  for (int word : {arith(14, 3), arith(11, 0), arith(5, 3), arith(31, 2), arith(24, 3)}) {
    // Goes in with hint 1, the opposite of the expected result, so a decoder that leaves the hint
    // alone fails. The next loop does the reverse with 0.
    dis(word, 0, 1);
    EXPECT_EQ(args.branch_hint, 0) << std::oct << word;
  }
  // Tests are in this group as well: after "if s5 = 0" the branch belongs to the test, so it is
  // printed as a plain go to, not as "if no carry".
  for (int word : {arith(2, 3), arith(6, 3), 00000, 00524, go}) {
    dis(word, 0, 0);
    EXPECT_EQ(args.branch_hint, 1) << std::oct << word;
  }
}

TEST_F(ClassicDisasm, SelectRomTargetsTheNextAddressInThatRom) {
  // Selecting a rom changes the rom bits while the address within the rom still steps on. From
  // 04100 the low part becomes 0101, and rom 3 in group 1 gives 05501.
  dis(00620, 04100);  // select rom 3 in group 1
  EXPECT_EQ(args.transfer_kind, TRANSFER_JUMP);
  EXPECT_EQ(args.target_address, 04000 | (3 << 8) | 0101);
}

// A delayed select changes nothing by itself; it waits in select_mask and select_bits until a
// later word takes it up. The mask says which address bits are replaced and the bits say with
// what. Rom uses 0x700 and group uses 0x800.
TEST_F(ClassicDisasm, DelayedSelectsSteerTheNextBranch) {
  dis(00564, 0);  // delayed rom 2
  EXPECT_EQ(args.select_mask, 0x700);
  EXPECT_EQ(args.select_bits, 0x200);
  // Goes to address 1, where args points after dis() has read address 0. The pending rom 2
  // replaces the rom bits of the jsb, so 040 becomes 2 * 256 + 040 = 01040, and the mask returns
  // to 0 because the select is used up.
  rom_word_t w = (040 << 2) | 1;  // jsb 040
  ASSERT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, 1, &w));
  char buf[80];
  ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, buf, sizeof buf));
  EXPECT_EQ(args.target_address, 01040);
  EXPECT_EQ(args.select_mask, 0);

  // dis() clears the arguments first, so nothing from the first sequence leaks in. The group bit
  // and the rom bits occupy separate parts of the mask, which is why the second select adds to the
  // first.
  dis(01264, 0);  // delayed group 1, then delayed rom 5: both apply
  w = 01364;
  ASSERT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, 1, &w));
  ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, buf, sizeof buf));
  EXPECT_EQ(args.select_mask, 0xF00);
  EXPECT_EQ(args.select_bits, 0x800 | 0x500);

  // A nop brings no target of its own, so the result holds just the selected rom bits, 2 << 8, and
  // is reported as a jump along with the warning.
  dis(00564, 0);
  w = 00000;
  ASSERT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, 1, &w));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(fx.sim->ops->disassemble(fx.sim, &args, buf, sizeof buf));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: delayed select precedes non-branch instruction!\n");
  EXPECT_EQ(args.transfer_kind, TRANSFER_JUMP);
  EXPECT_EQ(args.target_address, 0x200);
}

// Covers the wrapper that adds a prefix and puts the target in place of %s. Its first number picks
// the prefix: 1 gives the address and the word in octal, 2 a label placeholder. The word is (0156
// << 2) | 1 = 0671. The three refusals at the end each change one argument of a call that
// otherwise works.
TEST_F(ClassicDisasm, PrefixTargetAndFailures) {
  rom_word_t w = (0156 << 2) | 1;
  ASSERT_TRUE(fx.sim->ops->write_rom(fx.sim, 0, 01234, &w));
  char buf[80];
  ASSERT_TRUE(sim_disassemble_at(fx.sim, 1, 0, 01234, 0, 1, 0, 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "01234: 0671  jsb 0-1156");
  ASSERT_TRUE(sim_disassemble_at(fx.sim, 2, 0, 01234, 0, 1, 0, 0, buf, sizeof buf));
  EXPECT_STREQ(buf, "<label>  jsb 0-1156");
  EXPECT_FALSE(sim_disassemble_at(fx.sim, 0, 0, 01234, 1, 1, 0, 0, buf, sizeof buf));  // continuation
  EXPECT_FALSE(sim_disassemble_at(fx.sim, 0, 0, 01235, 0, 1, 0, 0, buf, sizeof buf));  // no word there
  EXPECT_FALSE(sim_disassemble_at(fx.sim, 0, 1, 01234, 0, 1, 0, 0, buf, sizeof buf));  // no bank 1
}

// Text callback whose data pointer is a std::string. Appending keeps the result the same however
// many pieces the simulator sends.
void collect_text(void* data, const char* text) { *(std::string*)data += text; }

TEST_F(ClassicDisasm, PrintStateText) {
  std::string text;
  sim_set_text_callback(fx.sim, collect_text, &text);
  ASSERT_TRUE(classic_fixture_load(&fx, ".org 0402\nnop\n"));
  // rom 1 and pc 2 are the place loaded above, since 0402 is 256 + 2. The state line writes the
  // parts side by side, group 0, rom 1, pc 002, as 01002, while the instruction line writes the
  // joined address 00402.
  fx.cpu->rom = 1;
  fx.cpu->pc = 2;
  fx.cpu->p = 3;
  // The stat list names the positions of the set bits, so these two appear as "1 5".
  fx.cpu->s[1] = fx.cpu->s[5] = 1;
  classic_set_reg(fx.cpu->a, 0x123456789abcde);
  classic_set_reg(fx.cpu->m, 0x9);
  fx.sim->ops->print_state(fx.sim);
  EXPECT_EQ(text,
            "pc=01002  p=3  stat: 1 5\n"
            "a: 123456789abcde\n"
            "b: 00000000000000\n"
            "c: 00000000000000\n"
            "m: 00000000000009\n"
            "00402: 0000  nop\n"
            "\n");

  // Trace bit 0 prints the state before each instruction.
  text.clear();
  sim_set_debug_flag(fx.sim, 0, true);
  classic_fixture_run(&fx, 1);
  // rfind with start 0 can match only at the beginning, so this checks that the trace opens with
  // the state line.
  EXPECT_EQ(text.rfind("pc=01002", 0), 0u) << text;
}

TEST_F(ClassicDisasm, KeyTraceSwitchesTheTraceOnAtKeysToRomAddress) {
  std::string text;
  sim_set_text_callback(fx.sim, collect_text, &text);
  ASSERT_TRUE(classic_fixture_load(&fx, "nop\nkeys -> rom address\n.org 0\n"));
  // Flag 2 arms the key trace: a nop prints nothing, and the keys word then turns on flag 0, early
  // enough for that same instruction to appear in the text.
  sim_set_debug_flag(fx.sim, 2, true);
  classic_fixture_run(&fx, 1);
  EXPECT_EQ(text, "");
  // No key is down, so the jump prints a notice on standard output. It is captured and dropped to
  // keep the test log quiet.
  testing::internal::CaptureStdout();
  classic_fixture_run(&fx, 1);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(sim_get_debug_flag(fx.sim, 0));
  EXPECT_NE(text.find("keys -> rom address"), std::string::npos) << text;
}

// One input line and its expected result. address and word count only when ok is true; message is
// compared in both cases, so an empty one demands a silent refusal.
struct line_case_t {
  const char* line;
  bool ok;
  int address;
  int word;
  const char* message;  // on standard error
};

// Both line parsers share this signature, which lets one checker serve them.
typedef bool (*line_parser_fn)(const char* line, int* bank, int* address, rom_word_t* word);

// Runs a table through a parser; N is deduced from the array, so rows can be added without a
// count.
template <size_t N>
void check_lines(line_parser_fn parse, const line_case_t (&cases)[N]) {
  for (const line_case_t& t : cases) {
    // These start values differ from the results expected of accepted lines, bank 1 and an address
    // of 0 or more, so an output the parser leaves unset is noticed.
    int bank = 0, address = -1;
    rom_word_t word = 0;
    testing::internal::CaptureStderr();
    bool ok = parse(t.line, &bank, &address, &word);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), t.message) << t.line;
    EXPECT_EQ(ok, t.ok) << t.line;
    if (!t.ok) continue;
    EXPECT_EQ(bank, 1) << t.line;
    EXPECT_EQ(address, t.address) << t.line;
    EXPECT_EQ(word, t.word) << t.line;
  }
}

// A line is four octal digits, a colon and four more. A leading # or another length is refused
// silently, while a nine-character line with a fault inside gets a message. The message shows what
// was read before the bad digit: 0183 stops at the 8 and reports address 1, 1294 reports opcode
// 12.
TEST(ClassicLineFormats, ObjectLines) {
  const line_case_t cases[] = {
      {"0123:1234", true, 0123, 01234, ""},
      {"7777:0000", true, 07777, 0, ""},
      {"#123:1234", false, 0, 0, ""},
      {"012:1234", false, 0, 0, ""},
      {"0123:12345", false, 0, 0, ""},
      {"0123-1234", false, 0, 0, "invalid object file format\n"},
      {"0183:1234", false, 0, 0, "invalid address 1\n"},
      {"0123:1294", false, 0, 0, "invalid opcode 12\n"},
  };
  check_lines(classic_processor_ops()->parse_object_line, cases);
}

// After the L come one group digit, one rom digit and three octal digits within the rom, so L11377
// is 04000 + 0400 + 0377. Groups above 1 and addresses above 0377 are refused. The ten marks are
// bits, highest first, with 1 for one and a dot for zero: 1.1.1..11. is 01246. The mnemonic behind
// them plays no part, as the first row's text belongs to a different word.
TEST(ClassicLineFormats, ListingLines) {
  const line_case_t cases[] = {
      {"       L01234:  1.1.1..11.  a + c -> c[w]", true, 0400 + 0234, 01246, ""},
      {"       L11377:  ..........", true, 04000 + 0400 + 0377, 0, ""},
      {"       L01234:  1.1.1..1", false, 0, 0, ""},  // 24 characters
      {"       X01234:  1.1.1..11.", false, 0, 0, ""},
      {"       L01234-  1.1.1..11.", false, 0, 0, ""},
      {"       L21234:  1.1.1..11.", false, 0, 0, "bad address: group 2 rom 1 addr 234\n"},
      {"       L01477:  1.1.1..11.", false, 0, 0, "bad address: group 0 rom 1 addr 477\n"},
      {"       L0x234:  1.1.1..11.", false, 0, 0, "bad address format\n"},
      {"       L01234:  1.1.x..11.", false, 0, 0, "bad opcode\n"},
      {"       L01234:  1.1.1..1 ", false, 0, 0, "bad opcode\n"},
  };
  check_lines(classic_processor_ops()->parse_listing_line, cases);
}

}  // namespace
