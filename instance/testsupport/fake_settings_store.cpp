/*
 * Fills a settings_store_t table with functions that work on two maps in memory, one for texts and
 * one for numbers. The same key and name can therefore hold a text and a number independently.
 * Writes always succeed, and reads report a missing entry.
 */
#include "instance/testsupport/fake_settings_store.h"

#include <cstring>

fake_store_t::fake_store_t() {
  table.read_text = [](void* d, const char* key, const char* name, char* buf, size_t cap) -> int {
    auto* self = (fake_store_t*)d;
    auto it = self->values.find(std::string(key) + "|" + name);
    // The ending zero needs room too: "abc" fits only from a capacity of 4. On failure the buffer
    // is left untouched.
    if (it == self->values.end() || it->second.size() + 1 > cap) return -1;
    memcpy(buf, it->second.c_str(), it->second.size() + 1);
    return (int)it->second.size();
  };
  table.write_text = [](void* d, const char* key, const char* name, const char* text) {
    ((fake_store_t*)d)->values[std::string(key) + "|" + name] = text;
    return true;
  };
  table.remove = [](void* d, const char* key, const char* name) {
    ((fake_store_t*)d)->values.erase(std::string(key) + "|" + name);
    return true;
  };
  table.read_dword = [](void* d, const char* key, const char* name, uint32_t* value) {
    auto* self = (fake_store_t*)d;
    auto it = self->dwords.find(std::string(key) + "|" + name);
    if (it == self->dwords.end()) return false;
    *value = it->second;
    return true;
  };
  table.write_dword = [](void* d, const char* key, const char* name, uint32_t value) {
    ((fake_store_t*)d)->dwords[std::string(key) + "|" + name] = value;
    return true;
  };
  // The functions capture nothing and find their maps through this pointer, so the store must stay
  // in place while its table is in use.
  table.data = this;
}
