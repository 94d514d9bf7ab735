// Recovery snapshots: where they go, what a failure tells, and when the
// main window's timer writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "instance/calc_state.h"
#include "native/face_mouse.h"
#include "native/main_tick.h"
#include "native/recovery/autosave.h"
#include "native/recovery/recovery_files.h"
#include "native/recovery/tests/recovery_fixture.h"

namespace {

using Autosave = recovery_scene_t;

const char* const quiet_text =
    "Automatic recovery save failed. The previous snapshot is preserved. Check %LOCALAPPDATA%\\VantrelPlus\\Autosave "
    "and free space. Saves will retry every 60 seconds.";
const char* const explicit_text =
    "Recovery state could not be saved. The operation was cancelled and your calculator remains open. Release any "
    "held key, finish any card transaction, and check the autosave folder/free space or change Settings before "
    "trying again.";

TEST_F(Autosave, PathNamesTheProcessTheModelAndACompanion) {
  char path[AUTOSAVE_PATH_MAX];
  EXPECT_FALSE(autosave_path(&st, path, sizeof path)) << "no calculator";
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  std::string folder = autosave_folder();
  ASSERT_EQ(slashes(path).substr(0, folder.size() + 1), slashes(folder) + "/");
  EXPECT_TRUE(is_directory(folder.c_str())) << "made on demand";
  std::string name = std::string(path).substr(folder.size() + 1);
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9a-f]{16}-" + std::to_string(platform_process_id()) +
                                                "-sample\\.vst")))
      << name;
  char again[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, again, sizeof again));
  EXPECT_STREQ(again, path) << "the stamp stays for the process";

  st.companion = true;
  ASSERT_TRUE(autosave_path(&st, again, sizeof again));
  EXPECT_EQ(std::string(again), std::string(path, strlen(path) - 4) + ".companion.vst");

  recovery_set_env("LOCALAPPDATA", nullptr);
  EXPECT_FALSE(autosave_path(&st, again, sizeof again));
  EXPECT_STREQ(again, "");
}

// A path of 4095 characters or more fails; one of 4094 is taken.
TEST_F(Autosave, PathLengthBoundary) {
#ifdef _WIN32
  GTEST_SKIP() << "folders this deep need the system's long-path support";
#endif
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  const size_t tail = strlen(path) - local.root.size();  // from the separator after LOCALAPPDATA on
  for (size_t total : {(size_t)4094, (size_t)4095}) {
    // Folders of at most 200 characters below the scratch folder make up the length.
    std::string base = local.path("deep");
    size_t want = total - tail;
    while (base.size() + 1 + 200 < want) base += "/" + std::string(200, 'd');
    base += "/" + std::string(want - base.size() - 1, 'e');
    ASSERT_EQ(base.size() + tail, total);
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    recovery_set_env("LOCALAPPDATA", base.c_str());
    bool made = autosave_path(&st, path, sizeof path);
    EXPECT_EQ(made, total == 4094) << total;
    if (made) {
      EXPECT_EQ(strlen(path), total);
    }
  }
}

TEST_F(Autosave, WritesALoadableSnapshot) {
  EXPECT_TRUE(autosave_write(&st, true)) << "nothing to save without a calculator";
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  set_marker(0x1234);
  ASSERT_TRUE(autosave_write(&st, false));
  EXPECT_TRUE(boxes.empty());
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  set_marker(1);
  state_load_result_t why;
  ASSERT_TRUE(state_load(st.calc, path, &why)) << why.message;
  EXPECT_EQ(marker(), 0x1234u);
}

// A held key refuses the save: the explicit mode tells every time, the
// quiet mode once until a save succeeds again; the box's time is not run.
TEST_F(Autosave, FailuresAreToldOnceInQuietMode) {
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  st.calc->key_down = 12;
  clock_ms = 7777;
  EXPECT_FALSE(autosave_write(&st, true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, explicit_text);
  EXPECT_EQ(boxes[0].caption, "Autosave");
  EXPECT_EQ(boxes[0].box, RECOVERY_BOX_ERROR);
  EXPECT_EQ(st.last_tick, 7777u);

  EXPECT_FALSE(autosave_write(&st, false)) << "the explicit failure already set the flag";
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(autosave_write(&st, true));
  EXPECT_EQ(boxes.size(), 2u) << "explicit mode always tells";

  st.calc->key_down = CALC_NO_KEY;
  ASSERT_TRUE(autosave_write(&st, false));
  st.calc->key_down = 12;
  EXPECT_FALSE(autosave_write(&st, false));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, quiet_text);
  EXPECT_FALSE(autosave_write(&st, false));
  EXPECT_EQ(boxes.size(), 3u);
}

