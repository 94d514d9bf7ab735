#include "native/recovery/tests/recovery_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/sim/sim.h"

void recovery_set_env(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

std::string slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<std::string> folder_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

const char* const temp_variables[3] = {"TMPDIR", "TMP", "TEMP"};

recovery_scene_t* scene_of(void* data) { return (recovery_scene_t*)data; }
memory_store_t* memory_of(void* data) { return (memory_store_t*)data; }

int scripted_message(void* data, const char* text, const char* caption, int box) {
  recovery_scene_t* s = scene_of(data);
  s->boxes.push_back({text, caption, box});
  if (s->during_box) s->during_box();
  if (s->answers.empty()) return RECOVERY_OK;
  int answer = s->answers.front();
  s->answers.pop_front();
  return answer;
}

int read_path(void* data, const char* model, char* buf, size_t cap) {
  memory_store_t* m = memory_of(data);
  auto it = m->paths.find(model);
  if (it == m->paths.end()) return -1;
  snprintf(buf, cap, "%s", it->second.c_str());
  auto bytes = m->path_bytes.find(model);
  return bytes != m->path_bytes.end() ? bytes->second : (int)it->second.size() + 1;
}

bool read_selected(void* data, const char* model, uint64_t* time) {
  memory_store_t* m = memory_of(data);
  auto it = m->selected.find(model);
  if (it == m->selected.end()) return false;
  *time = it->second;
  return true;
}

bool write_path(void* data, const char* model, const char* path) {
  memory_of(data)->paths[model] = path;
  memory_of(data)->log.push_back(std::string("path ") + model);
  return true;
}

bool write_selected(void* data, const char* model, uint64_t time) {
  memory_of(data)->selected[model] = time;
  memory_of(data)->log.push_back(std::string("selected ") + model);
  return true;
}

void remove_selected(void* data, const char* model) {
  memory_of(data)->selected.erase(model);
  memory_of(data)->log.push_back(std::string("remove selected ") + model);
}

}  // namespace

void recovery_scene_t::SetUp() {
  recovery_set_env("LOCALAPPDATA", local.root.c_str());
  for (int i = 0; i < 3; i++) {
    const char* value = getenv(temp_variables[i]);
    saved_tmp[i] = value ? value : "";
    recovery_set_env(temp_variables[i], temp.root.c_str());
  }
  ui = {scripted_message, [](void* data) { return scene_of(data)->clock_ms; }, this};
  store = {read_path, read_selected, write_path, write_selected, remove_selected, &memory};
  saved_ui = recovery_ui_install(&ui);
  saved_store = last_state_store_install(&store);
  saved_settings = settings_active;
  settings_active = settings_defaults();
}

void recovery_scene_t::TearDown() {
  if (st.calc) calc_free(st.calc);
  st.calc = nullptr;
  recovery_ui_install(saved_ui);
  last_state_store_install(saved_store);
  settings_active = saved_settings;
  recovery_set_env("LOCALAPPDATA", nullptr);
  for (int i = 0; i < 3; i++)
    recovery_set_env(temp_variables[i], saved_tmp[i].empty() ? nullptr : saved_tmp[i].c_str());
}

calc_t* recovery_scene_t::open_sample() {
  std::string build = test_build_dir();
  if (build.empty()) return nullptr;
  std::string kml = test_path(build, "vantrel/faceplates/sample/sample.kml");
  return calc_open(kml.c_str());
}

uint64_t recovery_scene_t::marker() {
  uint64_t value = 0;
  EXPECT_TRUE(sim_read_unchecked_ram(st.calc->sim, 5, &value));
  return value;
}

void recovery_scene_t::set_marker(uint64_t value) { EXPECT_TRUE(sim_write_unchecked_ram(st.calc->sim, 5, &value)); }
