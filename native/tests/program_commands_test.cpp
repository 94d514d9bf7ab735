// The main window's Paste and Load Program Listing commands: a number pasted
// into the sample calculator reaches its display; the command's refusals;
// and a listing loaded into the test calculator, with the read-back text on
// failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_display.h"
#include "instance/calc_run.h"
#include "native/listing_command.h"
#include "native/main_window_state.h"
#include "native/paste_command.h"
#include "native/tests/native_test_files.h"
#include "programs/keyrun/testsupport/test_keycalc.h"
#include "programs/paste/paste.h"

namespace {

// Drives the paste and listing commands through tables of callbacks that record into a fixture, in
// place of a real window, clipboard and file dialog. The ctx of each table points back at its
// fixture, so a test sets the clipboard, clock, path or answer as plain fields and afterwards
// reads what the command showed. paste_command only starts a paste: the test then alternates
// calc_run_for and paste_command_step until it ends, or cancels it. listing_command has keyed in
// and read back the whole listing when it returns.
struct paste_window_t {
  main_window_state_t st{};
  std::vector<uint16_t> clipboard;
  int clipboard_status = PASTE_CLIPBOARD_READ;
  std::vector<std::string> shown;
  int titles_pasting = 0, titles_restored = 0;
  // A hand-driven clock in milliseconds; it moves only when a test adds to it, so the pace of a
  // paste does not depend on the machine.
  uint64_t now = 5000;
  paste_command_ops_t ops{};

  paste_window_t() {
    // The callbacks find the fixture through this pointer, so the object must stay where it was
    // built: a copy would still record into the original.
    ops.ctx = this;
    ops.read_clipboard = [](void* ctx, std::vector<uint16_t>* units) {
      paste_window_t* w = (paste_window_t*)ctx;
      *units = w->clipboard;
      return w->clipboard_status;
    };
    // Messages are appended, so the size of shown tells how often the command spoke and back()
    // gives the latest text.
    ops.show = [](void* ctx, const char* text, int) { ((paste_window_t*)ctx)->shown.push_back(text); };
    ops.set_title = [](void* ctx, bool pasting) {
      paste_window_t* w = (paste_window_t*)ctx;
      (pasting ? w->titles_pasting : w->titles_restored)++;
    };
    ops.now_ms = [](void* ctx) { return ((paste_window_t*)ctx)->now; };
    // paste_command_running takes no argument, so a paste in progress is shared by the whole
    // process. Cancelling here, without a notice, keeps one left by an earlier test out of this
    // one.
    paste_command_cancel(&st, false);
  }
  void copy(const char* text) {
    // Widens each char to one 16-bit unit, which is right for ASCII text only.
    clipboard.assign(text, text + strlen(text));
    // The closing zero is part of the block: "12\r\n" is handed over as five units, '1', '2', 13,
    // 10 and 0.
    clipboard.push_back(0);
  }
};

TEST(PasteCommand, ANumberReachesTheSampleCalculatorsDisplay) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  calc_t* calc = calc_open(test_path(test_build_dir(), "vantrel/faceplates/sample/sample.kml").c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  // 30 runs of 0.016 s give the calculator 0.48 s of its own time before the first key arrives.
  for (int i = 0; i < 30; i++) calc_run_for(calc, 0.016);
  paste_window_t w;
  w.st.calc = calc;
  w.copy("12\r\n");
  paste_command(&w.st, &w.ops);
  // The message after << is evaluated only when the assertion fails, and then shown has an element
  // 0.
  ASSERT_TRUE(w.shown.empty()) << w.shown[0];
  EXPECT_EQ(w.titles_pasting, 1);
  EXPECT_TRUE(paste_command_running());
  int r = PASTE_GOING;
  const char* reason = "";
  // At most 400 rounds of 16 ms, 6.4 s of calculator time, so a paste that never finishes fails
  // the test and does not hang it.
  for (int i = 0; i < 400 && r == PASTE_GOING; i++) {
    calc_run_for(calc, 0.016);
    // Must match the 0.016 s just run, so that the paste and the calculator see the same time
    // pass.
    w.now += 16;
    r = paste_command_step(calc, w.now, &reason);
  }
  EXPECT_EQ(r, PASTE_DONE) << reason;
  // The last key may only just have gone in when the paste reports done; these runs let the
  // display catch up.
  for (int i = 0; i < 10; i++) calc_run_for(calc, 0.016);
  std::string shown = calc_display_text(calc);
  // Cuts trailing blanks only, so the leading blank in the sign position is compared too. On an
  // all-blank display find_last_not_of gives npos, and npos + 1 wraps to 0, an empty string.
  EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), " 12.");
  calc_free(calc);
}

