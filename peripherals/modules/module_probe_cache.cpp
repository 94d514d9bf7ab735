// The process-wide cache in front of the module file probe: an unchanged
// file (same size and last-write time) costs one attribute query.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "peripherals/modules/mod_file.h"

namespace {

// The entry owns its path, a heap copy freed when the entry is dropped. Size and time are the
// stamp that must match before info is reused.
struct probe_entry_t {
  char* path;
  uint64_t size;
  int64_t time;
  module_file_info_t info;
};

struct probe_cache_t {
  probe_entry_t* entries = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

probe_cache_t probe_cache;

// Capacity runs 64, 128, 256 and so on. If either allocation fails the count stays as it was, so
// the caller still has its probe result and the file is simply probed again next time.
bool cache_append(const char* path, uint64_t size, int64_t time, const module_file_info_t* info) {
  probe_cache_t& c = probe_cache;
  if (c.count == c.capacity) {
    size_t cap = c.capacity ? c.capacity * 2 : 64;
    probe_entry_t* grown = (probe_entry_t*)realloc(c.entries, cap * sizeof(probe_entry_t));
    if (!grown) return false;
    c.entries = grown;
    c.capacity = cap;
  }
  char* copy = (char*)malloc(strlen(path) + 1);
  if (!copy) return false;
  strcpy(copy, path);
  c.entries[c.count++] = {copy, size, time, *info};
  return true;
}

}  // namespace

// Both outputs are optional and are written only after both queries succeed. The time is a raw
// tick count of the file clock, fit for comparing for equality.
bool file_size_and_time(const char* path, int64_t* time, uint64_t* size) {
  if (!path) return false;
  std::error_code ec;
  // The path is UTF-8: a narrow path would be read in the system code page.
  std::filesystem::path p(std::u8string(path, path + strlen(path)));
  uint64_t n = std::filesystem::file_size(p, ec);
  if (ec) return false;
  auto t = std::filesystem::last_write_time(p, ec);
  if (ec) return false;
  if (size) *size = n;
  if (time) *time = (int64_t)t.time_since_epoch().count();
  return true;
}

bool module_file_probe_cached(const char* path, module_file_info_t* info) {
  if (!path) {
    if (info) memset(info, 0, sizeof *info);
    return false;
  }
  if (!info) return false;
  probe_cache_t& c = probe_cache;
  for (size_t i = 0; i < c.count; i++) {
    if (strcmp(c.entries[i].path, path) != 0) continue;
    uint64_t size = 0;
    int64_t time = 0;
    if (file_size_and_time(path, &time, &size) && size == c.entries[i].size && time == c.entries[i].time) {
      *info = c.entries[i].info;
      return info->present != 0;
    }
    // A stale entry gives its slot to the last one, so the order of entries is not kept. The
    // search must stop here, as the count and this slot have changed.
    free(c.entries[i].path);
    c.entries[i] = c.entries[--c.count];
    break;
  }
  memset(info, 0, sizeof *info);
  // The stamp is taken before the probe: if the file is written meanwhile, the stored stamp is the
  // old one and the next call probes again.
  uint64_t size = 0;
  int64_t time = 0;
  if (!file_size_and_time(path, &time, &size)) return false;
  bool ok = module_file_probe(path, info);
  // Failed probes are not stored, so a bad file is read again on each call.
  if (ok) cache_append(path, size, time, info);
  return ok;
}