// A card moving through the reader refuses the snapshot like a held key.
TEST_F(Autosave, AMovingCardRefusesTheSnapshot) {
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  st.calc->card_slot.moving = 1;
  EXPECT_FALSE(calc_idle_for_saving(st.calc));
  EXPECT_FALSE(autosave_write(&st, true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, explicit_text);
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  uint64_t time;
  EXPECT_FALSE(recovery_file_time(path, &time)) << "nothing was written";
  st.calc->card_slot.moving = 0;
  EXPECT_TRUE(autosave_write(&st, false));
  EXPECT_TRUE(recovery_file_time(path, &time));
}

TEST_F(Autosave, BeforeAnOperationOnlyWithAutoSaveFiles) {
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  st.calc->key_down = 12;
  settings_active.flags &= ~SETTINGS_AUTO_SAVE_FILES;
  EXPECT_TRUE(autosave_before_operation(&st));
  EXPECT_TRUE(boxes.empty());
  settings_active.flags |= SETTINGS_AUTO_SAVE_FILES;
  EXPECT_FALSE(autosave_before_operation(&st)) << "a held key cancels the operation";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, explicit_text);
  st.calc->key_down = CALC_NO_KEY;
  EXPECT_TRUE(autosave_before_operation(&st));
}

// Closing the window: without Auto Save On Exit nothing is written; a
// refused snapshot keeps the window open; a companion says where it saved.
TEST_F(Autosave, OnExit) {
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  char note[AUTOSAVE_PATH_MAX + 300];
  settings_active.flags &= ~SETTINGS_AUTO_SAVE_ON_EXIT;
  EXPECT_TRUE(autosave_on_exit(&st, note, sizeof note));
  EXPECT_TRUE(folder_names(autosave_folder()).empty());

  settings_active.flags |= SETTINGS_AUTO_SAVE_ON_EXIT;
  st.calc->key_down = 12;
  EXPECT_FALSE(autosave_on_exit(&st, note, sizeof note)) << "the window stays open";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, explicit_text);
  st.calc->key_down = CALC_NO_KEY;
  EXPECT_TRUE(autosave_on_exit(&st, note, sizeof note));
  EXPECT_STREQ(note, "");
  EXPECT_EQ(folder_names(autosave_folder()).size(), 1u);

  st.companion = true;
  EXPECT_TRUE(autosave_on_exit(&st, note, sizeof note));
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  EXPECT_EQ(std::string(note), "The HP-SAMPLE is also open in another window, which keeps its autosave.\n\nThis "
                               "window's calculator was saved to:\n" + std::string(path) +
                               "\n\nFile > Open State opens it.");
  EXPECT_EQ(folder_names(autosave_folder()).size(), 2u) << "the companion's own file";
}

// 120 simulated seconds of 16 ms ticks with the program's own autosave: the
// times at which a snapshot was written, for keys held over stretches.
TEST_F(Autosave, TheTimerSavesOnceAMinuteWhenNoKeyIsHeld) {
  st.calc = open_sample();
  ASSERT_NE(st.calc, nullptr) << calc_open_error();
  settings_active.flags |= SETTINGS_AUTO_SAVE_FILES;
  struct row_t {
    uint64_t held_from, held_to;  // ms; a key is down (or a card moves) in [from, to)
    std::vector<uint64_t> saves;
    bool card = false;            // a card moves through the reader instead
  };
  const row_t rows[] = {
      {0, 0, {60016}},           // first tick at 16 ms; more than 59,999 ms later
      {50000, 70000, {70000}},   // held across the minute: the first free tick
      {59000, 60016, {60016}},   // released just in time
      {60000, 130000, {}},       // held to the end
      {50000, 70000, {70000}, true},  // the card's pass delays it the same way
      {60000, 130000, {}, true},
  };
  static uint64_t now;
  static std::vector<uint64_t>* saves;
  for (const row_t& row : rows) {
    std::vector<uint64_t> seen;
    saves = &seen;
    main_window_state_t tick_state{};
    tick_state.calc = st.calc;
    main_tick_ops_t ops = main_tick_default_ops();
    ops.now_ms = [](void*) { return now; };
    ops.run_for = [](calc_t*, double) {};
    ops.sound = [](void*, bool, bool) {};
    ops.claim_keeper = [](void*, const char*) { return false; };
    ops.autosave_quiet = [](void* ctx, calc_t* calc) {
      bool ok = main_tick_default_ops().autosave_quiet(ctx, calc);
      if (ok) saves->push_back(now);
      return ok;
    };
    main_window_state_t saved = main_window_state;
    main_window_state = tick_state;
    for (now = 16; now <= 120000; now += 16) {
      const bool busy = now >= row.held_from && now < row.held_to;
      st.calc->key_down = busy && !row.card ? 12 : CALC_NO_KEY;
      st.calc->card_slot.moving = busy && row.card;
      main_tick(&main_window_state, &ops);
    }
    main_window_state = saved;
    st.calc->key_down = CALC_NO_KEY;
    st.calc->card_slot.moving = 0;
    EXPECT_EQ(seen, row.saves) << (row.card ? "card moving " : "held ") << row.held_from << " to " << row.held_to;
  }
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(autosave_path(&st, path, sizeof path));
  uint64_t time;
  EXPECT_TRUE(recovery_file_time(path, &time)) << "the snapshot is on disc";
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
