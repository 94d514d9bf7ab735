// Replacing the window's calculator, the window title and the window size
// at the calculator's zoom.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/sound/beeper.h"
#include "core/util/strings.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/calc_skin.h"
#include "instance/frame/frame_compose.h"
#include "instance/overlay/overlay_select.h"
#include "native/banner.h"
#include "native/face_mouse.h"
#include "native/model_settings.h"
#include "native/recent_list.h"
#include "native/recovery/autosave.h"
#include "native/shell_keeper.h"
#include "native/shell_speed.h"
#include "native/window_title.h"
#include "native/win32/back_label_window_win32.h"
#include "native/win32/model_icon_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/program_memory_win32.h"
#include "native/win32/exchange_commands_win32.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/zoom_win32.h"
#include "render/frame/render_state.h"
#include "skins/kml_skin.h"
#include "skins/catalog/skin_catalog.h"
#include "skins/skin_validate.h"

enum : uint64_t { SWITCH_ON_NOTE_MS = 15000 };

int32_t picture_width() { return backbuffer_width(main_window_state.calc); }
int32_t picture_height() { return backbuffer_height(main_window_state.calc); }

// Without a calculator or a skin the formatter gets null for both names. If the result does not
// convert to wide characters, the window keeps its old title.
void set_window_title(HWND window) {
  calc_t* calc = main_window_state.calc;
  const kml_skin_t* skin = calc ? calc->skin : nullptr;
  char title[WINDOW_TITLE_MAX];
  window_title_format(skin ? skin->title : nullptr, skin ? skin->model : nullptr, title, sizeof title);
  wchar_t wide[512];
  if (win32_utf8_to_wide(title, wide, 512)) SetWindowTextW(window, wide);
}

// The file is tried by itself first. If that fails but the skin validates, it is opened again with
// the catalog's definition for the model the check found. The error box comes only when both ways
// fail, and the current calculator is still in place then.
bool calculator_open(HWND window, const char* skin_path) {
  calc_t* calc = calc_open(skin_path);
  if (!calc) {
    skin_check_t check;
    char text[256], definition[SKIN_CATALOG_PATH_MAX];
    if (skin_validate(skin_path, &check, text, sizeof text) &&
        skin_catalog_definition_path(check.model, definition, sizeof definition))
      calc = calc_open_model(skin_path, definition);
  }
  if (!calc) {
    message_box_utf8(window, calc_open_error(), "Vantrel+", MB_OK | MB_ICONERROR);
    return false;
  }
  return calculator_install(window, calc, skin_path, skin_path);
}

// Takes ownership of calc: it is freed here when the autosave step refuses, and otherwise becomes
// the window's calculator. A false return leaves the old one running.
bool calculator_install(HWND window, calc_t* calc, const char* skin_path, const char* recent_path) {
  main_window_state_t* st = &main_window_state;
  if (!autosave_before_operation(st)) {
    calc_free(calc);
    return false;
  }
  // The caches, the label window's placement and the program memory window are dealt with while
  // the old calculator still exists. Once it is freed below, st->calc must not be used until it is
  // set again.
  main_paint_caches_free();
  back_label_window_save_placement();
  program_memory_window_close();
  if (st->calc) calc_free(st->calc);
  // Taken and dropped, so a request pending now is not carried over to the new calculator.
  beeper_take_request();

  str_copy_bounded(shell.skin_path, skin_path, sizeof shell.skin_path);
  st->calc = calc;
  face_drag_reset();
  shell_set_current_calc(calc);
  overlay_auto_select(calc);
  st->paper_owner = calc;
  // Starting from the present count means that only later changes of the paper show up as a
  // difference.
  st->paper_version_seen = calc->paper.change_count;
  st->paper_changed_at = 0;
  shell_keeper_take(st, calc, host_milliseconds());
  st->last_halt_count = calc->sim ? sim_halt_count(calc->sim) : 0;

  st->ctrl_tab_held = false;
  // The speed is looked up by model, so it must be read anew for each calculator and given to the
  // shell before it is applied.
  double speed = speed_load(calc_skin_model(calc));
  shell_set_speed_multiplier(speed);
  calc_apply_speed();
  speed_menu_check(speed);
  st->paused = false;
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | MF_UNCHECKED);
  // Zero stands for no note. Otherwise this is a deadline: installed at 40000 ms, the note is due
  // until 55000 ms.
  st->switch_on_note_until =
      first_switch_on_note(calc_skin_model(calc)) ? host_milliseconds() + SWITCH_ON_NOTE_MS : 0;

  set_window_title(window);
  debugger_reset_view();
  breakpoints_refresh();
  face_zoom_apply(window, 0);
  InvalidateRect(window, nullptr, FALSE);
  recent_touch(recent_path);
  recent_menu_rebuild(window);
  model_icon_update(window);
  back_label_window_update(window);
  return true;
}

void file_open_by_extension(HWND window, const char* path) {
  size_t n = strlen(path);
  // The length test keeps path + n - 4 inside the string for names of fewer than four characters.
  if (n >= 4 && str_equal_nocase(path + n - 4, ".lod")) {
    v41_config_open(window, path);
    return;
  }
  calculator_open(window, path);
}
