// The Capricorn disassembler, its texts and the HP-75 address names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/capricorn/capricorn_disasm.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"

namespace {

// Places short byte sequences in a flat 64K memory and checks what the disassembler makes of them:
// text, length, kind and the address that comes next. Memory and names reach it through two
// callbacks. A context passed from call to call carries what is known of ARP, DRP and R0, so a
// test that decodes several instructions in a row keeps using the same one. The later tests leave
// this memory aside: they check number and register texts, name lookup in a bare machine, and the
// simulator's entry points on a small assembled ROM.
struct bytes_t {
  uint8_t mem[65536] = {};
};

uint8_t read_bytes(void* data, uint16_t a) { return ((bytes_t*)data)->mem[a]; }

// A null result means that the address has no name, and the text then shows the number: 8257H
// comes out as TOS, but 1234H as 1234H.
const char* names(void*, uint16_t a) {
  switch (a) {
    case 0x4694: return "ROMJSB";
    case 0x8257: return "TOS";
    default: return nullptr;
  }
}

// A row may hold more bytes than its length. In the row 040, 0360, 0 the ARP prefix is not joined
// to the jump, so the expected length is 1.
struct row_t {
  std::vector<uint8_t> bytes;
  int arp, drp;  // context before, -1 unknown
  const char* text;
  int length;
  int kind;
};

// One row per mnemonic form, the prefixes written as the bytes they are.
const row_t rows[] = {
    {{072, 0123, 0241}, -1, -1, "LDM R23,R72", 3, CAPRICORN_KIND_PLAIN},
    {{040, 0360, 0x00}, -1, -1, "ARP R40", 1, CAPRICORN_KIND_PLAIN},
    {{0360, 0xFE}, -1, -1, "JMP 1000H", 2, CAPRICORN_KIND_JUMP},
    {{0366, 0x02}, -1, -1, "JNZ 1004H", 2, CAPRICORN_KIND_BRANCH},
    {{0377, 0x80}, -1, -1, "JRN 0F82H", 2, CAPRICORN_KIND_BRANCH},
    {{0236}, -1, -1, "RTN", 1, CAPRICORN_KIND_RETURN},
    {{0232}, -1, -1, "SAD", 1, CAPRICORN_KIND_PLAIN},
    {{0140, 0201}, -1, -1, "ELM R40", 2, CAPRICORN_KIND_PLAIN},
    {{0221}, 012, 040, "TSM R40", 1, CAPRICORN_KIND_PLAIN},
    {{0120, 030, 0226}, -1, -1, "XRB R20,R30", 3, CAPRICORN_KIND_PLAIN},
    {{0316, 0x57, 0x82}, -1, -1, "JSB =TOS", 3, CAPRICORN_KIND_CALL},
    {{030, 0306, 0x00, 0x20}, -1, -1, "JSB XR30,2000H", 4, CAPRICORN_KIND_CALL},
    {{0326, 1, 2}, -1, -1, "NOP3", 3, CAPRICORN_KIND_PLAIN},
    {{0336}, -1, -1, "NOP1", 1, CAPRICORN_KIND_PLAIN},
    {{0252}, -1, -1, "BYT 0AAH", 1, CAPRICORN_KIND_DATA},
    {{0120, 0250, 0x1F}, -1, -1, "LDB R20,=1FH", 3, CAPRICORN_KIND_PLAIN},
    {{0146, 0251, 0xAB, 0x12}, -1, -1, "LDM R46,=0ABH,12H", 4, CAPRICORN_KIND_PLAIN},
    {{0146, 0251, 0x57, 0x82}, -1, -1, "LDM R46,=TOS", 4, CAPRICORN_KIND_PLAIN},
    {{0251, 1, 2}, -1, -1, "LDM R#,=... (its length is set by DRP)", 1, CAPRICORN_KIND_PLAIN},
    {{0101, 0251, 1}, -1, -1, "LDM R*,=... (its length is set by DRP)", 2, CAPRICORN_KIND_PLAIN},
    {{0104, 0251, 0xFF, 0x1F}, -1, -1, "GTO 2000H", 4, CAPRICORN_KIND_JUMP},
    {{0126, 036, 0245}, -1, -1, "LDMD R26,R36", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 030, 0256}, -1, -1, "STBI R20,R30", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 0262, 0x57, 0x82}, -1, -1, "STBD R20,=TOS", 4, CAPRICORN_KIND_PLAIN},
    {{0120, 014, 0264, 0x00, 0x83}, -1, -1, "LDBD R20,XR14,8300H", 5, CAPRICORN_KIND_PLAIN},
    {{0120, 0271, 0x00, 0x83}, -1, -1, "LDMI R20,=8300H", 4, CAPRICORN_KIND_PLAIN},
    {{0120, 014, 0277, 0x00, 0x83}, -1, -1, "STMI R20,XR14,8300H", 5, CAPRICORN_KIND_PLAIN},
    {{0120, 030, 0304}, -1, -1, "SBB R20,R30", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 0312, 0x05}, -1, -1, "ADB R20,=05H", 3, CAPRICORN_KIND_PLAIN},
    {{0317, 0x0F, 0xF0}, -1, 026, "ANM R26,=0FH,0F0H", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 0321, 0x00, 0x83}, -1, -1, "CMMD R20,=8300H", 4, CAPRICORN_KIND_PLAIN},
    {{0120, 030, 0333}, -1, -1, "ADMD R20,R30", 3, CAPRICORN_KIND_PLAIN},
    {{0140, 006, 0341}, -1, -1, "POMD R40,+R6", 3, CAPRICORN_KIND_PLAIN},
    {{0140, 006, 0347}, -1, -1, "PUMD R40,-R6", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 014, 0352}, -1, -1, "POBI R20,-R14", 3, CAPRICORN_KIND_PLAIN},
    {{0120, 0236}, -1, -1, "DRP R20", 1, CAPRICORN_KIND_PLAIN},
    {{012, 012, 0240}, -1, -1, "ARP R12", 1, CAPRICORN_KIND_PLAIN},
};

