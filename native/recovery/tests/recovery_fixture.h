// The scene of the recovery tests: the sample calculator opened from its
// skin as the window's calculator, the local data folder, the temporary
// folder and the LastState store in scratch places, and message boxes that
// are recorded and answered from a script.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "instance/calc.h"
#include "native/main_window_state.h"
#include "native/recovery/last_state.h"
#include "native/recovery/recovery_ui.h"
#include "native/settings.h"
#include "native/tests/native_test_files.h"

// Sets or (with no value) removes an environment variable of the process.
void recovery_set_env(const char* name, const char* value);

struct recorded_box_t {
  std::string text, caption;
  int box;
};

// LastState in memory: the raw byte count of each path value, as a registry
// would report it.
struct memory_store_t {
  std::map<std::string, std::string> paths;
  std::map<std::string, int> path_bytes;  // when set, the byte count reported instead
  std::map<std::string, uint64_t> selected;
  std::vector<std::string> log;
};

struct recovery_scene_t : ::testing::Test {
  test_folder_t local{"local"};
  test_folder_t temp{"temp"};
  main_window_state_t st{};
  std::vector<recorded_box_t> boxes;
  std::deque<int> answers;  // the next boxes' answers (RECOVERY_OK when none)
  std::function<void()> during_box;  // what happens while a box is open
  uint64_t clock_ms = 5000;
  memory_store_t memory;
  recovery_ui_t ui{};
  last_state_store_t store{};
  const recovery_ui_t* saved_ui = nullptr;
  const last_state_store_t* saved_store = nullptr;
  settings_t saved_settings{};
  std::string saved_tmp[3];

  void SetUp() override;
  void TearDown() override;
  // Opens the sample from its skin (none when the build has no sample).
  calc_t* open_sample();
  // The sample's RAM register 5.
  uint64_t marker();
  void set_marker(uint64_t value);
  std::string autosave_folder() const { return local.path("VantrelPlus/Autosave"); }
};

// The path with '/' for every separator, for comparing paths.
std::string slashes(std::string path);
// The names of the files in a folder, sorted.
std::vector<std::string> folder_names(const std::string& folder);

