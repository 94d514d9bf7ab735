// State files the reader refuses, each with its message, and saves that
// fail without touching the file they would have replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/state/state_text_writer.h"
#include "core/state/state_writer.h"
#include "core/state/tests/state_fixtures.h"

namespace {

// Binary mode keeps the bytes exact, and the stream closes on return, so the file is complete
// before a reader opens it.
void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Changes the first match only, so the pattern must be long enough to hit the right place. A
// pattern that is not found fails the test, since the unchanged good file would otherwise pass for
// a damaged one.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The addresses are 0 to count - 1, each different. With twice set, address 0 is listed again with
// the same bank, so a count of 2 gives three entries: 0, 1, 0. The count must be at least 1 for
// that last entry to be a duplicate.
std::string breakpoints(int count, bool twice) {
  std::string s = "  <breakpoints enabled=\"1\">\n";
  for (int i = 0; i < count; i++) s += "    <bp addr=\"" + std::to_string(i) + "\" bank=\"-1\" enabled=\"1\"/>\n";
  if (twice) s += "    <bp addr=\"0\" bank=\"-1\" enabled=\"1\"/>\n";
  return s + "  </breakpoints>\n";
}

// One refused file: the fixture to read it into, a label for the failure trace, the bytes, and a
// piece of text that the reader's message must contain. The machine pointer refers to a member of
// the test fixture, so a row must not outlive the test.
struct bad_file_t {
  const state_fixture_t* machine;
  const char* what;
  std::string bytes;
  const char* message;
};

// Saves good files from fresh machines and reads altered copies of them back. Each test gets an
// emptied folder, and each read gets its own simulator, so one refused file cannot affect the
// next.
class StateRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = state_test_folder("refused");
    for (const state_fixture_t& f : state_fixtures())
      if (!strcmp(f.family, "classic")) classic = f;
      else if (!strcmp(f.family, "hp65")) hp65 = f;
      else if (!strcmp(f.family, "woodstock")) woodstock = f;
      else if (!strcmp(f.family, "nut")) nut = f;
  }
  // The machine is never stepped before the save, so its registers hold their starting values;
  // patterns such as data="0" in the tests depend on that. The save also leaves good.vst in the
  // folder, which matters to a test that counts files.
  std::string saved(const state_fixture_t& f) {
    sim_t* sim = state_fixture_sim(f);
    std::string text = state_text_of(sim, dir + "/good.vst");
    sim_quit(sim);
    return text;
  }
  // Reads the bytes into a fresh simulator of the fixture; the message when refused.
  bool read(const state_fixture_t& f, const std::string& bytes, std::string* message) {
    put_file(dir + "/t.vst", bytes);
    sim_t* sim = state_fixture_sim(f);
    state_read_result_t result;
    bool ok = state_read(sim, (dir + "/t.vst").c_str(), f.model, nullptr, &result);
    *message = result.message;
    // The message was copied into the caller's string first, so it outlives the result.
    state_read_result_free(&result);
    sim_quit(sim);
    return ok;
  }
  std::string dir;
  state_fixture_t classic, hp65, woodstock, nut;
};

