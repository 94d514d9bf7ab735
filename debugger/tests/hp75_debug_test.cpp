// The HP-75 debugger rows, the watch parser and the watch stops, on a
// synthetic system ROM.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/capricorn_asm.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "debugger/hp75_debug.h"

namespace {

// The word at address 0 gives the start address. The program loads R6 with 9000H, writes 41 to
// 8300 once, changes R22 to 42 and then jumps to itself. The loop never ends by itself, so a run
// ends at a stop or when its cycle budget is spent.
const char* const store_rom = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
      LDB R22,=41H
store: STBD R22,=8300H
      LDB R22,=42H
spin: JMP spin
)";

// Each test gets a new simulator with this ROM. The simulator belongs to the fixture, and m is
// taken from it, so m must not be used after TearDown.
struct hp75_fixture : testing::Test {
  sim_t* sim = nullptr;
  hp75_machine_t* m = nullptr;
  capricorn_program_t program;
  void SetUp() override {
    std::vector<uint8_t> image;
    ASSERT_TRUE(hp75_test_rom(store_rom, &image, &program));
    sim = hp75_test_sim(image);
    m = capricorn_machine(sim);
    ASSERT_TRUE(m && m->up);
  }
  void TearDown() override { sim_quit(sim); }
  // Returns the message whether the watch was taken or refused, so one comparison covers both
  // texts. A test that needs the verdict itself passes ok.
  std::string watch(const char* text, bool* ok = nullptr) {
    char message[160] = "";
    bool r = hp75_set_watch(sim, text, message, sizeof message);
    if (ok) *ok = r;
    return message;
  }
  // Runs until the simulator stops or the budget is spent.
  void run(int cycles = 200000) {
    sim_start(sim);
    sim_advance(sim, cycles);
  }
  // Both a simulator with no record and a record with no reason give an empty text, so a test can
  // compare with "" to show that nothing stopped the run.
  std::string stop_reason() {
    sim_recorder_t* rec = sim_recorder_get(sim);
    return rec && rec->stop_reason ? rec->stop_reason : "";
  }
};

