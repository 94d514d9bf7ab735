// The Nut disassembler: one row per instruction class, each checked in the
// four dialects with its transfer kind, target, carry-clear flag and mode.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/disasm_style.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/nut_disasm.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Address at which the words of each row are placed. Short jumps are relative, so their targets
// are written as AT plus or minus the distance.
enum { AT = 0x100 };

// One row: the words, the state handed to the disassembler, and the text and state expected back.
// Each row is checked once per dialect, with the same kind, target and outgoing state for all
// four.
struct disasm_case_t {
  const char* what;
  // Words left out of a row are zero, and they are written to ROM too.
  uint16_t words[3];
  // 0 is normal decoding and 6 is peripheral mode, passed in as the continuation.
  int mode;         // in
  // 1 says that the word before has surely left the carry clear. A jump on no carry is then
  // certain to be taken, so 0x3EB reads as goto and not as ?nc goto in the first two dialects.
  int carry_clear;  // in
  uint32_t options;
  // A %s stands where the target belongs; the disassembler leaves it for the caller to fill.
  const char* text[4];  // vantrel, hp, mcode, zencode
  // 0 is no transfer, 1 a conditional jump, 2 an unconditional jump, 5 a call with or without a
  // condition, 6 a conditional return and 7 a plain return.
  int kind;
  int target;  // when kind carries one
  // 0 after arithmetic and tests, which may set the carry, and 1 after the other words. It is
  // meant to be passed on as the hint for the next word.
  int carry_clear_out;
  // Stays 6 until a peripheral word with bit 0 set brings it back to 0: 0x0A0 keeps the mode,
  // 0x0A1 ends it.
  int mode_out;
  // How far the address must move on, counting second words and inline targets.
  int used;  // words
};

