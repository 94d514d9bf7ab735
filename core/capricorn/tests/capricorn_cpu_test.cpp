// The Capricorn executor: one row per opcode group written as literal
// bytes, the edge cases of the instruction set, calls and the PC rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"

namespace {

// Test bytes are laid into ROM from this address and the PC set to it, so expected PCs and return
// addresses read as ORG plus the bytes consumed. Table rows and single tests alike prepare
// registers, RAM and flags on a bare machine, run the bytes through capricorn_execute and judge
// only the state left behind. The random-byte test at the end fills ROM and RAM itself and starts
// wherever the bare machine stands.
constexpr uint16_t ORG = 0x1000;

// Owns one bare machine and frees it at the end of the scope, so each case starts from the same
// state. It must not be copied, since both copies would free the same machine.
struct machine_t {
  hp75_machine_t* m = hp75_test_bare();
  ~machine_t() { free(m); }
  // Puts the bytes at ORG and runs `count` instructions; the last code.
  int run(const std::vector<uint8_t>& bytes, int count = -1) {
    // Only these bytes are replaced: ROM after them, registers, flags and the stack keep what the
    // test set or an earlier run left. That lets a test prepare state first, or run a second
    // instruction on the stack left by the first.
    for (size_t i = 0; i < bytes.size(); i++) m->rom[ORG + i] = bytes[i];
    hp75_set_pc(m, ORG);
    int code = 0;
    if (count < 0) {  // until PC leaves the bytes
      // The limit of 64 ends programs that never leave their bytes, such as the jump to itself,
      // which still returns 0. A nonzero code breaks out at once, because the PC may stay on the
      // opcode that raised it.
      for (int i = 0; i < 64 && hp75_pc(m) >= ORG && hp75_pc(m) < ORG + bytes.size(); i++) {
        code = capricorn_execute(m, 1);
        if (code) break;
      }
      return code;
    }
    // DRP and ARP prefixes count as instructions of their own, so a prefixed opcode needs a count
    // of 2. A nonzero code ends the run early and is returned.
    for (int i = 0; i < count && code == 0; i++) code = capricorn_execute(m, 1);
    return code;
  }
  // Reads a word low byte first from an address in RAM, which starts at 8000: 0x9000 reads
  // ram[0x1000] and ram[0x1001]. Addresses below 8000 would index before the array.
  uint16_t ram_word(uint16_t a) { return (uint16_t)(m->ram[a - 0x8000] | m->ram[a - 0x8000 + 1] << 8); }
};

// One case: setup runs on a fresh machine before the bytes are loaded, and check runs after the PC
// has left them.
struct op_row_t {
  const char* name;
  std::vector<uint8_t> bytes;
  std::function<void(hp75_machine_t*)> setup;
  std::function<void(hp75_machine_t*)> check;
};

// Tests only the bits named in the two masks; a flag in neither mask may have either value. The
// whole flag byte is printed in hex on a mismatch.
void expect_flags(hp75_machine_t* m, uint8_t set, uint8_t clear, const char* name) {
  EXPECT_EQ(m->flags & set, set) << name << " flags " << std::hex << (int)m->flags;
  EXPECT_EQ(m->flags & clear, 0) << name << " flags " << std::hex << (int)m->flags;
}

// Register pairs hold the low byte in the lower register: 0x8100 in R30 puts 00 in R30 and 81 in
// R31.
void set_pair(hp75_machine_t* m, int r, uint16_t v) {
  m->r[r] = (uint8_t)v;
  m->r[r + 1] = (uint8_t)(v >> 8);
}

uint16_t pair(hp75_machine_t* m, int r) { return (uint16_t)(m->r[r] | m->r[r + 1] << 8); }

// The setup for rows that need nothing beyond the bare machine's own state.
auto none = [](hp75_machine_t*) {};

// DRP R20 is 0120, DRP R40 0140, ARP R30 030 and so on: the prefixes of
// each row are written out as the bytes the processor fetches.
const op_row_t op_rows[] = {
    {"ARP n", {0012}, none, [](hp75_machine_t* m) { EXPECT_EQ(m->arp, 012); }},
    {"ARP R* takes R0", {0001}, [](hp75_machine_t* m) { m->r[0] = 0147; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->arp, 047); }},
    {"DRP 40 covers the group", {0140}, none, [](hp75_machine_t* m) { EXPECT_EQ(m->len_dr, 7u); }},
    {"DRP 46 covers two bytes", {0146}, none, [](hp75_machine_t* m) { EXPECT_EQ(m->len_dr, 1u); }},
    {"DRP 23 covers one byte", {0123}, none, [](hp75_machine_t* m) { EXPECT_EQ(m->len_dr, 0u); }},
    {"DRP R* takes R0", {0101}, [](hp75_machine_t* m) { m->r[0] = 047; },
     [](hp75_machine_t* m) {
       // R0 holds 047, the last register of its group of eight, so one byte is left to cover.
       // len_dr counts the bytes after the first: 7 for R40, 1 for R46, 0 here.
       EXPECT_EQ(m->drp, 047);
       EXPECT_EQ(m->len_dr, 0u);
     }},
    {"ELB through CY", {0120, 0200}, [](hp75_machine_t* m) { m->r[020] = 0x81; m->flags = CAP_CY; },
     [](hp75_machine_t* m) {
       // 0x81 shifts left to 0x02 and the old CY fills bit 0, giving 0x03. Bit 7 goes out to CY,
       // and the sign changing from 1 to 0 goes with OVF.
       EXPECT_EQ(m->r[020], 0x03);
       expect_flags(m, CAP_CY | CAP_OVF, 0, "ELB");
     }},
    {"ELM decimal through E", {0126, 0201}, [](hp75_machine_t* m) {
       // The pair reads 1234 as decimal digits. Shifting left one digit brings the 5 from E in at
       // the right and drops the 1 into E: 2345 with E = 1. CY and OVF start set to show that the
       // digit shift leaves them alone.
       m->r[026] = 0x34; m->r[027] = 0x12; m->e = 5; m->flags = CAP_DCM | CAP_CY | CAP_OVF; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[026], 0x45);
       EXPECT_EQ(m->r[027], 0x23);
       EXPECT_EQ(m->e, 1);
       expect_flags(m, CAP_DCM | CAP_CY | CAP_OVF, 0, "ELM decimal keeps CY and OVF");
     }},
    {"ERB through CY keeps OVF", {0120, 0202}, [](hp75_machine_t* m) { m->r[020] = 0x01; m->flags = CAP_OVF; },
     [](hp75_machine_t* m) {
       // Bit 0 goes out to CY, and the clear CY enters at the top, leaving zero. OVF was set
       // beforehand and must survive, unlike in the left shift.
       EXPECT_EQ(m->r[020], 0x00);
       expect_flags(m, CAP_CY | CAP_OVF | CAP_Z, 0, "ERB");
     }},
    {"ERM with DRP 47 shifts R40-R47", {0147, 0203},
     [](hp75_machine_t* m) { for (int i = 0; i < 8; i++) m->r[040 + i] = 0; m->r[047] = 0x80; m->r[040] = 0x01; },
     [](hp75_machine_t* m) {
       // A right shift starts at DR and works down to the start of the group, so DRP must name the
       // top byte. 0x80 in R47 becomes 0x40, and the 1 in R40 leaves through CY.
       EXPECT_EQ(m->r[047], 0x40);
       EXPECT_EQ(m->r[040], 0x00);
       EXPECT_TRUE(m->flags & CAP_CY);
     }},
    {"ERM with DRP 40 shifts R40 alone", {0140, 0203}, [](hp75_machine_t* m) { m->r[040] = 0x02; m->r[041] = 0x02; },
     [](hp75_machine_t* m) {
       // With DR at the bottom of the group there is nothing below it, so only R40 is halved and
       // R41 keeps its 2.
       EXPECT_EQ(m->r[040], 0x01);
       EXPECT_EQ(m->r[041], 0x02);
     }},
    {"LLB clears CY first", {0120, 0204}, [](hp75_machine_t* m) { m->r[020] = 0x40; m->flags = CAP_CY; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x80); }},
    {"LRM decimal clears E first, DR the top byte", {0127, 0207},
     [](hp75_machine_t* m) { m->r[026] = 0x34; m->r[027] = 0x12; m->e = 9; m->flags = CAP_DCM; },
     [](hp75_machine_t* m) {
       // E is cleared before it is shifted in, so 1234 becomes 0123 and the 4 lands in E. Had the
       // old 9 entered, R27 would hold 0x91.
       EXPECT_EQ(m->r[027], 0x01);
       EXPECT_EQ(m->r[026], 0x23);
       EXPECT_EQ(m->e, 4);
     }},
    {"ICB 7F gives 80 with OVF", {0120, 0210}, [](hp75_machine_t* m) { m->r[020] = 0x7F; },
     [](hp75_machine_t* m) {
       // 7F + 1 leaves the signed range, which sets OVF, but there is no carry out of bit 7.
       EXPECT_EQ(m->r[020], 0x80);
       expect_flags(m, CAP_OVF | CAP_MSB, CAP_CY, "ICB");
     }},
    {"ICM decimal 9999 wraps with CY", {0126, 0211}, [](hp75_machine_t* m) {
       // Decimal 9999 + 1 wraps to 0000 with a carry; OVF has to stay clear in this mode.
       m->r[026] = 0x99; m->r[027] = 0x99; m->flags = CAP_DCM; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(pair(m, 026), 0x0000);
       expect_flags(m, CAP_CY | CAP_Z, CAP_OVF, "ICM");
     }},
    {"DCB 00 gives FF, borrow", {0120, 0212}, [](hp75_machine_t* m) { m->r[020] = 0; },
     [](hp75_machine_t* m) {
       // A clear CY means a borrow: 00 - 1 needs one. The signed result, 0 - 1 = -1, is in range,
       // so OVF is clear.
       EXPECT_EQ(m->r[020], 0xFF);
       expect_flags(m, CAP_MSB, CAP_CY | CAP_OVF, "DCB 00");
     }},
    {"DCB 80 gives 7F with OVF", {0120, 0212}, [](hp75_machine_t* m) { m->r[020] = 0x80; },
     [](hp75_machine_t* m) {
       // 80 - 1 needs no borrow, so CY is set, while -128 - 1 does not fit in a signed byte and
       // sets OVF.
       EXPECT_EQ(m->r[020], 0x7F);
       expect_flags(m, CAP_OVF | CAP_CY, 0, "DCB 80");
     }},
    {"TCB 80 gives 80 with OVF", {0120, 0214}, [](hp75_machine_t* m) { m->r[020] = 0x80; },
     [](hp75_machine_t* m) {
       // The complement works as 0 minus the operand. 0 - 80 borrows, so CY is clear, and +128
       // does not fit, so the byte stays 80 with OVF.
       EXPECT_EQ(m->r[020], 0x80);
       expect_flags(m, CAP_OVF, CAP_CY, "TCB 80");
     }},
    {"TCB 00 gives 00 with CY and Z", {0120, 0214}, [](hp75_machine_t* m) { m->r[020] = 0; },
     [](hp75_machine_t* m) {
       // 0 - 0 is the one operand that needs no borrow, hence CY together with Z.
       EXPECT_EQ(m->r[020], 0x00);
       expect_flags(m, CAP_CY | CAP_Z, CAP_OVF, "TCB 00");
     }},
    {"TCM decimal gives the ten's complement", {0126, 0215}, [](hp75_machine_t* m) {
       // The pair reads 0001, and 10000 - 1 gives 9999.
       m->r[026] = 0x01; m->r[027] = 0x00; m->flags = CAP_DCM; },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 026), 0x9999); }},
    {"NCB keeps CY and OVF", {0120, 0216}, [](hp75_machine_t* m) { m->r[020] = 0x0F; m->flags = CAP_CY | CAP_OVF; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[020], 0xF0);
       expect_flags(m, CAP_CY | CAP_OVF | CAP_MSB | CAP_RDZ, CAP_Z, "NCB");
     }},
    {"NCM decimal: 99 minus each byte", {0126, 0217}, [](hp75_machine_t* m) {
       // Each byte is taken from 99 with no borrow between bytes: 99 - 12 = 87 in R26 and 99 - 34
       // = 65 in R27, so the pair reads 6587.
       m->r[026] = 0x12; m->r[027] = 0x34; m->flags = CAP_DCM; },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 026), 0x6587); }},
    {"TSM sets the flags and clears CY, OVF", {0126, 0221}, [](hp75_machine_t* m) {
       // The pair reads 8010. MSB and the left digit come from the top byte R27, the right digit
       // and LSB from R26, so RDZ is set while LDZ stays clear.
       m->r[026] = 0x10; m->r[027] = 0x80; m->flags = CAP_CY | CAP_OVF; },
     [](hp75_machine_t* m) { expect_flags(m, CAP_MSB | CAP_RDZ, CAP_CY | CAP_OVF | CAP_Z | CAP_LDZ | CAP_LSB, "TSM"); }},
    {"CLM clears the group", {0140, 0223}, [](hp75_machine_t* m) {
       // Flags and registers start opposite to the expected result, so a byte or flag left
       // untouched shows. Decimal mode is not a result flag and must stay on.
       memset(&m->r[040], 0xFF, 8); m->flags = CAP_CY | CAP_MSB | CAP_DCM; },
     [](hp75_machine_t* m) {
       for (int i = 0; i < 8; i++) EXPECT_EQ(m->r[040 + i], 0);
       expect_flags(m, CAP_Z | CAP_RDZ | CAP_LDZ | CAP_DCM, CAP_CY | CAP_MSB | CAP_LSB | CAP_OVF, "CLM");
     }},
    {"ORB with AR", {0120, 030, 0224}, [](hp75_machine_t* m) { m->r[020] = 0x0F; m->r[030] = 0xF0; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0xFF); }},
    {"XRM with AR", {0126, 036, 0227}, [](hp75_machine_t* m) { set_pair(m, 026, 0xFF0F); set_pair(m, 036, 0x0F0F); },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 026), 0xF000); }},
    {"BCD then BIN", {0231, 0230}, [](hp75_machine_t* m) { m->flags = 0; },
     [](hp75_machine_t* m) { EXPECT_FALSE(m->flags & CAP_DCM); }},
    {"BCD", {0231}, none, [](hp75_machine_t* m) { EXPECT_TRUE(m->flags & CAP_DCM); }},
    {"DCE wraps", {0233}, [](hp75_machine_t* m) { m->e = 0; }, [](hp75_machine_t* m) { EXPECT_EQ(m->e, 15); }},
    {"ICE wraps", {0234}, [](hp75_machine_t* m) { m->e = 15; }, [](hp75_machine_t* m) { EXPECT_EQ(m->e, 0); }},
    {"CLE", {0235}, [](hp75_machine_t* m) { m->e = 7; }, [](hp75_machine_t* m) { EXPECT_EQ(m->e, 0); }},
    {"LDB DR,AR", {0120, 030, 0240}, [](hp75_machine_t* m) { m->r[030] = 0x80; m->flags = CAP_CY; },
     [](hp75_machine_t* m) {
       // A load sets the flags from the byte it moved and also clears CY, which was set
       // beforehand.
       EXPECT_EQ(m->r[020], 0x80);
       expect_flags(m, CAP_MSB, CAP_CY, "LDB");
     }},
    {"STM DR,AR", {0126, 036, 0243}, [](hp75_machine_t* m) { set_pair(m, 026, 0x1234); },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 036), 0x1234); }},
    {"LDBD at the AR pair", {0120, 030, 0244}, [](hp75_machine_t* m) { set_pair(m, 030, 0x8100); m->ram[0x100] = 0x5A; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x5A); }},
    {"STMD at the AR pair", {0126, 030, 0247}, [](hp75_machine_t* m) { set_pair(m, 030, 0x8100); set_pair(m, 026, 0xBEEF); },
     [](hp75_machine_t* m) { EXPECT_EQ(m->ram[0x100] | m->ram[0x101] << 8, 0xBEEF); }},
    {"LDB literal", {0120, 0250, 0x42}, none, [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x42); }},
    {"LDB 0F: LDZ set", {0120, 0250, 0x0F}, none, [](hp75_machine_t* m) { expect_flags(m, CAP_LDZ, CAP_RDZ | CAP_Z, "LDB 0F"); }},
    {"LDB 10: LDZ clear", {0120, 0250, 0x10}, none, [](hp75_machine_t* m) { expect_flags(m, CAP_RDZ, CAP_LDZ | CAP_Z, "LDB 10"); }},
    {"LDM 100F: LDZ from the top byte", {0126, 0251, 0x0F, 0x10}, none,
     [](hp75_machine_t* m) { expect_flags(m, 0, CAP_LDZ | CAP_RDZ | CAP_Z, "LDM 100F"); }},
    {"LDM 0F10: LDZ from the top byte", {0126, 0251, 0x10, 0x0F}, none,
     [](hp75_machine_t* m) { expect_flags(m, CAP_LDZ | CAP_RDZ, CAP_Z, "LDM 0F10"); }},
    {"LDM R40 takes 8 literal bytes", {0140, 0251, 1, 2, 3, 4, 5, 6, 7, 8}, none,
     [](hp75_machine_t* m) {
       // The literal is as long as the group DR covers: one prefix, one opcode and eight bytes
       // move the PC by 10. The next row starts at R46, takes two bytes and moves it by 4.
       EXPECT_EQ(m->r[047], 8);
       EXPECT_EQ(hp75_pc(m), ORG + 10);
     }},
    {"LDM R46 takes 2 literal bytes", {0146, 0251, 9, 10}, none,
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[047], 10);
       EXPECT_EQ(hp75_pc(m), ORG + 4);
     }},
    {"LDBI through the AR pair's pointer", {0120, 030, 0254},
     [](hp75_machine_t* m) { set_pair(m, 030, 0x8100); m->ram[0x100] = 0x10; m->ram[0x101] = 0x81; m->ram[0x110] = 0x77; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x77); }},
    {"LDBD literal address", {0120, 0260, 0x20, 0x81}, [](hp75_machine_t* m) { m->ram[0x120] = 0x33; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x33); }},
    {"LDBD indexed writes R2-R3", {0120, 030, 0264, 0x00, 0x81}, [](hp75_machine_t* m) { set_pair(m, 030, 0x0030); m->ram[0x130] = 0x44; },
     [](hp75_machine_t* m) {
       // Indexed addressing adds the literal to the AR pair, 8100 + 0030 = 8130, and leaves the
       // sum in R2-R3. Code that keeps a value there loses it.
       EXPECT_EQ(m->r[020], 0x44);
       EXPECT_EQ(pair(m, 2), 0x8130);
     }},
    {"STBD indexed", {0120, 030, 0266, 0x00, 0x81}, [](hp75_machine_t* m) { set_pair(m, 030, 0x0031); m->r[020] = 0x99; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->ram[0x131], 0x99);
       EXPECT_EQ(pair(m, 2), 0x8131);
     }},
    {"LDBI literal indirect", {0120, 0270, 0x00, 0x81},
     [](hp75_machine_t* m) { m->ram[0x100] = 0x40; m->ram[0x101] = 0x81; m->ram[0x140] = 0x66; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x66); }},
    {"LDBI indexed indirect", {0120, 030, 0274, 0x00, 0x81},
     [](hp75_machine_t* m) { set_pair(m, 030, 2); m->ram[0x102] = 0x50; m->ram[0x103] = 0x81; m->ram[0x150] = 0x55; },
     [](hp75_machine_t* m) {
       // The sum 8100 + 2 = 8102 is where the pointer lies, not the data. R2-R3 keep that 8102,
       // while the byte comes from 8150, the address stored there.
       EXPECT_EQ(m->r[020], 0x55);
       EXPECT_EQ(pair(m, 2), 0x8102);
     }},
    {"CMB sets CY without borrow, keeps DR", {0120, 030, 0300}, [](hp75_machine_t* m) { m->r[020] = 5; m->r[030] = 5; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[020], 5);
       expect_flags(m, CAP_CY | CAP_Z, CAP_OVF, "CMB");
     }},
    {"ADB binary overflow", {0120, 030, 0302}, [](hp75_machine_t* m) { m->r[020] = 0x40; m->r[030] = 0x40; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[020], 0x80);
       expect_flags(m, CAP_OVF | CAP_MSB, CAP_CY, "ADB");
     }},
    {"SBB 00 - 01 borrows", {0120, 0314, 0x01}, [](hp75_machine_t* m) { m->r[020] = 0; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[020], 0xFF);
       expect_flags(m, CAP_MSB, CAP_CY, "SBB");
     }},
    {"ADM decimal 0099 + 0001", {0126, 0313, 0x01, 0x00}, [](hp75_machine_t* m) { set_pair(m, 026, 0x0099); m->flags = CAP_DCM; },
     [](hp75_machine_t* m) {
       // 99 + 01 gives 00 and carries one into the next byte, so the pair reads 0100 and no carry
       // leaves the top.
       EXPECT_EQ(pair(m, 026), 0x0100);
       expect_flags(m, 0, CAP_CY | CAP_Z, "ADM 0099");
     }},
    {"ADM decimal 9999 + 0001", {0126, 0313, 0x01, 0x00}, [](hp75_machine_t* m) { set_pair(m, 026, 0x9999); m->flags = CAP_DCM; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(pair(m, 026), 0x0000);
       expect_flags(m, CAP_CY | CAP_Z, CAP_OVF, "ADM 9999");
     }},
    {"SBM decimal", {0126, 0315, 0x01, 0x00}, [](hp75_machine_t* m) { set_pair(m, 026, 0x0100); m->flags = CAP_DCM; },
     [](hp75_machine_t* m) {
       // 0100 - 0001 borrows between the bytes but not out of the top one, so CY is set, as in
       // binary mode.
       EXPECT_EQ(pair(m, 026), 0x0099);
       EXPECT_TRUE(m->flags & CAP_CY);
     }},
    {"CMBD memory at a literal address", {0120, 0320, 0x00, 0x81}, [](hp75_machine_t* m) { m->r[020] = 1; m->ram[0x100] = 2; },
     [](hp75_machine_t* m) { expect_flags(m, CAP_MSB, CAP_CY, "CMBD"); }},
    {"ADBD memory at the AR pair", {0120, 030, 0332}, [](hp75_machine_t* m) { m->r[020] = 1; set_pair(m, 030, 0x8100); m->ram[0x100] = 2; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 3); }},
    {"ANM with AR", {0126, 036, 0307}, [](hp75_machine_t* m) { set_pair(m, 026, 0xFFF0); set_pair(m, 036, 0x0F3C); },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 026), 0x0F30); }},
    {"ANM literal", {0126, 0317, 0x0F, 0xF0}, [](hp75_machine_t* m) { set_pair(m, 026, 0xFFFF); },
     [](hp75_machine_t* m) { EXPECT_EQ(pair(m, 026), 0xF00F); }},
    {"ANMD literal address", {0120, 0327, 0x00, 0x81}, [](hp75_machine_t* m) { m->r[020] = 0x3C; m->ram[0x100] = 0x0F; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x0C); }},
    {"ANMD at the AR pair", {0120, 030, 0337}, [](hp75_machine_t* m) { m->r[020] = 0x3C; set_pair(m, 030, 0x8100); m->ram[0x100] = 0xF0; },
     [](hp75_machine_t* m) { EXPECT_EQ(m->r[020], 0x30); }},
    {"NOP3 skips two bytes", {0326, 0xFF, 0xFF}, none, [](hp75_machine_t* m) { EXPECT_EQ(hp75_pc(m), ORG + 3); }},
    {"POBD +AR", {0120, 030, 0340}, [](hp75_machine_t* m) { set_pair(m, 030, 0x8100); m->ram[0x100] = 0x21; },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[020], 0x21);
       EXPECT_EQ(pair(m, 030), 0x8101);
     }},
    {"POMD R40,-R6 steps back first", {0146, 006, 0343}, [](hp75_machine_t* m) { set_pair(m, 6, 0x8102); m->ram[0x100] = 1; m->ram[0x101] = 2; },
     [](hp75_machine_t* m) {
       // The pointer moves by the length of DR before the read: R46 covers two bytes, so 8102
       // becomes 8100 and the bytes 1 and 2 fill R46 and R47. The +AR forms use the pointer first
       // and move it afterwards.
       EXPECT_EQ(pair(m, 046), 0x0201);
       EXPECT_EQ(pair(m, 6), 0x8100);
     }},
    {"PUMD +AR", {0126, 030, 0345}, [](hp75_machine_t* m) { set_pair(m, 026, 0xCAFE); set_pair(m, 030, 0x8100); },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->ram[0x100] | m->ram[0x101] << 8, 0xCAFE);
       EXPECT_EQ(pair(m, 030), 0x8102);
     }},
    {"PUBD -AR", {0120, 030, 0346}, [](hp75_machine_t* m) { m->r[020] = 0x12; set_pair(m, 030, 0x8101); },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->ram[0x100], 0x12);
       EXPECT_EQ(pair(m, 030), 0x8100);
     }},
    {"POBI +AR pops through a pointer", {0120, 030, 0350},
     [](hp75_machine_t* m) { set_pair(m, 030, 0x8100); m->ram[0x100] = 0x40; m->ram[0x101] = 0x81; m->ram[0x140] = 0x5E; },
     [](hp75_machine_t* m) {
       // The stack holds a two-byte pointer here, so AR moves by 2 although only one byte is
       // loaded: 8100 becomes 8102, and the byte comes from 8140.
       EXPECT_EQ(m->r[020], 0x5E);
       EXPECT_EQ(pair(m, 030), 0x8102);
     }},
    {"PUBI -AR pushes through a pointer", {0120, 030, 0356},
     [](hp75_machine_t* m) { m->r[020] = 0x6A; set_pair(m, 030, 0x8102); m->ram[0x100] = 0x40; m->ram[0x101] = 0x81; },
     [](hp75_machine_t* m) {
       // AR steps back over the pointer first, 8102 to 8100. The byte then goes to 8140, where the
       // pointer leads, and the stack itself is only read.
       EXPECT_EQ(m->ram[0x140], 0x6A);
       EXPECT_EQ(pair(m, 030), 0x8100);
     }},
    {"JMP FE jumps to itself", {0360, 0xFE}, none, [](hp75_machine_t* m) { EXPECT_EQ(hp75_pc(m), ORG); }},
};

