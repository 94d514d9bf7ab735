// The Nut RAM Editor's memory map as text, its note store, and the value
// parsers and writes of registers and module rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/sim/sim.h"
#include "debugger/memmap.h"
#include "debugger/memmap_notes.h"
#include "debugger/testsupport/report_machine.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/testsupport/mod_builder.h"

namespace {

TEST(MemmapNotes, RegisterNamesGoFirstAndNotesOccurOnce) {
  auto map = std::make_unique<memmap_store_t>();
  memmap_clear(map.get());
  // Notes are kept only for registers marked present, so this has to come before the first note.
  map->present[5] = 1;
  memmap_add_note(map.get(), 5, "SIZE");
  memmap_add_note(map.get(), 5, "R05");
  // R05 was added second yet leads, because a register name is put in front of the notes already
  // there.
  EXPECT_STREQ(map->note[5], "R05, SIZE");
  memmap_add_note(map.get(), 5, "SIZE");
  memmap_add_note(map.get(), 5, "IZE");  // not a whole item
  // The repeated SIZE is dropped. IZE is kept although it occurs inside SIZE, since whole items
  // between the separators are compared.
  EXPECT_STREQ(map->note[5], "R05, SIZE, IZE");
  memmap_add_note(map.get(), 6, "absent");  // not present: nothing
  EXPECT_STREQ(map->note[6], "");
  std::string longer(300, 'x');
  memmap_add_note(map.get(), 5, longer.c_str());
  // An overlong note is cut at MEMMAP_NOTE_MAX characters and stays terminated.
  EXPECT_EQ(strlen(map->note[5]), (size_t)MEMMAP_NOTE_MAX);
}

TEST(MemmapNotes, RegionsAreFirstComeFirstServedAndEndAt64) {
  auto map = std::make_unique<memmap_store_t>();
  memmap_clear(map.get());
  for (int n = 0; n < 200; n++) map->present[n] = 1;
  // The return value is the index of the new region, which is also what its registers hold in
  // region[].
  EXPECT_EQ(memmap_set_region(map.get(), 10, 19, "A", 1), 0);
  EXPECT_EQ(memmap_set_region(map.get(), 15, 24, "B", 0), 1);  // takes only 20-24
  EXPECT_EQ(map->region[15], 0);
  EXPECT_EQ(map->region[20], 1);
  // Registers 10-14 all belong to region 0 already. A region that would own nothing uses up no
  // index, so the count stays 2.
  EXPECT_EQ(memmap_set_region(map.get(), 10, 14, "C", 0), -1);  // nothing left to take
  EXPECT_EQ(map->region_count, 2);
  // Indices 2 to 63 go to the single registers 102 to 163, all present and unclaimed, which fills
  // the table of 64.
  for (int k = 2; k < 64; k++) EXPECT_EQ(memmap_set_region(map.get(), 100 + k, 100 + k, "R", 0), k);
  EXPECT_EQ(memmap_set_region(map.get(), 30, 31, "65th", 0), -1);
  // -1 marks a register without a region; the refused 65th leaves its registers that way.
  EXPECT_EQ(map->region[30], -1);
  EXPECT_EQ(map->region[31], -1);
}

TEST(MemmapParse, RegisterAndRowTexts) {
  uint64_t v = 0;
  char message[200];
  EXPECT_TRUE(memmap_parse_register("01 23 45 67 89 AB CD", &v, message, sizeof message));
  EXPECT_EQ(v, 0x0123456789ABCDull);
  EXPECT_TRUE(memmap_parse_register("0123456789abcd", &v, message, sizeof message));
  // Thirteen digits: a short value is refused, not padded with a leading zero.
  EXPECT_FALSE(memmap_parse_register("01 23 45 67 89 AB C", &v, message, sizeof message));
  EXPECT_STREQ(message, "A register holds exactly 14 hexadecimal digits (7 bytes), such as 01 23 45 67 89 AB CD.");
  EXPECT_FALSE(memmap_parse_register("01 23 45 67 89 AB CG", &v, message, sizeof message));
  EXPECT_STREQ(message, "Use hexadecimal digits 0-9 and A-F only.");
  // The formatter gives the spaced form that the parser accepts, so a shown value can be edited
  // and entered again.
  EXPECT_EQ(memmap_register_bytes(0x0123456789ABCDull), "01 23 45 67 89 AB CD");

  uint16_t w[8];
  EXPECT_TRUE(memmap_parse_row("000 3FF 1A2 0C4 000 000 000 000", w, message, sizeof message));
  EXPECT_EQ(w[1], 0x3FF);
  EXPECT_EQ(w[3], 0x0C4);
  // Without separators the 24 digits are cut into threes, so each word needs its leading zeros
  // here.
  EXPECT_TRUE(memmap_parse_row("0003FF1A20C4000000000001", w, message, sizeof message));
  EXPECT_EQ(w[7], 1);
  // With separators, spaces or tabs, a word may be shorter than three digits: C4 is read as 0C4.
  // The formatter below pads it again.
  EXPECT_TRUE(memmap_parse_row("0 3FF\t1A2 C4 0 0 0 0", w, message, sizeof message));
  EXPECT_EQ(w[3], 0xC4);
  EXPECT_EQ(memmap_row_words(w), "000 3FF 1A2 0C4 000 000 000 000");
  const char* row_message =
      "A row holds exactly 8 words of 3 hexadecimal digits each, such as 000 3FF 1A2 0C4 000 000 000 000.";
  // In order: a word of 11 bits, seven words, nine words, a word of four digits, 23 digits without
  // separators and a letter that isn't hexadecimal. Each problem has to produce its own message,
  // as the editor shows it to the user.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"000 3FF 400 000 000 000 000 000", "A word is 10 bits: 000 to 3FF."},
      {"000 3FF 1A2 0C4 000 000 000", row_message},
      {"000 3FF 1A2 0C4 000 000 000 000 000", row_message},
      {"0000 3FF 1A2 0C4 000 000 000 000", row_message},
      {"0003FF1A20C400000000000", row_message},
      {"000 3FF 1A2 0C4 000 000 000 00X", "Use hexadecimal digits 0-9 and A-F only."},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(memmap_parse_row(b.text, w, message, sizeof message)) << b.text;
    EXPECT_STREQ(message, b.message) << b.text;
  }
}