// The rows run in order on one simulator and the accepted watches stay set, so their order
// matters. Four address ranges are held by the time A000 is tried: 8300-830F, BFFF, 8000-80FF and
// 9000-9001. A000 would be good RAM, but it is refused as the fifth. Register watches don't use up
// these places. Register numbers are octal, which is why R100 is past the last register, R77.
TEST_F(hp75_fixture, WatchTextsParseOrExplainTheRefusal) {
  const struct {
    const char* text;
    bool ok;
    const char* message;
  } rows[] = {
      {"R52", true, "Watching writes to R52-R57"},
      {"r40-R42", true, "Watching writes to R40-R42"},
      {"R40-42  ", true, "Watching writes to R40-R42"},
      {"R1", false, "Enter a hex address, a name or a register (R52), with +count or -last"},
      {"R77-R100", false, "Enter a hex address, a name or a register (R52), with +count or -last"},
      {"8300+16", true, "Watching writes to 8300-830F"},
      {"8300+0", false, "The count after + is decimal, 1 to 256"},
      {"8300+300", false, "The count after + is decimal, 1 to 256"},
      {"8300+257", false, "The count after + is decimal, 1 to 256"},
      {"8300-", false, "Enter the last address after -"},
      {"nowhere", false, "Enter a hex address, a name or a register (R52), with +count or -last"},
      {"7FFF", false, "Write watches are on installed RAM (8000 up)"},
      {"C000", false, "Write watches are on installed RAM (8000 up)"},
      {"8310-8300", false, "Write watches are on installed RAM (8000 up)"},
      {"  BFFFh", true, "Watching writes to BFFF"},
      {"8000+256", true, "Watching writes to 8000-80FF"},
      {"9000-9001", true, "Watching writes to 9000-9001"},
      {"A000", false, "4 address ranges are watched already: clear them first"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    bool ok = false;
    EXPECT_EQ(watch(r.text, &ok), r.message);
    EXPECT_EQ(ok, r.ok);
  }
  char list[200];
  ASSERT_TRUE(hp75_watch_list(sim, list, sizeof list));
  // Address ranges are listed in the order they were set. The registers follow in number order, so
  // R40-R42 comes before R52-R57 although R52 was watched first, and setting R40-R42 twice lists
  // it once.
  EXPECT_STREQ(list, "8300-830F, BFFF, 8000-80FF, 9000-9001, R40-R42, R52-R57");
  hp75_clear_watches(sim);
  ASSERT_TRUE(hp75_watch_list(sim, list, sizeof list));
  EXPECT_STREQ(list, "none");
}

// Without the module RAM ends at BFFF, and C000 is refused as in the table above. With it C000 can
// be watched, while E000 is still outside. The banks are mapped again after the field changes and
// before RAM is asked about.
TEST_F(hp75_fixture, TheMemoryModuleMovesTheEndOfInstalledRam) {
  EXPECT_FALSE(hp75_installed_ram(sim, 0xC000));
  EXPECT_TRUE(hp75_installed_ram(sim, 0xBFFF));
  m->ram_module = 1;
  hp75_map_banks(m);
  EXPECT_TRUE(hp75_installed_ram(sim, 0xC000));
  EXPECT_EQ(watch("C000"), "Watching writes to C000");
  EXPECT_FALSE(hp75_installed_ram(sim, 0xE000));
}

TEST_F(hp75_fixture, AWatchedWriteStopsWithTheInstructionThatMadeIt) {
  EXPECT_EQ(watch("8300"), "Watching writes to 8300");
  run();
  EXPECT_FALSE(sim_running(sim));
  std::string reason = stop_reason();
  // The head is compared with ASSERT because substr throws when its start is past the end of the
  // text. After this check the rest of the reason starts with the instruction's address in hex.
  const std::string head = "Wrote 41 to 8300, by the instruction at ";
  ASSERT_EQ(reason.substr(0, head.size()), head) << reason;
  uint32_t at = (uint32_t)strtoul(reason.substr(head.size()).c_str(), nullptr, 16);
  uint32_t store = program.labels.at("store");
  EXPECT_GE(at, store);
  EXPECT_LT(at, store + 6);
  // The byte is already in memory at the stop: the watch reports a write that was made and does
  // not hold it back.
  EXPECT_EQ(hp75_byte(m, 0x8300), 0x41);
}

// A hit noted between instructions (while an interrupt was entered) is
// reported before the next instruction runs.
TEST_F(hp75_fixture, AHitOutsideAnInstructionNamesTheInterrupt) {
  watch("9000");
  // The hit is put in by hand, since the program itself never writes to 9000. The watch on 9000 is
  // set first, so the address noted here is a watched one.
  m->watch_hit = true;
  m->watch_hit_address = 0x9000;
  m->watch_hit_byte = 0x55;
  run();
  EXPECT_FALSE(sim_running(sim));
  EXPECT_EQ(stop_reason(), "Wrote 55 to 9000, as an interrupt was taken");
  // Reporting the hit also clears it, so the same write is not reported a second time.
  EXPECT_FALSE(m->watch_hit);
}

TEST_F(hp75_fixture, AWatchedRegisterStopsWithItsNewValue) {
  EXPECT_EQ(watch("R22-R22"), "Watching writes to R22-R22");
  run();
  EXPECT_FALSE(sim_running(sim));
  // The program gives R22 the value 41 and later 42, so 41 in the text shows that the run stopped
  // at the first change. The length 41 is decimal and counts the characters up to the address; it
  // has nothing to do with the register value.
  EXPECT_EQ(stop_reason().substr(0, 41), "Changed R22 to 41, by the instruction at ") << stop_reason();
}

TEST_F(hp75_fixture, WatchesStayQuietWhileBreakpointsAreSwitchedOff) {
  watch("8300");
  sim_breakpoints_enable(sim, false);
  // These cycles are enough for the program to reach its store, as the byte at 8300 shows below.
  // The watch therefore had a write to stop at and stayed quiet.
  run(20000);
  EXPECT_TRUE(sim_running(sim));
  EXPECT_EQ(hp75_byte(m, 0x8300), 0x41);
  EXPECT_EQ(stop_reason(), "");
}

TEST_F(hp75_fixture, MemoryRowsShowBytesTextNamesOrWhyNot) {
  char row[256];
  // A row covers 16 bytes and starts at a multiple of 16, so asking for FF85 gives the row of
  // FF80, and 831F further down gives 8310.
  ASSERT_TRUE(hp75_memory_row(sim, 0xFF85, row, sizeof row));
  EXPECT_STREQ(row, "FF80     I/O, not read here: timer and comparator");
  ASSERT_TRUE(hp75_memory_row(sim, 0xFF20, row, sizeof row));
  EXPECT_STREQ(row, "FF20     I/O, not read here");
  ASSERT_TRUE(hp75_memory_row(sim, 0xFF00, row, sizeof row));
  EXPECT_STREQ(row, "FF00     I/O, not read here: global interrupt enable (FF00) / disable (FF01)");
  // The text column drops the top bit before it picks a character: C1 becomes 41 and shows as A.
  // Codes that can't be printed, such as 7F, 01 and 00, show as dots, and the 20 at the end is a
  // real space.
  const uint8_t text[16] = {'H', 'P', '-', '7', '5', 0x7F, 0x01, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0x20};
  for (int i = 0; i < 16; i++) hp75_debug_write(m, (uint16_t)(0x8310 + i), text[i]);
  ASSERT_TRUE(hp75_memory_row(sim, 0x831F, row, sizeof row));
  EXPECT_STREQ(row, "8310     48 50 2D 37 35 7F 01 C1  00 00 00 00 00 00 00 20  HP-75..A....... ");
  ASSERT_TRUE(hp75_memory_row(sim, 0xC000, row, sizeof row));
  EXPECT_STREQ(row, "C000     -- -- -- -- -- -- -- --  -- -- -- -- -- -- -- --  (nothing here)");
  // This comes last because with the machine down even a row of good RAM shows only the message
  // about the ROMs.
  m->up = false;
  ASSERT_TRUE(hp75_memory_row(sim, 0x8000, row, sizeof row));
  EXPECT_STREQ(row, "8000  ROMs missing");
}

TEST_F(hp75_fixture, WritingBytesNeedsAStoppedMachineAndRoomBelowTheRamEnd) {
  sim_stop(sim);
  EXPECT_FALSE(hp75_write_bytes(sim, 0xBFFE, "12 34,56"));
  // Three bytes from BFFE would end at C000, past the RAM. BFFE does not become 12, so a text that
  // doesn't fit is refused as a whole and no part of it is written. From BFFD the same three bytes
  // end exactly at BFFF and are taken.
  EXPECT_EQ(hp75_byte(m, 0xBFFE), 0x20);
  EXPECT_TRUE(hp75_write_bytes(sim, 0xBFFD, "12 34,56"));
  EXPECT_EQ(hp75_byte(m, 0xBFFD), 0x12);
  EXPECT_EQ(hp75_byte(m, 0xBFFF), 0x56);
  EXPECT_FALSE(hp75_write_bytes(sim, 0x7FFF, "12"));
  EXPECT_FALSE(hp75_write_bytes(sim, 0x8000, "100"));
  EXPECT_FALSE(hp75_write_bytes(sim, 0x8000, "1G"));
  EXPECT_FALSE(hp75_write_bytes(sim, 0x8000, ""));
  std::string many;
  // There is plenty of room for 65 bytes at 8000, so it is the number of bytes in one text that is
  // refused here.
  for (int i = 0; i < 65; i++) many += "01 ";
  EXPECT_FALSE(hp75_write_bytes(sim, 0x8000, many.c_str()));
  sim_start(sim);
  EXPECT_FALSE(hp75_write_bytes(sim, 0x8000, "12"));
}

TEST_F(hp75_fixture, CpuRowsFollowTheMachine) {
  for (int i = 0; i < 64; i++) m->r[i] = (uint8_t)i;
  m->r[0] = 052;          // R* stands for R52
  m->arp = 1;             // R*
  m->drp = 076;           // two bytes to the end of its group
  m->flags = 0x8C;        // MSB CY Z
  m->e = 0xA;
  m->rom_slot = 0;
  m->interrupts = 0;
  m->light_sleep = 1;
  // This must come after the loop that fills the registers, because the PC lives in R4 and R5, low
  // byte first. 6123 puts 23 in R4 and 61 in R5, as the first row shows.
  hp75_set_pc(m, 0x6123);
  std::vector<std::pair<std::string, std::string>> rows;
  ASSERT_TRUE(hp75_cpu_rows(sim, [](void* d, const char* l, const char* v) {
    ((std::vector<std::pair<std::string, std::string>>*)d)->emplace_back(l, v);
  }, &rows));
  // Eight rows of eight registers come first, then nine rows for the PC, SP, ARP, DRP, E, flags,
  // ROM slot, interrupts and sleep. The checks below rely on these positions.
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows[0], std::make_pair(std::string("R00"), std::string("2A 01 02 03 23 61 06 07")));
  EXPECT_EQ(rows[7].first, "R70");
  EXPECT_EQ(rows[8], std::make_pair(std::string("PC (R4)"), std::string("46:6123")));
  EXPECT_EQ(rows[9].second, "0706");
  // With ARP at 1 the register number is read from R0. It holds octal 52, which is 2A in hex, and
  // the row lists the bytes from R52 to the end of its group at R57.
  EXPECT_EQ(rows[10], std::make_pair(std::string("ARP"), std::string("R* = R52  (2A 2B 2C 2D 2E 2F)")));
  EXPECT_EQ(rows[11], std::make_pair(std::string("DRP"), std::string("R76  (3E 3F)")));
  EXPECT_EQ(rows[12].second, "A");
  EXPECT_EQ(rows[13], std::make_pair(std::string("Flags"), std::string("8C  MSB CY Z")));
  EXPECT_EQ(rows[14], std::make_pair(std::string("ROM slot"), std::string("46  (system ROM 3)")));
  EXPECT_EQ(rows[15].second, "disabled");
  EXPECT_EQ(rows[16].second, "light sleep (waits for a key or the timer)");
  // The selected ROM shows in two rows: the slot row and the prefix of the PC, which changes from
  // 46 to 4E while the address stays the same.
  m->rom_slot = HP75_PAGE_MEL;
  rows.clear();
  hp75_cpu_rows(sim, [](void* d, const char* l, const char* v) {
    ((std::vector<std::pair<std::string, std::string>>*)d)->emplace_back(l, v);
  }, &rows);
  EXPECT_EQ(rows[14].second, "4E  (system ROM 4)");
  EXPECT_EQ(rows[8].second, "4E:6123");
}

