// The paper: lines from the printing chips, the ring, tear-off, the paper
// file and its limits, the painter, the printer kinds, the HP-41 printer's
// mode switch and its byte sink.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/nut/helios_printer.h"
#include "core/printer/printed_line.h"
#include "core/util/platform_file.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_file.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/tests/printer_fixture.h"
#include "skins/kml_skin.h"

namespace {

// Shared by the callback and the test, which must reset it before the first line is appended.
int lines_told;
// Adds one only if the paper passes back the registered data pointer, so a wrong pointer shows up
// as a missing count.
void count_line(void* data) { lines_told += data == &lines_told; }

// Makes a line with the same dots in every column. A failed allocation is passed on as null. The
// tests hand the line to the paper and do not free it themselves.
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
  paper.face_area = 1;
  lines_told = 0;
  paper_append_line_cb(nullptr, nullptr, &paper, line_of(PAPER_COLUMNS, 0x81));
  // A line one column too wide adds no row and does not call the window callback, so both counts
  // below stay at 1.
  paper_append_line_cb(nullptr, nullptr, &paper, line_of(PAPER_COLUMNS + 1, 0xFF));  // too wide: dropped
  ASSERT_EQ(paper.row_count, 1);
  EXPECT_EQ(paper_row(&paper, 0)[PAPER_COLUMNS - 1], 0x81);
  EXPECT_EQ(lines_told, 1);
  EXPECT_EQ(paper.advancing, 1);
  // Ticks add up: the first stops 0.01 s short of the line time, and the second takes the total
  // 0.01 s past it, which ends the advance.
  paper_tick(&paper, PAPER_LINE_SECONDS - 0.01);
  EXPECT_EQ(paper.advancing, 1);
  paper_tick(&paper, 0.02);
  EXPECT_EQ(paper.advancing, 0);
  paper_free(&paper);
}

std::string temp_path(const char* name) {
  std::filesystem::path dir = std::filesystem::temp_directory_path();
  // The process id keeps test processes running at the same time off each other's files; the name
  // does so for tests within one process.
  return (dir / ("vl-paper-" + std::to_string(platform_process_id()) + "-" + name)).string();
}

// The fatal assertions need a void function, and a failure leaves only this helper, not the
// calling test.
void write_file(const std::string& path, size_t size, uint8_t fill) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The extra byte keeps the vector non-empty for size 0; only `size` bytes are written.
  std::vector<uint8_t> bytes(size + 1, fill);
  ASSERT_EQ(fwrite(bytes.data(), 1, size, f), size);
  fclose(f);
}

TEST(Paper, RingKeepsTheNewest1024Lines) {
  printer_fixture_t f("41cx");
  uint8_t dots[PAPER_COLUMNS] = {};
  for (int i = 0; i < PAPER_ROWS + 1; i++) {
    dots[0] = (uint8_t)i;
    f.append(dots, 1);
  }
  EXPECT_EQ(f.paper.row_count, PAPER_ROWS);
  // The change count goes on rising when the ring is full and the row count stands still, so it is
  // the one to watch for new lines.
  EXPECT_EQ(f.paper.change_count, (uint32_t)PAPER_ROWS + 1);
  EXPECT_EQ(paper_row(&f.paper, 0)[0], 1);
  // The line number was stored in a byte and wraps every 256 lines, so the expected value is cast
  // the same way.
  EXPECT_EQ(paper_row(&f.paper, PAPER_ROWS - 1)[0], (uint8_t)PAPER_ROWS);
}

TEST(Paper, LineWidths) {
  struct {
    int columns;
    bool kept;
  } cases[] = {{0, true}, {1, true}, {168, true}, {169, false}};
  for (const auto& c : cases) {
    printer_fixture_t f("41cx");
    // One spare element gives a valid pointer for the line of 0 columns, which still takes up a
    // row.
    std::vector<uint8_t> dots((size_t)c.columns + 1, 0x7F);
    f.append(dots.data(), c.columns);
    EXPECT_EQ(f.paper.row_count, c.kept ? 1 : 0) << c.columns;
    if (c.kept) {
      // Shorter lines are filled up with zero columns, so the last column has ink only at the full
      // 168.
      EXPECT_EQ(paper_row(&f.paper, 0)[167], c.columns == 168 ? 0x7F : 0) << c.columns;
    }
  }
}