TEST_F(StateRefused, BadFilesAreRefusedWithTheirMessages) {
  std::string good = saved(classic);
  std::string ws = saved(woodstock);
  std::string n41 = saved(nut);
  // Rows that add an element replace the closing tag with the element followed by the same tag,
  // which makes it the last child of the root.
  std::string end = "</state>\n";
  const state_fixture_t* m = &classic;
  // Most rows change one place in a good file, often to the first value past a limit. The carry
  // takes 0 or 1, so 2 is refused; p stops at d (13), so e (14) is refused; ten RAM registers end
  // at address 9, so a (10) is refused; and 1 followed by fourteen hexadecimal zeros is 2^56, the
  // smallest value above 56 bits. The version pattern includes the following vcd because the XML
  // declaration has a version="1.0" of its own, which would match first.
  std::vector<bad_file_t> rows = {
      {m, "empty", "", "empty"},
      {m, "not XML", "<state", "not well-formed"},
      {m, "another root", "<?xml version=\"1.0\"?><status version=\"1.0\"/>", "not a state file"},
      {m, "DOCTYPE with an entity",
       replaced(good, "<state ", "<!DOCTYPE state [<!ENTITY e \"x\">]>\n<state "), "document type"},
      {m, "DOCTYPE with an external subset",
       replaced(good, "<state ", "<!DOCTYPE state SYSTEM \"state.dtd\">\n<state "), "document type"},
      {m, "version 1.1", replaced(good, "version=\"1.0\" vcd", "version=\"1.1\" vcd"), "version"},
      {m, "another definition", replaced(good, "fixtures/35.vcd", "fixtures/45.vcd"), "another calculator"},
      {m, "no chip", "<state version=\"1.0\" vcd=\"35.vcd\"><memory as=\"ram\"/></state>", "no chip"},
      {m, "no memory",
       "<state version=\"1.0\" vcd=\"35.vcd\"><chip name=\"CTC/ARC\"><registers/></chip></state>", "no memory"},
      {m, "an unknown element", replaced(good, end, "  <paper/>\n" + end), "Unknown element paper"},
      {m, "an unknown chip", replaced(good, "name=\"CTC/ARC\"", "name=\"ACT\""), "no chip ACT"},
      {m, "an unknown register", replaced(good, "<reg name=\"a\"", "<reg name=\"zz\""), "no register zz"},
      {m, "a value above its width", replaced(good, "<reg name=\"carry\" data=\"0\"", "<reg name=\"carry\" data=\"2\""),
       "carry of chip CTC/ARC: value 2 out of range"},
      {m, "a digit pointer past the register", replaced(good, "<reg name=\"p\" data=\"0\"", "<reg name=\"p\" data=\"e\""),
       "p of chip CTC/ARC: value e out of range"},
      {m, "data not hexadecimal", replaced(good, "<reg name=\"a\" data=\"0\"", "<reg name=\"a\" data=\"0x1\""),
       "not hexadecimal"},
      {m, "an index past the elements", replaced(good, "<reg name=\"s\" index=\"0\"", "<reg name=\"s\" index=\"100\""),
       "index out of range"},
      {m, "a RAM register past the memory", replaced(good, "<loc addr=\"9\"", "<loc addr=\"a\""), "RAM register a"},
      {m, "a RAM value above 56 bits", replaced(good, "<loc addr=\"9\" data=\"0\"", "<loc addr=\"9\" data=\"100000000000000\""),
       "RAM register 9"},
      {m, "a switch at position 3",
       replaced(good, "<switch number=\"1\" position=\"0\"", "<switch number=\"1\" position=\"3\""), "switch"},
      {m, "a duplicate breakpoint", replaced(good, end, breakpoints(2, true) + end), "listed twice"},
      {m, "the 101st breakpoint", replaced(good, end, breakpoints(101, false) + end), "More than 100"},
      {m, "a breakpoint bank of 4",
       replaced(good, end, "  <breakpoints enabled=\"1\"><bp addr=\"1\" bank=\"4\" enabled=\"1\"/></breakpoints>\n" + end),
       "bad addr, bank"},
      {m, "a card-slot element without a card slot", replaced(good, end, "  <card-slot/>\n" + end), "no card slot"},
      {m, "a module without the module layer", replaced(good, end, "  <module port=\"1\" path=\"x.mod\"/>\n" + end),
       "takes no modules"},
      {&woodstock, "a PICK key count of 8",
       replaced(ws, "<reg name=\"key_count\" data=\"0\"", "<reg name=\"key_count\" data=\"8\""), "key_count"},
      {&woodstock, "a PICK key queue that disagrees",
       replaced(ws, "<reg name=\"key_count\" data=\"0\"", "<reg name=\"key_count\" data=\"3\""), "PICK"},
      {&nut, "a Nut inst_state of 2",
       replaced(n41, "<reg name=\"inst_state\" data=\"0\"", "<reg name=\"inst_state\" data=\"2\""), "inst_state"},
      {&nut, "a Nut pointer past the register", replaced(n41, "<reg name=\"q\" data=\"0\"", "<reg name=\"q\" data=\"e\""),
       "q of chip Nut"},
  };
  // This simulator is not the one the rows are read into. Saving it before and after shows that
  // the refused reads changed nothing in another live simulator.
  sim_t* running = state_fixture_sim(classic);
  std::string before = state_text_of(running, dir + "/running.vst");
  for (const bad_file_t& row : rows) {
    SCOPED_TRACE(row.what);
    std::string message;
    // Failures here do not end the loop, so one wrong row does not hide the rows after it.
    EXPECT_FALSE(read(*row.machine, row.bytes, &message));
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
  }
  EXPECT_EQ(state_text_of(running, dir + "/running.vst"), before);
  sim_quit(running);
}

