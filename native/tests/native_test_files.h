// Scratch folders and whole-file helpers of the shell's tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh, empty folder below the system's temporary folder, removed with
// everything in it at the end of the test. Paths use the platform's
// separators ('\' on Windows, '/' elsewhere).
struct test_folder_t {
  explicit test_folder_t(const char* name);
  ~test_folder_t();
  test_folder_t(const test_folder_t&) = delete;
  test_folder_t& operator=(const test_folder_t&) = delete;
  // The folder followed by a separator and the name; the folder itself for "".
  std::string path(const std::string& name) const;
  std::string root;
};

bool write_test_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool write_test_text(const std::string& path, const std::string& text);
std::vector<uint8_t> read_test_file(const std::string& path);
// base, a separator and rest, with the platform's separators throughout.
std::string test_path(const std::string& base, const std::string& rest);
// The build's folder (VL_BUILD_DIR, set by ctest), or "" without it.
std::string test_build_dir();

// Sets APPDATA for the process (the tests restore it themselves).
void set_test_appdata(const std::string& value);
