// The Helios printer chip: bytes sent through peripheral 9, the lines they
// print (characters, blank runs, dot columns, double width, lower case,
// right-justification), status, flags, events and the byte sink.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/nut/blinky_infrared.h"
#include "core/nut/helios_printer.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"

namespace {

// Drives the printer chip with byte sequences and compares the dot columns it puts out with
// columns built from the glyph table. In the fixture, send() passes bytes through the simulated
// processor, the chip hands each finished line to collect_line(), and the tests read the copies in
// lines, along with the chip's count and status. Expected lines are put together from
// char_columns() and blank() and padded by join(). A test that runs several byte sequences from
// the reset state must rebuild the simulator and empty lines between them, because modes and
// waiting bytes stay in the chip.
typedef std::vector<uint8_t> line_t;

// Output callback of the chip. It owns the line it is given, so it copies the dots into the vector
// behind data and then frees the line.
void collect_line(sim_t* sim, chip_t* chip, void* data, void* buffer) {
  printed_line_t* line = (printed_line_t*)buffer;
  const uint8_t* dots = printed_line_dots(line);
  ((std::vector<line_t>*)data)->push_back(line_t(dots, dots + line->columns));
  free(line);
}

void collect_byte(void* context, uint8_t byte) { ((std::vector<uint8_t>*)context)->push_back(byte); }

// The columns a character occupies on the paper: blank, glyph, blank.
line_t char_columns(int code, bool twice = false) {
  // Gives 7 columns (1 + 5 + 1), or 14 in double width, where each column is doubled, the blank
  // ones too.
  line_t out;
  auto put = [&](uint8_t b) {
    out.push_back(b);
    if (twice) out.push_back(b);
  };
  put(0);
  for (int c = 0; c < HELIOS_GLYPH_COLUMNS; c++) put(helios_glyphs[code][c]);
  put(0);
  return out;
}

line_t blank(int n) { return line_t((size_t)n, 0); }

// Pads the parts with blank columns to a full paper line, since the chip delivers the full width
// even for short text. Parts longer than a line would be cut here without notice.
line_t join(std::initializer_list<line_t> parts) {
  line_t out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  out.resize(HELIOS_LINE_COLUMNS, 0);
  return out;
}

class Helios : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    chip = helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
    ASSERT_NE(chip, nullptr);
    h = helios_of_chip(chip);
    // Connected before any byte is sent, so no line is missed; lines belongs to the fixture and
    // outlives the simulator.
    chip_set_output(chip, collect_line, &lines);
  }
  void TearDown() override { sim_quit(sim); }

  // The string is built from a range, so its length comes from the vector and a byte of 0 would
  // not end it. A failed ASSERT here leaves only this helper, not the test that called it.
  void send(const std::vector<int>& bytes) { ASSERT_TRUE(nut_test_print(sim, std::string(bytes.begin(), bytes.end()))); }

  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  chip_t* chip = nullptr;
  helios_t* h = nullptr;
  std::vector<line_t> lines;
};

TEST(HeliosGlyphs, TableValues) {
  struct {
    int code;
    uint8_t columns[5];
  } cases[] = {
      {0, {0x08, 0x1c, 0x3e, 0x1c, 0x08}},  {1, {0x00, 0x14, 0x08, 0x14, 0x00}},
      {'0', {0x3e, 0x51, 0x49, 0x45, 0x3e}}, {'A', {0x7e, 0x11, 0x11, 0x11, 0x7e}},
      {'a', {0x20, 0x54, 0x54, 0x54, 0x78}}, {125, {0x08, 0x08, 0x2a, 0x1c, 0x08}},
      {127, {0x7f, 0x08, 0x08, 0x08, 0x08}},
  };
  for (const auto& c : cases)
    for (int k = 0; k < 5; k++) EXPECT_EQ(helios_glyphs[c.code][k], c.columns[k]) << c.code << " column " << k;
}