// Runs each row on a machine of its own, so registers and flags from one row cannot help the next
// to pass.
TEST(CapricornOpcodes, OneRowPerGroup) {
  for (const op_row_t& row : op_rows) {
    machine_t t;
    row.setup(t.m);
    int code = t.run(row.bytes);
    EXPECT_EQ(code, 0) << row.name;
    row.check(t.m);
    // Expectations do not stop a check, so all mismatches of a row are reported before its name is
    // added. The loop then ends at the first failing row, since HasFailure would stay true and
    // blame the rows after it.
    if (::testing::Test::HasFailure()) ADD_FAILURE() << "in row: " << row.name;
    if (::testing::Test::HasFailure()) break;
  }
}

// Binary arithmetic over whole operands: the carry out of eight bytes, a
// borrow through all of them, the sign overflow of a compare that leaves DR
// as it was, and a two-byte operand at the top of the register file that
// leaves the spill bytes after it alone.
const op_row_t wide_rows[] = {
    {"ADM 8 bytes carries out", {0140, 050, 0303},
     [](hp75_machine_t* m) {
       // Eight bytes of FF plus 1 in the lowest byte drive the carry through each byte and out of
       // R47.
       memset(&m->r[040], 0xFF, 8);
       memset(&m->r[050], 0, 8);
       m->r[050] = 1;
     },
     [](hp75_machine_t* m) {
       for (int i = 0; i < 8; i++) EXPECT_EQ(m->r[040 + i], 0) << i;
       expect_flags(m, CAP_CY | CAP_Z | CAP_RDZ | CAP_LDZ, CAP_OVF | CAP_MSB, "ADM");
     }},
    {"SBM 8 bytes borrows through", {0140, 050, 0305},
     [](hp75_machine_t* m) {
       // Zero minus 1 borrows through all eight bytes and out of the top one, which leaves CY
       // clear.
       memset(&m->r[040], 0, 8);
       memset(&m->r[050], 0, 8);
       m->r[050] = 1;
     },
     [](hp75_machine_t* m) {
       for (int i = 0; i < 8; i++) EXPECT_EQ(m->r[040 + i], 0xFF) << i;
       expect_flags(m, CAP_MSB | CAP_LSB, CAP_CY | CAP_OVF | CAP_Z, "SBM");
     }},
    {"CMM 7FFF.. with 8000.. overflows", {0140, 050, 0301},
     [](hp75_machine_t* m) {
       // The largest positive value minus the most negative one gives FF in all eight bytes, with
       // a borrow and a signed overflow. The flags describe that difference, while R40-R47 must
       // keep the operand.
       memset(&m->r[040], 0xFF, 8);
       m->r[047] = 0x7F;
       memset(&m->r[050], 0, 8);
       m->r[057] = 0x80;
     },
     [](hp75_machine_t* m) {
       EXPECT_EQ(m->r[047], 0x7F);
       EXPECT_EQ(m->r[040], 0xFF);
       expect_flags(m, CAP_OVF | CAP_MSB, CAP_CY | CAP_Z, "CMM");
     }},
    {"ADM R76 two bytes at the top", {0176, 070, 0303},
     [](hp75_machine_t* m) {
       m->r[076] = 0xFF;
       m->r[077] = 0x7F;
       set_pair(m, 070, 1);
       // Fills the bytes after R77 with a pattern. An add that stored eight bytes from R76 instead
       // of two would reach R105 and disturb it.
       memset(&m->r[0100], 0xAA, HP75_REGFILE - 0100);
     },
     [](hp75_machine_t* m) {
       EXPECT_EQ(pair(m, 076), 0x8000);
       for (int i = 0100; i < HP75_REGFILE; i++) EXPECT_EQ(m->r[i], 0xAA) << i;
       expect_flags(m, CAP_OVF | CAP_MSB | CAP_RDZ, CAP_CY | CAP_Z, "ADM R76");
     }},
};