// Short jumps hold a signed distance in bits 9 to 3: 0x02F gives 5, and 0x3EB gives 125 - 128 =
// -3. Long transfers hold eight address bits in each word: 0x0D1 gives 0x34 and 0x048 gives 0x12,
// together 0x1234; the low two bits of the second word choose call or jump and the condition. With
// the inline option, a call to 0x0FDE takes its target from the third word instead, 0x123, and the
// quarter 1 form adds 0x400 to 0x045.
const disasm_case_t cases[] = {
    // class 2
    {"add over W", {0x16E}, 0, 0, 0, {"a=a+1   w", "A=A+1   W", "A=A+1   ALL", "A=A+1   ALL"}, 0, 0, 0, 0, 1},
    {"compare over M", {0x31A}, 0, 1, 0, {"? a<c   m", "?A<C    M", "?A<C    M", "?A<C    M"}, 0, 0, 0, 0, 1},
    {"clear over X", {0x046}, 0, 0, 0, {"c=0     x", "C=0     X", "C=0     S&X", "C=0     X"}, 0, 0, 1, 0, 1},
    {"shift over PQ", {0x3F2}, 0, 0, 0, {"a sl    pq", "ASL     PQ", "LSHFA   P-Q", "ASL     PQ"}, 0, 0, 1, 0, 1},
    {"exchange over WP", {0x06A}, 0, 0, 0, {"ab ex   wp", "ABEX    WPT", "A<>B    R<", "A<>B    WPT"}, 0, 0, 1, 0, 1},
    {"negate over S", {0x29E}, 0, 0, 0, {"c=-c    s", "C=-C    S", "C=0-C   MS", "C=-C    S"}, 0, 0, 0, 0, 1},
    // class 3
    {"short jump on carry", {0x02F}, 0, 0, 0, {"?c goto %s", "GOC %s", "JC %s", "JC %s"}, 1, AT + 5, 1, 0, 1},
    {"short jump after a carry-clearing word", {0x3EB}, 0, 1, 0, {"goto %s", "GOTO %s", "JNC %s", "JNC %s"}, 2,
     AT - 3, 1, 0, 1},
    {"short jump on no carry", {0x3EB}, 0, 0, 0, {"?nc goto %s", "GONC %s", "JNC %s", "JNC %s"}, 1, AT - 3, 1, 0, 1},
    // class 1
    {"unconditional call", {0x0D1, 0x048}, 0, 1, 0, {"gosub %s", "GOSUB %s", "?NCXQ %s", "NCXQ %s"}, 5, 0x1234, 1,
     0, 2},
    {"call on carry", {0x0D1, 0x049}, 0, 1, 0, {"?c  gosub %s", "GSUBC %s", "?CXQ %s", "CXQ %s"}, 5, 0x1234, 1, 0, 2},
    {"call on no carry", {0x0D1, 0x048}, 0, 0, 0, {"?nc gosub %s", "GSUBNC %s", "?NCXQ %s", "NCXQ %s"}, 5, 0x1234,
     1, 0, 2},
    {"jump on no carry", {0x0D1, 0x04A}, 0, 0, 0, {"?nc golong %s", "GOLNC %s", "?NCGO %s", "NCGO %s"}, 1, 0x1234, 1,
     0, 2},
    {"unconditional jump", {0x0D1, 0x04A}, 0, 1, 0, {"golong %s", "GOLONG %s", "?NCGO %s", "NCGO %s"}, 2, 0x1234, 1,
     0, 2},
    {"jump on carry", {0x0D1, 0x04B}, 0, 1, 0, {"?c  golong %s", "GOLC %s", "?CGO %s", "CGO %s"}, 1, 0x1234, 1, 0,
     2},
    {"inline-target call", {0x379, 0x03C, 0x123}, 0, 1, NUT_DISASM_INLINE_TARGET,
     {"xgosub %s", "GSB41C %s", "?NCXQREL %s", "NCXQREL %s"}, 5, 0x123, 1, 0, 3},
    {"inline-target jump into quarter 1", {0x365, 0x08C, 0x045}, 0, 1, NUT_DISASM_INLINE_TARGET,
     {"xgolong1 %s", "GOLONG %s", "?NCGO %s", "NCGO %s"}, 2, 0x445, 1, 0, 3},
    {"inline routine without the option", {0x379, 0x03C, 0x123}, 0, 1, 0,
     {"gosub %s", "GOSUB %s", "?NCXQ %s", "NCXQ %s"}, 5, 0x0FDE, 1, 0, 2},
    // class 0, by column
    {"load immediate", {0x130, 0x2A5}, 0, 0, 0, {"ldi 1245", "LDI 2A5", "LDIS&X 2A5", "LDI 2A5"}, 0, 0, 1, 0, 2},
    {"illegal 080", {0x080}, 0, 0, 0, {"con $080", "#080", "#080", "#080"}, 0, 0, 1, 0, 1},
    {"write ROM", {0x040}, 0, 0, 0, {"wrrom", "WMLDL", "WROM", "WMLDL"}, 0, 0, 1, 0, 1},
    {"bank 3", {0x140}, 0, 0, 0, {"enbank 3", "ENROM3", "ENROM3", "ENBANK3"}, 0, 0, 1, 0, 1},
    {"HP-IL register 3", {0x2C0}, 0, 0, 0, {"wr pil3", "HPIL=C 3", "HPIL=C 3", "HPIL=C 3"}, 0, 0, 1, 0, 1},
    {"clear status 5", {0x084}, 0, 0, 0, {"s=0 5", "S5=0", "CLRF 5", "CF 5"}, 0, 0, 1, 0, 1},
    {"clear status byte", {0x3C4}, 0, 0, 0, {"clr s", "CLRST", "ST=0", "ST=0"}, 0, 0, 1, 0, 1},
    {"test status 13", {0x2CC}, 0, 1, 0, {"? s=1 13", "?S13=1", "?FSET 13", "?FS 13"}, 0, 0, 0, 0, 1},
    {"check key", {0x3CC}, 0, 1, 0, {"? kb", "CHKKB", "?KEY", "?KEY"}, 0, 0, 0, 0, 1},
    {"load constant 11", {0x2D0}, 0, 0, 0, {"lc 11", "LC 11", "LD@R B", "LC B"}, 0, 0, 1, 0, 1},
    {"test pointer 3", {0x014}, 0, 1, 0, {"? pt= 3", "?PT= 3", "?R= 3", "?PT= 3"}, 0, 0, 0, 0, 1},
    {"decrement pointer", {0x3D4}, 0, 0, 0, {"dec pt", "DECPT", "R=R-1", "-PT"}, 0, 0, 1, 0, 1},
    {"set pointer 0", {0x39C}, 0, 0, 0, {"pt= 0", "PT= 0", "R= 0", "PT= 0"}, 0, 0, 1, 0, 1},
    {"flag test 12", {0x36C}, 0, 1, 0, {"? ext 12", "?F12=1", "?FI= 12", "?ALM"}, 0, 0, 0, 0, 1},
    {"rotate 6", {0x17C}, 0, 0, 0, {"rcr 6", "RCR 6", "RCR 6", "RCR 6"}, 0, 0, 1, 0, 1},
    {"display compensation", {0x3FC}, 0, 0, 0,
     {"disp compensation", "disp compensation", "disp compensation", "disp compensation"}, 0, 0, 1, 0, 1},
    {"row 7 of a field column", {0x1C8}, 0, 0, 0, {"con $1c8", "con $1c8", "con $1c8", "con $1c8"}, 0, 0, 1, 0, 1},
    {"flag out", {0x258}, 0, 0, 0, {"f=sb", "F=SB", "T=ST", "F=ST"}, 0, 0, 1, 0, 1},
    {"pause opcode", {0x018}, 0, 0, 0, {"con $018", "con $018", "con $018", "con $018"}, 0, 0, 1, 0, 1},
    {"return", {0x3E0}, 0, 0, 0, {"rtn", "RTN", "RTN", "RTN"}, 7, 0, 1, 0, 1},
    {"return on carry", {0x360}, 0, 0, 0, {"?c rtn", "RTNC", "?CRTN", "CRTN"}, 6, 0, 1, 0, 1},
    {"pointer test", {0x120}, 0, 1, 0, {"? p=q", "?P=Q", "?P=Q", "?P=Q"}, 0, 0, 0, 0, 1},
    {"low battery", {0x160}, 0, 1, 0, {"lld", "?LLD", "?LOWBAT", "?BAT"}, 0, 0, 0, 0, 1},
    {"pop", {0x020}, 0, 0, 0, {"pop stk", "SPOPND", "XQ>GO", "CLRRTN"}, 0, 0, 1, 0, 1},
    {"select peripheral 10", {0x2A4}, 0, 0, 0, {"selpf 10", "SELPF 10", "SELPF A", "PERTCT A"}, 0, 0, 1, 6, 1},
    {"register write 3", {0x0E8}, 0, 0, 0, {"reg=c 3", "REGN=C 3", "WRIT 3", "REG=C 3"}, 0, 0, 1, 0, 1},
    {"or", {0x370}, 0, 0, 0, {"c=c|a", "C=CORA", "C=CORA", "C=CORA"}, 0, 0, 1, 0, 1},
    {"romblk on the HP-41", {0x030}, 0, 0, 0, {"romblk", "ROMBLK", "ROMBLK", "ROMBLK"}, 0, 0, 1, 0, 1},
    {"data write", {0x2F0}, 0, 0, 0, {"data=c", "DATA=C", "WRITDATA", "WDATA"}, 0, 0, 1, 0, 1},
    {"column 13", {0x0F4}, 0, 0, 0, {"con $0f4", "con $0f4", "con $0f4", "con $0f4"}, 0, 0, 1, 0, 1},
    {"word with bits above bit 9", {0xFFE}, 0, 0, 0, {"a sl    s", "ASL     S", "LSHFA   MS", "ASL     S"}, 0, 0, 1, 0,
     1},
    {"data read", {0x038}, 0, 0, 0, {"c=data", "C=DATA", "READDATA", "RDATA"}, 0, 0, 1, 0, 1},
    {"register read 2", {0x0B8}, 0, 0, 0, {"c=reg 2", "C=REGN 2", "READ 2", "C=REG 2"}, 0, 0, 1, 0, 1},
    // peripheral mode
    {"peripheral word", {0x0A0}, 6, 0, 0, {"pfchnr 0x28", "pfchnr 0x28", "pfchnr 0x28", "pfchnr 0x28"}, 0, 0, 1, 6,
     1},
    {"last peripheral word", {0x0A1}, 6, 0, 0, {"pfchr  0x28", "pfchr  0x28", "pfchr  0x28", "pfchr  0x28"}, 0, 0, 1,
     0, 1},
    {"peripheral read", {0x0FA}, 6, 0, 0, {"c=pfnr 3", "c=pfnr 3", "c=pfnr 3", "c=pfnr 3"}, 0, 0, 1, 6, 1},
    {"last peripheral read", {0x0FB}, 6, 0, 0, {"c=pfr  3", "c=pfr  3", "c=pfr  3", "c=pfr  3"}, 0, 0, 1, 0, 1},
    {"peripheral flag test", {0x0C3}, 6, 1, 0, {"?pfsft 3", "?pfsft 3", "?pfsft 3", "?pfsft 3"}, 0, 0, 0, 0, 1},
    {"other peripheral word", {0x0C2}, 6, 0, 0, {"??? 0x0c2", "??? 0x0c2", "??? 0x0c2", "??? 0x0c2"}, 0, 0, 1, 6, 1},
    // address prefix and label
    {"with address and label", {0x16E}, 0, 0, NUT_DISASM_ADDRESS | NUT_DISASM_LABEL,
     {"0100: 16e          <label>  a=a+1   w", "0100: 16e          <label>  A=A+1   W",
      "0100: 16e          <label>  A=A+1   ALL", "0100: 16e          <label>  A=A+1   ALL"},
     0, 0, 0, 0, 1},
    {"two words with address", {0x0D1, 0x048}, 0, 1, NUT_DISASM_ADDRESS,
     {"0100: 0d1 048      gosub %s", "0100: 0d1 048      GOSUB %s", "0100: 0d1 048      ?NCXQ %s",
      "0100: 0d1 048      NCXQ %s"},
     5, 0x1234, 1, 0, 2},
};