// The words written out: ldi 'H' (0x130, 0x048), selpf 9 (0x264), send
// (0x007), then ldi 0xE0 and the same: one line with "H".
TEST_F(Helios, SendAndPrintAsLiteralWords) {
  ASSERT_TRUE(nut_test_load(sim, R"(
        nop
        .word 0x130
        .word 0x048
        .word 0x264
        .word 0x007
        .word 0x130
        .word 0x0E0
        .word 0x264
        .word 0x007
  )"));
  nut_test_run(sim, 7);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], join({char_columns('H')}));
  EXPECT_EQ(cpu->inst_state, 0);
}

// The low bits of the mode bytes combine: 0xD1 is lower case, 0xD2 column mode, 0xD4 double width,
// and 0xD6 is the last two together. In column mode a byte is itself a dot column, so 0x7F prints
// seven dots with no blank columns around it.
TEST_F(Helios, LinesFromBytes) {
  struct {
    const char* name;
    std::vector<int> bytes;
    line_t line;
  } cases[] = {
      {"HELLO", {'H', 'E', 'L', 'L', 'O', 0xE0},
       join({char_columns('H'), char_columns('E'), char_columns('L'), char_columns('L'), char_columns('O')})},
      {"0xA3: three blank characters", {0xA3, 'A', 0xE0}, join({blank(21), char_columns('A')})},
      {"0xA0 and 0xB8: nothing", {0xA0, 0xB8, 'A', 0xE0}, join({char_columns('A')})},
      {"0xBA: two blank columns", {0xBA, 'A', 0xE0}, join({blank(2), char_columns('A')})},
      {"0xBA double width: four", {0xD4, 0xBA, 'A', 0xE0}, join({blank(4), char_columns('A', true)})},
      {"lower case", {0xD1, 'A', 'z', '1', 0xE0}, join({char_columns('a'), char_columns('z'), char_columns('1')})},
      {"lower case: A to Z, not the codes beside them", {0xD1, '@', 'A', 'Z', '[', 0xE0},
       join({char_columns('@'), char_columns('a'), char_columns('z'), char_columns('[')})},
      {"column mode", {0xD2, 0x7F, 0x01, 0xE0}, join({line_t{0x7F, 0x01}})},
      {"column mode double", {0xD6, 0x41, 0xE0}, join({line_t{0x41, 0x41}})},
      {"mode byte mid-line", {'A', 0xD1, 'A', 0xE0}, join({char_columns('A'), char_columns('a')})},
  };
  for (const auto& c : cases) {
    // A fresh chip for each row, or the mode set by one row would change the next. The last
    // simulator is left for gtest's own TearDown.
    TearDown();
    lines.clear();
    SetUp();
    send(c.bytes);
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0], c.line) << c.name;
  }
}

TEST_F(Helios, RightJustifiedPrint) {
  send({'A', 0xE8});
  ASSERT_EQ(lines.size(), 1u);
  // One character takes 7 of the 168 columns, so 161 blank ones come before it.
  EXPECT_EQ(lines[0], join({blank(168 - 7), char_columns('A')}));
  // The HELIOS_STATUS names are bit numbers, not masks, hence the shift.
  EXPECT_TRUE((h->status >> HELIOS_STATUS_PRINTED) & 1);
  EXPECT_TRUE((h->status >> HELIOS_STATUS_EMPTY) & 1);
}

// 0xD1 is sent once, before the first line, yet the 'B' of the second line still prints in lower
// case.
TEST_F(Helios, AModeByteCarriesIntoLaterLines) {
  send({0xD1, 'A', 0xE0, 'B', 0xE0});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], join({char_columns('b')}));
}

