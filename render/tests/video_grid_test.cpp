// The Large Screen painter: cell geometry, inverse cells, glyph modes and
// fonts, the status-line cursor, and the outline glyph cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "render/hp75/hp75_blink.h"
#include "render/hp75/video_grid.h"

namespace {

const uint32_t BG = 0xFF191A1E, FG = 0xFFE7DCC2, SBG = 0xFF102030, SFG = 0xFFF0F0F0;

// HP-75 glyphs for the tests: each character's rows spell out its code.
struct hp75_glyphs_t {
  // The constructor writes rows 0 to 7; row 8 is zero because test_glyphs has static storage.
  uint8_t rows[128][9];
  hp75_glyphs_t() {
    // A set bit r % 7 of the code gives a wide row, a clear one gives 0x04. For 'A' (0x41) rows 0
    // and 6 are 0x1F, row 7 repeats bit 0 as 0x0F, and rows 1 to 5 are 0x04.
    for (int c = 0; c < 128; c++)
      for (int r = 0; r < 8; r++) rows[c][r] = (uint8_t)((c >> (r % 7)) & 1 ? 0x1F >> (r % 3) : 0x04);
  }
};
const hp75_glyphs_t test_glyphs;

// Owns the pixels and both sources of text. paint() builds a fresh grid around them for each call,
// so tests change screen and status directly before painting.
struct painter_t {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  terminal_screen_t screen{};
  video_status_t status{};

  // rows counts terminal rows only; the rows given to paint() are one more, for the status line.
  painter_t(int32_t w, int32_t h, int32_t columns, int32_t rows) : width(w), height(h), pixels((size_t)(w * h)) {
    terminal_init(&screen, columns, rows);
    status.cursor = -1;
    status.hp75_glyphs = test_glyphs.rows;
    status.length = columns;
    memset(status.text, ' ', sizeof status.text);
  }
  bool paint(int32_t columns, int32_t rows, int32_t font, bool cursor_on = false) {
    video_grid_t g{};
    g.pixels = pixels.data();
    g.stride = g.width = width;
    g.height = height;
    g.w = width;
    g.h = height;
    g.columns = columns;
    g.rows = rows;
    g.background = BG;
    g.foreground = FG;
    g.status_background = SBG;
    g.status_foreground = SFG;
    g.font = font;
    // Fonts 0 and 1 take modes 0 and 1, font 5 takes mode 2, and fonts 2 to 4 take mode 3, the
    // ones video_glyph_render accepts.
    g.mode = font == 0 ? 0 : font == 1 ? 1 : font == 5 ? 2 : 3;
    g.glyph = video_glyph_render;
    return video_grid_paint(&g, &screen, &status, cursor_on);
  }
  // The pixels of a rectangle.
  std::vector<uint32_t> cut(int32_t x, int32_t y, int32_t w, int32_t h) const {
    std::vector<uint32_t> out;
    for (int32_t j = y; j < y + h; j++)
      for (int32_t i = x; i < x + w; i++) out.push_back(pixels[(size_t)(j * width + i)]);
    return out;
  }
};

TEST(VideoGrid, CellsTouchAndOneIsWiderWhereTheDivisionSteps) {
  // 641 pixels over 80 columns is 8 each with 1 left over, so one cell must be 9 wide. Solid
  // inverse cells between blank ones make each cell a single run of colour on the top pixel row.
  painter_t p(641, 32, 80, 1);
  for (int i = 0; i < 80; i++) p.screen.chars[i] = i % 2 ? ' ' : 0x7F;  // DEL cells are inverse and empty
  p.screen.cursor_on = 0;
  ASSERT_TRUE(p.paint(80, 2, 0));
  std::vector<int> runs;
  uint32_t last = p.pixels[0];
  int run = 0;
  for (int x = 0; x < 641; x++) {
    uint32_t c = p.pixels[(size_t)x];
    if (c != last) {
      runs.push_back(run);
      run = 0;
      last = c;
    }
    run++;
  }
  runs.push_back(run);
  ASSERT_EQ(runs.size(), 80u);
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 8), 79);
  EXPECT_EQ(std::count(runs.begin(), runs.end(), 9), 1);
}

TEST(VideoGrid, NothingToPaintOn) {
  painter_t p(16, 16, 2, 1);
  EXPECT_FALSE(p.paint(0, 2, 0));
  EXPECT_FALSE(p.paint(2, 0, 0));
}

// The cell (0, 0) of a 2 x 1 terminal (16 x 32 pixels per cell) holding a byte.
std::vector<uint32_t> cell(uint8_t byte, bool eight_bit, bool cursor, int font = 0) {
  painter_t p(32, 64, 2, 1);
  p.screen.chars[0] = byte;
  p.screen.eight_bit = eight_bit;
  p.screen.cursor_on = cursor;
  // The blink phase is on, so screen.cursor_on alone decides whether the cursor shows.
  p.paint(2, 2, font, true);
  return p.cut(0, 0, 16, 32);
}