TEST(CapricornDisasm, OneRowPerForm) {
  // Fresh memory and context keep one row's prefixes out of the next. Relative jumps add a signed
  // byte to the address after the operand: at 1000H, FEH gives 1002H - 2 = 1000H and 80H gives
  // 1002H - 128 = 0F82H. The GTO row loads 1FFFH and shows the literal plus one, 2000H.
  for (const row_t& r : rows) {
    bytes_t mem;
    mem.mem[0x1000 + r.bytes.size()] = 0;
    for (size_t i = 0; i < r.bytes.size(); i++) mem.mem[0x1000 + i] = r.bytes[i];
    // The last value is what R0 is known to hold, -1 for unknown.
    capricorn_disasm_ctx_t ctx = {r.arp, r.drp, 0, -1};
    capricorn_instr_t in;
    uint16_t next = capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1000, &in);
    EXPECT_STREQ(in.text, r.text);
    EXPECT_EQ(in.length, r.length) << r.text;
    EXPECT_EQ(in.kind, r.kind) << r.text;
    EXPECT_EQ(next, 0x1000 + r.length) << r.text;
  }
}

TEST(CapricornDisasm, PrefixAloneThenTheJumpAndContextAfterTransfers) {
  bytes_t mem;
  const uint8_t code[] = {040, 0360, 0x00, 0251, 1, 2};
  memcpy(&mem.mem[0x1000], code, sizeof code);
  capricorn_disasm_ctx_t ctx = {-1, 046, 0, -1};
  capricorn_instr_t in;
  uint16_t a = capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1000, &in);
  EXPECT_STREQ(in.text, "ARP R40");
  EXPECT_EQ(ctx.arp, 040);
  a = capricorn_disassemble(read_bytes, names, &mem, &ctx, a, &in);
  EXPECT_STREQ(in.text, "JMP 1003H");
  // Code behind a jump may be reached from elsewhere with other pointers, so both are forgotten,
  // even the DRP of 046 given at the start.
  EXPECT_EQ(ctx.arp, -1);
  EXPECT_EQ(ctx.drp, -1);
  capricorn_disassemble(read_bytes, names, &mem, &ctx, a, &in);
  // With DRP still at 046 the literal would be the two bytes for R46 and R47; without it the
  // length cannot be told.
  EXPECT_TRUE(in.literal_unknown);
}