TEST(Paper, TearOffAndTheFile) {
  printer_fixture_t f("41cx");
  std::string path = temp_path("tear.paper");
  f.print("HI\xE0");
  ASSERT_EQ(f.paper.row_count, 1);
  // The last argument chooses the direction: true saves, false loads.
  EXPECT_TRUE(paper_file_io(&f.paper, path.c_str(), true));
  EXPECT_EQ(platform_path_kind(path.c_str()), PLATFORM_PATH_FILE);
  uint32_t changes = f.paper.change_count;
  paper_clear(&f.paper);
  EXPECT_EQ(f.paper.row_count, 0);
  // Tearing off counts as one change, so a window comparing counts notices the empty paper.
  EXPECT_EQ(f.paper.change_count, changes + 1);
  EXPECT_TRUE(paper_file_io(&f.paper, path.c_str(), true));  // empty paper: the file goes
  EXPECT_EQ(platform_path_kind(path.c_str()), PLATFORM_PATH_NONE);
  EXPECT_TRUE(paper_file_io(&f.paper, path.c_str(), true));  // and again, already gone
  // A missing file counts as success. That matches saving, where empty paper deletes its file and
  // leaves nothing to load.
  EXPECT_TRUE(paper_file_io(&f.paper, path.c_str(), false));  // a missing file loads nothing
  EXPECT_EQ(f.paper.row_count, 0);
  EXPECT_FALSE(paper_file_io(&f.paper, "", false));
  EXPECT_FALSE(paper_file_io(nullptr, path.c_str(), false));
}

TEST(Paper, FileSizes) {
  struct {
    size_t size;
    bool loads;
    int rows;
  } cases[] = {
      {0, true, 0},   {168, true, 1},  {170, false, 2},
      {(size_t)PAPER_FILE_MAX, true, PAPER_ROWS}, {(size_t)PAPER_FILE_MAX + 1, false, 2},
  };
  for (const auto& c : cases) {
    printer_fixture_t f("41cx");
    // Two lines are there beforehand, so the 2 expected for refused files proves the old paper was
    // kept, and the 0 for an empty file proves it was replaced.
    f.print("A\xE0" "B\xE0");
    std::string path = temp_path("size.paper");
    write_file(path, c.size, 0x41);
    uint32_t changes = f.paper.change_count;
    // A file must be whole rows of 168 bytes and no larger than PAPER_FILE_MAX: 168 gives one row,
    // 170 is refused. A refused file leaves the change count alone, and a loaded one raises it by
    // one however many rows it brings.
    EXPECT_EQ(paper_file_io(&f.paper, path.c_str(), false), c.loads) << c.size;
    EXPECT_EQ(f.paper.row_count, c.rows) << c.size;
    EXPECT_EQ(f.paper.change_count, changes + (c.loads ? 1 : 0)) << c.size;
    // With no rows the index would be -1, so the empty file skips this check.
    if (c.loads && c.rows) {
      EXPECT_EQ(paper_row(&f.paper, c.rows - 1)[167], 0x41) << c.size;
    }
    remove(path.c_str());
  }
}

TEST(Paper, SavedLinesLoadBack) {
  std::string path = temp_path("round.paper");
  {
    printer_fixture_t f("41cx");
    f.print("ONE\xE0TWO\xE0");
    ASSERT_TRUE(paper_file_io(&f.paper, path.c_str(), true));
  }
  // The first fixture is gone by now, so these lines can come only from the file.
  printer_fixture_t g("41cx");
  ASSERT_TRUE(paper_file_io(&g.paper, path.c_str(), false));
  EXPECT_EQ(g.paper.row_count, 2);
  EXPECT_EQ(g.text(1), "TWO");
  remove(path.c_str());
}

