// The resume offer: which saved state it names, what the answers do, and
// the LastState record it reads.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/util/save_temp.h"
#include "instance/calc_state.h"
#include "native/recovery/autosave.h"
#include "native/recovery/factory_reset.h"
#include "native/recovery/recovery_choose.h"
#include "native/recovery/recovery_files.h"
#include "native/recovery/tests/recovery_fixture.h"
#include "skins/catalog/skin_catalog.h"

namespace fs = std::filesystem;

namespace {

struct RecoveryChoose : recovery_scene_t {
  skin_catalog_entry_t entry{};
  recovery_window_t window{};
  int opened = 0, loaded = 0;
  bool refuse_open = false;

  void SetUp() override {
    recovery_scene_t::SetUp();
    st.calc = open_sample();
    ASSERT_NE(st.calc, nullptr) << calc_open_error();
    snprintf(entry.model, sizeof entry.model, "sample");
    snprintf(entry.title, sizeof entry.title, "Sample Calculator");
    std::string kml = test_path(test_build_dir(), "vantrel/faceplates/sample/sample.kml");
    snprintf(entry.kml_path, sizeof entry.kml_path, "%s", kml.c_str());
    window.ctx = this;
    window.calculator_open = [](void* ctx, const char* kml_path) {
      RecoveryChoose* t = (RecoveryChoose*)ctx;
      if (t->refuse_open) return false;
      calc_t* fresh = calc_open(kml_path);
      if (!fresh) return false;
      calc_free(t->st.calc);
      t->st.calc = fresh;
      t->opened++;
      return true;
    };
    window.state_loaded = [](void* ctx) { ((RecoveryChoose*)ctx)->loaded++; };
  }

  // This process's autosave of the window's calculator with the marker.
  std::string autosave_with(uint64_t value) {
    set_marker(value);
    EXPECT_TRUE(autosave_write(&st, true));
    char path[AUTOSAVE_PATH_MAX];
    EXPECT_TRUE(autosave_path(&st, path, sizeof path));
    return path;
  }
  std::string saved_with(const std::string& path, uint64_t value) {
    set_marker(value);
    EXPECT_TRUE(state_save(st.calc, path.c_str()));
    return path;
  }
  std::string offered_text() { return boxes.empty() ? "" : boxes.back().text; }
};

fs::path native(const std::string& p) { return fs::path(slashes(p)); }
void set_time(const std::string& path, fs::file_time_type t) { fs::last_write_time(native(path), t); }
fs::file_time_type time_of(const std::string& path) { return fs::last_write_time(native(path)); }
bool offers(const std::string& text, const std::string& name, const char* kind) {
  return text.find("\n\n" + name + "\n" + kind + ", saved ") != std::string::npos;
}
std::string name_of(const std::string& path) { return fs::path(slashes(path)).filename().string(); }

TEST_F(RecoveryChoose, AlwaysStartNewLooksAtNothing) {
  autosave_with(0x77);
  settings_active.flags |= SETTINGS_ALWAYS_NEW;
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(marker(), 0u);
}

// The question names the title, the file without its folder, its kind and
// its time in local time; Yes resumes and leaves no temporary copy.
TEST_F(RecoveryChoose, YesResumesTheNewestAutosave) {
  std::string autosave = autosave_with(0x77);
  answers = {RECOVERY_YES};
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Choose Calculator");
  EXPECT_EQ(boxes[0].box, RECOVERY_BOX_QUESTION);
  uint64_t ft = 0;
  ASSERT_TRUE(recovery_file_time(autosave.c_str(), &ft));
  time_t t = (time_t)((ft - RECOVERY_FILETIME_UNIX_EPOCH) / 10000000u);
  char when[40];
  strftime(when, sizeof when, "%Y-%m-%d %H:%M", localtime(&t));
  EXPECT_EQ(boxes[0].text, "Resume Sample Calculator from its latest saved state?\n\n" + name_of(autosave) +
                               "\nRecovery autosave, saved " + when +
                               "\n\nYes: resume it.  No: start a new calculator.\n(Settings > General > Choose "
                               "Calculator can make this automatic.)");
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(marker(), 0x77u);
  EXPECT_TRUE(folder_names(temp.root).empty()) << "the temporary copy is gone";
}

TEST_F(RecoveryChoose, NoStartsNewAndCancelOpensNothing) {
  autosave_with(0x77);
  answers = {RECOVERY_NO};
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(marker(), 0u);

  set_marker(0x55);
  calc_t* before = st.calc;
  answers = {RECOVERY_CANCEL};
  EXPECT_FALSE(recovery_choose(&st, &entry, &window));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(st.calc, before);
  EXPECT_EQ(marker(), 0x55u);
}

TEST_F(RecoveryChoose, AlwaysResumeAndARefusedFile) {
  settings_active.flags |= SETTINGS_ALWAYS_RESUME;
  std::string autosave = autosave_with(0x77);
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  EXPECT_TRUE(boxes.empty()) << "no question";
  EXPECT_EQ(marker(), 0x77u);

  write_test_text(autosave, "<state version=\"1.0\"/>");
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "The saved state could not be restored. Check the model, file and module paths. A new calculator was "
            "started.");
  EXPECT_EQ(boxes[0].box, RECOVERY_BOX_WARNING);
  EXPECT_EQ(marker(), 0u) << "the fresh calculator stays";

