/*
 * Remembers one state file per model, with the time it was chosen, through a store that the shell
 * installs. Without a store, saving and looking up both return false.
 */
#include "native/recovery/last_state.h"

#include "core/util/strings.h"
#include "native/platform_process.h"
#include "native/recovery/autosave.h"
#include "native/recovery/recovery_files.h"

// Borrowed, so the installed store must outlive its use here.
static const last_state_store_t* store;

const last_state_store_t* last_state_store_install(const last_state_store_t* s) {
  const last_state_store_t* previous = store;
  store = s;
  return previous;
}

bool last_state_save(const char* model, const char* path) {
  char full[LAST_STATE_PATH_MAX];
  if (!store || !model_fits_file_names(model) || !platform_full_path(path, full, sizeof full)) return false;
  // If a later write fails, no old time is left to vouch for the path, and a lookup with a reset
  // time refuses it.
  store->remove_selected(store->data, model);
  if (!store->write_path(store->data, model, full)) return false;
  return store->write_selected(store->data, model, recovery_now_filetime());
}

bool last_state_candidate(const char* model, const uint64_t* reset_time, char* path, size_t cap,
                          uint64_t* time_floor) {
  *time_floor = 0;
  if (!store || !model_fits_file_names(model) || cap == 0) return false;
  int n = store->read_path(store->data, model, path, cap);
  if (n < 2 || n > LAST_STATE_PATH_MAX) return false;
  if (!reset_time) return true;
  uint64_t selected = 0;
  // A tie goes to the reset: chosen at 500 with a reset at 500 does not count.
  if (!store->read_selected(store->data, model, &selected) || selected <= *reset_time) return false;
  *time_floor = selected;
  return true;
}