TEST(PasteCommand, Refusals) {
  test_keycalc_t calc("11c");
  paste_window_t w;
  w.st.calc = nullptr;
  w.copy("1");
  paste_command(&w.st, &w.ops);
  ASSERT_EQ(w.shown.size(), 1u);
  EXPECT_EQ(w.shown[0], "Open and explicitly resume the calculator before pasting. Paste never unpauses it.");

  // The commands that need a window calculator run on one of the instance's;
  // the clipboard faults come before any calculator is looked at again.
  calc_t* sample = test_build_dir().empty()
                       ? nullptr
                       : calc_open(test_path(test_build_dir(), "vantrel/faceplates/sample/sample.kml").c_str());
  // The skip leaves the test here, after the refusal without a calculator has been checked.
  if (!sample) GTEST_SKIP() << "no sample calculator";
  for (int i = 0; i < 30; i++) calc_run_for(sample, 0.016);
  w.st.calc = sample;
  // A paused calculator is refused with the same message as none at all.
  w.st.paused = true;
  paste_command(&w.st, &w.ops);
  EXPECT_EQ(w.shown.back(), "Open and explicitly resume the calculator before pasting. Paste never unpauses it.");
  w.st.paused = false;
  struct row_t {
    int status;
    std::vector<uint16_t> units;
    const char* message;
  } rows[] = {
      {PASTE_CLIPBOARD_BUSY, {}, "The clipboard is busy."},
      {PASTE_CLIPBOARD_NO_TEXT, {}, "The clipboard does not contain Unicode text."},
      {PASTE_CLIPBOARD_READ, {0}, "Clipboard text is empty, invalid Unicode, or exceeds 4096 UTF-8 bytes."},
      {PASTE_CLIPBOARD_READ, {'1', 0xD800, 0}, "Clipboard text is empty, invalid Unicode, or exceeds 4096 UTF-8 bytes."},
      {PASTE_CLIPBOARD_READ, {'x', 0}, "Invalid number, grouping, or decimal separator."},
  };
  // Messages pile up in shown over the rows, so each row compares the last one. A refused paste
  // must also leave nothing running.
  for (const row_t& r : rows) {
    w.clipboard = r.units;
    w.clipboard_status = r.status;
    paste_command(&w.st, &w.ops);
    EXPECT_EQ(w.shown.back(), r.message);
    EXPECT_FALSE(paste_command_running()) << r.message;
  }
  // A cancel with notice puts the notice into the window's note.
  w.copy("123");
  w.clipboard_status = PASTE_CLIPBOARD_READ;
  paste_command(&w.st, &w.ops);
  // No step has been made yet, so the paste is still waiting and the cancel below has something to
  // end.
  ASSERT_TRUE(paste_command_running());
  EXPECT_TRUE(paste_command_cancel(&w.st, true));
  EXPECT_STREQ(w.st.paste_note, "Paste cancelled. Any input already entered remains on the calculator.");
  EXPECT_FALSE(paste_command_running());
  calc_free(sample);
}

// Stands in for the window of the listing command: path is the file the user picks, answer the
// button pressed, and asked, shown and error keep what the command said.
struct listing_window_t {
  std::string path;
  int answer = LISTING_ANSWER_YES;
  std::vector<std::string> asked;
  std::string shown;
  bool error = false;
  listing_command_ops_t ops{};
  listing_window_t() {
    ops.ctx = this;
    ops.choose_file = [](void* ctx, char* out, size_t size) {
      listing_window_t* w = (listing_window_t*)ctx;
      // An empty path plays a user who closes the file dialog without choosing.
      if (w->path.empty()) return false;
      snprintf(out, size, "%s", w->path.c_str());
      return true;
    };
    ops.ask = [](void* ctx, const char* question) {
      listing_window_t* w = (listing_window_t*)ctx;
      w->asked.push_back(question);
      return w->answer;
    };
    ops.show = [](void* ctx, const char* text, bool error) {
      listing_window_t* w = (listing_window_t*)ctx;
      w->shown = text;
      w->error = error;
    };
    ops.wait_cursor = [](void*, bool) {};
  }
};

TEST(ListingCommand, LoadsAndShowsTheReadBackOnFailure) {
  test_folder_t folder("vl_listing_command");
  const std::string path = folder.path("program.txt");
  ASSERT_TRUE(write_test_text(path, "model: 25\n01 23 01\n02 24 02\n03 51\n04 13 05\n"));
  {
    test_keycalc_t calc("25");
    // Makes step 4 read back wrong: the listing has 13 05 and the calculator shows 13 06.
    calc.corrupt_step = 4;
    listing_window_t w;
    w.path = path;
    listing_command(&calc.calc, &w.ops);
    ASSERT_EQ(w.asked.size(), 1u);
    EXPECT_EQ(w.asked[0],
              "Clear program memory (CLEAR PRGM) before keying in the listing?\n\nYes: clear first.  No: key it in at "
              "the top of program memory.");
    EXPECT_TRUE(w.error);
    EXPECT_EQ(w.shown,
              "Step 4 (listing line 5) did not load correctly: the calculator shows \"04  13 06\".\n\nRead back from "
              "the calculator:\n01  23 01\n02  24 02\n03  51\n04  13 06\n");
  }
  {
    test_keycalc_t calc("25");
    calc.store({"", "", "", "", "15 01"});  // step 5 stays: No keys at the top without clearing
    listing_window_t w;
    w.path = path;
    w.answer = LISTING_ANSWER_NO;
    listing_command(&calc.calc, &w.ops);
    EXPECT_FALSE(w.error);
    // The number of keys comes from the calculator's own record, so the message is held to what
    // was really pressed.
    EXPECT_EQ(w.shown, "Loaded and verified 4 steps (" + std::to_string(calc.taken.size()) + " keys).");
    EXPECT_EQ(calc.step_text(5), "15 01");
  }
  {
    test_keycalc_t calc("25");
    listing_window_t w;
    w.path = path;
    w.answer = LISTING_ANSWER_CANCEL;
    listing_command(&calc.calc, &w.ops);
    EXPECT_TRUE(w.shown.empty());
    // Cancel is not the same as No: not one key may reach the calculator.
    EXPECT_TRUE(calc.taken.empty());
  }
  {
    test_keycalc_t calc("25");
    listing_window_t w;
    w.path = folder.path("missing.txt");
    listing_command(&calc.calc, &w.ops);
    EXPECT_TRUE(w.error);
    EXPECT_EQ(w.shown, "The listing could not be read.\n\ncannot open " + w.path);
    // The file is read before the question is put, so an unreadable listing never gets as far as
    // offering to clear memory.
    EXPECT_TRUE(w.asked.empty());
  }
}

}  // namespace