// The counterpart of the refused rows, with values exactly on the limits: pointer d (13), switch
// position 2 and 100 breakpoints are all accepted, one below the refused e, 3 and 101.
TEST_F(StateRefused, AcceptedFormsNextToTheRefusedOnes) {
  std::string good = saved(classic);
  std::string end = "</state>\n";
  std::string message;
  // An internal subset without declarations is tolerated.
  EXPECT_TRUE(read(classic, replaced(good, "<state ", "<!DOCTYPE state>\n<state "), &message)) << message;
  // The definition is matched by its base name, in any folder.
  EXPECT_TRUE(read(classic, replaced(good, "fixtures/35.vcd", "C:\\elsewhere\\35.vcd"), &message)) << message;
  EXPECT_TRUE(read(classic, replaced(good, "<reg name=\"p\" data=\"0\"", "<reg name=\"p\" data=\"d\""), &message))
      << message;
  EXPECT_TRUE(read(classic, replaced(good, "<switch number=\"1\" position=\"0\"", "<switch number=\"1\" position=\"2\""),
                   &message))
      << message;
  EXPECT_TRUE(read(classic, replaced(good, end, breakpoints(100, false) + end), &message)) << message;
  // A breakpoint read disabled stays disabled.
  put_file(dir + "/bp.vst",
           replaced(good, end, "  <breakpoints enabled=\"0\"><bp addr=\"5\" bank=\"0\" enabled=\"0\"/></breakpoints>\n" + end));
  sim_t* sim = state_fixture_sim(classic);
  state_read_result_t result;
  ASSERT_TRUE(state_read(sim, (dir + "/bp.vst").c_str(), "35", nullptr, &result)) << result.message;
  // The starting values differ from the expected ones, so a getter that filled in nothing would
  // fail the checks below.
  bool enabled = true;
  uint32_t address = 0;
  ASSERT_EQ(sim_breakpoint_count(sim), 1);
  ASSERT_TRUE(sim_breakpoint_get(sim, 0, &address, nullptr, &enabled));
  EXPECT_EQ(address, 5u);
  EXPECT_FALSE(enabled);
  // The master switch is separate from each breakpoint's own flag; the file sets both to 0 and
  // both are checked.
  EXPECT_FALSE(sim_breakpoints_enabled(sim));
  sim_quit(sim);
}

// The unchanged file is read first, so the refusals that follow come from the one value each of
// them changes. The data values are hexadecimal: the length goes from 66 (102) to 68 (104).
TEST_F(StateRefused, Hp65ProgramMemoryMustKeepItsMarks) {
  std::string good = saved(hp65);
  std::string message;
  EXPECT_TRUE(read(hp65, good, &message)) << message;
  std::string first = "<reg name=\"hp65_program\" index=\"0\" data=\"3f\"";
  EXPECT_FALSE(read(hp65, replaced(good, first, "<reg name=\"hp65_program\" index=\"0\" data=\"3e\""), &message));
  EXPECT_NE(message.find("does not begin"), std::string::npos) << message;
  // No end mark at all.
  EXPECT_FALSE(read(hp65, replaced(good, "<reg name=\"hp65_program\" index=\"1\" data=\"3d\"",
                                   "<reg name=\"hp65_program\" index=\"1\" data=\"0\""),
                    &message));
  EXPECT_NE(message.find("damaged"), std::string::npos) << message;
  EXPECT_FALSE(read(hp65, replaced(good, "<reg name=\"hp65_length\" data=\"66\"", "<reg name=\"hp65_length\" data=\"68\""),
                    &message));
  EXPECT_NE(message.find("hp65_length"), std::string::npos) << message;
}

