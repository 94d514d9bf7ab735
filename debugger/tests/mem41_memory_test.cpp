// HP-41 memory writes, the main-memory map, the X-Memory directory with its
// checksum repair, and the memory reports, on an HP-41 test machine with
// registers 0-255.
#include <gtest/gtest.h>

#include <string>

#include "core/sim/sim.h"
#include "debugger/mem41_memory.h"
#include "debugger/testsupport/report_machine.h"

namespace {

// Each test gets its own fixture and so a fresh machine; t points into m, so it must not outlive
// the fixture.
struct Mem41Memory : ::testing::Test {
  report_machine_t m{"coconut", "41CX", "41cx", 256};
  const debug_target_t* t = &m.target;

  // Curtain 0F0, .END. 0E0, a key assignment at 0C0 and a TIME buffer of two
  // registers at 0C1; free from 0C3.
  void main_memory() {
    // Register 13 packs three-digit addresses: the low three digits 0E0 are the .END., the three
    // above them 0F0 the curtain.
    m.set_ram(13, 0x0F2000000F00E0ull);
    m.set_ram(0xC0, 0xF0000000000001ull);
    // The top byte AA is the buffer ID and the next byte, 02, its length in registers including
    // this one. The buffer therefore covers 0C1 and 0C2, and the free registers start at 0C1 + 2 =
    // 0C3.
    m.set_ram(0xC1, 0xAA020000000000ull);
    m.set_ram(0xC2, 0x12345ull);
    m.set_ram(0xE0, 0xC0000000000000ull);
  }
  // One program file "PRG" of five bytes from register 191 down; its
  // checksum byte (the fifth) is 0B where the bytes before it add to 0A.
  void xmem_file() {
    // The name fills the register from the top byte down: 50 52 47 is "PRG".
    m.set_ram(191, 0x50524700000000ull);
    // The top digit is the file type 1 and the low three digits the size of one register. The 004
    // above the size counts the program bytes; with the checksum byte they make the five bytes
    // reported.
    m.set_ram(190, 0x10000000004001ull);
    m.set_ram(189, 0x010203040B0000ull);
  }
};

TEST_F(Mem41Memory, AlphaIsWrittenRightAlignedAndReadsBack) {
  m.set_ram(8, 0xFFFFFFFF414243ull);  // bytes above the ALPHA positions stay
  m.set_ram(7, 0x44454647484950ull);
  ASSERT_EQ(mem41_write_alpha(t, "ABC"), MEM41_OK);
  // The last character always ends in the lowest byte of register 5, so a short text leaves
  // registers 6 and 7 zero and clears the three ALPHA bytes of register 8.
  EXPECT_EQ(m.ram(5), 0x414243ull);
  EXPECT_EQ(m.ram(6), 0u);
  EXPECT_EQ(m.ram(7), 0u);
  EXPECT_EQ(m.ram(8), 0xFFFFFFFF000000ull);
  char alpha[MEM41_ALPHA_MAX + 1];
  ASSERT_EQ(mem41_read_alpha(t, alpha), MEM41_OK);
  EXPECT_STREQ(alpha, "ABC");

  ASSERT_EQ(mem41_write_alpha(t, "ABCDEFGHIJKLMNOPQRSTUVWX"), MEM41_OK);  // all 24
  // The 24 characters split as 3 + 7 + 7 + 7: A-C in the low bytes of register 8, D-J in 7, K-Q in
  // 6 and R-X in 5.
  EXPECT_EQ(m.ram(8), 0xFFFFFFFF414243ull);
  EXPECT_EQ(m.ram(5), 0x52535455565758ull);
  // A 25th character has no position, so the text is refused rather than cut.
  EXPECT_EQ(mem41_write_alpha(t, "ABCDEFGHIJKLMNOPQRSTUVWXY"), MEM41_UNREPRESENTABLE);
}

TEST_F(Mem41Memory, AFailedAlphaWritePutsBackTheRegistersWritten) {
  m.set_ram(5, 0x11ull);
  m.set_ram(6, 0x22ull);
  m.set_ram(7, 0x33ull);
  m.set_ram(8, 0x44ull);
  m.guard_writes();
  m.failing = {7};  // registers 5 and 6 are written first
  // Eleven characters put "O WORLD" in register 5 and "HELL" in 6; the failure comes at register
  // 7, which would only have been cleared. The caller must see either the whole new text or the
  // old registers.
  EXPECT_EQ(mem41_write_alpha(t, "HELLO WORLD"), MEM41_CORRUPT);
  m.failing.clear();
  EXPECT_EQ(m.ram(5), 0x11ull);
  EXPECT_EQ(m.ram(6), 0x22ull);
  EXPECT_EQ(m.ram(7), 0x33ull);
  EXPECT_EQ(m.ram(8), 0x44ull);
}

TEST_F(Mem41Memory, FlagAndRegisterWrites) {
  m.guard_writes();
  m.set_ram(14, 1ull << 55);  // flag 0 set
  m.failing = {14};           // a write would fail: setting a set flag writes nothing
  EXPECT_EQ(mem41_write_flag(t, 0, true), MEM41_OK);
  // Flag 1 is clear, so here a write is needed and the failure shows.
  EXPECT_EQ(mem41_write_flag(t, 1, true), MEM41_CORRUPT);
  m.failing.clear();
  EXPECT_EQ(mem41_write_flag(t, 55, true), MEM41_OK);
  EXPECT_EQ(mem41_write_flag(t, 0, false), MEM41_OK);
  // Flag n is bit 55 - n: flag 55 set bit 0, and clearing flag 0 removed bit 55, leaving just 1.
  EXPECT_EQ(m.ram(14), 1ull);
  EXPECT_EQ(mem41_write_flag(t, 56, true), MEM41_OUT_OF_RANGE);

  EXPECT_EQ(mem41_write_register(t, 0x20, 0xFFFFFFFFFFFFFFull), MEM41_OK);
  // A register has 56 bits, so 2^56 is the first value too large. The read below still finds the
  // earlier value, so a refused write changes nothing.
  EXPECT_EQ(mem41_write_register(t, 0x20, 0x100000000000000ull), MEM41_UNREPRESENTABLE);
  EXPECT_STREQ(mem41_status_text(MEM41_UNREPRESENTABLE), "value not representable");
  uint64_t v = 0;
  EXPECT_EQ(mem41_read_register(t, 0x20, &v), MEM41_OK);
  EXPECT_EQ(v, 0xFFFFFFFFFFFFFFull);
  EXPECT_EQ(mem41_read_register(t, 0x3FF, &v), MEM41_OUT_OF_RANGE);  // not installed
  EXPECT_EQ(mem41_write_register(t, 0x3FF, 1), MEM41_OUT_OF_RANGE);
  // 9 is neither answer, so a call that left the variable alone would be noticed.
  uint8_t present = 9;
  // Asking about a missing register is no error: 0x100, the first one past the 256 installed,
  // gives MEM41_OK with 0, where a read would give MEM41_OUT_OF_RANGE.
  EXPECT_EQ(mem41_register_present(t, 0x100, &present), MEM41_OK);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(mem41_register_present(t, 0xFF, &present), MEM41_OK);
  EXPECT_EQ(present, 1);
  int size = 0;
  EXPECT_EQ(mem41_ram_size(m.sim, &size), MEM41_OK);
  EXPECT_EQ(size, sim_get_max_ram(m.sim));

  report_machine_t voyager("voyager", "15C", "15c", 64);
  EXPECT_EQ(mem41_write_register(&voyager.target, 1, 1), MEM41_NOT_SUPPORTED);
  EXPECT_EQ(mem41_write_alpha(&voyager.target, "A"), MEM41_NOT_SUPPORTED);
}

TEST_F(Mem41Memory, TheRamMapFollowsTheCurtainAndTheBuffers) {
  main_memory();
  mem41_ram_map_t map;
  ASSERT_TRUE(mem41_ram_map(t, &map));
  // main_end is exclusive: the last installed register is 0FF.
  EXPECT_EQ(map.main_end, 256u);
  EXPECT_TRUE(map.pointers_sane);
  EXPECT_TRUE(map.buffers_sane);
  EXPECT_EQ(map.first_free, 0xC3u);
  // A block's length is stored at its first register.
  EXPECT_EQ(map.block_length[0xC0], 1u);
  EXPECT_EQ(map.block_length[0xC1], 2u);
  // The entries sit on both sides of the region borders, such as 0DF free against 0E0 program, and
  // 0EF program against the curtain's 0F0 data.
  const struct {
    int reg, kind;
  } kinds[] = {{0, MEM41_KIND_STATUS},       {15, MEM41_KIND_STATUS},  {16, MEM41_KIND_UNKNOWN},
               {32, MEM41_KIND_IR_MEMORY},   {64, MEM41_KIND_X_FUNCTIONS}, {0xC2, MEM41_KIND_BUFFER},
               {0xC3, MEM41_KIND_FREE},      {0xDF, MEM41_KIND_FREE},  {0xE0, MEM41_KIND_PROGRAM},
               {0xEF, MEM41_KIND_PROGRAM},   {0xF0, MEM41_KIND_DATA},  {0xFF, MEM41_KIND_DATA},
               {0x100, MEM41_KIND_UNKNOWN}};
  for (const auto& k : kinds) EXPECT_EQ(map.kind[k.reg], k.kind) << k.reg;

  // A buffer of length 0: the buffer layout is unknown, its registers of no kind.
  m.set_ram(0xC1, 0xAA000000000000ull);
  ASSERT_TRUE(mem41_ram_map(t, &map));
  EXPECT_TRUE(map.pointers_sane);
  EXPECT_FALSE(map.buffers_sane);
  EXPECT_EQ(map.kind[0xC1], MEM41_KIND_UNKNOWN);
  // The program and data areas depend on the pointers of register 13 alone, so they keep their
  // kinds when the buffers can't be followed.
  EXPECT_EQ(map.kind[0xE0], MEM41_KIND_PROGRAM);
  std::string report(4096, '\0');
  mem41_ram_blocks_report(t, true, report.data(), report.size());
  EXPECT_NE(report.find("Unknown buffer/free layout: invalid buffer length or boundary.\r\n"), std::string::npos);

  // The .END. above the curtain: no layout at all.
  m.set_ram(13, 0x0E00F0ull);
  // The call still succeeds with unusable pointers; callers have to look at pointers_sane before
  // they trust the layout. first_free then falls back to 192, the start of main memory.
  ASSERT_TRUE(mem41_ram_map(t, &map));
  EXPECT_FALSE(map.pointers_sane);
  EXPECT_EQ(map.first_free, 192u);
  EXPECT_EQ(map.kind[0xF0], MEM41_KIND_UNKNOWN);
}

TEST_F(Mem41Memory, AChecksumMismatchIsListedRepairedAndThenOk) {
  xmem_file();
  mem41_xmem_file_t files[2];
  int count = 0;
  ASSERT_EQ(mem41_list_xmem(t, files, 2, &count), MEM41_OK);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(files[0].name, "PRG");
  EXPECT_EQ(files[0].type, 1u);
  EXPECT_EQ(files[0].bytes, 5u);
  // 01 + 02 + 03 + 04 = 0A, while the file holds 0B. Bytes of a register count from the low end,
  // which makes the checksum byte number 2.
  EXPECT_EQ(files[0].computed, 0x0Au);
  EXPECT_EQ(files[0].stored, 0x0Bu);
  EXPECT_EQ(files[0].checksum_register, 189u);
  EXPECT_EQ(files[0].checksum_byte, 2u);
  EXPECT_EQ(files[0].region_mask, 1u << 4);
  // With room for no entries, the one file found is reported as too many instead of being dropped
  // silently.
  EXPECT_EQ(mem41_list_xmem(t, files, 0, &count), MEM41_TOO_MANY);

  char text[1024];
  ASSERT_EQ(mem41_flags_report(t, text, sizeof text), MEM41_OK);
  EXPECT_STREQ(text,
               "HP-41 memory report\r\nFlags set:\r\nALPHA: \"\"\r\n"
               "X-Memory 0bf: PRG     P 1 regs, checksum 0a=0b MISMATCH\r\n");
  EXPECT_EQ(mem41_repair_xmem_checksum(t, 190), MEM41_OUT_OF_RANGE);  // no file starts there
  ASSERT_EQ(mem41_repair_xmem_checksum(t, 191), MEM41_OK);
  // Only the checksum byte changes; the program bytes and the two unused bytes after it stay.
  EXPECT_EQ(m.ram(189), 0x010203040A0000ull);
  ASSERT_EQ(mem41_flags_report(t, text, sizeof text), MEM41_OK);
  EXPECT_NE(std::string(text).find("checksum 0a=0a ok\r\n"), std::string::npos);
  EXPECT_EQ(mem41_flags_report(t, text, 20), MEM41_TOO_MANY);
  // A report that doesn't fit is cut but still terminated: 19 characters and the NUL fill the 20
  // bytes.
  EXPECT_EQ(strlen(text), 19u);
}

TEST_F(Mem41Memory, TheRamBlocksReport) {
  main_memory();
  xmem_file();
  m.set_ram(3, 0x10000000414243ull);
  m.set_ram(46, 0x40ull);
  // With no buffer the call just measures. The length it returns leaves out the terminating NUL,
  // hence need + 1 below and the resize before the comparison.
  size_t need = mem41_ram_blocks_report(t, true, nullptr, 0);
  std::string text(need + 1, '\0');
  EXPECT_EQ(mem41_ram_blocks_report(t, true, text.data(), text.size()), need);
  text.resize(need);
  // The sections run from the highest address down. Shown are 0E0, three buffer registers, three
  // of the file, 02E and all 16 status registers, which stay even when zero: 24 in all, so 256 -
  // 24 = 232 are hidden.
  EXPECT_EQ(text,
            "HP-41 RAM blocks (zero registers hidden; Status retained)\r\n"
            "Curtains: Data=0F0 END=0E0; installed main RAM=0C0..0FF\r\n"
            "First free register after buffers: 0C3\r\n"
            "\r\n[Data 0F0..0FF]\r\n"
            "\r\n[PRGM 0E0..0EF]\r\n"
            "0E0: C0000000000000\r\n"
            "\r\n[Free Registers 0C3..0DF]\r\n"
            "\r\n[Buffer 0C0..0C2]\r\n"
            "0C2: 00000000012345\r\n"
            "0C1: AA020000000000 (buffer ID AA: TIME; 2 regs)\r\n"
            "0C0: F0000000000001 (Key assignment)\r\n"
            "\r\n[X-Functions 040..0BF]\r\n"
            "0BF: 50524700000000 (X-Memory file PRG; type 1; 1 regs)\r\n"
            "0BE: 10000000004001\r\n"
            "0BD: 010203040B0000 (checksum 0A=0B MISMATCH)\r\n"
            "\r\n[Unknown 030..03F]\r\n"
            "\r\n[IR-Memory 020..02F]\r\n"
            "IR RAM: enabled\r\n"
            "02E: 00000000000040\r\n"
            "\r\n[Unknown 010..01F]\r\n"
            "\r\n[Status 000..00F]\r\n"
            "00F: 00000000000000 (e)\r\n00E: 00000000000000 (d)\r\n00D: 0F2000000F00E0 (c)\r\n"
            "00C: 00000000000000 (b)\r\n00B: 00000000000000 (a)\r\n00A: 00000000000000 (R)\r\n"
            "009: 00000000000000 (Q)\r\n008: 00000000000000 (P)\r\n007: 00000000000000 (O)\r\n"
            "006: 00000000000000 (N)\r\n005: 00000000000000 (M)\r\n004: 00000000000000 (L)\r\n"
            "003: 10000000414243 (X)\r\n002: 00000000000000 (Y)\r\n001: 00000000000000 (Z)\r\n"
            "000: 00000000000000 (T)\r\n"
            "\r\n232 zero registers hidden.\r\n");
}

TEST_F(Mem41Memory, RamBlocksOfAnotherCalculatorSayWhy) {
  report_machine_t voyager("voyager", "15C", "15c", 64);
  char text[128];
  // The reason is written as the report itself, so a caller that merely displays the text needs no
  // separate error path.
  mem41_ram_blocks_report(&voyager.target, false, text, sizeof text);
  EXPECT_STREQ(text, "RAM block reports apply to HP-41 (Coconut) models.\r\n");
}

}  // namespace
