/*
 * Gives tests scratch folders and reads and writes whole files in them. A folder is created by the
 * constructor and deleted with its contents by the destructor, so paths into it are good only
 * while the object lives. Paths built here pass through one separator conversion, which lets tests
 * write '/' on any platform.
 */
#include "native/tests/native_test_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"

namespace fs = std::filesystem;

#ifdef _WIN32
static const char SEP = '\\';
#else
static const char SEP = '/';
#endif

// The path with the platform's separators.
static std::string native_separators(std::string s) {
  for (char& c : s)
    if (c == '/' || c == '\\') c = SEP;
  return s;
}

static fs::path native_path(const std::string& p) { return fs::path(native_separators(p)); }

test_folder_t::test_folder_t(const char* name) {
  // Counts up per process; with the process id it keeps folders of the same name apart, as in
  // "vl-native-<pid>-1-x" and "vl-native-<pid>-2-x".
  static unsigned counter;
  fs::path base = fs::temp_directory_path() /
                  ("vl-native-" + std::to_string(platform_process_id()) + "-" + std::to_string(++counter) + "-" + name);
  std::error_code ec;
  // Process ids are reused, so a folder left by an earlier run may have this name.
  fs::remove_all(base, ec);
  fs::create_directories(base, ec);
  root = native_separators(base.string());
}

test_folder_t::~test_folder_t() {
  std::error_code ec;
  fs::remove_all(native_path(root), ec);
}

std::string test_folder_t::path(const std::string& name) const {
  return name.empty() ? root : root + SEP + native_separators(name);
}

std::string test_path(const std::string& base, const std::string& rest) { return native_separators(base + "/" + rest); }

bool write_test_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  return save_file_atomic(path.c_str(), bytes.data(), bytes.size());
}

bool write_test_text(const std::string& path, const std::string& text) {
  return write_test_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened and an empty file both give an empty vector.
std::vector<uint8_t> read_test_file(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = platform_file_open_read(path.c_str());
  if (!f) return out;
  // An int, so that the byte 0xFF stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c);
  fclose(f);
  return out;
}

std::string test_build_dir() {
  const char* v = getenv("VL_BUILD_DIR");
  return v ? native_separators(v) : std::string();
}

void set_test_appdata(const std::string& value) {
#ifdef _WIN32
  _putenv_s("APPDATA", value.c_str());
#else
  setenv("APPDATA", value.c_str(), 1);
#endif
}
