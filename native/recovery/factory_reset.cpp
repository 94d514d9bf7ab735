/*
 * Replaces the window's calculator with a cleared one and stores that cleared state in a file.
 * factory_reset asks the user, checks that the calculator is still the one asked about, forms the
 * path and calls calculator_factory_clear. That passes factory_clear_cb to calc_rebuild_sim, and
 * the callback prepares the fresh machine and writes it. The result of the write travels back
 * through the same calls and decides between the error box and the window's refresh.
 */
#include "native/recovery/factory_reset.h"

#include <cstdio>
#include <cstring>

#include "core/state/state_writer.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "native/face_mouse.h"
#include "native/main_tick.h"
#include "native/main_window_state.h"
#include "native/platform_process.h"
#include "native/recovery/autosave.h"
#include "native/recovery/recovery_ui.h"
#include "native/settings.h"
#include "skins/kml_skin.h"
#include "skins/slide_switch.h"

bool factory_reset_path(const char* model, char* out, size_t cap, bool create_folder) {
  if (cap) out[0] = 0;
  if (!model_fits_file_names(model)) return false;
  char data[AUTOSAVE_PATH_MAX], folder[AUTOSAVE_PATH_MAX];
  // Both branches lead to the same path. Without create_folder nothing is made on disk, which lets
  // recovery_candidate_find look for a reset state without leaving folders behind.
  if (create_folder) {
    if (!data_folder_create("LOCALAPPDATA", data, sizeof data)) return false;
  } else {
    char value[AUTOSAVE_PATH_MAX];
    if (!platform_getenv("LOCALAPPDATA", value, sizeof value)) return false;
    int n = snprintf(data, sizeof data, "%s\\VantrelPlus", value);
    if (n <= 0 || n >= (int)sizeof data) return false;
  }
  int n = snprintf(folder, sizeof folder, "%s\\FactoryReset", data);
  if (n <= 0 || n >= AUTOSAVE_PATH_MAX) return false;
  if (create_folder && !(is_directory(folder) || make_directory(folder) || is_directory(folder))) return false;
  n = snprintf(out, cap, "%s\\%s.vst", folder, model);
  // A cut path is cleared, so a caller never sees part of a name.
  if (n <= 0 || (size_t)n >= cap || n >= AUTOSAVE_PATH_MAX) {
    if (cap) out[0] = 0;
    return false;
  }
  return true;
}

bool factory_clear_cb(sim_t* fresh, void* context) {
  const factory_clear_context_t* ctx = (const factory_clear_context_t*)context;
  sim_reset(fresh);
  const kml_skin_t* skin = ctx->calc->skin;
  // The loop stops at 4 even if a skin can hold more switches, and switches the skin lacks are
  // passed over.
  for (int s = 0; s < KML_SWITCHES && s < 4; s++)
    if (skin->switches[s]) sim_set_switch(fresh, s, (uint8_t)skin->switches[s]->default_position);
  if (!fresh->lp_board) switch_sync_from_ext_flag(fresh);
  // The write comes last so that the file holds the default switch positions as well as the reset.
  return state_write_plain(fresh, ctx->path);
}

bool calculator_factory_clear(calc_t* calc, const char* path) {
  if (!calc || !calc->sim || !calc->skin || !path || !*path) return false;
  // A negative dragged_switch means that no switch is being dragged.
  if (!calc_idle_for_saving(calc) || face_drag()->dragged_switch >= 0) return false;
  // The context lives on this stack frame and borrows both pointers, so it is valid only during
  // the rebuild call.
  factory_clear_context_t ctx = {calc, path};
  return calc_rebuild_sim(calc, factory_clear_cb, &ctx);
}

void factory_reset(main_window_state_t* st, const factory_reset_window_t* window) {
  calc_t* calc = st->calc;
  const char* model = calc ? calc_skin_model(calc) : nullptr;
  if (!model_fits_file_names(model)) return;
  // A private copy of the name, because the text behind model may be gone or changed once the box
  // closes. 63 characters and the terminator fill it exactly.
  char kept_model[64];
  str_copy_bounded(kept_model, model, sizeof kept_model);
  // Remembered to notice a machine that was rebuilt inside the same calculator while the box was
  // open.
  sim_t* sim = calc->sim;
  char shown[64], text[400];
  model_display_name_of(model, shown, sizeof shown);
  snprintf(text, sizeof text,
           "Clear programs, registers and plug-in modules on the %s?\n\nThe current firmware, appearance and explicit "
           "state files are kept.",
           shown);
  if (recovery_message(text, "Factory Reset", RECOVERY_BOX_CONFIRM) != RECOVERY_OK) return;
  // The box ran a message loop: the calculator may have changed meanwhile.
  const char* now_model = st->calc == calc ? calc_skin_model(calc) : nullptr;
  // The window's pointer is compared before calc is read, since calc may no longer exist if the
  // window has another one. A different machine or model also ends the reset silently, because the
  // user agreed to clear the earlier one.
  if (!now_model || calc->sim != sim || strcmp(now_model, kept_model) != 0) return;
  char path[AUTOSAVE_PATH_MAX];
  // A failed path skips the clearing, so both failures share one message.
  if (!factory_reset_path(kept_model, path, sizeof path, true) || !calculator_factory_clear(calc, path)) {
    recovery_message(
        "Factory Reset could not save a fresh state. Release any key, finish any card transaction, and check the "
        "recovery folder and free space. Your calculator and saved state were kept.",
        "Factory Reset", RECOVERY_BOX_ERROR);
    st->last_tick = recovery_now_ms();
    return;
  }
  st->pause_note_until = 0;
  // Reached only after a successful clear. The window and its callback may both be absent.
  if (window && window->calculator_cleared) window->calculator_cleared(window->ctx);
  st->last_tick = recovery_now_ms();
}
