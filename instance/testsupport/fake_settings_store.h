// A settings store kept in memory for tests, installed for a scope.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "instance/settings_store.h"

// Values by "key|name".
struct fake_store_t {
  std::map<std::string, std::string> values;
  std::map<std::string, uint32_t> dwords;  // number values, by "key|name"

  settings_store_t table;
  fake_store_t();
  std::string& at(const char* key, const char* name) { return values[std::string(key) + "|" + name]; }
  bool has(const char* key, const char* name) const { return values.count(std::string(key) + "|" + name) != 0; }
};

// Installs a store for its lifetime and puts the previous one back.
struct store_scope_t {
  const settings_store_t* previous;
  explicit store_scope_t(const settings_store_t* s) : previous(settings_store_install(s)) {}
  ~store_scope_t() { settings_store_install(previous); }
};
