/*
 * Writes the window's calculator to one recovery file per process and model, and tells the user
 * when that fails. autosave_write does the saving for every route: it checks that the calculator
 * is idle, gets the name from autosave_path and reports failures. autosave_on_exit and
 * autosave_before_operation call it in explicit mode when their setting is on, and their false
 * result asks the caller to stop. The name stamp and the failure flag are shared by the whole
 * process.
 */
#include "native/recovery/autosave.h"

#include <cstdio>

#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_skin.h"
#include "instance/calc_state.h"
#include "native/main_tick.h"
#include "native/main_window_state.h"
#include "native/recovery/recovery_files.h"
#include "native/recovery/recovery_ui.h"
#include "native/settings.h"

namespace {

// Empty until process_stamp fills it. 16 hexadecimal digits, a hyphen, up to 20 decimal digits and
// the terminator need 38 bytes.
char stamp[40];
// A quiet failure was told and no save has succeeded since.
bool quiet_failure;

const char* const explicit_failure_text =
    "Recovery state could not be saved. The operation was cancelled and your calculator remains open. Release any "
    "held key, finish any card transaction, and check the autosave folder/free space or change Settings before "
    "trying again.";
const char* const quiet_failure_text =
    "Automatic recovery save failed. The previous snapshot is preserved. Check %LOCALAPPDATA%\\VantrelPlus\\Autosave "
    "and free space. Saves will retry every 60 seconds.";

// Formed once, at the first autosave path of the process.
const char* process_stamp() {
  if (!stamp[0]) {
    uint64_t now = recovery_now_filetime();
    // The time is printed as two zero-padded halves, so it always takes 16 digits, as
    // recovery_autosave_name_matches requires: 0x01DB00000000000A becomes "01db00000000000a".
    snprintf(stamp, sizeof stamp, "%08lx%08lx-%lu", (unsigned long)(now >> 32), (unsigned long)(now & 0xFFFFFFFFu),
             platform_process_id());
  }
  return stamp;
}

}  // namespace

bool model_fits_file_names(const char* model) { return model && is_safe_name(model); }

bool calc_idle_for_saving(const calc_t* calc) {
  return calc && calc->key_down == CALC_NO_KEY && !card_slot_moving(calc);
}

bool autosave_path(const main_window_state_t* st, char* out, size_t cap) {
  if (cap) out[0] = 0;
  const char* model = st->calc ? calc_skin_model(st->calc) : nullptr;
  if (!model_fits_file_names(model)) return false;
  char data[AUTOSAVE_PATH_MAX], folder[AUTOSAVE_PATH_MAX];
  if (!data_folder_create("LOCALAPPDATA", data, sizeof data)) return false;
  int n = snprintf(folder, sizeof folder, "%s\\Autosave", data);
  if (n <= 0 || n >= (int)sizeof folder || !(is_directory(folder) || make_directory(folder) || is_directory(folder)))
    return false;
  // The stamp stays the same for the life of the process, so a later save of the same model goes
  // to the same file. With ".companion" before ".vst" the name fails
  // recovery_autosave_name_matches, which keeps it out of the resume offer.
  n = snprintf(out, cap, "%s\\%s-%s%s.vst", folder, process_stamp(), model, st->companion ? ".companion" : "");
  if (n <= 0 || (size_t)n >= cap || n >= AUTOSAVE_PATH_MAX - 1) {
    if (cap) out[0] = 0;
    return false;
  }
  return true;
}

bool autosave_write(main_window_state_t* st, bool explicit_mode) {
  // Having nothing to save counts as success, so an empty window can still close or open a
  // calculator.
  if (!st->calc) return true;
  char path[AUTOSAVE_PATH_MAX];
  // A held key or a moving card counts as a failed save, and then no path is formed and no file is
  // written.
  if (calc_idle_for_saving(st->calc) && autosave_path(st, path, sizeof path) && state_save(st->calc, path)) {
    quiet_failure = false;
    return true;
  }
  // An explicit failure sets the flag too, so a periodic save that fails after it stays silent
  // until some save succeeds.
  if (!explicit_mode && quiet_failure) return false;
  // Set before the box: a tick during the box must not show a second one.
  quiet_failure = true;
  recovery_message(explicit_mode ? explicit_failure_text : quiet_failure_text, "Autosave", RECOVERY_BOX_ERROR);
  // Set again because a save that succeeded while the box was open would have cleared it.
  quiet_failure = true;
  // Moves last_tick past the time the box stood open.
  st->last_tick = recovery_now_ms();
  return false;
}

bool autosave_on_exit(main_window_state_t* st, char* note, size_t cap) {
  if (cap) note[0] = 0;
  if (!(settings_active.flags & SETTINGS_AUTO_SAVE_ON_EXIT)) return true;
  if (!autosave_write(st, true)) return false;
  char path[AUTOSAVE_PATH_MAX];
  // Forms the same path that autosave_write just used, since neither the stamp nor the model has
  // changed. Without a companion window the note stays empty.
  if (st->calc && st->companion && autosave_path(st, path, sizeof path)) {
    char shown[64];
    model_display_name_of(calc_skin_model(st->calc), shown, sizeof shown);
    snprintf(note, cap,
             "The %s is also open in another window, which keeps its autosave.\n\nThis window's calculator was saved "
             "to:\n%s\n\nFile > Open State opens it.",
             shown, path);
  }
  return true;
}

bool autosave_before_operation(main_window_state_t* st) {
  if (!(settings_active.flags & SETTINGS_AUTO_SAVE_FILES)) return true;
  return autosave_write(st, true);
}
