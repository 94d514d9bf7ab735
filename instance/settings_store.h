// Where the window's remembered settings are kept: a table of functions the
// shell installs (the registry on Windows); without one nothing is stored.
#pragma once
#include <cstddef>

struct settings_store_t {
  // The text value `name` under the key (a path below the user's settings)
  // into buf, terminated; its byte count, -1 when it is absent, of another
  // type or larger than cap - 1 bytes.
  int (*read_text)(void* data, const char* key, const char* name, char* buf, size_t cap);
  bool (*write_text)(void* data, const char* key, const char* name, const char* text);
  bool (*remove)(void* data, const char* key, const char* name);
  void* data;
};

// Installs the store (none: nothing stored); returns the previous one.
const settings_store_t* settings_store_install(const settings_store_t* store);
const settings_store_t* settings_store();