// An HP-41 with SIZE 004: four data registers at 0FC-0FF, a program from 0E0.
TEST(MemmapHp41, SectionsNotesAndFoldedRuns) {
  report_machine_t m("coconut", "41CX", "41cx", 256);
  m.set_named("awake", 0);
  // From the top: the statistics registers start at 0FC, the curtain is 0FC and the .END. 0E0. As
  // both of the first two name R00, the Σ notes below begin at R00.
  m.set_ram(13, (0x0FCull << 44) | (0x0FCull << 12) | 0x0E0);
  m.set_ram(0xC0, 0xF0000000000001ull);
  m.set_ram(0xE0, 0xC0000000000000ull);
  m.set_ram(0xFC, 0x01250000000001ull);
  m.set_ram(3, 0x01500000000000ull);
  m.display = "1.5000";
  // Each line is tab-separated: depth, kind, address, contents and note. G opens a section, R is a
  // register, and E stands for a run of empty registers whose own lines follow one level deeper.
  // Thus 0FF-0FD fold into one E line, while 0FC holds a number and stays at depth 1.
  std::string text = memmap_text(&m.target);
  // The top of the map, the buffers and the status page.
  EXPECT_EQ(text.substr(0, text.find("1\tE\t-\t-\t27 empty registers")),
            "0\tG\t-\t-\tData (0FF\xE2\x80\x93" "0FC)\n"
            "1\tE\t-\t-\t3 empty registers (0FF\xE2\x80\x93" "0FD)\n"
            "2\tR\t0FF\t00 00 00 00 00 00 00\tR03, \xCE\xA3y\xC2\xB2\n"
            "2\tR\t0FE\t00 00 00 00 00 00 00\tR02, \xCE\xA3y\n"
            "2\tR\t0FD\t00 00 00 00 00 00 00\tR01, \xCE\xA3x\xC2\xB2\n"
            "1\tR\t0FC\t01 25 00 00 00 00 01\tR00, \xCE\xA3x\n"
            "0\tG\t-\t-\tPRGM (0FB\xE2\x80\x93" "0E0)\n");
  EXPECT_NE(text.find("0\tG\t-\t-\tBuffers (0C0)\n1\tR\t0C0\tF0 00 00 00 00 00 01\tKey assignment\n"),
            std::string::npos);
  EXPECT_NE(text.find("0\tG\t-\t-\tStatus (first page) (00F\xE2\x80\x93" "000)\n"), std::string::npos);
  EXPECT_NE(text.find("1\tR\t003\t01 50 00 00 00 00 00\tX\n"), std::string::npos);  // kept: never folded
  // A status register stays visible at depth 1 even when it is zero.
  EXPECT_NE(text.find("1\tR\t00E\t00 00 00 00 00 00 00\td, Flags\n"), std::string::npos);

  // SIZE 000: no data section and no statistics notes.
  m.set_ram(13, (0x100ull << 44) | (0x100ull << 12) | 0x0E0);
  // The curtain is now at 100, just past the last of the 256 registers, so nothing lies above it.
  text = memmap_text(&m.target);
  EXPECT_EQ(text.find("Data ("), std::string::npos);
  EXPECT_EQ(text.find("\xCE\xA3x"), std::string::npos);
}

