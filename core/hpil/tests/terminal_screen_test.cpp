// The video interface's character screen: bytes in, screen dumps out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hpil/terminal_screen.h"

namespace {

// The rows shown (trailing blanks cut, '+' after a row whose line goes on),
// then the cursor as "@column,row".
std::string dump(const terminal_screen_t& s, int rows) {
  // Reads from the origin down, so what is compared is the window and not the top of the buffer.
  // terminal_char answers a space outside the buffer, but the flags are indexed directly: origin +
  // rows must stay within the flag array.
  std::string out;
  for (int j = 0; j < rows; j++) {
    std::string line;
    for (int i = 0; i < s.columns; i++) line += (char)terminal_char(&s, s.origin + j, i);
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and the row shows as a bare "|".
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + (s.continued[s.origin + j] ? "+" : "") + "|";
  }
  return out + "@" + std::to_string(s.cursor_column) + "," + std::to_string(s.cursor_row);
}

void feed(terminal_screen_t* s, const std::string& bytes) {
  // The cast keeps bytes from 0x80 up as they are where char is signed: 0x85 arrives as 0x85, not
  // as a negative number.
  for (char c : bytes) terminal_put(s, (uint8_t)c);
}

std::string repeat(char c, int n) { return std::string((size_t)n, c); }

// One case: a fresh screen of columns x rows takes the bytes, then its first `shown` rows must
// dump as `screen`. `shown` may be less than `rows`.
struct golden_t {
  const char* name;
  int columns, rows;
  std::string bytes;
  int shown;
  std::string screen;
};

class TerminalGolden : public ::testing::TestWithParam<golden_t> {};

TEST_P(TerminalGolden, BytesGiveTheScreen) {
  const golden_t& g = GetParam();
  // Static keeps the large record off the stack; terminal_init blanks it, so no case sees what the
  // one before it left.
  static terminal_screen_t s;
  terminal_init(&s, g.columns, g.rows);
  feed(&s, g.bytes);
  EXPECT_EQ(dump(s, g.shown), g.screen);
}

// Joined with + because a hex escape swallows the hex digits after it: "\x1BC" would be read as
// one number, not as ESC and 'C'.
const std::string ESC = "\x1B";

// Wrap81 shows the early wrap: the 80th 'a' already moves the cursor to 0,1 and flags row 0, so
// 'b' lands there and leaves 1,1. In LfAfter80th the line feed adds no second move and drops the
// flag. In BsFromColumn0 the backspace goes from 0,1 to column 3 of row 0, where 'y' fills the row
// and wraps again.
INSTANTIATE_TEST_SUITE_P(
    Escapes, TerminalGolden,
    ::testing::Values(
        golden_t{"Wrap81", 80, 24, repeat('a', 80) + "b", 2, repeat('a', 80) + "+|b|@1,1"},
        golden_t{"LfAfter80th", 80, 24, repeat('a', 80) + "\nb", 2, repeat('a', 80) + "|b|@1,1"},
        golden_t{"CrLfMovesOnce", 4, 4, "ab\r\ncd", 3, "ab|cd||@2,1"},
        golden_t{"BsFromColumn0", 4, 4, "\nx\r\x08y", 2, "   y+|x|@0,1"},
        golden_t{"ControlsIgnored", 8, 2, std::string("a\x01\x07\x85", 4) + "b", 1, "ab|@2,0"},
        golden_t{"CursorColumnInRange", 80, 24, ESC + "%" + std::string(1, 79) + std::string(1, 5), 6,
                 "||||||@79,5"},
        golden_t{"CursorColumnOutOfRange", 80, 24, "ab" + ESC + "%" + std::string(1, 80) + std::string(1, 5) + "c",
                 1, "abc|@3,0"},
        golden_t{"CursorRowOutOfRange", 10, 4, "ab" + ESC + "%" + std::string(1, 2) + std::string(1, 4) + "c", 1,
                 "abc|@3,0"},
        golden_t{"CursorRowLast", 10, 4, ESC + "%" + std::string(1, 2) + std::string(1, 3) + "c", 4,
                 "|||  c|@3,3"},
        golden_t{"ClearToEndOfWindowJ", 4, 3, "abcdefghij" + ESC + "H" + ESC + "C" + ESC + "C" + ESC + "J", 3,
                 "ab|||@2,0"},
        golden_t{"ClearLineK", 4, 4, "abcdefghij\r\nz" + ESC + "H" + ESC + "C" + ESC + "K", 3, "a|z||@1,0"},
        golden_t{"InsertRowL", 4, 3, "ab\r\ncd" + ESC + "A" + ESC + "L", 3, "|ab|cd|@2,0"},
        golden_t{"DeleteRowM", 4, 3, "ab\r\ncd\r\nef" + ESC + "A" + ESC + "A" + ESC + "M", 3, "cd|ef||@2,0"},
        golden_t{"DeleteCharO", 4, 3, "abcdef" + ESC + "H" + ESC + "O", 3, "bcde+|f||@0,0"},
        golden_t{"DeleteCharPDropsBlankRow", 4, 3, "abcde" + ESC + "H" + ESC + "P", 3, "bcde|||@0,0"},
        golden_t{"WrapInsert", 4, 3, "abcd" + ESC + "H" + ESC + "N" + "X", 3, "Xabc+|d||@1,0"},
        golden_t{"WrapInsertAtLastColumn", 4, 3, ESC + "N" + "abcd", 3, "abcd+|||@0,1"},
        golden_t{"ResetKeepsWrapInsert", 4, 3, ESC + "N" + ESC + "E" + "ab" + ESC + "H" + "X", 2, "Xab||@1,0"},
        golden_t{"FullResetEndsWrapInsert", 4, 3, ESC + "N" + ESC + "e" + "ab" + ESC + "H" + "X", 2, "Xb||@1,0"},
        golden_t{"ScrollAtBottom", 4, 2, "a\r\nb\r\nc", 2, "b|c|@1,1"},
        golden_t{"DisplayFunctions", 8, 2, ESC + "Y" + "a\r" + ESC + "Zb", 1,
                 "a\r\x1BZb|@5,0"},
        golden_t{"UnknownEscapeIgnored", 8, 2, "a" + ESC + "!b", 1, "ab|@2,0"}),
    [](const ::testing::TestParamInfo<golden_t>& info) { return std::string(info.param.name); });

TEST(Terminal, TheModesAndTheSizesOfTheFullReset) {
  static terminal_screen_t s;
  terminal_init(&s, 80, 22);
  feed(&s, ESC + "j" + ESC + "=" + ESC + "<" + ESC + "Q");
  EXPECT_TRUE(s.eight_bit && s.equals_flag && s.insert);
  EXPECT_FALSE(s.cursor_on);
  feed(&s, ESC + "]");
  EXPECT_EQ(s.columns, 40);
  EXPECT_EQ(s.rows, 20);
  EXPECT_EQ(s.buffer_rows, 48);
  feed(&s, ESC + "e");
  EXPECT_EQ(s.columns, 80);
  // 24 and not the 22 given to terminal_init: ESC e sets a size of its own.
  EXPECT_EQ(s.rows, 24);
  EXPECT_FALSE(s.eight_bit || s.equals_flag || s.insert);
  EXPECT_TRUE(s.cursor_on);
  int before = s.changes;
  feed(&s, ESC + "!");
  EXPECT_EQ(s.changes, before);  // an unknown escape changes nothing
  feed(&s, "x");
  EXPECT_EQ(s.changes, before + 1);
}

TEST(Terminal, InitClampsAndSizesTheBuffer) {
  static terminal_screen_t s;
  terminal_init(&s, 0, 100);
  EXPECT_EQ(s.columns, 1);
  EXPECT_EQ(s.rows, 66);
  // 66 + 24 = 90, exactly the most the arrays hold.
  EXPECT_EQ(s.buffer_rows, 90);
  terminal_init(&s, 200, 10);
  EXPECT_EQ(s.columns, 132);
  // Ten rows count as 24 here, giving 24 + 24 = 48.
  EXPECT_EQ(s.buffer_rows, 48);
}

TEST(Terminal, ResizeKeepsTheRowsAroundTheWindow) {
  static terminal_screen_t s;
  terminal_init(&s, 10, 4);
  // Ten digits fill row 0, "abc" wraps to row 1 and "xy" is on row 2, leaving the cursor at 2,2.
  // The narrower screen loses "6789" instead of wrapping it again.
  feed(&s, "0123456789abc\r\nxy");
  terminal_resize(&s, 6, 3);
  EXPECT_EQ(dump(s, 3), "012345|abc|xy|@2,2");  // cut to the new width, flags dropped
  terminal_resize(&s, 6, 3);                     // the same size: nothing happens
  int changes = s.changes;
  terminal_resize(&s, 133, 3);
  terminal_resize(&s, 6, 0);
  EXPECT_EQ(s.changes, changes);
  EXPECT_EQ(s.columns, 6);
}

TEST(Terminal, SavedScreenRoundTripsAndExactLengthIsRequired) {
  static terminal_screen_t s, t;
  terminal_init(&s, 40, 10);
  feed(&s, "hello" + ESC + "N" + ESC + "j" + repeat('z', 40));
  std::vector<uint8_t> bytes(terminal_saved_size(&s));
  // The header, then 40 characters and one continuation flag for each of the 48 buffer rows.
  ASSERT_EQ(bytes.size(), 68u + 48u * 41u);
  EXPECT_EQ(terminal_save(&s, bytes.data(), bytes.size() - 1), 0u);
  ASSERT_EQ(terminal_save(&s, bytes.data(), bytes.size()), bytes.size());

  terminal_init(&t, 80, 24);
  feed(&t, "keep");
  std::string before = dump(t, 2);
  // One byte short and one byte long are both refused, with the target's text, cursor and width as
  // they were.
  EXPECT_FALSE(terminal_restore(&t, bytes.data(), bytes.size() - 1));
  bytes.push_back(0);
  EXPECT_FALSE(terminal_restore(&t, bytes.data(), bytes.size()));
  bytes.pop_back();
  EXPECT_EQ(dump(t, 2), before);
  EXPECT_EQ(t.columns, 80);

  ASSERT_TRUE(terminal_restore(&t, bytes.data(), bytes.size()));
  EXPECT_EQ(dump(t, 3), dump(s, 3));
  EXPECT_TRUE(t.wrap_insert && t.eight_bit);
}

TEST(Terminal, RestoreChecksEveryHeaderField) {
  static terminal_screen_t s, t;
  terminal_init(&s, 10, 4);
  std::vector<uint8_t> good(terminal_saved_size(&s));
  terminal_save(&s, good.data(), good.size());
  // Header offset and a value that must be refused.
  const std::pair<int, uint8_t> rows[] = {{0, 2}, {8, 0}, {12, 45}, {20, 10}, {24, 4}, {40, 4}};
  for (const auto& [offset, value] : rows) {
    // A new copy each time, so a refusal comes from this one field.
    std::vector<uint8_t> bad = good;
    bad[(size_t)offset] = value;
    terminal_init(&t, 20, 5);
    EXPECT_FALSE(terminal_restore(&t, bad.data(), bad.size())) << offset;
    // The saved width is 10, so 20 shows that nothing was taken over before the refusal.
    EXPECT_EQ(t.columns, 20) << offset;
  }
  std::vector<uint8_t> last_origin = good;
  // The last origin that fits: 44 + 4 = 48 puts the window on the final buffer rows, while 45,
  // refused above, would run one row past them.
  last_origin[12] = 44;  // buffer rows 48 - rows 4
  EXPECT_TRUE(terminal_restore(&t, last_origin.data(), last_origin.size()));
}

}  // namespace