// Names the case in gtest's messages.
void PrintTo(const disasm_case_t& c, std::ostream* os) { *os << c.what; }

class NutDisasm : public ::testing::TestWithParam<disasm_case_t> {};

// Places the words once, then disassembles them in the four dialects and checks the state that
// comes back through args as well as the text.
TEST_P(NutDisasm, EveryDialect) {
  const disasm_case_t& t = GetParam();
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  for (int i = 0; i < 3; i++) {
    rom_word_t w = t.words[i];
    ASSERT_TRUE(sim->ops->write_rom(sim, 0, AT + i, &w));
  }
  for (int d = 0; d < 4; d++) {
    // Built afresh for each dialect, because the disassembler writes the next address, hint and
    // mode back into it.
    disasm_args_t args = {};
    args.options = t.options;
    args.address = AT;
    args.continuation = t.mode;
    args.branch_hint = t.carry_clear;
    char buf[80];
    // The dialect number is also the column of text, so the enum and the order of that array must
    // agree.
    ASSERT_TRUE(nut_disassemble_dialect(sim, &args, (nut_dialect_t)d, buf, sizeof buf));
    EXPECT_STREQ(buf, t.text[d]) << "dialect " << d;
    EXPECT_EQ(args.transfer_kind, t.kind);
    // Only jumps and calls have a target known from the words themselves. A return takes its
    // target from the stack at run time, so the field is not checked for it.
    if (t.kind == 1 || t.kind == 2 || t.kind == 5) {
      EXPECT_EQ(args.target_address, t.target);
      EXPECT_EQ(args.target_bank, 0);
    }
    EXPECT_EQ(args.branch_hint, t.carry_clear_out);
    EXPECT_EQ(args.continuation, t.mode_out);
    EXPECT_EQ(args.address, AT + t.used);
  }
  sim_quit(sim);
}