// Unlike the opcode table, these rows go on after a failure; the trace names the row in each
// message.
TEST(CapricornOpcodes, BinaryArithmeticOverWholeOperands) {
  for (const op_row_t& row : wide_rows) {
    SCOPED_TRACE(row.name);
    machine_t t;
    row.setup(t.m);
    EXPECT_EQ(t.run(row.bytes), 0);
    row.check(t.m);
  }
}

// a goes into R20 and b is the literal added to it; sum is the expected byte and carry the
// expected CY.
struct bcd_row_t {
  uint8_t a, b, sum;
  bool carry;
};

// ADB DR,=literal in decimal mode on bytes that are not BCD: a low digit of
// DR above 9 and a high digit of A or more each count 8 less.
TEST(CapricornOpcodes, DecimalAddOfNonBcdDigits) {
  // In A5 + 05 the high digit A counts as 2, so 25 + 5 = 30. A0 + 90 becomes 20 + 90 = 110, which
  // leaves 10 and a carry.
  const bcd_row_t rows[] = {
      {0x09, 0x00, 0x09, false}, {0x0A, 0x00, 0x02, false}, {0x0F, 0x00, 0x07, false},
      {0x90, 0x00, 0x90, false}, {0xA0, 0x00, 0x20, false}, {0xF0, 0x00, 0x70, false},
      {0xA0, 0x90, 0x10, true},  {0x90, 0x10, 0x00, true},  {0xA5, 0x05, 0x30, false},
      {0x99, 0x01, 0x00, true},
  };
  for (const bcd_row_t& row : rows) {
    machine_t t;
    t.m->r[020] = row.a;
    t.m->flags = CAP_DCM;
    EXPECT_EQ(t.run({0120, 0312, row.b}), 0);
    EXPECT_EQ(t.m->r[020], row.sum) << std::hex << (int)row.a << " + " << (int)row.b;
    EXPECT_EQ((t.m->flags & CAP_CY) != 0, row.carry) << std::hex << (int)row.a << " + " << (int)row.b;
  }
}