  refuse_open = true;
  EXPECT_FALSE(recovery_choose(&st, &entry, &window));
  EXPECT_TRUE(folder_names(temp.root).empty());
}

// Without a temporary folder there is no copy to resume from: a new
// calculator is started, and said so.
TEST_F(RecoveryChoose, NoTemporaryCopyStartsNew) {
  settings_active.flags |= SETTINGS_ALWAYS_RESUME;
  autosave_with(0x77);
  std::string missing = temp.path("missing");
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) recovery_set_env(name, missing.c_str());
  EXPECT_TRUE(recovery_choose(&st, &entry, &window));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot read the saved state. A new calculator is started instead.");
  EXPECT_EQ(boxes[0].caption, "Choose Calculator");
  EXPECT_EQ(boxes[0].box, RECOVERY_BOX_WARNING);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(marker(), 0u);
}

// Of one time, the candidate found first (the autosave) is offered; a
// strictly newer saved state replaces it.
TEST_F(RecoveryChoose, EqualTimesKeepTheAutosave) {
  std::string autosave = autosave_with(0x77);
  std::string own = saved_with(local.path("mine.vst"), 0x88);
  memory.paths["sample"] = own;
  set_time(own, time_of(autosave));
  answers = {RECOVERY_NO, RECOVERY_NO};
  recovery_choose(&st, &entry, &window);
  EXPECT_TRUE(offers(offered_text(), name_of(autosave), "Recovery autosave")) << offered_text();
  set_time(own, time_of(autosave) + std::chrono::seconds(10));
  recovery_choose(&st, &entry, &window);
  EXPECT_TRUE(offers(offered_text(), "mine.vst", "Your saved state")) << offered_text();
}

// Companion files, before-restore snapshots and other models' autosaves
// are never offered, however new.
TEST_F(RecoveryChoose, OnlyThisModelsOwnAutosaves) {
  std::string autosave = autosave_with(0x77);
  std::string stem = autosave.substr(0, autosave.size() - 4);
  std::string stamp = name_of(autosave).substr(0, name_of(autosave).size() - strlen("-sample.vst"));
  for (const std::string& other : {stem + ".companion.vst", stem + "-before-restore-12-1.vst",
                                   autosave_folder() + "\\" + stamp + "-41cx.vst"}) {
    saved_with(other, 0x99);
    set_time(other, time_of(autosave) + std::chrono::hours(1));
  }
  answers = {RECOVERY_YES};
  recovery_choose(&st, &entry, &window);
  EXPECT_TRUE(offers(offered_text(), name_of(autosave), "Recovery autosave")) << offered_text();
  EXPECT_EQ(marker(), 0x77u);
}

TEST(RecoveryNames, WhichAutosaveNamesBelongToAModel) {
  const struct {
    const char* name;
    bool matches;
  } rows[] = {
      {"01d9a3f4c2b81e00-4242-41cx.vst", true},
      {"01D9A3F4C2B81E00-1-41cx.vst", true},
      {"01d9a3f4c2b81e0-4242-41cx.vst", false},   // 15 hexadecimal digits
      {"01d9a3f4c2b81e000-4242-41cx.vst", false}, // 17
      {"01d9a3f4c2b81g00-4242-41cx.vst", false},
      {"01d9a3f4c2b81e00--41cx.vst", false},      // no process id
      {"01d9a3f4c2b81e00-42a-41cx.vst", false},
      {"01d9a3f4c2b81e00-4242-41cx.companion.vst", false},
      {"01d9a3f4c2b81e00-4242-41cv.vst", false},
      {"01d9a3f4c2b81e00-4242-41cxx.vst", false},
      {"01d9a3f4c2b81e00-4242-41cx.vst-before-restore-5-1.vst", false},
  };
  for (const auto& row : rows) EXPECT_EQ(recovery_autosave_name_matches(row.name, "41cx"), row.matches) << row.name;
}