INSTANTIATE_TEST_SUITE_P(Rows, NutDisasm, ::testing::ValuesIn(cases));

// Goes through the simulator's own disassemble entry, which takes its dialect from the debugger's
// style setting and not from an argument.
TEST(NutDisasmSlot, FollowsTheDebuggerStyleAndFailsWithoutWords) {
  sim_t* sim = nut_test_sim(PLATFORM_VOYAGER);
  // The same word reads as romblk on the HP-41; the text depends on the platform as well as on the
  // dialect.
  rom_word_t w = 0x030;
  ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0x0FFE, &w));
  w = 0x0D1;  // the first word of a long call at the end of the page
  ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0x0FFF, &w));
  char buf[80];
  disasm_args_t args = {};
  args.address = 0x0FFE;
  for (int style : {0, 1, 2, 3}) {
    ASSERT_TRUE(mnemonic_style_set(style));
    // A successful call moves the address past the word, so it is set back before each one.
    args.address = 0x0FFE;
    ASSERT_TRUE(sim->ops->disassemble(sim, &args, buf, sizeof buf));
    EXPECT_STREQ(buf, "disp blink");  // on a Voyager, in every dialect
  }
  w = 0x3CC;
  ASSERT_TRUE(sim->ops->write_rom(sim, 0, 0x0FFE, &w));
  // Style 2 spells this word ?KEY where style 0 has ? kb, which shows that the setting reaches the
  // disassembler.
  ASSERT_TRUE(mnemonic_style_set(2));
  args.address = 0x0FFE;
  ASSERT_TRUE(sim->ops->disassemble(sim, &args, buf, sizeof buf));
  EXPECT_STREQ(buf, "?KEY");
  // The style is shared by the whole process. Left at 2, it would change the text expected by
  // later tests such as TraceTextFillsTheTargetIn.
  mnemonic_style_set(0);
  args.address = 0x0FFF;  // the second word is in an absent page
  EXPECT_FALSE(sim->ops->disassemble(sim, &args, buf, sizeof buf));
  args.address = 0x0FFE;
  // A mode that the disassembler does not know is refused, although the word at this address was
  // read without trouble above.
  args.continuation = 3;
  EXPECT_FALSE(sim->ops->disassemble(sim, &args, buf, sizeof buf));
  // Back to normal mode, so that the next failure can come only from the address, which lies in an
  // absent page.
  args.continuation = 0;
  args.address = 0x5000;
  EXPECT_FALSE(sim->ops->disassemble(sim, &args, buf, sizeof buf));
  sim_quit(sim);
}