// Pads a good file to exactly STATE_FILE_MAX bytes, which is accepted, and then adds a single
// byte, which is not.
TEST_F(StateRefused, FilesOfSixteenMebibytesAndAbove) {
  std::string good = saved(classic);
  std::string message;
  // Padding of comments, which the reader passes over.
  size_t room = STATE_FILE_MAX - good.size();
  std::string pad;
  // The comment is 16 characters long, so the loop leaves 0 to 15 bytes, which the newlines below
  // fill. A room of 40 would take two comments and 8 newlines.
  for (; room - pad.size() >= 16;) pad += "<!-- padding -->";
  pad += std::string(room - pad.size(), '\n');
  // The padding goes after the root's closing tag, where XML still allows comments and white
  // space.
  std::string exact = replaced(good, "</state>\n", "</state>\n" + pad);
  ASSERT_EQ(exact.size(), (size_t)STATE_FILE_MAX);
  EXPECT_TRUE(read(classic, exact, &message)) << message;
  // One more space leaves the XML well-formed, so only the size can be the reason for refusal.
  EXPECT_FALSE(read(classic, exact + " ", &message));
  EXPECT_NE(message.find("larger than 16 MiB"), std::string::npos) << message;
}

// Fails register 5 of whichever chip is asked for and passes other reads on, so the writer gets
// real values for the rest.
bool failing_read(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value) {
  if (reg == 5) return false;
  return sim_read_register(sim, chip, reg, element, value);
}

// Counts regular files directly in the folder; subfolders and their contents do not add to the
// number.
int files_in(const std::string& dir) {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// Makes saves fail in several ways, checking that the old bytes survive and that the folder holds
// no extra file. It must not call saved() or read(), whose files would upset the count of 1.
TEST_F(StateRefused, FailedSavesLeaveTheOldFileAndNoTemporaryFile) {
  sim_t* sim = state_fixture_sim(classic);
  std::string path = dir + "/keep.vst";
  put_file(path, "old bytes");
  state_writer_set_register_read(failing_read);
  EXPECT_FALSE(state_write_plain(sim, path.c_str()));
  // The hook stays in force until it is cleared; left set, it would also fail the later saves in
  // this process. The check above is an EXPECT so that this line is always reached.
  state_writer_set_register_read(nullptr);
  EXPECT_EQ(state_file_bytes(path), "old bytes");
  EXPECT_EQ(files_in(dir), 1);
  // A folder that does not exist.
  EXPECT_FALSE(state_write_plain(sim, (dir + "/none/keep.vst").c_str()));
  // A folder without write permission (root may write anyway; then the save works).
  std::string locked = dir + "/locked";
  std::filesystem::create_directories(locked);
  put_file(locked + "/keep.vst", "old bytes");
  // Without write permission on the folder, no temporary file can be created in it and no file in
  // it replaced.
  chmod(locked.c_str(), 0555);
  bool saved_anyway = state_write_plain(sim, (locked + "/keep.vst").c_str());
  if (!saved_anyway) {
    EXPECT_EQ(state_file_bytes(locked + "/keep.vst"), "old bytes");
  }
  // The count is 1 whether the save failed or, as root, succeeded, because a successful save
  // replaces keep.vst.
  EXPECT_EQ(files_in(locked), 1);
  // Write permission is given back so that the folder's contents can be deleted later.
  chmod(locked.c_str(), 0755);
  // The same path that failed above now saves, which shows that the failed attempt left nothing
  // behind that blocks it.
  EXPECT_TRUE(state_write_plain(sim, path.c_str()));
  EXPECT_NE(state_file_bytes(path), "old bytes");
  sim_quit(sim);
}

// Writes each text as an attribute and compares the whole output. Tab, newline and carriage return
// must become character references, because an XML parser turns the raw characters in an attribute
// into spaces. The third row holds valid two-, three- and four-byte characters up to U+10FFFF,
// which pass unchanged.
TEST(StateTextWriter, EscapesAndRefusesBadText) {
  std::string dir = state_test_folder("writer");
  struct row_t {
    const char* text;
    const char* written;  // none: the writer fails
  } rows[] = {
      {"a\tb\nc\"d", "a&#9;b&#10;c&quot;d"},
      {"<&>'\r", "&lt;&amp;&gt;'&#13;"},
      {"\xc3\xa9\xef\xbf\xbd\xf4\x8f\xbf\xbf", "\xc3\xa9\xef\xbf\xbd\xf4\x8f\xbf\xbf"},
      {"\x01", nullptr},
      {"\xc0\xaf", nullptr},              // overlong
      {"\xe0\x9f\xbf", nullptr},          // 3-byte form below U+0800
      {"\xf0\x8f\xbf\xbf", nullptr},      // 4-byte form below U+10000
      {"\xef\xbf\xbe", nullptr},          // U+FFFE
      {"\xed\xa0\x80", nullptr},          // a surrogate
      {"\xc3", nullptr},                  // cut short
      {"\xf5\x80\x80\x80", nullptr},      // past U+10FFFF
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.text);
    FILE* f = tmpfile();
    text_writer_t w;
    text_writer_open(&w, f, STATE_FILE_MAX);
    element_start(&w, "e");
    attr_write_escaped(&w, "t", row.text);
    element_end(&w);
    EXPECT_EQ(w.ok, row.written != nullptr);
    if (row.written) {
      // The writer's byte count sizes the buffer. For the second row that is 6 bytes before the
      // value, 19 for the escaped value and 4 after it, 29 in all.
      std::string out(w.written, 0);
      // A stream that was written must be repositioned before it is read.
      rewind(f);
      ASSERT_EQ(fread(out.data(), 1, out.size(), f), out.size());
      EXPECT_EQ(out, std::string("<e t=\"") + row.written + "\"/>\n");
    }
    fclose(f);
  }
}

