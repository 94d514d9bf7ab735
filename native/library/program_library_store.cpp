/*
 * Keeps one parsed library in a function-local static, made at first use. The attempted flag, not
 * the pointer, tells whether to read, so a failed read is final until program_library_use_path
 * clears it.
 */
#include "native/library/program_library_store.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct library_store_t {
  bool attempted = false;
  program_library_ptr library;
  std::string override_path;
};

library_store_t& store() {
  static library_store_t s;
  return s;
}

}  // namespace

const program_library_t* program_library_load(const char* program_folder) {
  library_store_t& s = store();
  if (s.attempted) return s.library.get();
  s.attempted = true;
  if (!s.override_path.empty()) {
    s.library.reset(program_library_parse(s.override_path.c_str()));
    return s.library.get();
  }
  size_t len = program_folder ? strlen(program_folder) : 0;
  if (len < 1 || len > 4095) return nullptr;
  char path[4096];
  int n = snprintf(path, sizeof path, "%s\\programs\\library.xml", program_folder);
  // Folder, the 21 characters added and the terminator must fit: 4074 characters of folder pass,
  // 4075 are refused.
  if (n < 0 || (size_t)n >= sizeof path) return nullptr;
  s.library.reset(program_library_parse(path));
  return s.library.get();
}

const program_library_t* program_library_current() { return store().library.get(); }

void program_library_use_path(const char* path) {
  library_store_t& s = store();
  s.attempted = false;
  // Frees the library, so pointers handed out earlier end here.
  s.library.reset();
  s.override_path = path ? path : "";
}
