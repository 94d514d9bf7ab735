/*
 * Drives a simulated HP-IL printer without a loop or real paper. Characters either go straight
 * into the line builder or arrive as loop frames, which the printer hands on to that same builder
 * when it is a listener. Each finished line reaches a callback that turns its dot columns back
 * into text, so tests can compare strings. The builder and the printer both keep state between
 * calls, so the steps inside a test depend on their order.
 */
#include "hpil/printer/loop_printer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"

namespace {

// The paper: each line read back as its characters by the glyphs' columns.
struct fake_paper_t {
  std::vector<std::string> lines;
  std::vector<uint32_t> columns;
};

// Owns the line it is given and must free it, after the dots have been read.
void take_line(void* context, printed_line_t* line) {
  fake_paper_t* paper = (fake_paper_t*)context;
  paper->columns.push_back(line->columns);
  const uint8_t* dots = printed_line_dots(line);
  std::string text;
  for (int k = 0; k < LOOP_PRINTER_CELLS; k++) {
    // A cell is seven columns: a blank one, five of glyph, a blank one. The glyph of cell 1 starts
    // at 7 * 1 + 1 = 8.
    const uint8_t* cell = dots + 7 * k + 1;
    bool blank = true;
    for (int c = 0; c < 5; c++) blank &= cell[c] == 0;
    // Skipping blank cells drops the padding after the text, but also gaps inside it, so expected
    // strings here hold no spaces.
    if (blank) continue;
    for (int g = 0; g < HELIOS_GLYPH_COUNT; g++)
      if (memcmp(helios_glyphs[g], cell, 5) == 0) {
        text += (char)g;
        break;
      }
  }
  paper->lines.push_back(text);
  free(line);
}

class LoopPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    loop_printer_init(&printer);
    lines.print = take_line;
    lines.context = &paper;
    printer.character = loop_printer_take;
    printer.context = &lines;
  }
  // Bypasses the printer, so no addressing is needed before the characters print.
  void type(const std::string& text) {
    for (char c : text) loop_printer_take(&lines, (uint8_t)c);
  }
  int32_t send(int32_t f) { return loop_printer_frame(&printer, (hpil_frame_t)f); }
  loop_printer_t printer;
  loop_printer_lines_t lines{};
  fake_paper_t paper;
};

TEST_F(LoopPrinter, LinesEndAtCrLfAndFill24Characters) {
  type("HELLO\r\n");
  EXPECT_EQ(paper.lines, (std::vector<std::string>{"HELLO"}));
  // The LF after the CR printed nothing and used up that CR, so these two LFs print a line each.
  type("\n\n");
  EXPECT_EQ(paper.lines, (std::vector<std::string>{"HELLO", "", ""}));
  paper.lines.clear();
  // 30 characters: 24 fill the first line and the other 6 wait for the CR below.
  type("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(paper.lines, (std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTUVWX"}));
  type("\r");
  EXPECT_EQ(paper.lines.back(), "YZ0123");
  type("\r");  // CR CR: two lines
  EXPECT_EQ(paper.lines.back(), "");
  EXPECT_EQ(paper.lines.size(), 3u);
  // The literal is split because B is a hex digit and would otherwise be read as part of the \x1b
  // escape.
  type("A\x01\x1b" "B\r");  // other control characters are dropped
  EXPECT_EQ(paper.lines.back(), "AB");
  for (uint32_t c : paper.columns) EXPECT_EQ(c, 168u);
}

TEST_F(LoopPrinter, FormFeedRules) {
  type("\f");
  EXPECT_EQ(paper.lines, (std::vector<std::string>{""}));
  // With text waiting, a form feed prints that text and then an empty line; with none it prints
  // just the empty line.
  type("ABC\f");
  EXPECT_EQ(paper.lines, (std::vector<std::string>{"", "ABC", ""}));
  // CR, then FF, then LF: the FF cleared the CR, so LF prints a line.
  paper.lines.clear();
  type("\r\f\n");
  EXPECT_EQ(paper.lines.size(), 3u);
}

TEST_F(LoopPrinter, TheColumnsOfALine) {
  std::vector<std::vector<uint8_t>> got;
  lines.print = [](void* context, printed_line_t* line) {
    auto* out = (std::vector<std::vector<uint8_t>>*)context;
    // The columns are copied here because the line is freed next.
    out->emplace_back(printed_line_dots(line), printed_line_dots(line) + line->columns);
    free(line);
  };
  lines.context = &got;
  type("A\xC1\r");  // a code of 128 or more prints as '?'
  ASSERT_EQ(got.size(), 1u);
  const std::vector<uint8_t>& cols = got[0];
  ASSERT_EQ(cols.size(), 168u);
  EXPECT_EQ(cols[0], 0);
  EXPECT_EQ(std::vector<uint8_t>(cols.begin() + 1, cols.begin() + 6),
            std::vector<uint8_t>(helios_glyphs['A'], helios_glyphs['A'] + 5));
  EXPECT_EQ(cols[6], 0);
  EXPECT_EQ(std::vector<uint8_t>(cols.begin() + 8, cols.begin() + 13),
            std::vector<uint8_t>(helios_glyphs['?'], helios_glyphs['?'] + 5));
  for (size_t i = 14; i < 168; i++) EXPECT_EQ(cols[i], 0) << i;
}

