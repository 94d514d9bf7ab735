/*
 * Pins down the exact results of the text helpers: heap strings and paths, bounded copies, digit
 * parsing, the growing buffer, encodings, the simulator's text log and the diagnostics. Most cases
 * sit on a boundary, where a buffer is just full, a terminator just fits or an input is cut short.
 * Functions that return heap strings hand them to the caller, so the tests free them, mostly
 * through one small helper. The log and diagnostic tests install callbacks that collect the text,
 * and the diagnostic sink is global, so its test removes it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/testsupport/exit_on_fatal.h"
#include "core/testsupport/fake_processor.h"
#include "core/util/diagnostics.h"
#include "core/util/log_text.h"
#include "core/util/strbuf.h"
#include "core/util/strings.h"
#include "core/util/text_encoding.h"

namespace {

// Takes over a heap string and frees it after copying. Null becomes "(none)", so a missing result
// can be compared like text and told apart from an empty one.
std::string take(char* s) {
  std::string r = s ? s : "(none)";
  free(s);
  return r;
}

TEST(HeapStrings, ConcatJoinAndPathPieces) {
  EXPECT_EQ(take(new_string_n("abcdef", 3)), "abc");
  EXPECT_EQ(take(new_string_n("ab", 10)), "ab");
  EXPECT_EQ(take(str_concat("ab", "cd")), "abcd");
  // The count includes the null piece, which is skipped and does not end the list.
  EXPECT_EQ(take(str_concat_n(4, "a", nullptr, "b", "c")), "abc");
  // A null piece adds no separator either, so no doubled backslash appears.
  EXPECT_EQ(take(path_join(3, "C:\\data", nullptr, "x.vcd")), "C:\\data\\x.vcd");
  EXPECT_EQ(take(path_join(1, "one")), "one");
  EXPECT_EQ(take(path_dir_copy("a\\b\\c.txt")), "a\\b");
  EXPECT_EQ(take(path_dir_copy("c.txt")), "(none)");
  // The name is cut at its first dot, so both "tar" and "gz" go, while the dot in the directory
  // does not count.
  EXPECT_EQ(take(path_stem_with_ext("dir.x\\name.tar.gz", "png")), "name.png");
  EXPECT_EQ(take(path_stem_with_ext("name", nullptr)), "name");
  EXPECT_STREQ(path_basename("a/b\\c/d.kml"), "d.kml");
  EXPECT_STREQ(path_basename("plain"), "plain");
  const char* p = "x/y\\zz";
  EXPECT_STREQ(path_after_dir(p, p + strlen(p)), "zz");
  // The second argument ends the search: only "x" lies before p + 1, so no separator is found and
  // the start comes back.
  EXPECT_EQ(path_after_dir(p, p + 1), p);
  EXPECT_TRUE(str_ends_with("skin.kml", ".kml"));
  EXPECT_FALSE(str_ends_with("kml", ".kml"));
}

TEST(BoundedStrings, CopiesAndAppends) {
  char b[6];
  EXPECT_TRUE(copy_string_checked(b, sizeof b, "12345"));
  EXPECT_STREQ(b, "12345");
  // Six characters need seven bytes with the terminator. The checked copy then leaves an empty
  // string, where str_copy_bounded keeps the part that fits.
  EXPECT_FALSE(copy_string_checked(b, sizeof b, "123456"));
  EXPECT_STREQ(b, "");
  EXPECT_FALSE(copy_string_checked(b, 0, "1"));
  str_copy_bounded(b, "abcdefgh", sizeof b);
  EXPECT_STREQ(b, "abcde");
  str_copy_bounded(b, "zz", 0);  // nothing
  EXPECT_STREQ(b, "abcde");
  str_copy_bounded(b, "ab", sizeof b);
  // The size is that of the whole buffer, not of the free part: "ab" plus three more characters
  // and the terminator fill the six bytes.
  str_append_bounded(b, "cdefg", sizeof b);
  EXPECT_STREQ(b, "abcde");
  str_copy_prefix(b, "abcdef", sizeof b, 2);
  EXPECT_STREQ(b, "ab");
  // The smaller limit wins: a prefix of 9 is cut to the 5 characters the buffer can hold.
  str_copy_prefix(b, "abcdef", sizeof b, 9);
  EXPECT_STREQ(b, "abcde");
}

TEST(BoundedStrings, CopyPrefixStopsAtTheSourceEnd) {
  // A source of three bytes on the heap: a longer prefix must not read past it.
  char* src = (char*)malloc(3);
  memcpy(src, "ab", 3);
  char b[64];
  str_copy_prefix(b, src, sizeof b, 10);
  EXPECT_STREQ(b, "ab");
  free(src);
}

TEST(BoundedStrings, ExpandTabs) {
  char b[32];
  // Tabs pad to the next multiple of 4: "a" goes on to column 4, and "bc" ends at column 6 and
  // goes on to 8.
  str_expand_tabs(b, sizeof b, "a\tbc\td", 4);
  EXPECT_STREQ(b, "a   bc  d");
  // A line feed sets the column back to 0, so the second line is indented like the first.
  str_expand_tabs(b, sizeof b, "\tx\n\ty", 2);
  EXPECT_STREQ(b, "  x\n  y");
  // The output may stop inside a tab: five characters and the terminator fill the six bytes, and
  // "b" is lost.
  str_expand_tabs(b, 6, "a\t\t\tb", 4);
  EXPECT_STREQ(b, "a    ");
  str_expand_tabs(b, sizeof b, "a\tb", 0);  // no stop: one column per tab
  EXPECT_STREQ(b, "a b");
}

TEST(BoundedStrings, TrimAndSafeNames) {
  char s[] = "  \t x y \r\n";
  EXPECT_STREQ(trim_spaces(s), "x y");
  // trim_both changes the text in place, so it needs a writable array and not a literal.
  char t[] = "  left";
  trim_both(t);
  EXPECT_STREQ(t, "left");
  char u[] = "   ";
  trim_both(u);
  EXPECT_STREQ(u, "");
  EXPECT_TRUE(is_safe_name("a-b_C9"));
  EXPECT_FALSE(is_safe_name(""));
  EXPECT_FALSE(is_safe_name("a.b"));
  // 63 characters is the longest name accepted.
  EXPECT_TRUE(is_safe_name(std::string(63, 'x').c_str()));
  EXPECT_FALSE(is_safe_name(std::string(64, 'x').c_str()));
  // Names that become paths: Windows would open a device for these.
  for (const char* device : {"nul", "CON", "Aux", "prn", "com1", "LPT9", "com0", "lpt0"})
    EXPECT_FALSE(is_safe_name(device)) << device;
  // Only the whole device name is refused; a longer name such as "com10", or "lpt" without its
  // digit, passes.
  for (const char* plain : {"nul1", "con-x", "com10", "lpt", "com_1", "clock"})
    EXPECT_TRUE(is_safe_name(plain)) << plain;
  EXPECT_TRUE(str_equal_nocase("41CX", "41cx"));
  EXPECT_FALSE(str_equal_nocase("41c", "41cx"));
}

// Unlike snprintf, the result counts the characters stored, not those the full text would need, so
// position and remaining size stay inside the buffer after a cut.
TEST(BufferPrintf, AdvancesOnlyByWhatWasStored) {
  char b[8];
  char* pos = b;
  int left = sizeof b;
  EXPECT_EQ(buffer_printf(&pos, &left, "%s", "abc"), 3);
  EXPECT_EQ(left, 5);
  // Truncated: 4 of "defghij" fit beside the terminator.
  EXPECT_EQ(buffer_printf(&pos, &left, "%s", "defghij"), 4);
  EXPECT_EQ(pos, b + 7);
  EXPECT_EQ(left, 1);
  EXPECT_STREQ(b, "abcdefg");
  // With one byte left there is room for the terminator only, so nothing is stored and the
  // position stays.
  EXPECT_EQ(buffer_printf(&pos, &left, "x"), 0);
  EXPECT_EQ(pos, b + 7);
  left = 0;
  EXPECT_EQ(buffer_printf(&pos, &left, "x"), 0);
  EXPECT_STREQ(b, "abcdefg");
}

TEST(DigitParsers, OctalHexAndDump) {
  uint32_t v = 0;
  // Exactly the given number of characters is read, so the "x" after the four digits does no harm.
  EXPECT_TRUE(octal_digits("1777x", 4, &v));
  EXPECT_EQ(v, 01777u);
  EXPECT_FALSE(octal_digits("128", 3, &v));
  EXPECT_TRUE(hex_digits("aF09", 4, &v));
  EXPECT_EQ(v, 0xaf09u);
  EXPECT_FALSE(hex_digits("0g", 2, &v));
  EXPECT_EQ(str_octal3("123"), 0123);
  // Missing digits count as zeros on the right: "1" is read as "100", which is 64.
  EXPECT_EQ(str_octal3("1"), 0100);

  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  uint8_t data[18];
  // Multiples of 17 give bytes with two equal hex digits up to 0xff; the last two, 272 and 289,
  // wrap to 0x10 and 0x21.
  for (int i = 0; i < 18; i++) data[i] = (uint8_t)(i * 17);
  hex_dump(f, data, sizeof data);
  // The stream must be repositioned between writing and reading.
  rewind(f);
  char text[256] = {};
  size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  // The second row holds 2 of 16 bytes, and the 14 missing ones are padded with three spaces each.
  std::string want = "0000: 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff\n0010: 10 21" + std::string(14 * 3, ' ') + "\n";
  EXPECT_EQ(std::string(text, n), want);
}

TEST(TextBuffer, GrowsByDoublingFrom4096) {
  strbuf_t b{};
  // A zeroed buffer ignores appends until ok is set, as the end of this test shows.
  b.ok = 1;
  strbuf_append(&b, "0123456789", 10);
  EXPECT_EQ(b.cap, 4096u);
  EXPECT_EQ(b.len, 10u);
  EXPECT_STREQ(b.data, "0123456789");
  // 10 + 4086 characters fill the 4096 bytes exactly, so it is the terminator that forces the
  // growth.
  std::string more(4086, 'x');
  strbuf_append_str(&b, more.c_str());  // needs 4097 bytes
  EXPECT_EQ(b.cap, 8192u);
  EXPECT_EQ(b.len, 4096u);
  EXPECT_EQ(b.data[4096], 0);
  b.ok = 0;
  strbuf_append_str(&b, "ignored");
  EXPECT_EQ(b.len, 4096u);
  free(b.data);
}

TEST(TextBuffer, FormattedAppendsAcrossTheFirstGrowth) {
  strbuf_t b{};
  b.ok = 1;
  strbuf_appendf(&b, "%02d  %s\n", 7, "LBL A");
  EXPECT_STREQ(b.data, "07  LBL A\n");
  // 10 + 4090 characters and a terminator make 4101 bytes, so the buffer must grow during a
  // formatted append without losing the first line.
  std::string long_text(4090, 'y');
  strbuf_appendf(&b, "%s", long_text.c_str());  // past the first 4096 bytes
  EXPECT_EQ(b.len, 10u + 4090u);
  EXPECT_EQ(b.cap, 8192u);
  EXPECT_EQ(std::string(b.data + 10), long_text);
  b.ok = 0;
  strbuf_appendf(&b, "%d", 1);
  EXPECT_EQ(b.len, 4100u);
  free(b.data);
}

TEST(TextEncoding, Latin1AndUtf8) {
  // The literals are split because a hex escape would take the following "a" as another digit. The
  // control byte 0x01 becomes U+FFFD, while tab and 0x7f pass unchanged.
  char* s = latin1_to_utf8_alloc("\x01" "a\xe9\t\x7f");
  EXPECT_STREQ(s, "\xef\xbf\xbd" "a\xc3\xa9\t\x7f");
  free(s);
  char b[8];
  // Each character takes two bytes here: the third still finds 4 of 8 bytes free, the fourth only
  // 2.
  latin1_to_utf8("\xe9\xe9\xe9\xe9", b, sizeof b);
  EXPECT_STREQ(b, "\xc3\xa9\xc3\xa9\xc3\xa9");  // stops when fewer than 4 bytes are free
  wchar_t w[8];
  // The result counts 16-bit units without the terminator: one each for "a" and U+00E9, two for
  // the surrogate pair of U+1F600.
  EXPECT_EQ(utf8_to_wide("a\xc3\xa9\xf0\x9f\x98\x80", w, 8), 4);
  EXPECT_EQ(w[1], (wchar_t)0xe9);
  EXPECT_EQ(w[2], (wchar_t)0xd83d);
  EXPECT_EQ(w[3], (wchar_t)0xde00);
  // Malformed input gives 0 and an empty string, not a partial result.
  EXPECT_EQ(utf8_to_wide("\xc3", w, 8), 0);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(utf8_to_wide("abcdefgh", w, 8), 0);  // no room for the terminator
}

TEST(TextEncoding, Utf8Validity) {
  struct row_t {
    std::string bytes;
    bool valid;
  } rows[] = {
      {"", true},
      {"C:\\calc\\41cx.kml", true},
      {"\xc3\xa9", true},                // U+00E9
      {"\xc3", false},                    // cut short
      {"\xc0\xaf", false},                // overlong '/'
      {"\xdf\xbf", true},                // U+07FF, the last two-byte value
      {"\xe0\x9f\xbf", false},            // overlong U+07FF
      {"\xe0\xa0\x80", true},            // U+0800, the first three-byte value
      {"\xed\x9f\xbf", true},            // U+D7FF
      {"\xed\xa0\x80", false},            // U+D800, a surrogate
      {"\xf4\x8f\xbf\xbf", true},        // U+10FFFF
      {"\xf4\x90\x80\x80", false},        // above U+10FFFF
      {"\xf8\x88\x80\x80\x80", false},    // five bytes
      {"\x80", false},                    // a continuation byte alone
      {"a\xe9" "b", false},               // Latin-1
      {std::string("a\0b", 3), false},     // a NUL byte
  };
  // The length is passed separately, so the row with an embedded NUL is checked in full and not
  // just up to the NUL.
  for (const row_t& r : rows) EXPECT_EQ(utf8_valid(r.bytes.data(), r.bytes.size()), r.valid) << r.bytes;
}

TEST(TextEncoding, SwformatIsBoundedAndTerminated) {
  wchar_t w[8];
  for (wchar_t& c : w) c = L'#';
  EXPECT_EQ(swformat(w, 8, L"%d-%ls", 42, L"ab"), 5);
  EXPECT_EQ(std::wstring(w), L"42-ab");
  wchar_t cut[6];
  for (wchar_t& c : cut) c = L'#';
  // A text that does not fit gives a negative result, where the narrow snprintf would return the
  // needed length. The array is longer than the count passed, so a write past it would show.
  EXPECT_LT(swformat(cut, 4, L"%d", 123456), 0);
  EXPECT_EQ(cut[3], 0);     // terminated within the count
  EXPECT_EQ(cut[4], L'#');  // and nothing written past it
  cut[0] = L'#';
  EXPECT_LT(swformat(cut, 0, L"x"), 0);
  EXPECT_EQ(cut[0], L'#');  // a zero count writes nothing
}

struct text_sink_t {
  std::string text;
  int calls = 0;
};

// Counting the calls shows whether several prints arrived as one piece of text.
static void sink(void* user, const char* text) {
  text_sink_t* s = (text_sink_t*)user;
  s->text += text;
  s->calls++;
}

TEST(CpuStateText, CollectsGrowsAndSends) {
  sim_t* sim = fake_sim_new();
  log_printf(sim, "dropped %d\n", 1);
  log_send(sim);  // no callback: the text is dropped
  EXPECT_EQ(sim->text_buffer, nullptr);
  text_sink_t s;
  sim_set_text_callback(sim, sink, &s);
  log_printf(sim, "a=%d ", 5);
  log_printf(sim, "%s", std::string(300, 'z').c_str());
  // "a=5 " is 4 characters, and the 300 after it make 304; both prints wait in one buffer until
  // log_send.
  EXPECT_EQ(sim->text_used, 304u);
  log_send(sim);
  EXPECT_EQ(s.calls, 1);
  EXPECT_EQ(s.text, "a=5 " + std::string(300, 'z'));
  // Digit 0 is the lowest, so the register prints from index 13 down and starts with "e", the
  // value 14.
  const uint8_t digits[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  s.text.clear();
  log_print_reg_nut(sim, "c: ", digits);
  EXPECT_EQ(s.text, "c: edcba987654321\n");
  sim->ops->print_state(sim);
  // log_send, the register print and print_state have each sent once, so the last two need no
  // separate log_send.
  EXPECT_EQ(s.calls, 3);
  sim_quit(sim);
}

TEST(Diagnostics, FatalAndWarningWording) {
  // The core reports; the program's handler decides how the process ends.
  EXPECT_EXIT((exit_on_fatal(), fatal_error(2, "Memory allocation failed\n")),
              ::testing::ExitedWithCode(2), "^fatal error: Memory allocation failed\n$");
  // The statements run in a child process, so the handler installed there does not stay in this
  // one. Status 1 adds the usage line, which the anchored pattern for status 2 above rules out.
  EXPECT_EXIT((exit_on_fatal(), fatal_error(1, "bad %s\n", "args")), ::testing::ExitedWithCode(1),
              "fatal error: bad args\nVantrel\\+: open a prepared calculator KML file.\n");
  // Without a handler the process must still end, since callers do not expect fatal_error to
  // return.
  EXPECT_DEATH((diag_set_fatal_handler(nullptr), fatal_error(3, "no handler\n")), "fatal error: no handler");
  ::testing::internal::CaptureStderr();
  report_warning("odd %d\n", 7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "warning: odd 7\n");
}

struct sink_record_t {
  std::vector<std::pair<diag_level_t, std::string>> got;
};

void record_message(void* data, diag_level_t level, const char* text) {
  static_cast<sink_record_t*>(data)->got.emplace_back(level, text);
}

TEST(Diagnostics, TheInstalledSinkTakesEveryMessageWhole) {
  sink_record_t rec;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  diag_set_sink(record_message, &rec);
  diag_trace("illegal opcode %04o at %02o%03o\n", 01777, 1, 0123);
  diag_error("invalid address %o\n", 070000);
  report_warning("ram addresses out of range\n");
  // Setting a sink returns the one before it. It has to be removed here because its data points to
  // the local rec.
  EXPECT_EQ(diag_set_sink(nullptr, nullptr), record_message);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // nothing reached the streams
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(rec.got.size(), 3u);
  // Only warnings get a prefix; traces and errors arrive as formatted. Bank 1 and address 0123
  // print as "01" and "123", joined to 01123.
  EXPECT_EQ(rec.got[0], std::make_pair(DIAG_TRACE, std::string("illegal opcode 1777 at 01123\n")));
  EXPECT_EQ(rec.got[1], std::make_pair(DIAG_ERROR, std::string("invalid address 70000\n")));
  EXPECT_EQ(rec.got[2], std::make_pair(DIAG_WARNING, std::string("warning: ram addresses out of range\n")));
  // Without a sink the traces go to standard output again.
  ::testing::internal::CaptureStdout();
  diag_trace("p >= WSIZE\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "p >= WSIZE\n");
}

}  // namespace