TEST_F(hp75_fixture, ReturnStackRowsStopBelowRam) {
  m->r[6] = 0x06;  // SP 8006: three entries at 8004, 8002, 8000
  m->r[7] = 0x80;
  // The bytes 10 to 15 make three words with the low byte first, so 14 and 15 at 8004 read as
  // 1514. The rows go down from SP two bytes at a time, and the next one would be at 7FFE, below
  // RAM, so the list ends after three.
  for (int i = 0; i < 6; i++) hp75_debug_write(m, (uint16_t)(0x8000 + i), (uint8_t)(0x10 + i));
  std::vector<std::string> rows;
  ASSERT_TRUE(hp75_return_stack_rows(sim, [](void* d, int row, const char* a, const char* v) {
    ((std::vector<std::string>*)d)->push_back(std::to_string(row) + " " + a + " " + v);
  }, &rows));
  EXPECT_EQ(rows, (std::vector<std::string>{"0 8004 1514", "1 8002 1312", "2 8000 1110"}));
}

TEST_F(hp75_fixture, CodeRowsAddTheReturnAddressOfARtnAtPc) {
  hp75_debug_write(m, 0x8400, 0236);  // RTN
  hp75_set_pc(m, 0x8400);
  m->r[6] = 0x02;  // SP 8802, return address 1234 at 8800
  m->r[7] = 0x88;
  hp75_debug_write(m, 0x8800, 0x34);
  hp75_debug_write(m, 0x8801, 0x12);
  hp75_code_row_t rows[2];
  ASSERT_EQ(hp75_code_rows(sim, 0x8400, rows, 2), 2);
  EXPECT_STREQ(rows[0].bytes, "9E");
  EXPECT_EQ(std::string(rows[0].text).substr(0, 3), "RTN");
  EXPECT_NE(std::string(rows[0].text).find("  -> 1234"), std::string::npos) << rows[0].text;
  EXPECT_EQ(rows[1].address, 0x8401);
  // Only the row at the PC gets the arrow, because the stack tells where a return goes only for
  // the instruction about to run.
  EXPECT_EQ(std::string(rows[1].text).find("->"), std::string::npos);
}

TEST_F(hp75_fixture, AddressesParseAsHexOrNames) {
  uint16_t a = 0;
  // A closing H, spaces at the end and small letters are accepted. A space between digits, an
  // empty text and a value over FFFF are refused.
  EXPECT_TRUE(hp75_parse_address(sim, "8300H ", &a));
  EXPECT_EQ(a, 0x8300);
  EXPECT_TRUE(hp75_parse_address(sim, "ffff", &a));
  EXPECT_EQ(a, 0xFFFF);
  EXPECT_FALSE(hp75_parse_address(sim, "10000", &a));
  EXPECT_FALSE(hp75_parse_address(sim, "83 00", &a));
  EXPECT_FALSE(hp75_parse_address(sim, "", &a));
  char text[16];
  hp75_address_text(sim, 0x5FFF, text, sizeof text);
  EXPECT_STREQ(text, "5FFF");
  hp75_address_text(sim, 0x8000, text, sizeof text);
  EXPECT_STREQ(text, "8000");
}

}  // namespace
