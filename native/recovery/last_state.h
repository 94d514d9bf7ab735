// The state file the user last saved or opened for each model, with the
// time it was chosen, so that the resume offer can name it. The shell
// installs the store (the registry key LastState on Windows).
#pragma once
#include <cstddef>
#include <cstdint>

enum { LAST_STATE_PATH_MAX = 4096 };

struct last_state_store_t {
  // The model's path value into buf (terminated, cut to cap - 1 bytes): the
  // stored byte count, -1 when it is missing or not a text value.
  int (*read_path)(void* data, const char* model, char* buf, size_t cap);
  // The time of "<model>.selected" when that value is exactly 8 binary bytes.
  bool (*read_selected)(void* data, const char* model, uint64_t* filetime);
  bool (*write_path)(void* data, const char* model, const char* path);
  bool (*write_selected)(void* data, const char* model, uint64_t filetime);
  void (*remove_selected)(void* data, const char* model);
  void* data;
};

// Installs the store (none: nothing is remembered); returns the previous one.
const last_state_store_t* last_state_store_install(const last_state_store_t* store);

// Records the file as the model's last state: the selected time goes first,
// the path is written, and only then the new selected time.
bool last_state_save(const char* model, const char* path);

// The model's last state as a resume candidate: its path, and whether it
// counts. With a factory-reset time (none: no reset state) it counts only
// when it was chosen after the reset, and its time is the later of its
// last-write time and that choice.
bool last_state_candidate(const char* model, const uint64_t* reset_time, char* path, size_t cap,
                          uint64_t* time_floor);