TEST_F(LoopPrinter, AnswersItsIdAndStatusThenEto) {
  printer.address = 3;
  send(0x443);  // TAD 3
  std::string id;
  int32_t f = send(HPIL_SDI);
  EXPECT_EQ(f, 0x04C);
  // The printer sends its next character only when the last one comes back, so each answer is sent
  // in again. The limit of 10 ends the loop if ETO does not come.
  for (int i = 0; i < 10 && f != HPIL_ETO; i++) {
    id += (char)f;
    f = send(f);
  }
  EXPECT_EQ(id, "LPRTER1");
  EXPECT_EQ(f, HPIL_ETO);
  // ETO leaves the printer addressed as talker (0x40); the 0x80 bit is set as well while it is
  // sending, as after SST below.
  EXPECT_EQ(printer.state, 0x40);
  EXPECT_EQ(send(HPIL_SST), 0x010);
  EXPECT_EQ(printer.status, 16);
  EXPECT_EQ(printer.state, 0xC0);
  EXPECT_EQ(send(0x010), HPIL_ETO);
  EXPECT_EQ(send(HPIL_SAI), 0x040);
  EXPECT_EQ(send(0x040), HPIL_ETO);
  // It has no data to send, so SDA passes unchanged.
  EXPECT_EQ(send(HPIL_SDA), HPIL_SDA);
  // Another talker's address ends its talking; a listener ignores SDI.
  send(0x444);
  EXPECT_EQ(printer.state, 0);
  EXPECT_EQ(send(HPIL_SDI), HPIL_SDI);
}

TEST_F(LoopPrinter, AddressingListenerAndAutoAddress) {
  send(HPIL_AAU);
  EXPECT_EQ(printer.address, 4);
  send(HPIL_LAD + 3);
  EXPECT_EQ(printer.state, 0);
  send(HPIL_LAD + 4);
  EXPECT_EQ(printer.state, 0x80);
  // A listener prints a data frame and also passes it on unchanged.
  for (char c : std::string("OK\r\n")) EXPECT_EQ(send((uint8_t)c), (uint8_t)c);
  EXPECT_EQ(paper.lines, (std::vector<std::string>{"OK"}));
  send(HPIL_UNL);
  EXPECT_EQ(printer.state, 0);
  send('Z');
  EXPECT_EQ(lines.length, 0);

  // Auto addressing takes the first AAD and passes the next one on.
  EXPECT_EQ(send(HPIL_AAD + 2), HPIL_AAD + 3);
  // The 0x80 bit marks an address taken from AAD; the low bits hold the address, 2, which is what
  // LAD + 2 matches below.
  EXPECT_EQ(printer.address, 0x82);
  EXPECT_EQ(send(HPIL_AAD + 5), HPIL_AAD + 5);
  EXPECT_EQ(send(HPIL_AAD + 0x1E), HPIL_AAD + 0x1E);
  send(HPIL_LAD + 2);
  EXPECT_EQ(printer.state, 0x80);
  send(HPIL_IFC);
  EXPECT_EQ(printer.state, 0);
}

TEST_F(LoopPrinter, TheSixteenByteState) {
  printer.status = 16, printer.address = 0x84, printer.state = 0xC0, printer.id_position = 3;
  uint8_t state[LOOP_PRINTER_STATE_SIZE];
  loop_printer_save_state(&printer, state);
  // Four bytes of signature, then status, address, state and ID position; the rest is zero.
  const uint8_t want[16] = {'I', 'L', 2, 'P', 16, 0x84, 0xC0, 3, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(state, want, 16), 0);
  loop_printer_t other;
  loop_printer_init(&other);
  ASSERT_TRUE(loop_printer_restore_state(&other, state, sizeof state));
  EXPECT_EQ(other.address, 0x84);
  EXPECT_EQ(other.state, 0xC0);
  EXPECT_EQ(other.id_position, 3);
  // Position 7 is just past the seven characters of the ID, where ETO is due, so it is the largest
  // one accepted.
  state[7] = 7;
  EXPECT_TRUE(loop_printer_restore_state(&other, state, sizeof state));
  state[7] = 8;
  EXPECT_FALSE(loop_printer_restore_state(&other, state, sizeof state));
  // The position goes back to a valid value so that only byte 2 can cause the refusal.
  state[7] = 0, state[2] = 1;
  EXPECT_FALSE(loop_printer_restore_state(&other, state, sizeof state));
}

}  // namespace
