#include "native/recovery/state_restore.h"

#include <cstdio>

#include "core/state/state_reader.h"
#include "core/util/platform_file.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_state.h"
#include "native/main_window_state.h"
#include "native/recovery/autosave.h"
#include "native/recovery/recovery_choose.h"
#include "native/recovery/recovery_files.h"
#include "native/recovery/recovery_ui.h"
#include "native/settings.h"

namespace {

const char* const CAPTION = "Restore state";
enum { BEFORE_RESTORE_TRIES = 32 };

unsigned before_restore_counter;

// The outgoing calculator into a new "-before-restore-" file beside the
// autosave, which the restore must not overwrite.
bool save_before_restore(main_window_state_t* st, const char* autosave) {
  for (int i = 0; i < BEFORE_RESTORE_TRIES; i++) {
    char name[AUTOSAVE_PATH_MAX + 64];
    int n = snprintf(name, sizeof name, "%s-before-restore-%llu-%u.vst", autosave,
                     (unsigned long long)recovery_uptime_ms(), ++before_restore_counter);
    if (n <= 0 || n >= (int)sizeof name) return false;
    bool exists = false;
    int fd = platform_file_create_exclusive(name, &exists);
    if (fd < 0) {
      if (exists) continue;
      return false;
    }
    platform_file_close_fd(fd);
    if (calc_idle_for_saving(st->calc) && state_save(st->calc, name)) return true;
    platform_file_remove(name);
    return false;
  }
  return false;
}

}  // namespace

bool state_restore(main_window_state_t* st, const char* path) {
  // The reader writes into the card while it moves: the state must not
  // replace it then.
  if (card_slot_moving(st->calc)) {
    recovery_message("Finish the card transaction before restoring a state. Restore was cancelled.", CAPTION,
                     RECOVERY_BOX_ERROR);
    return false;
  }
  recovery_hold_t* hold = path && *path ? recovery_hold_open(path) : nullptr;
  if (!hold) {
    recovery_message("Cannot read and protect the selected state. Restore was cancelled.", CAPTION,
                     RECOVERY_BOX_ERROR);
    return false;
  }
  if (settings_active.flags & SETTINGS_AUTO_SAVE_FILES) {
    char autosave[AUTOSAVE_PATH_MAX];
    uint64_t ignored;
    if (autosave_path(st, autosave, sizeof autosave) && recovery_file_time(autosave, &ignored) &&
        recovery_hold_same_file(hold, autosave)) {
      if (!save_before_restore(st, autosave)) {
        recovery_message(
            "Cannot save the outgoing calculator to a separate recovery snapshot. Restore was cancelled; the selected "
            "recovery file is unchanged.",
            CAPTION, RECOVERY_BOX_ERROR);
        recovery_hold_close(hold);
        return false;
      }
    } else if (!autosave_before_operation(st)) {
      recovery_hold_close(hold);
      return false;
    }
  }
  calc_release_all_keys(st->calc);
  bool ok = state_load(st->calc, path);
  recovery_hold_close(hold);
  if (ok) {
    state_error_show(CAPTION);
    return true;
  }
  const char* why = state_error();
  recovery_message(why && why[0] ? why : "Cannot restore this state. Check the calculator model, file and module paths.",
                   CAPTION, RECOVERY_BOX_ERROR);
  return false;
}