TEST(CapricornDisasm, RomjsbIsFollowedByTwoDefWords) {
  bytes_t mem;
  const uint8_t code[] = {0316, 0x94, 0x46, 0x57, 0x82, 0x34, 0x12, 0236};
  memcpy(&mem.mem[0x1000], code, sizeof code);
  capricorn_disasm_ctx_t ctx;
  capricorn_unknown_context(&ctx);
  capricorn_instr_t in;
  uint16_t a = capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1000, &in);
  EXPECT_STREQ(in.text, "JSB =ROMJSB");
  // Execution resumes behind the two words: 1000H + 3 bytes of JSB + 4 bytes of data. The returned
  // address skips them too, which is why the next call names 1003H itself.
  EXPECT_EQ(in.continuation, 0x1007);
  EXPECT_EQ(a, 0x1007);
  // The context left by the JSB has to go along, since the byte 57H on its own would read as a DRP
  // prefix.
  a = capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1003, &in);
  EXPECT_STREQ(in.text, "DEF TOS");
  EXPECT_EQ(in.kind, CAPRICORN_KIND_DATA);
  a = capricorn_disassemble(read_bytes, names, &mem, &ctx, a, &in);
  EXPECT_STREQ(in.text, "DEF 1234H");
  capricorn_disassemble(read_bytes, names, &mem, &ctx, a, &in);
  EXPECT_STREQ(in.text, "RTN");
}

TEST(CapricornDisasm, ArpStarShowsTheRegisterR0Names) {
  bytes_t mem;
  const uint8_t code[] = {001, 0120, 0224};
  memcpy(&mem.mem[0x1000], code, sizeof code);
  // 001 takes ARP from R0, so the second operand has a number only while the context knows R0,
  // here 047.
  capricorn_disasm_ctx_t ctx = {-1, -1, 0, 047};
  capricorn_instr_t in;
  capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1000, &in);
  EXPECT_STREQ(in.text, "ORB R20,R47");
  capricorn_unknown_context(&ctx);
  capricorn_disassemble(read_bytes, names, &mem, &ctx, 0x1000, &in);
  EXPECT_STREQ(in.text, "ORB R20,R*");
}

TEST(CapricornDisasm, Texts) {
  // A number that would begin with a letter gets a leading zero, so the text can outgrow digits:
  // A000H takes six characters and the terminator.
  struct hex_row_t {
    uint32_t value;
    int digits;
    const char* text;
  } hex[] = {{0x1A2B, 4, "1A2BH"}, {0xFF, 2, "0FFH"}, {0x05, 2, "05H"}, {0xA000, 4, "0A000H"}, {0x9FFF, 4, "9FFFH"}};
  char t[16];
  for (const hex_row_t& h : hex) {
    capricorn_hex_text(h.value, h.digits, t, sizeof t);
    EXPECT_STREQ(t, h.text);
  }
  // Register numbers print in octal, so 8 is R10 and 63 is R77. Number 1 has its own form, and 64
  // and -1 lie outside the range and become R#.
  struct reg_row_t {
    int reg;
    const char* text;
  } regs[] = {{0, "R0"}, {1, "R*"}, {2, "R2"}, {8, "R10"}, {63, "R77"}, {64, "R#"}, {-1, "R#"}};
  for (const reg_row_t& r : regs) {
    capricorn_register_text(r.reg, t, sizeof t);
    EXPECT_STREQ(t, r.text);
  }
}