TEST_F(Helios, FortyThreeBytesPrintWithoutACommand) {
  // 42 bytes are held without printing; the next one, 'Y', sets off the line.
  std::vector<int> bytes(42, 'X');
  send(bytes);
  EXPECT_EQ(lines.size(), 0u);
  EXPECT_EQ(h->count, 42);
  send({'Y'});
  ASSERT_EQ(lines.size(), 1u);
  // 24 characters fit the 168 columns; the other 19 wait for the next line.
  line_t want;
  for (int i = 0; i < 24; i++) {
    line_t c = char_columns(i < 42 ? 'X' : 'Y');
    want.insert(want.end(), c.begin(), c.end());
  }
  EXPECT_EQ(lines[0], want);
  EXPECT_EQ(h->count, 19);
  send({0xE0});
  ASSERT_EQ(lines.size(), 2u);
  // The 19 waiting bytes are 18 X and the Y, so Y starts at column 18 x 7 = 126; the + 1 skips its
  // leading blank column.
  EXPECT_EQ(lines[1][18 * 7 + 1], helios_glyphs['Y'][0]);
  EXPECT_EQ(h->count, 0);
}

TEST_F(Helios, DoubleWidthHoldsTwelveCharacters) {
  struct {
    int chars;
    // A print command puts out one line only: with 13 characters, 12 fill it (12 x 14 = 168) and
    // one stays in the chip.
    int left;  // bytes left for the next line
  } cases[] = {{12, 0}, {13, 1}};
  for (const auto& c : cases) {
    TearDown();
    lines.clear();
    SetUp();
    std::vector<int> bytes{0xD4};
    bytes.insert(bytes.end(), (size_t)c.chars, 'W');
    bytes.push_back(0xE0);
    send(bytes);
    ASSERT_EQ(lines.size(), 1u) << c.chars;
    EXPECT_EQ(h->count, c.left) << c.chars;
    EXPECT_EQ(lines[0][167], 0) << c.chars;
    // The twelfth character covers columns 154 to 167. Its trailing blank takes 166 and 167, so
    // 165 is the second copy of its last glyph column.
    EXPECT_EQ(lines[0][166 - 1], helios_glyphs['W'][4]) << c.chars;
  }
}

TEST_F(Helios, BlankRunSplitAcrossLines) {
  // 23 characters, then 0xA3: one blank fits this line, two go on the next.
  std::vector<int> bytes(23, 'Q');
  // 23 characters use 161 columns, which leaves room for one blank of 7. The first 0xE0 prints
  // that line, and the second prints the other two blanks (14 columns) and the R.
  bytes.push_back(0xA3);
  bytes.push_back('R');
  bytes.push_back(0xE0);
  bytes.push_back(0xE0);
  send(bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], join({blank(14), char_columns('R')}));
}

TEST_F(Helios, StatusFlagsAndCommands) {
  // Read the status (0x03A): after reset bits 8 and 9.
  ASSERT_TRUE(nut_test_load(sim, "nop; selpf 9; .word 0x03A; .word 0x005"));
  nut_test_run(sim, 3);
  // The 16 status bits land in the top four digits of C, digits 10 to 13, hence the shift by 40.
  EXPECT_EQ(nut_test_digits(cpu->c), 0x0300ull << 40);
  EXPECT_EQ(cpu->inst_state, 0);
  // Flag tests: n = 0 clear, 1 and 2 set after reset; the carry takes them.
  struct {
    // The flag number sits above the low six bits: 0x043 is 1 x 0x40 + 3, so it tests flag 1.
    int word;
    uint8_t carry;
  } flags[] = {{0x003, 0}, {0x043, 1}, {0x083, 1}};
  for (const auto& f : flags) {
    char text[80];
    snprintf(text, sizeof text, "nop; selpf 9; .word 0x%03x", f.word);
    ASSERT_TRUE(nut_test_load(sim, text));
    nut_test_run(sim, 2);
    EXPECT_EQ(cpu->carry, f.carry) << f.word;
    EXPECT_EQ(cpu->inst_state, 0) << f.word;
  }
  // One capture spans the flag test and both commands, so the comparison below also fixes the
  // order of the messages.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(nut_test_load(sim, "nop; selpf 9; .word 0x0C3"));
  nut_test_run(sim, 3);
  send({0xFC, 0xE5});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Helios testing unknown flag 3\nHelios unrecognized instruction 00c3 at addr 0002\n"
            "Helios: ROM self-test command fc\nHelios: unknown command e5\n");
  // 255 and 254 set and clear status bit 2.
  send({0xFF});
  EXPECT_TRUE((h->status >> HELIOS_STATUS_COMMAND_BIT) & 1);
  send({0xFE});
  EXPECT_FALSE((h->status >> HELIOS_STATUS_COMMAND_BIT) & 1);
  // None of the commands sent in this test may print a line.
  EXPECT_TRUE(lines.empty());
}