// These opcodes return their own code and leave the PC on themselves, so a caller that simply
// executes again meets the same opcode.
TEST(CapricornOpcodes, UndefinedAndNop1StopOnTheOpcode) {
  for (uint8_t op : {0252, 0253}) {
    machine_t t;
    EXPECT_EQ(t.run({op}, 1), CAP_UNDEFINED);
    EXPECT_EQ(hp75_pc(t.m), ORG);
  }
  machine_t t;
  EXPECT_EQ(t.run({0336}, 1), CAP_NOP1);
  EXPECT_EQ(hp75_pc(t.m), ORG);
}

// One side of a condition: the flags and E set before the jump, and whether it is taken.
struct jump_row_t {
  uint8_t op;
  uint8_t flags;
  uint8_t e;
  bool taken;
};

// Each condition on both of its sides.
const jump_row_t jump_rows[] = {
    {0360, 0, 0, true},          {0361, 0, 0, true},        {0361, CAP_OVF, 0, false},
    {0362, CAP_LSB, 0, true},    {0362, 0, 0, false},       {0363, 0, 0, true},
    {0363, CAP_LSB, 0, false},   {0364, CAP_MSB, 0, true},  {0364, CAP_MSB | CAP_OVF, 0, false},
    {0364, CAP_OVF, 0, true},    {0365, 0, 0, true},        {0365, CAP_MSB, 0, false},
    {0366, 0, 0, true},          {0366, CAP_Z, 0, false},   {0367, CAP_Z, 0, true},
    {0367, 0, 0, false},         {0370, 0, 1, true},        {0370, 0, 0, false},
    {0371, 0, 0, true},          {0371, 0, 3, false},       {0372, 0, 0, true},
    {0372, CAP_CY, 0, false},    {0373, CAP_CY, 0, true},   {0373, 0, 0, false},
    {0374, CAP_LDZ, 0, true},    {0374, 0, 0, false},       {0375, 0, 0, true},
    {0375, CAP_LDZ, 0, false},   {0376, CAP_RDZ, 0, true},  {0376, 0, 0, false},
    {0377, 0, 0, true},          {0377, CAP_RDZ, 0, false},
};

