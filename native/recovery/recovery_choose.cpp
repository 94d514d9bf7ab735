/*
 * Finds the newest saved state of a model and opens its calculator with or without it.
 * recovery_candidate_find offers the reset state, the autosaves and the last chosen file in turn
 * to newest_file_pick, which keeps one best record. recovery_choose then applies the settings or
 * asks the user. It copies the chosen file before the window opens the new calculator, loads the
 * state from that copy and deletes it at the end.
 */
#include "native/recovery/recovery_choose.h"

#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "core/state/state_reader.h"
#include "core/util/platform_clock.h"
#include "core/util/platform_file.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_state.h"
#include "native/main_window_state.h"
#include "native/recovery/autosave.h"
#include "native/platform_process.h"
#include "native/recovery/factory_reset.h"
#include "native/recovery/last_state.h"
#include "native/recovery/recovery_files.h"
#include "native/recovery/recovery_ui.h"
#include "native/settings.h"
#include "skins/catalog/skin_catalog.h"

namespace {

const char* const CAPTION = "Choose Calculator";

// Carries the search through the folder listing's callback. The pointers are borrowed from
// recovery_candidate_find for that one listing.
struct autosave_scan_t {
  const char* model;
  const char* folder;
  recovery_candidate_t* best;
};

bool all_of(const char* p, const char* end, bool (*test)(char)) {
  // An empty range fails, so a name with no digits between its hyphens is refused.
  if (p >= end) return false;
  for (; p < end; p++)
    if (!test(*p)) return false;
  return true;
}
bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool pick(recovery_candidate_t* best, const char* path, const uint64_t* floor, bool saved_state) {
  if (!newest_file_pick(path, floor, &best->time, best->path, sizeof best->path)) return false;
  // Set only when the file won, so the flag always belongs to the path in the record.
  best->saved_state = saved_state;
  return true;
}

void autosave_seen(void* data, const char* name) {
  autosave_scan_t* scan = (autosave_scan_t*)data;
  if (strstr(name, "-before-restore-") || !recovery_autosave_name_matches(name, scan->model)) return;
  char path[RECOVERY_PATH_MAX];
  int n = snprintf(path, sizeof path, "%s\\%s", scan->folder, name);
  if (n > 0 && n < (int)sizeof path) pick(scan->best, path, nullptr, false);
}

}  // namespace

bool newest_file_pick(const char* path, const uint64_t* time_floor, uint64_t* best_time, char* best_path,
                      size_t cap) {
  uint64_t time;
  if (!recovery_file_time(path, &time)) return false;
  // The floor can lift an old file: written at 100 but chosen at 300, it beats an autosave from
  // 200.
  if (time_floor && *time_floor > time) time = *time_floor;
  // The first file is taken whatever its time. After that a tie keeps the earlier find.
  if (best_path[0] && time <= *best_time) return false;
  if (strlen(path) >= cap) return false;  // the best so far stays
  memcpy(best_path, path, strlen(path) + 1);
  *best_time = time;
  return true;
}

bool recovery_autosave_name_matches(const char* name, const char* model) {
  const char* dash = name + 16;
  // The length is tested before the characters are read. A name of exactly 16 digits fails because
  // the terminator stands where the hyphen should be.
  if (strlen(name) < 16 || !all_of(name, dash, hex_digit) || *dash != '-') return false;
  const char* digits = dash + 1;
  // Only the first hyphen after the digits separates, so a model may contain hyphens:
  // "01db00000000000a-1234-ab-c.vst" matches the model "ab-c".
  const char* second = strchr(digits, '-');
  if (!second || !all_of(digits, second, decimal_digit)) return false;
  const char* rest = second + 1;
  size_t m = strlen(model);
  // Nothing but ".vst" may follow the model, so "ab" does not match "ab-c.vst" or
  // "ab.companion.vst".
  return strncmp(rest, model, m) == 0 && strcmp(rest + m, ".vst") == 0;
}

