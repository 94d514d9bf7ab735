// Where the window's remembered settings are kept: a table of functions the
// shell installs (the registry on Windows); without one nothing is stored.
#pragma once
#include <cstddef>
#include <cstdint>

struct settings_store_t {
  // The text value `name` under the key (a path below the user's settings)
  // into buf, terminated; its byte count, -1 when it is absent, of another
  // type or larger than cap - 1 bytes.
  int (*read_text)(void* data, const char* key, const char* name, char* buf, size_t cap);
  bool (*write_text)(void* data, const char* key, const char* name, const char* text);
  bool (*remove)(void* data, const char* key, const char* name);
  void* data;
  // A 32-bit number value: true only when it exists as such (type and size).
  bool (*read_dword)(void* data, const char* key, const char* name, uint32_t* value) = nullptr;
  bool (*write_dword)(void* data, const char* key, const char* name, uint32_t value) = nullptr;
};

// Installs the store (none: nothing stored); returns the previous one.
const settings_store_t* settings_store_install(const settings_store_t* store);
const settings_store_t* settings_store();