// The table pins down which state each opcode reads. 0364 jumps when MSB and OVF differ and 0365
// when they agree, so a comparison that overflowed still gives the right sign; 0370 and 0371 look
// at E, not at a flag.
TEST(CapricornOpcodes, JumpConditions) {
  for (const jump_row_t& row : jump_rows) {
    machine_t t;
    t.m->flags = row.flags;
    t.m->e = row.e;
    t.run({row.op, 0x10}, 1);
    // The offset counts from the end of the two-byte jump: taken, 1000 + 2 + 10 = 1012 in hex; not
    // taken, 1002. The offset FE is therefore -2, back onto the jump itself.
    EXPECT_EQ(hp75_pc(t.m), row.taken ? ORG + 2 + 0x10 : ORG + 2) << std::oct << (int)row.op << " flags " << std::hex
                                                                   << (int)row.flags;
  }
}

// The stack grows upward: the call stores the address after its three bytes, 1003, at 9000 and
// moves SP to 9002, and the return undoes both.
TEST(CapricornCalls, JsbAndRtnRoundTrip) {
  machine_t t;
  // JSB =1100 at 1000; at 1100: RTN.
  t.m->rom[0x1100] = 0236;
  t.run({0316, 0x00, 0x11}, 1);
  EXPECT_EQ(hp75_pc(t.m), 0x1100);
  EXPECT_EQ(hp75_sp(t.m), 0x9002);
  EXPECT_EQ(t.ram_word(0x9000), ORG + 3);
  // The return is executed directly because run would set the PC back to ORG.
  EXPECT_EQ(capricorn_execute(t.m, 1), 0);
  EXPECT_EQ(hp75_pc(t.m), ORG + 3);
  EXPECT_EQ(hp75_sp(t.m), 0x9000);
}