bool recovery_candidate_find(const char* model, recovery_candidate_t* out) {
  // The zeroed record has an empty path, which newest_file_pick reads as no best yet.
  memset(out, 0, sizeof *out);
  char path[RECOVERY_PATH_MAX];
  uint64_t reset_time = 0;
  bool reset = false;
  if (factory_reset_path(model, path, sizeof path, false)) {
    // The reset file is a candidate and also a cut-off. Its time already beats older autosaves,
    // and it is handed to last_state_candidate below.
    reset = recovery_file_time(path, &reset_time);
    pick(out, path, nullptr, false);
  }
  char local[RECOVERY_PATH_MAX], folder[RECOVERY_PATH_MAX];
  if (model_fits_file_names(model) && platform_getenv("LOCALAPPDATA", local, sizeof local)) {
    int n = snprintf(folder, sizeof folder, "%s\\VantrelPlus\\Autosave", local);
    if (n > 0 && n < (int)sizeof folder) {
      autosave_scan_t scan = {model, folder, out};
      recovery_list_states(folder, autosave_seen, &scan);
    }
  }
  uint64_t floor = 0;
  // With a reset at 500, a file written at 300 and chosen at 600 competes as 600, while one chosen
  // at 400 is dropped. Without a reset its own write time counts.
  if (last_state_candidate(model, reset ? &reset_time : nullptr, path, sizeof path, &floor))
    pick(out, path, reset ? &floor : nullptr, true);
  return out->path[0] != 0;
}

void recovery_question_text(const char* title, const recovery_candidate_t* candidate, char* out, size_t cap) {
  local_time_t t = {};
  int64_t unix_seconds = (int64_t)((candidate->time - RECOVERY_FILETIME_UNIX_EPOCH) / 10000000ull);
  // The unsigned subtraction above wraps for a time before 1970, so such a time is shown as the
  // epoch instead.
  if (candidate->time < RECOVERY_FILETIME_UNIX_EPOCH) unix_seconds = 0;
  platform_local_time(unix_seconds, &t);
  snprintf(out, cap,
           "Resume %s from its latest saved state?\n\n%s\n%s, saved %04u-%02u-%02u %02u:%02u\n\nYes: resume it.  No: "
           "start a new calculator.\n(Settings > General > Choose Calculator can make this automatic.)",
           title, path_after_dir(candidate->path, candidate->path + strlen(candidate->path)),
           candidate->saved_state ? "Your saved state" : "Recovery autosave", (unsigned)t.year, (unsigned)t.month,
           (unsigned)t.day, (unsigned)t.hour, (unsigned)t.minute);
}

void state_error_show(const char* caption) {
  const char* notice = state_error();
  if (notice && notice[0]) recovery_message(notice, caption, RECOVERY_BOX_INFO);
}

bool recovery_choose(main_window_state_t* st, const skin_catalog_entry_t* entry, const recovery_window_t* window) {
  recovery_candidate_t candidate;
  bool resume = false;
  // The setting for a new calculator is tested first, so it skips the search and wins if both
  // settings are on. candidate is filled only by the search, and resume stays false without it.
  if (!(settings_active.flags & SETTINGS_ALWAYS_NEW) && recovery_candidate_find(entry->model, &candidate)) {
    if (settings_active.flags & SETTINGS_ALWAYS_RESUME) {
      resume = true;
    } else {
      char text[RECOVERY_PATH_MAX + 600];
      recovery_question_text(entry->title, &candidate, text, sizeof text);
      int answer = recovery_message(text, CAPTION, RECOVERY_BOX_QUESTION);
      // Closing the question without an answer opens nothing and leaves the window's calculator
      // alone.
      if (answer != RECOVERY_YES && answer != RECOVERY_NO) return false;
      resume = answer == RECOVERY_YES;
    }
  }
  char copy[RECOVERY_PATH_MAX] = "";
  // Must come before calculator_open, which saves the outgoing calculator. If that is the same
  // model, the save can overwrite the very autosave that is to be resumed.
  if (resume && !recovery_temp_copy(candidate.path, copy, sizeof copy)) {
    recovery_message("Cannot read the saved state. A new calculator is started instead.", CAPTION,
                     RECOVERY_BOX_WARNING);
    resume = false;
  }
  // A failure to open skips the load but still reaches the removal of the copy.
  bool opened = window->calculator_open(window->ctx, entry->kml_path);
  if (opened && resume) {
    calc_release_all_keys(st->calc);
    if (state_load_copy(st->calc, copy, candidate.path)) {
      // Set before state_loaded, which takes the Pause check from this flag.
      st->paused = !sim_running(st->calc->sim);
      window->state_loaded(window->ctx);
      // A load that succeeded may still have left a notice to show.
      state_error_show(CAPTION);
    } else {
      // The new calculator stays open after a failed load, so the function still returns true.
      const char* why = state_error();
      char text[STATE_ERROR_MAX + 200];
      snprintf(text, sizeof text, "The saved state could not be restored. %s A new calculator was started.",
               why && why[0] ? why : "Check the model, file and module paths.");
      recovery_message(text, CAPTION, RECOVERY_BOX_WARNING);
    }
  }
  // copy is empty unless a temporary file was made.
  if (copy[0]) platform_file_remove(copy);
  return opened;
}
