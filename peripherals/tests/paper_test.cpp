// The paper: lines from the printing chips, the animation, and the painter.
#include <gtest/gtest.h>

#include <cstring>

#include "core/printer/printed_line.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_render.h"
#include "skins/kml_skin.h"

namespace {

int lines_told;
void count_line(void* data) { lines_told += data == &lines_told; }

printed_line_t* line_of(uint32_t columns, uint8_t dots) {
  printed_line_t* line = printed_line_new(columns);
  if (line) memset(printed_line_dots(line), dots, columns);
  return line;
}

TEST(Paper, TakesLinesUpToTheWidthAndTellsTheWindow) {
  paper_t paper = {};
  ASSERT_TRUE(paper_alloc(&paper));
  paper.line_printed = count_line;
  paper.line_printed_data = &lines_told;
  lines_told = 0;
  paper_append_line_cb(nullptr, nullptr, &paper, line_of(PAPER_COLUMNS, 0x81));
  paper_append_line_cb(nullptr, nullptr, &paper, line_of(PAPER_COLUMNS + 1, 0xFF));  // too wide: dropped
  ASSERT_EQ(paper.row_count, 1);
  EXPECT_EQ(paper_row(&paper, 0)[PAPER_COLUMNS - 1], 0x81);
  EXPECT_EQ(lines_told, 1);
  EXPECT_EQ(paper.advancing, 1);
  paper_tick(&paper, PAPER_LINE_SECONDS - 0.01);
  EXPECT_EQ(paper.advancing, 1);
  paper_tick(&paper, 0.02);
  EXPECT_EQ(paper.advancing, 0);
  paper_free(&paper);
}

TEST(Paper, PendingPainterDrawsOnlyWhereThereIsNoPaperArea) {
  paper_t paper = {};
  kml_skin_t skin = {};
  paper.redraw = 1;
  EXPECT_TRUE(paper_render_in_face(&paper, &skin, nullptr));
  EXPECT_EQ(paper.redraw, 0);
  skin.paper.given = true;
  paper.redraw = 1;
  EXPECT_FALSE(paper_render_in_face(&paper, &skin, nullptr));
  EXPECT_EQ(paper.redraw, 1);
}

}  // namespace