// The target is the literal plus the AR pair, 1200 + 0010 = 1210. Unlike an indexed load, the call
// must not leave the sum in R2-R3. The ARP prefix is one more byte, so the return address is ORG +
// 4.
TEST(CapricornCalls, JsbIndexedAddsTheArPairAndLeavesR2) {
  machine_t t;
  set_pair(t.m, 030, 0x0010);
  set_pair(t.m, 2, 0x1111);
  t.run({030, 0306, 0x00, 0x12}, 2);
  EXPECT_EQ(hp75_pc(t.m), 0x1210);
  EXPECT_EQ(pair(t.m, 2), 0x1111);
  EXPECT_EQ(t.ram_word(0x9000), ORG + 4);
}

// The vector is read low byte first from ROM at 8. The PC is pushed as it stands, and SP moves by
// 2 only: status is not saved, so a handler that needs it must store it itself.
TEST(CapricornCalls, InterruptEntryPushesPcAndKeepsStatus) {
  machine_t t;
  t.m->rom[8] = 0x34;
  t.m->rom[9] = 0x12;
  hp75_set_pc(t.m, 0x2222);
  t.m->flags = CAP_CY | CAP_Z;
  capricorn_interrupt(t.m, 8);
  EXPECT_EQ(hp75_pc(t.m), 0x1234);
  EXPECT_EQ(t.ram_word(0x9000), 0x2222);
  EXPECT_EQ(hp75_sp(t.m), 0x9002);
  EXPECT_EQ(t.m->flags, CAP_CY | CAP_Z);
}