TEST_F(Helios, ModeSwitchAndKeys) {
  struct {
    int mode;
    uint16_t bits;  // status bits 15 and 14
  } cases[] = {{1, 0x8000}, {2, 0x4000}, {0, 0}};
  // The order 1, 2, 0 also shows that a new mode clears the bit of the one before it.
  for (const auto& c : cases) {
    chip_event(sim, chip, EVENT_PRINTER_MODE, c.mode, 0, nullptr);
    EXPECT_EQ(h->status & 0xC000, c.bits) << c.mode;
  }
  // Start from a mode with a bit set, so that a refused mode 3 that cleared or changed the bits
  // would be noticed.
  chip_event(sim, chip, EVENT_PRINTER_MODE, 2, 0, nullptr);
  testing::internal::CaptureStdout();
  chip_event(sim, chip, EVENT_PRINTER_MODE, 3, 0, nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "helios: invalid mode 3\n");
  EXPECT_EQ(h->status & 0xC000, 0x4000);
  // A printer key wakes the processor.
  cpu->awake = 0;
  chip_event(sim, chip, EVENT_PRINTER_KEY2, 1, 0, nullptr);
  EXPECT_TRUE((h->status >> HELIOS_STATUS_KEY_PRINT) & 1);
  EXPECT_EQ(cpu->awake, 1);
  chip_event(sim, chip, EVENT_PRINTER_KEY2, 0, 0, nullptr);
  // Cleared again after the release, so that the next check sees only what the other key does.
  cpu->awake = 0;
  chip_event(sim, chip, EVENT_PRINTER_KEY, 1, 0, nullptr);
  EXPECT_TRUE((h->status >> HELIOS_STATUS_KEY_ADVANCE) & 1);
  EXPECT_EQ(cpu->awake, 1);
  chip_event(sim, chip, EVENT_PRINTER_KEY, 0, 0, nullptr);
  cpu->awake = 0;
  // The key is already up here; a release without a press must leave the processor asleep.
  chip_event(sim, chip, EVENT_PRINTER_KEY, 0, 0, nullptr);
  EXPECT_EQ(cpu->awake, 0);
}

TEST_F(Helios, TheSinkSeesEveryByte) {
  std::vector<uint8_t> seen;
  h->sink = collect_byte;
  h->sink_context = &seen;
  // A character, a mode byte, a print command and a status command: the sink gets them raw and in
  // order, whatever the chip does with each.
  send({'A', 0xD4, 0xE0, 0xFE});
  EXPECT_EQ(seen, (std::vector<uint8_t>{'A', 0xD4, 0xE0, 0xFE}));
}

// Uses no fixture, because its SetUp would already have put a printer on peripheral 9. Both orders
// are tried: the chip created first stays and the second is refused with a message on stderr.
TEST(HeliosCreate, RefusedBesideBlinkyAndBlinkyBesideIt) {
  for (int helios_first = 0; helios_first < 2; helios_first++) {
    sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
    testing::internal::CaptureStderr();
    chip_t* first = helios_first ? helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0)
                                 : blinky_create(sim, nullptr, CHIP_KIND_BLINKY, 0, 0);
    chip_t* second = helios_first ? blinky_create(sim, nullptr, CHIP_KIND_BLINKY, 0, 0)
                                  : helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(err.find("holds peripheral 9"), std::string::npos) << err;
    sim_quit(sim);
  }
  // A simulator of another architecture, where creation must fail with its own message even though
  // no other chip was added.
  sim_t* sim = sim_alloc(ARCH_WOODSTOCK, nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Helios only supports Nut architecture\n");
  sim_quit(sim);
}

}  // namespace