// The number passed in is the low two bits of a long transfer's second word: 0 call on no carry, 1
// call on carry, 2 jump on no carry, 3 jump on carry. The second result is the spelling for the
// inline-target form, null where the dialect has none for that condition.
TEST(NutDisasmSlot, ConditionalJumpSpellings) {
  const char* spelling = nullptr;
  const char* relative = nullptr;
  nut_cond_jump_mnemonic_dialect(NUT_DIALECT_VANTREL, 3, &spelling, &relative);
  EXPECT_STREQ(spelling, "?c  golong %s");
  EXPECT_EQ(relative, nullptr);
  nut_cond_jump_mnemonic_dialect(NUT_DIALECT_MCODE, 0, &spelling, &relative);
  EXPECT_STREQ(spelling, "?NCXQ %s");
  EXPECT_STREQ(relative, "?NCXQREL %s");
  nut_cond_jump_mnemonic_dialect(NUT_DIALECT_HP, 2, &spelling, &relative);
  EXPECT_STREQ(spelling, "GOLNC %s");
  EXPECT_STREQ(relative, "GOL41C %s");
}

// Unlike the table rows, which keep their %s, this path gives finished text with the target put
// in.
TEST(NutDisasmSlot, TraceTextFillsTheTargetIn) {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  rom_word_t words[2] = {0x0D1, 0x048};
  sim->ops->write_rom(sim, 0, 0x10, &words[0]);
  sim->ops->write_rom(sim, 0, 0x11, &words[1]);
  char buf[80];
  ASSERT_TRUE(sim_disassemble_at(sim, 0, 0, 0x10, 0, 1, 0, 0, buf, sizeof buf));
  // The target is written as bank, dash and octal address: 0x1234 is 11064 in octal. The plain
  // gosub shows that the carry was taken as clear.
  EXPECT_STREQ(buf, "gosub 0-11064");
  sim_quit(sim);
}

}  // namespace