// R4-R5 are the PC, and one is added after the load, so code that jumps this way has to load its
// target minus one.
TEST(CapricornPc, LoadIntoR4IsFollowedByTheAdvance) {
  machine_t t;
  // DRP R4; LDM R4,=2000: continues at 2001 as the listing's GTO 2001 shows.
  t.run({0104, 0251, 0x00, 0x20}, 2);
  EXPECT_EQ(hp75_pc(t.m), 0x2001);
}

TEST(CapricornPc, SadThenPadRestoresPointersAndStatus) {
  // CY and DCM come back from different bytes: rows with one set and not the other.
  const uint8_t statuses[] = {0x00, 0xFF, 0x5A, 0xA5, 0x3C, CAP_CY, CAP_DCM, CAP_CY | CAP_OVF, CAP_DCM | CAP_OVF};
  for (uint8_t flags : statuses) {
    machine_t t;
    // The fields are set directly, without a DRP, so len_dr must be set to match: R47 ends its
    // group and covers one byte, hence 0.
    t.m->arp = 012;
    t.m->drp = 047;
    t.m->len_dr = 0;
    t.m->flags = flags;
    t.run({0232}, 1);
    EXPECT_EQ(hp75_sp(t.m), 0x9003);
    // Pointers and flags are overwritten between the save and the restore, each flag with its
    // complement, so a bit that is not restored cannot match by chance.
    t.m->arp = t.m->drp = 0;
    t.m->flags = (uint8_t)~flags;
    // The second run replaces the byte at ORG and restarts there, but SP still stands at 9003, so
    // the three saved bytes are popped.
    t.run({0237}, 1);
    EXPECT_EQ(t.m->arp, 012);
    EXPECT_EQ(t.m->drp, 047);
    EXPECT_EQ(t.m->len_dr, 0u);
    EXPECT_EQ(t.m->flags, flags);
    EXPECT_EQ(hp75_sp(t.m), 0x9000);
  }
}