TEST(Hp75Names, FixedNamesAndKeywordTable) {
  hp75_machine_t* m = hp75_test_bare();
  // System keyword table through the E000 bank: routines at E200, names at
  // E100 ("BEEP", "ok" and the end byte); token 37 is the first name.
  uint8_t* e = m->rom + 0x6000;
  e[0x18] = 0x00;
  e[0x19] = 0xE2;
  e[0x1A] = 0x00;
  e[0x1B] = 0xE1;
  // Bit 7 marks the last letter of a name. Tokens count on from 37, so CAT is 39, and its routine
  // stands at 200H + 2 * 39.
  const uint8_t names_table[] = {'B', 'E', 'E', 'P' | 0x80, 'o', 'k' | 0x80, 'C', 'A', 'T' | 0x80, 0xFF};
  memcpy(e + 0x100, names_table, sizeof names_table);
  e[0x200 + 2 * 37] = 0x34;
  e[0x200 + 2 * 37 + 1] = 0x12;
  e[0x200 + 2 * 39] = 0x00;
  e[0x200 + 2 * 39 + 1] = 0x70;  // CAT. lies in the window: a name of page 46
  std::vector<uint8_t> alt(8192, 0);
  ASSERT_TRUE(hp75_add_module(m, alt.data(), alt.size(), 0, "ALTROM1D.BIN", nullptr, 0));
  hp75_build_pages(m);
  uint16_t address = 0;
  int page = 0;
  // Lookup ignores case and takes the name without the period that the label carries. Page -1
  // means that the address lies outside the paged window.
  EXPECT_TRUE(hp75_label_address(m, "beep", &address, &page));
  EXPECT_EQ(address, 0x1234);
  EXPECT_EQ(page, -1);
  EXPECT_STREQ(hp75_address_label(m, 0x1234), "BEEP.");
  EXPECT_TRUE(hp75_label_address(m, "cat", &address, &page));
  EXPECT_EQ(address, 0x7000);
  EXPECT_EQ(page, 0x46);
  EXPECT_STREQ(hp75_address_label(m, 0x7000), "CAT.");
  hp75_select_page(m, 0);
  EXPECT_EQ(hp75_address_label(m, 0x7000), nullptr);  // not the page in the window
  // This name is in the table as token 38, in small letters and with no routine set, and must not
  // be found.
  EXPECT_FALSE(hp75_label_address(m, "ok", &address, &page));
  EXPECT_TRUE(hp75_label_address(m, "romjsb", &address, &page));
  EXPECT_EQ(address, 0x4694);
  EXPECT_STREQ(hp75_address_label(m, 0x854A), "DIRECT");
  hp75_free_modules(m);
  free(m);
}

TEST(CapricornSlots, DisassembleTransferAndSteps) {
  std::vector<uint8_t> image;
  // LDM takes 4 bytes with its DRP prefix, JSB 3 and JMP 2, which puts JSB at 104H, JMP at 107H
  // and sub at 109H.
  ASSERT_TRUE(hp75_test_rom(R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      JSB =sub
      JMP start
sub:  RTN
)",
                            &image));
  sim_t* sim = hp75_test_sim(image);
  char text[128];
  disasm_args_t args{};
  args.address = 0x100;
  ASSERT_TRUE(sim->ops->disassemble(sim, &args, text, sizeof text));
  EXPECT_STREQ(text, "LDM R6,=00H,90H");
  EXPECT_EQ(args.address, 0x104);
  ASSERT_TRUE(sim->ops->disassemble(sim, &args, text, sizeof text));
  EXPECT_STREQ(text, "JSB =0109H");
  EXPECT_EQ(args.transfer_kind, TRANSFER_CALL);
  EXPECT_EQ(args.target_address, 0x109);
  args.address = 0x10000;
  EXPECT_FALSE(sim->ops->disassemble(sim, &args, text, sizeof text));
  // Slot 5 runs the LDM with its DRP prefix as one instruction.
  hp75_machine_t* m = capricorn_machine(sim);
  ASSERT_EQ(hp75_pc(m), 0x100);
  EXPECT_TRUE(sim->ops->execute_instruction(sim));
  EXPECT_EQ(hp75_pc(m), 0x104);
  EXPECT_TRUE(sim->ops->execute_instruction(sim));
  EXPECT_EQ(hp75_pc(m), 0x109);
  uint32_t target = 0;
  EXPECT_TRUE(sim->ops->get_transfer_target(sim, 0, &target));
  EXPECT_EQ(target, 0x107u);
  int depth = 0;
  EXPECT_TRUE(sim->ops->return_stack_depth(sim, &depth));
  // The depth is the stack pointer R6 itself, not a number of levels. The stack grows upwards, so
  // the pushed return address moves it from 9000H to 9002H.
  EXPECT_EQ(depth, 0x9002);
  sim->ops->set_pc(sim, 0x107);
  uint32_t pc = 0;
  EXPECT_TRUE(sim->ops->code_address(sim, &pc));
  EXPECT_EQ(pc, 0x107u);
  sim_quit(sim);
}

}  // namespace