TEST(PrinterKind, ByChipAndModel) {
  struct {
    const char* model;
    bool printer;
    printer_kind_t kind;
  } cases[] = {
      {"41cx", false, PRINTER_KIND_NONE},
      {"41cx", true, PRINTER_KIND_DOTLINE},
      {"10", true, PRINTER_KIND_HP10},
      {"97", true, PRINTER_KIND_DOTLINE},  // no PICK chip: the Helios prints
  };
  for (const auto& c : cases) {
    printer_fixture_t f(c.model, c.printer);
    EXPECT_EQ(printer_kind(&f.view), c.kind) << c.model << " " << c.printer;
    EXPECT_EQ(paper_has_printer(&f.view), c.kind != PRINTER_KIND_NONE);
    EXPECT_EQ(paper_kind_is_41_style(&f.view), c.kind == PRINTER_KIND_DOTLINE);
    // Passing true and false shows which value is picked: the first for the HP-10, the second for
    // the other kinds here.
    EXPECT_EQ(paper_kind_choose(&f.view, true, false), c.kind == PRINTER_KIND_HP10);
  }
  EXPECT_EQ(printer_kind(nullptr), PRINTER_KIND_NONE);
}

TEST(PrinterKind, ModeSwitch) {
  printer_fixture_t f("41cx");
  struct {
    int mode;
    int result;
  } cases[] = {{1, 1}, {-1, 1}, {2, 2}, {0, 0}, {3, -1}, {-2, -1}};
  // The cases share one printer and depend on their order: -1 reads the mode without changing it,
  // so it returns the 1 set just before. 3 and -2 are out of range and give -1.
  for (const auto& c : cases) EXPECT_EQ(printer_mode(&f.view, c.mode), c.result) << c.mode;
  helios_t* h = helios_of_chip(f.view.printer_chip);
  // The last accepted mode was 0, so both top status bits must still be clear after the two
  // refused values.
  EXPECT_EQ(h->status & 0xC000, 0);  // 3 sent nothing
  printer_fixture_t bare("41cx", false);
  // Without a printer even the query fails, so -1 as a result means failure, not a mode.
  for (int mode = -1; mode <= 2; mode++) EXPECT_EQ(printer_mode(&bare.view, mode), -1);
}

// Global because the sinks are plain functions and ignore their context; the test clears both
// before use.
std::vector<uint8_t> sink_a, sink_b;
void to_a(void* context, uint8_t byte) { sink_a.push_back(byte); }
void to_b(void* context, uint8_t byte) { sink_b.push_back(byte); }

TEST(PrinterKind, OneByteSinkAtATime) {
  printer_fixture_t f("41cx");
  chip_t* chip = f.view.printer_chip;
  int context = 0;
  sink_a.clear();
  sink_b.clear();
  EXPECT_TRUE(printer_set_helios_sink(chip, nullptr, nullptr));  // nothing attached
  EXPECT_TRUE(printer_set_helios_sink(chip, to_a, &context));
  // A second sink is refused while one is attached, and the first stays in place. It has to be
  // detached with a null function before another can take over.
  EXPECT_FALSE(printer_set_helios_sink(chip, to_b, nullptr));
  EXPECT_TRUE(printer_helios_sink_is(chip, to_a, &context));
  // A match needs both the function and the context, so the same function with another context
  // does not count as attached.
  EXPECT_FALSE(printer_helios_sink_is(chip, to_a, nullptr));
  f.print("Z\xE0");
  // The sink receives the raw bytes, including the \xE0 that ends the line.
  EXPECT_EQ(sink_a, (std::vector<uint8_t>{'Z', 0xE0}));
  EXPECT_TRUE(sink_b.empty());
  EXPECT_TRUE(printer_set_helios_sink(chip, nullptr, &context));
  EXPECT_FALSE(printer_helios_sink_is(chip, to_a, &context));
  EXPECT_TRUE(printer_set_helios_sink(chip, to_b, nullptr));
  EXPECT_FALSE(printer_set_helios_sink(f.sim->first_chip, to_a, nullptr));  // not a printer
  EXPECT_FALSE(printer_set_helios_sink(nullptr, to_a, nullptr));
}

}  // namespace
