// The paper's exports: PBM against a golden file, PNG decoded back, the text
// with CR LF line ends, and exports that cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/printer/helios_glyphs.h"
#include "core/printer/printed_line.h"
#include "core/util/platform_file.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_export.h"
#include "peripherals/tests/printer_fixture.h"
#include "image/deflate/byte_buffer.h"
#include "image/png/png_decode.h"

namespace {

// Binary mode keeps CR LF as it is. A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps test processes running at the same time from sharing a file.
std::string temp_path(const char* name) {
  return (std::filesystem::temp_directory_path() /
          ("vl-paper-export-" + std::to_string(platform_process_id()) + "-" + name))
      .string();
}

// The destructor frees the paper even when a failed ASSERT leaves the test early. The constructor
// uses EXPECT because ASSERT cannot be used in one.
struct paper_fixture_t {
  paper_t paper{};
  paper_fixture_t() { EXPECT_TRUE(paper_alloc(&paper)); }
  ~paper_fixture_t() { paper_free(&paper); }
  void append(const std::vector<uint8_t>& dots) {
    printed_line_t* line = printed_line_new(uint32_t(dots.size()));
    memcpy(printed_line_dots(line), dots.data(), dots.size());
    paper_append_line_cb(nullptr, nullptr, &paper, line);
  }
};

// Column 0 dot row 0, column 5 all eight rows, column 167 dot row 6.
std::vector<uint8_t> sample_line() {
  std::vector<uint8_t> line(168, 0);
  line[0] = 0x01;
  line[5] = 0xFF;
  line[167] = 0x40;
  return line;
}

TEST(PaperExport, PbmOfOneLineMatchesTheGoldenFile) {
  paper_fixture_t f;
  const std::string path = temp_path("one.pbm");
  EXPECT_FALSE(paper_export_pbm(&f.paper, path.c_str()));  // no lines yet
  EXPECT_FALSE(std::filesystem::exists(path));
  f.append(sample_line());
  ASSERT_TRUE(paper_export_pbm(&f.paper, path.c_str()));
  const std::string pbm = read_file(path);
  // The 20 rows are ten blank ones at the top and ten for the line. Searching backwards from
  // position 0 can only match a prefix.
  EXPECT_EQ(pbm.rfind("P1\n168 20\n", 0), 0u);
  EXPECT_EQ(std::count(pbm.begin(), pbm.end(), '\n'), 22);  // two header lines and 20 pixel rows
  // Without the variable, the golden file is looked for below the current directory.
  const char* source = getenv("VL_SOURCE_DIR");
  EXPECT_EQ(pbm, read_file(std::string(source ? source : ".") + "/peripherals/tests/data/paper_one_line.pbm"));
  std::filesystem::remove(path);
}

TEST(PaperExport, PngOfAFullPaperDecodesTo168By10250) {
  paper_fixture_t f;
  std::vector<uint8_t> line = sample_line();
  for (int i = 0; i < 1025; i++) f.append(line);  // the 1025th drops the first
  ASSERT_EQ(f.paper.row_count, 1024);
  for (bool blue : {false, true}) {
    uint8_t* png = nullptr;
    size_t size = 0;
    ASSERT_TRUE(paper_png_encode(&f.paper, blue, &png, &size)) << blue;
    uint8_t* rgba = nullptr;
    uint32_t w = 0, h = 0;
    // PNG colour type 6 with 8 bits is RGBA, the four bytes a pixel that `pixel` steps by.
    ASSERT_EQ(png_decode_memory(&rgba, &w, &h, png, size, 6, 8), 0u) << blue;
    EXPECT_EQ(w, 168u);
    // 1024 lines and the blank top make (1024 + 1) x 10 rows.
    EXPECT_EQ(h, 10250u);
    auto pixel = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = rgba + (size_t(y) * w + x) * 4;
      return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    // `pixel` packs red highest and alpha lowest, so the final FF is full opacity.
    const uint32_t ink = blue ? 0x000080FFu : 0x000000FFu;
    // Line i's dot row k sits at row 10i + 12 + k.
    for (uint32_t i : {0u, 1023u}) {
      EXPECT_EQ(pixel(0, 10 * i + 12), ink) << blue << " " << i;
      EXPECT_EQ(pixel(0, 10 * i + 13), 0xFFFFFFFFu);
      // 0x40 is bit 6, hence row 12 + 6 of the line.
      EXPECT_EQ(pixel(167, 10 * i + 18), ink);
      EXPECT_EQ(pixel(5, 10 * i + 19), ink);
      // Column 5 has all its dots set, so white here shows that the row just above the line's dots
      // stays blank.
      EXPECT_EQ(pixel(5, 10 * i + 11), 0xFFFFFFFFu);
    }
    // Lies in the ten blank rows above the first line.
    EXPECT_EQ(pixel(5, 9), 0xFFFFFFFFu);
    png_free(rgba);
    png_free(png);
  }
}

TEST(PaperExport, TextHasCrLfLineEndsAndNoTrailingBlanks) {
  printer_fixture_t f("41cx");
  std::vector<uint8_t> line(168, 0);
  // Cells are seven columns wide with the glyph one column in: cell 0 starts its glyph at column 1
  // and cell 1 at column 8.
  memcpy(&line[1], helios_glyphs['A'], 5);
  memcpy(&line[8], helios_glyphs['B'], 5);
  f.append(line.data(), 168);
  std::vector<uint8_t> blank(168, 0);
  f.append(blank.data(), 168);
  // Column 50 is 7 x 7 + 1, so the glyph is in cell 7 and seven blanks come before it in the text.
  memcpy(&blank[50], helios_glyphs['7'], 5);  // a glyph far out, after blanks
  f.append(blank.data(), 168);
  size_t length = 0;
  char* text = paper_text(&f.view, "\r\n", &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length), "AB\r\n\r\n       7\r\n");
  free(text);
  // A line end is required; null gives no text even though the paper has lines.
  EXPECT_EQ(paper_text(&f.view, nullptr, &length), nullptr);
}