// Executes random bytes to show that no instruction stream makes the executor crash; few results
// are compared.
TEST(CapricornFuzz, RandomBytesStayInsideTheMachine) {
  machine_t t;
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(75);
  std::vector<uint8_t> image(HP75_ROM_SIZE);
  for (uint8_t& b : image) b = (uint8_t)rng();
  memcpy(t.m->rom, image.data(), 0x6000);
  for (uint8_t& b : t.m->ram) b = (uint8_t)rng();
  t.m->ram_module = 1;
  hp75_map_banks(t.m);
  long executed = 0;
  while (executed < 10000000) {
    int code = capricorn_execute(t.m, 1000);
    // A batch counts in full even when it stops early. The loop therefore ends after 10,000 calls,
    // and the number of instructions executed may be lower than the total.
    executed += 1000;
    if (code == CAP_UNDEFINED || code == CAP_NOP1) hp75_set_pc(t.m, (uint16_t)(hp75_pc(t.m) + 1));
    // A stop moves execution to a random place with new pointers; otherwise an opcode that keeps
    // the PC on itself could hold the rest of the run in one spot.
    if (code != CAP_CONTINUE) {
      t.m->drp = (uint8_t)rng();
      t.m->arp = (uint8_t)rng();
      t.m->len_dr = rng() % 8;
      hp75_set_pc(t.m, (uint16_t)rng());
    }
  }
  EXPECT_LT(t.m->arp, 64);
  EXPECT_LT(t.m->drp, 64);
}

}  // namespace