TEST(MemmapHp15c, MatrixAOfTwoRowsAndThreeColumns) {
  report_machine_t m("voyager", "15C", "15c", 256);
  m.set_named("awake", 0);
  m.set_named("g", 0x04);
  // Data C0-C4, matrix A C5-CA, no other matrices, program from F0.
  m.set_ram(21, (0xC0ull << 48) | (0xC5ull << 40) | (0xCBull << 32) | (0xCBull << 24) | (0xCBull << 16) |
                    (0xCBull << 8) | 0xCB);
  // Register 21 above holds one start address per byte. A matrix ends where the next one starts,
  // so A has CB - C5 = 6 registers and the others, all starting at CB, have none.
  m.set_ram(22, 0xF0);
  // The dimensions of A, with the rows in the top byte and the columns in the next: 2 × 3 = 6
  // elements, which fits its six registers.
  m.set_ram(25, (2ull << 48) | (3ull << 40));
  // Elements are stored row by row from C5: a1,2 is C5 + 1 = C6, and a2,3 is C5 + 3 + 2 = CA.
  m.set_ram(0xC6, 0x01000000000000ull);
  m.display = "0.0000";
  std::string text = memmap_text(&m.target);
  size_t at = text.find("0\tG\t-\t-\tMatrix A (2\xC3\x97" "3) (CA\xE2\x80\x93" "C5)\n");
  ASSERT_NE(at, std::string::npos) << text;
  // The piece runs up to the next section line. CA-C7 fold into a run of four, but C5 is an empty
  // register on its own and keeps a plain line.
  EXPECT_EQ(text.substr(at, text.find("0\tG", at + 1) - at),
            "0\tG\t-\t-\tMatrix A (2\xC3\x97" "3) (CA\xE2\x80\x93" "C5)\n"
            "1\tE\t-\t-\t4 empty registers (CA\xE2\x80\x93" "C7)\n"
            "2\tR\tCA\t00 00 00 00 00 00 00\ta2,3\n"
            "2\tR\tC9\t00 00 00 00 00 00 00\ta2,2\n"
            "2\tR\tC8\t00 00 00 00 00 00 00\ta2,1\n"
            "2\tR\tC7\t00 00 00 00 00 00 00\ta1,3\n"
            "1\tR\tC6\t01 00 00 00 00 00 00\ta1,2\n"
            "1\tR\tC5\t00 00 00 00 00 00 00\ta1,1\n");
  EXPECT_NE(text.find("0\tG\t-\t-\tPRGM (FF\xE2\x80\x93" "F0)\n"), std::string::npos);
  EXPECT_NE(text.find("0\tG\t-\t-\tData (C4\xE2\x80\x93" "C0)\n"), std::string::npos);
  // The uncommitted registers are what is left between the end of the matrices, CB, and the
  // program's start at F0.
  EXPECT_NE(text.find("0\tG\t-\t-\tFree (uncommitted) (EF\xE2\x80\x93" "CB)\n"), std::string::npos);
  EXPECT_NE(text.find("0\tG\t-\t-\tStack (02\xE2\x80\x93" "00)\n"), std::string::npos);
}