TEST(PaperExport, TextFailuresAndTheirMessages) {
  printer_fixture_t none("41cx", false);  // no printer: no text
  std::vector<uint8_t> blank(168, 0);
  none.append(blank.data(), 168);
  // Starts at a value other than 0, so the check below proves that a failure resets it.
  size_t length = 7;
  EXPECT_EQ(paper_text(&none.view, "\r\n", &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_STREQ(paper_text_failure(&none.paper), "This paper cannot be read as text.");
  // The reverse case: a printer but no lines, which gets a different message.
  printer_fixture_t empty("41cx");
  EXPECT_EQ(paper_text(&empty.view, "\r\n", &length), nullptr);
  EXPECT_STREQ(paper_text_failure(&empty.paper), "There is no printed paper.");
  EXPECT_STREQ(paper_text_failure(nullptr), "There is no printed paper.");
}

TEST(PaperExport, AnExportThatCannotBeWrittenFails) {
  paper_fixture_t f;
  f.append(sample_line());
  // The folder is never created, so neither file can be opened for writing.
  const std::string missing = temp_path("no-such-folder") + "/paper";
  EXPECT_FALSE(paper_export_pbm(&f.paper, (missing + ".pbm").c_str()));
  EXPECT_FALSE(paper_export_png(&f.paper, (missing + ".png").c_str(), false));
  EXPECT_FALSE(paper_export_png(&f.paper, "", false));
  // A good path still works, and replaces what was there.
  const std::string path = temp_path("ok.png");
  { std::ofstream(path) << "old"; }
  ASSERT_TRUE(paper_export_png(&f.paper, path.c_str(), true));
  // A PNG starts with a byte that is not a letter, followed by "PNG", so the comparison skips the
  // first one.
  EXPECT_EQ(read_file(path).substr(1, 3), "PNG");
  std::filesystem::remove(path);
}

}  // namespace