// Each case reopens the writer on the same stream, which clears the earlier failure and starts
// depth and size afresh, although the stream itself is never rewound.
TEST(StateTextWriter, LimitsOfDepthLineAndSize) {
  FILE* f = tmpfile();
  text_writer_t w;
  text_writer_open(&w, f, STATE_FILE_MAX);
  for (int i = 0; i < TEXT_WRITER_DEPTH_MAX; i++) element_start(&w, "e");
  EXPECT_TRUE(w.ok);
  loc_write(&w, true, 0, 1, 2);  // no room for a loc inside eight elements
  EXPECT_FALSE(w.ok);
  text_writer_open(&w, f, STATE_FILE_MAX);
  // The <= opens one element more than the maximum, and that last one must fail.
  for (int i = 0; i <= TEXT_WRITER_DEPTH_MAX; i++) element_start(&w, "e");
  EXPECT_FALSE(w.ok);
  text_writer_open(&w, f, STATE_FILE_MAX);
  element_end(&w);
  EXPECT_FALSE(w.ok);
  text_writer_open(&w, f, STATE_FILE_MAX);
  attr_write(&w, "a", "1");  // no start tag open
  EXPECT_FALSE(w.ok);
  // The longest loc line fits at depth 7 and the size limit is exact.
  text_writer_open(&w, f, 10);
  text_writer_write(&w, "0123456789", 10);
  EXPECT_TRUE(w.ok);
  // Ten bytes filled the limit of 10 exactly; the eleventh is refused.
  text_writer_write(&w, "x", 1);
  EXPECT_FALSE(w.ok);
  text_writer_open(&w, f, STATE_FILE_MAX);
  // Seven open elements leave one of the eight levels for the loc, whose all-ones values need the
  // most digits.
  for (int i = 0; i < 7; i++) element_start(&w, "e");
  loc_write(&w, true, 3, 0xffffffffu, UINT64_MAX);
  EXPECT_TRUE(w.ok);
  fclose(f);
}

}  // namespace