TEST(MemmapWrites, RegistersOfTheEditor) {
  report_machine_t m("coconut", "41CX", "41cx", 64);
  char message[200];
  ASSERT_TRUE(memmap_write_register(&m.target, 0x20, "01 23 45 67 89 AB CD", message, sizeof message));
  EXPECT_EQ(m.ram(0x20), 0x0123456789ABCDull);
  // With 64 registers, 3F is the last and 40 the first one missing.
  EXPECT_FALSE(memmap_write_register(&m.target, 0x40, "01 23 45 67 89 AB CD", message, sizeof message));
  EXPECT_STREQ(message, "That register is not installed.");
  EXPECT_FALSE(memmap_write_register(&m.target, 1024, "01 23 45 67 89 AB CD", message, sizeof message));
  EXPECT_STREQ(message, "That register is not installed.");
  m.guard_writes();
  m.failing = {0x21};
  EXPECT_FALSE(memmap_write_register(&m.target, 0x21, "01 23 45 67 89 AB CD", message, sizeof message));
  EXPECT_STREQ(message, "The calculator's memory could not be written.");
  // No module is plugged into this machine, so the address has no RAM page behind it, although the
  // row text is valid.
  EXPECT_FALSE(memmap_write_row(&m.target, 0, 0x8000, "000 3FF 1A2 0C4 000 000 000 000", message, sizeof message));
  EXPECT_STREQ(message, "That module RAM is no longer plugged in.");
  // The factory hands over a raw pointer, which unique_ptr deletes at the end of the test.
  std::unique_ptr<report_machine_t> classic(report_machine_t::classic("55", 10, 0));
  EXPECT_FALSE(memmap_write_register(&classic->target, 1, "01 23 45 67 89 AB CD", message, sizeof message));
  EXPECT_STREQ(message, "This calculator has no Nut RAM.");
  // A calculator without Nut RAM gives an empty map rather than a message.
  EXPECT_EQ(memmap_text(&classic->target), "");
}

}  // namespace

namespace {

// A RAM module page of a plugged module: its rows, an edit and the page
// gone from the list.
TEST(MemmapModules, RamPageRowsAndTheirEdit) {
  report_machine_t m("coconut", "41CX", "41cx", 16);
  mod_build_t build;
  build.title = "RAM Box";
  mod_build_page_t page;
  // Page E covers the addresses E000 to EFFF.
  page.page = 0xE;
  page.ram = 1;
  // 4096 words make 512 rows of eight.
  page.words.assign(4096, 0);
  page.words[0xFF8] = 0x3FF;  // the top row but one
  build.pages = {page};
  mod_temp_dir_t dir;
  std::string path = dir.write("ram.mod", mod_build_bytes(build));
  ASSERT_NE(module_load(m.sim, path.c_str(), 0), nullptr);
  std::string text = memmap_text(&m.target);
  size_t at = text.find("0\tM\t-\t-\tRAM Box: RAM page E (bank 1)\n");
  // On failure the end of the map is printed, as the module pages come late in a long text.
  ASSERT_NE(at, std::string::npos) << text.substr(text.size() - 400);
  // One row in use leaves 512 - 1 = 511 empty ones in a single folded run. The text is cut at the
  // first row inside that run.
  EXPECT_EQ(text.substr(at).substr(0, text.substr(at).find("2\tW\t0:EFF0")),
            "0\tM\t-\t-\tRAM Box: RAM page E (bank 1)\n"
            "1\tW\t0:EFF8\t3FF 000 000 000 000 000 000 000\t\n"
            "1\tE\t-\t-\t511 empty rows (EFF7\xE2\x80\x93" "E000)\n");
  char message[200];
  ASSERT_TRUE(memmap_write_row(&m.target, 0, 0xE010, "001 002 003 004 005 006 007 3FF", message, sizeof message))
      << message;
  uint16_t words[8];
  // Reading back goes through the plugged page, which shows that the edit reached the module's RAM
  // and not just the text.
  ASSERT_TRUE(memmap_read_row(&m.target, 0, 0xE010, words));
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[7], 0x3FF);
  // Eight words from EFF9 would end at F000, one past the page's last word at EFFF.
  EXPECT_FALSE(memmap_write_row(&m.target, 0, 0xEFF9, "001 002 003 004 005 006 007 3FF", message, sizeof message));
  EXPECT_STREQ(message, "That module RAM is no longer plugged in.");  // the row runs past the page
  // 400 is 11 bits, and the page is valid, so the message comes from the parser this time.
  EXPECT_FALSE(memmap_write_row(&m.target, 0, 0xE010, "001 002 003 004 005 006 007 400", message, sizeof message));
  EXPECT_STREQ(message, "A word is 10 bits: 000 to 3FF.");
}

}  // namespace