// After a Factory Reset a saved state chosen before the reset is passed
// over; chosen again, it counts from that time.
TEST_F(RecoveryChoose, AFactoryResetHidesOlderSavedStates) {
  auto now = fs::file_time_type::clock::now();
  std::string own = saved_with(local.path("mine.vst"), 0x88);
  set_time(own, now - std::chrono::hours(2));
  char reset[AUTOSAVE_PATH_MAX];
  ASSERT_TRUE(factory_reset_path("sample", reset, sizeof reset, true));
  saved_with(reset, 0);
  set_time(reset, now - std::chrono::hours(1));
  uint64_t reset_time = 0;
  ASSERT_TRUE(recovery_file_time(reset, &reset_time));
  memory.paths["sample"] = own;
  memory.selected["sample"] = reset_time - 1;  // chosen just before the reset

  recovery_candidate_t c;
  ASSERT_TRUE(recovery_candidate_find("sample", &c));
  EXPECT_EQ(name_of(c.path), "sample.vst");
  EXPECT_FALSE(c.saved_state);

  memory.selected["sample"] = reset_time + 1;
  ASSERT_TRUE(recovery_candidate_find("sample", &c));
  EXPECT_EQ(name_of(c.path), "mine.vst");
  EXPECT_EQ(c.time, reset_time + 1) << "the later of its write and its choice";

  memory.selected.erase("sample");
  ASSERT_TRUE(recovery_candidate_find("sample", &c));
  EXPECT_EQ(name_of(c.path), "sample.vst") << "no selected time: not counted after a reset";
  ASSERT_TRUE(last_state_save("sample", own.c_str()));
  ASSERT_TRUE(recovery_candidate_find("sample", &c));
  EXPECT_EQ(name_of(c.path), "mine.vst");
}

TEST_F(RecoveryChoose, NewestFilePick) {
  std::string a = saved_with(local.path("a.vst"), 1);
  set_time(a, fs::file_time_type::clock::now() - std::chrono::hours(1));
  uint64_t a_time = 0;
  ASSERT_TRUE(recovery_file_time(a.c_str(), &a_time));
  char best[RECOVERY_PATH_MAX] = "";
  uint64_t best_time = ~0ull;
  EXPECT_TRUE(newest_file_pick(a.c_str(), nullptr, &best_time, best, sizeof best)) << "no best yet";
  EXPECT_EQ(best_time, a_time);
  EXPECT_FALSE(newest_file_pick(a.c_str(), nullptr, &best_time, best, sizeof best)) << "not later";
  uint64_t floor = a_time + 5;
  EXPECT_TRUE(newest_file_pick(a.c_str(), &floor, &best_time, best, sizeof best));
  EXPECT_EQ(best_time, floor);
  uint64_t early = 1;
  EXPECT_FALSE(newest_file_pick(a.c_str(), &early, &best_time, best, sizeof best));
  EXPECT_FALSE(newest_file_pick(local.path("none.vst").c_str(), &floor, &best_time, best, sizeof best));
  EXPECT_FALSE(newest_file_pick(local.root.c_str(), nullptr, &best_time, best, sizeof best)) << "a folder";

  // A newer file whose path does not fit leaves the best as it was.
  std::string longer = saved_with(local.path("longer-name.vst"), 1);
  EXPECT_FALSE(newest_file_pick(longer.c_str(), nullptr, &best_time, best, a.size() + 1));
  EXPECT_EQ(std::string(best), a);
  EXPECT_EQ(best_time, floor);
}

using LastState = recovery_scene_t;

TEST_F(LastState, SavingWritesTheFullPathThenTheTime) {
  std::string path = local.path("s.vst");
  ASSERT_TRUE(last_state_save("41cx", path.c_str()));
  EXPECT_EQ(memory.log, (std::vector<std::string>{"remove selected 41cx", "path 41cx", "selected 41cx"}));
  EXPECT_EQ(slashes(memory.paths["41cx"]), slashes(path));
  EXPECT_FALSE(last_state_save("41 cx", path.c_str()));
  EXPECT_FALSE(last_state_save(nullptr, path.c_str()));
}

// The path value counts from 2 to 4096 stored bytes.
TEST_F(LastState, PathValueSizes) {
  memory.paths["41cx"] = "C:\\s.vst";
  char path[LAST_STATE_PATH_MAX];
  uint64_t floor;
  for (int bytes : {1, 2, 4096, 4097}) {
    memory.path_bytes["41cx"] = bytes;
    EXPECT_EQ(last_state_candidate("41cx", nullptr, path, sizeof path, &floor), bytes >= 2 && bytes <= 4096) << bytes;
  }
  memory.paths.erase("41cx");
  EXPECT_FALSE(last_state_candidate("41cx", nullptr, path, sizeof path, &floor));
}

}  // namespace
