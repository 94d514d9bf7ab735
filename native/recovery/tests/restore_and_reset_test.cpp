// File > Open State with its recovery snapshot, and Factory Reset.
#include <gtest/gtest.h>

#include <cstring>

#include "core/sim/sim.h"
#include "core/util/save_temp.h"
#include "instance/calc_state.h"
#include "native/recovery/autosave.h"
#include "native/recovery/factory_reset.h"
#include "native/recovery/state_restore.h"
#include "native/recovery/tests/recovery_fixture.h"
#include "skins/kml_skin.h"

namespace {

// Starts each test with the sample calculator open and Auto Save Files on. With the flag set, a
// restore writes the outgoing calculator before the chosen file replaces it; a test for the other
// case clears the flag itself.
struct Restore : recovery_scene_t {
  void SetUp() override {
    recovery_scene_t::SetUp();
    st.calc = open_sample();
    ASSERT_NE(st.calc, nullptr) << calc_open_error();
    settings_active.flags |= SETTINGS_AUTO_SAVE_FILES;
  }
  // EXPECT instead of ASSERT, because a gtest ASSERT can only be used in a function that returns
  // void.
  std::string own_autosave() {
    char path[AUTOSAVE_PATH_MAX];
    EXPECT_TRUE(autosave_path(&st, path, sizeof path));
    return path;
  }
  // Gives bare file names, sorted as folder_names sorts them; a caller joins them to
  // autosave_folder() to open one.
  std::vector<std::string> before_restore_files() {
    std::vector<std::string> found;
    for (const std::string& name : folder_names(autosave_folder()))
      if (name.find("-before-restore-") != std::string::npos) found.push_back(name);
    return found;
  }
};

// Opening the window's own autosave: the outgoing calculator goes to a
// separate snapshot first, and the chosen file keeps its bytes.
TEST_F(Restore, OwnAutosaveGetsABeforeRestoreSnapshot) {
  // Two marker values tell the copies apart: 0x55 goes into the autosave file and 0x66 stays in
  // the running calculator, so each later check shows which of them was loaded.
  set_marker(0x55);
  ASSERT_TRUE(autosave_write(&st, false));
  std::string autosave = own_autosave();
  std::vector<uint8_t> bytes = read_test_file(autosave);
  ASSERT_FALSE(bytes.empty());
  set_marker(0x66);

  ASSERT_TRUE(state_restore(&st, autosave.c_str()));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(marker(), 0x55u);
  EXPECT_EQ(read_test_file(autosave), bytes) << "the chosen file is unchanged";
  std::vector<std::string> snapshots = before_restore_files();
  ASSERT_EQ(snapshots.size(), 1u);
  // The two paths may differ in their separators but not in length, so skipping the folder's
  // length plus one leaves the autosave's file name. The snapshot must start with that whole name;
  // rfind from position 0 tests just the prefix.
  std::string stem = autosave.substr(autosave_folder().size() + 1);
  EXPECT_EQ(snapshots[0].rfind(stem + "-before-restore-", 0), 0u) << snapshots[0];
  // This load also puts 0x66 back into the calculator, the value that must survive the refused
  // restore below.
  ASSERT_TRUE(state_load(st.calc, (autosave_folder() + "/" + snapshots[0]).c_str()));
  EXPECT_EQ(marker(), 0x66u) << "the snapshot holds the outgoing calculator";

  // With a key held no snapshot can be written: the restore is cancelled.
  st.calc->key_down = 12;
  EXPECT_FALSE(state_restore(&st, autosave.c_str()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Cannot save the outgoing calculator to a separate recovery snapshot. Restore was cancelled; the selected "
            "recovery file is unchanged.");
  EXPECT_EQ(boxes[0].caption, "Restore state");
  // The one file counted is the snapshot of the first, successful restore.
  EXPECT_EQ(before_restore_files().size(), 1u) << "the unwritten snapshot was deleted";
  EXPECT_EQ(marker(), 0x66u);
  EXPECT_EQ(read_test_file(autosave), bytes);
}

// A chosen file that is not the window's own autosave cannot be overwritten by autosaving, so the
// outgoing calculator goes to the normal autosave and no before-restore snapshot appears.
TEST_F(Restore, AnotherFileAfterTheAutosave) {
  std::string other = local.path("other.vst");
  set_marker(0x11);
  ASSERT_TRUE(state_save(st.calc, other.c_str()));
  set_marker(0x22);
  ASSERT_TRUE(state_restore(&st, other.c_str()));
  EXPECT_EQ(marker(), 0x11u);
  EXPECT_TRUE(before_restore_files().empty());
  // Loading the autosave leaves 0x22 in the calculator, which is the value expected after the
  // refusal below.
  ASSERT_TRUE(state_load(st.calc, own_autosave().c_str()));
  EXPECT_EQ(marker(), 0x22u) << "the outgoing calculator was autosaved";

  // The held key makes the autosave fail. Its own box is the only one shown: the restore stops
  // there without adding a second message.
  st.calc->key_down = 12;
  EXPECT_FALSE(state_restore(&st, other.c_str())) << "the autosave refused";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Autosave");
  EXPECT_EQ(marker(), 0x22u);
}

// A card moving through the reader is not replaced: the restore is refused
// with or without Auto Save Files, and neither file nor calculator changes.
TEST_F(Restore, AMovingCardRefusesTheRestore) {
  set_marker(0x55);
  ASSERT_TRUE(autosave_write(&st, false));
  std::string autosave = own_autosave();
  std::vector<uint8_t> bytes = read_test_file(autosave);
  set_marker(0x66);
  st.calc->card_slot.moving = 1;
  // The first pass runs with Auto Save Files on and the second with it off. The boxes are cleared
  // in each pass, so the count of one holds for that pass alone.
  for (bool auto_save : {true, false}) {
    if (!auto_save) settings_active.flags &= ~SETTINGS_AUTO_SAVE_FILES;
    boxes.clear();
    EXPECT_FALSE(state_restore(&st, autosave.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Finish the card transaction before restoring a state. Restore was cancelled.");
    EXPECT_EQ(boxes[0].caption, "Restore state");
    EXPECT_EQ(boxes[0].box, RECOVERY_BOX_ERROR);
    EXPECT_EQ(marker(), 0x66u);
    EXPECT_EQ(read_test_file(autosave), bytes);
    EXPECT_TRUE(before_restore_files().empty());
  }
  // The same call succeeds once the card stops, still with Auto Save Files off, so the moving card
  // alone caused the refusals.
  st.calc->card_slot.moving = 0;
  EXPECT_TRUE(state_restore(&st, autosave.c_str()));
  EXPECT_EQ(marker(), 0x55u);
}

// Two stages can refuse. A path with no file fails while the selected state is being read and
// protected; a file that can be read but holds only an empty state element fails later, when it is
// loaded. Each gives one error box with its own text, and the marker stays 0x33.
TEST_F(Restore, RefusedFilesLeaveTheCalculator) {
  set_marker(0x33);
  EXPECT_FALSE(state_restore(&st, local.path("missing.vst").c_str()));
  std::string bad = local.path("bad.vst");
  write_test_text(bad, "<state version=\"1.0\"/>");
  EXPECT_FALSE(state_restore(&st, bad.c_str()));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Cannot read and protect the selected state. Restore was cancelled.");
  EXPECT_EQ(boxes[1].text, "Cannot restore this state. Check the calculator model, file and module paths.");
  for (const recorded_box_t& b : boxes) {
    EXPECT_EQ(b.caption, "Restore state");
    EXPECT_EQ(b.box, RECOVERY_BOX_ERROR);
  }
  EXPECT_EQ(marker(), 0x33u);
}

using FactoryReset = Restore;

// Runs the reset twice on one calculator: Cancel must change nothing, then OK must clear the
// registers, return the switch to its default, tell the window and leave a loadable file of the
// cleared state.
TEST_F(FactoryReset, OkClearsTheCalculatorAndKeepsItsState) {
  // Static because the callback is a plain function pointer, so its lambda cannot capture a local.
  // It is set to 0 separately, since a static keeps its value when the test is repeated in one
  // process.
  static int cleared;
  cleared = 0;
  factory_reset_window_t window = {nullptr, [](void*) { cleared++; }};
  set_marker(0x99);
  const kml_skin_t* skin = st.calc->skin;
  ASSERT_NE(skin->switches[0], nullptr);
  // The switch is moved off its default, to 1 when the default is 0 and to 0 otherwise, so that
  // its return to the default can be seen.
  uint8_t other = skin->switches[0]->default_position ? 0 : 1;
  ASSERT_TRUE(sim_set_switch(st.calc->sim, 0, other));

  // Only one answer is scripted. The second reset finds the queue empty and gets RECOVERY_OK.
  answers = {RECOVERY_CANCEL};
  factory_reset(&st, &window);
  EXPECT_EQ(marker(), 0x99u);
  EXPECT_EQ(cleared, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Clear programs, registers and plug-in modules on the HP-SAMPLE?\n\nThe current firmware, appearance and "
            "explicit state files are kept.");
  EXPECT_EQ(boxes[0].caption, "Factory Reset");
  EXPECT_EQ(boxes[0].box, RECOVERY_BOX_CONFIRM);

  // A new clock value shows that the reset sets last_tick from the installed clock.
  clock_ms = 9000;
  factory_reset(&st, &window);
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(st.last_tick, 9000u);
  EXPECT_EQ(marker(), 0u);
  uint8_t position = 9;
  ASSERT_TRUE(sim_get_switch(st.calc->sim, 0, &position));
  EXPECT_EQ(position, skin->switches[0]->default_position);
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(factory_reset_path("sample", path, sizeof path, false));
  // The calculator already reads 0 after the reset. Setting 0x44 first means that the 0 checked
  // below can only come from the file.
  set_marker(0x44);
  state_load_result_t why;
  ASSERT_TRUE(state_load(st.calc, path, &why)) << why.message;
  EXPECT_EQ(marker(), 0u) << "the cleared state was kept";
}

// A held key or a card moving through the reader: nothing is cleared or written.
TEST_F(FactoryReset, AHeldKeyOrAMovingCardKeepsEverything) {
  factory_reset_window_t window = {nullptr, [](void*) { FAIL() << "nothing was cleared"; }};
  set_marker(0x99);
  sim_t* sim = st.calc->sim;
  // Each pass has one obstacle alone: first key 12 held with no card, then a moving card with no
  // key.
  for (bool card : {false, true}) {
    boxes.clear();
    st.calc->key_down = card ? CALC_NO_KEY : 12;
    st.calc->card_slot.moving = card;
    factory_reset(&st, &window);
    // The question is answered OK by default, so the second box is the error that follows it.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text,
              "Factory Reset could not save a fresh state. Release any key, finish any card transaction, and check "
              "the recovery folder and free space. Your calculator and saved state were kept.");
    EXPECT_EQ(boxes[1].box, RECOVERY_BOX_ERROR);
    // The same simulator pointer shows that the calculator's simulator was not exchanged for a
    // fresh one.
    EXPECT_EQ(st.calc->sim, sim);
    EXPECT_EQ(marker(), 0x99u);
    char path[AUTOSAVE_PATH_MAX];
    ASSERT_TRUE(factory_reset_path("sample", path, sizeof path, false));
    EXPECT_FALSE(is_regular_file(path));
  }
  st.calc->card_slot.moving = 0;
}

// The box runs a message loop: when the window took another calculator
// meanwhile, OK does nothing.
TEST_F(FactoryReset, AnotherCalculatorDuringTheQuestion) {
  factory_reset_window_t window = {nullptr, [](void*) { FAIL() << "nothing was cleared"; }};
  calc_t* first = st.calc;
  calc_t* second = open_sample();
  ASSERT_NE(second, nullptr);
  // Swaps the window's calculator while the question is open, as a command handled by the box's
  // message loop could.
  during_box = [&] { st.calc = second; };
  factory_reset(&st, &window);
  // The lambda refers to a local of this test, so it must not stay installed after the test ends.
  during_box = nullptr;
  EXPECT_EQ(boxes.size(), 1u) << "only the question";
  char path[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(factory_reset_path("sample", path, sizeof path, false));
  EXPECT_FALSE(is_regular_file(path));
  // The window now holds the second calculator, so the test has to free the first itself.
  calc_free(first);
}

// "<local>\VantrelPlus\FactoryReset\<model>.vst" up to 4095 characters.
TEST_F(FactoryReset, PathBoundaryAndNames) {
  // The fixed part after the local folder is 34 characters, so 4061 x's give a path of 4095, which
  // is accepted, and 4062 give 4096, which is refused.
  const size_t tail = strlen("\\VantrelPlus\\FactoryReset\\41cx.vst");
  char path[AUTOSAVE_PATH_MAX];
  for (size_t total : {(size_t)4095, (size_t)4096}) {
    std::string local_value(total - tail, 'x');
    recovery_set_env("LOCALAPPDATA", local_value.c_str());
    EXPECT_EQ(factory_reset_path("41cx", path, sizeof path, false), total == 4095) << total;
  }
  // The long values name no real folder; the checks below need one that exists.
  recovery_set_env("LOCALAPPDATA", local.root.c_str());
  ASSERT_TRUE(factory_reset_path("41cx", path, sizeof path, false));
  EXPECT_EQ(slashes(path), slashes(local.path("VantrelPlus/FactoryReset/41cx.vst")));
  EXPECT_FALSE(is_directory(local.path("VantrelPlus/FactoryReset").c_str())) << "made only when asked";
  ASSERT_TRUE(factory_reset_path("41cx", path, sizeof path, true));
  EXPECT_TRUE(is_directory(local.path("VantrelPlus/FactoryReset").c_str()));
  // The model becomes a file name, so an empty name, a space, a path separator, a step to the
  // parent folder and a reserved Windows device name are each refused.
  for (const char* unfit : {"", "41 cx", "../41cx", "a/b", "con"}) EXPECT_FALSE(factory_reset_path(unfit, path, sizeof path, false)) << unfit;
}

}  // namespace