TEST(VideoGrid, HighBytesWithoutTheEightBitFlagAreInverse) {
  // Inverse, as under the replace cursor.
  EXPECT_EQ(cell(0xA9, false, false), cell(0x29, false, true));
  EXPECT_EQ(cell(0x89, false, false), cell(0x09, false, true));
  EXPECT_NE(cell(0x89, false, false), cell(0x29, false, true));
  // With the flag: the upper-half glyph, not inverse (mostly background).
  std::vector<uint32_t> upper = cell(0xA9, true, false);
  EXPECT_NE(upper, cell(0x29, false, false));
  EXPECT_GT(std::count(upper.begin(), upper.end(), BG), (long)upper.size() / 2);
  EXPECT_NE(upper, std::vector<uint32_t>(upper.size(), BG));
}

TEST(VideoGrid, OutlineModeFallsBackToFontOneBitmapsWithoutACodePoint) {
  EXPECT_EQ(cell(0xB1, true, false, 3), cell(0xB1, true, false, 1));
  EXPECT_NE(cell('A', false, false, 3), cell('A', false, false, 1));
}

TEST(VideoGrid, EveryFontDrawsItsOwnGlyph) {
  std::set<uint64_t> pictures;
  for (int font = 0; font < 6; font++) {
    std::vector<uint32_t> a = cell('a', false, false, font);
    EXPECT_NE(std::count(a.begin(), a.end(), BG), (long)a.size()) << font;
    uint64_t digest = 0;
    // Folds the picture into 64 bits, wrapping on overflow, so that six distinct set entries mean
    // six distinct pictures.
    for (uint32_t px : a) digest = digest * 1000003u + px;
    pictures.insert(digest);
  }
  EXPECT_EQ(pictures.size(), 6u);
}

// The first status-line cell in mode 2 with the character and the cursor.
std::vector<uint32_t> status_cell(uint8_t c, int32_t cursor, int32_t shape, bool cursor_on) {
  painter_t p(32, 64, 2, 1);
  p.status.text[0] = (char)c;
  p.status.cursor = cursor;
  p.status.cursor_shape = shape;
  p.paint(2, 2, 5, cursor_on);
  return p.cut(0, 32, 16, 32);
}

TEST(VideoGrid, StatusCursorInHp75GlyphsBlinks) {
  // The insert cursor is drawn as glyph 0x7E in place of the character, so it must match a plain
  // 0x7E with no cursor.
  EXPECT_EQ(status_cell('A', 0, 1, true), status_cell(0x7E, -1, 1, true));  // the insert cursor
  EXPECT_NE(status_cell('A', 0, 0, true), status_cell('A', -1, 0, true));   // the replace cursor
  EXPECT_EQ(status_cell('A', 0, 0, false), status_cell('A', -1, 0, true));  // off phase: the character
}

TEST(Hp75Blink, TheOverrideHoldsThePhaseUntilCleared) {
  hp75_blink_override(3);  // its lowest bit
  EXPECT_EQ(hp75_blink_phase(), 1);
  hp75_blink_override(0);
  EXPECT_EQ(hp75_blink_phase(), 0);
  // A negative value clears the override; after that the phase may be 0 or 1.
  hp75_blink_override(-1);
  EXPECT_LE(hp75_blink_phase(), 1);
}

TEST(VideoGlyphRender, RefusesOtherFontsAndSizes) {
  uint8_t mask[64];
  // The cache is shared between tests, so the check is against the count before, not against zero.
  int32_t before = video_glyph_cache_count();
  EXPECT_FALSE(video_glyph_render(1, 'M', 8, 8, mask));
  EXPECT_FALSE(video_glyph_render(5, 'M', 8, 8, mask));
  EXPECT_FALSE(video_glyph_render(2, 'M', 0, 8, mask));
  EXPECT_FALSE(video_glyph_render(2, 'M', 8, 4097, mask));
  EXPECT_EQ(video_glyph_cache_count(), before);
  std::vector<uint8_t> tall(4096);
  EXPECT_TRUE(video_glyph_render(2, 'M', 1, 4096, tall.data()));
  for (int font = 2; font <= 4; font++) {
    EXPECT_TRUE(video_glyph_render(font, 'M', 8, 8, mask)) << font;
    EXPECT_NE(std::count(mask, mask + 64, 0), 64) << font;
  }
}

TEST(VideoGlyphRender, ACachedGlyphIsTheSameAndTheCacheEmptiesPast767) {
  // Filling the second buffer with 7 makes a call that writes nothing fail the comparison.
  std::vector<uint8_t> first(12 * 20), again(12 * 20, 7);
  ASSERT_TRUE(video_glyph_render(3, 'g', 12, 20, first.data()));
  ASSERT_TRUE(video_glyph_render(3, 'g', 12, 20, again.data()));
  EXPECT_EQ(first, again);
  uint8_t mask[5 * 7];
  // New codes at one size add entries until the count reaches 768. The bound of 2000 codes ends
  // the loop if the count stops growing.
  for (uint32_t code = 0x21; video_glyph_cache_count() < 768 && code < 0x21 + 2000; code++)
    video_glyph_render(4, code, 4, 4, mask);
  ASSERT_EQ(video_glyph_cache_count(), 768);
  // Font, code and size together are new to the cache, so this request adds a glyph to a full
  // cache: it is emptied first and then holds this one alone.
  video_glyph_render(2, 'x', 5, 7, mask);
  EXPECT_EQ(video_glyph_cache_count(), 1);
}

}  // namespace
