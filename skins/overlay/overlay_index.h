// The index of the overlays that come with the program (overlays.xml in the
// overlays folder): read once at start-up, then only looked up.
#pragma once
#include <cstddef>
#include <cstdint>

enum { OVERLAY_INDEX_MAX = 512, OVERLAY_GROUP_MAX = 64, OVERLAY_INDEX_FILE_MAX = 0x100000 };

struct overlay_index_entry_t {
  char* name;         // the file attribute without .vov, with / separators
  const char* group;  // the group's name (owned by the group list) or none
  char* title;        // the overlay's name line, else the file's last component
  char* path;         // the index's folder plus the file attribute
  char family[16];
  char* models;  // space-separated model names, or none
};

// Reads the index; false with "%s: %s" (path, reason) in msg and an empty
// index on failure.
bool overlay_index_load(const char* path, char* msg, size_t msg_size);
void overlay_index_clear();
int32_t overlay_index_count();
const overlay_index_entry_t* overlay_index_entry(int32_t n);
int32_t overlay_index_find(const char* name);
int32_t overlay_group_count();
const char* overlay_group_name(int32_t n);
// Whether a space-separated model list names the model (no list: any).
bool overlay_models_name(const char* models, const char* model);
