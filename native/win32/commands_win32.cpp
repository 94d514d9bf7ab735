/*
 * Takes a menu or accelerator id of the main window and finds the code that performs it. The id is
 * first offered to the handlers of other modules, and the first one that returns true ends the
 * search. What remains is matched against id ranges, where the distance from the range's first id
 * is an index, and then against single ids in a switch. Settings changed here are applied first
 * and then stored, so that they return at the next start.
 */
#include "native/win32/commands_win32.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "core/util/save_temp.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "native/manuals.h"
#include "native/modules/win32/module_commands_win32.h"
#include "native/win32/back_label_window_win32.h"
#include "native/win32/manuals_menu_win32.h"
#include "native/win32/settings_window_win32.h"
#include "core/nut/phineas_clock.h"
#include "hp75/hp75_options.h"
#include "native/model_settings.h"
#include "native/recent_list.h"
#include "native/recovery/win32/recovery_shell.h"
#include "native/win32/display_copy_win32.h"
#include "native/win32/exchange_commands_win32.h"
#include "native/shell_speed.h"
#include "native/win32/about_win32.h"
#include "native/win32/card_commands_win32.h"
#include "native/win32/firmware_commands_win32.h"
#include "native/win32/hp75_windows_win32.h"
#include "native/win32/link_commands_win32.h"
#include "native/win32/file_dialog_win32.h"
#include "native/win32/large_screen_menu_win32.h"
#include "native/win32/menus_win32.h"
#include "native/win32/overlay_menu_win32.h"
#include "native/win32/paper_commands_win32.h"
#include "native/win32/debugger_windows_win32.h"
#include "native/win32/register_views_win32.h"
#include "native/win32/trace_window_win32.h"
#include "native/win32/skin_commands_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"
#include "native/win32/zoom_win32.h"
#include "skins/catalog/skin_catalog.h"

namespace {

enum {
  CMD_OPEN_CALCULATOR = 100,
  CMD_RESET = 104,
  CMD_ABOUT = 108,
  CMD_SPEED_FIRST = 144,
  CMD_SPEED_LAST = 149,
  CMD_RECENT_FIRST = 160,
  CMD_SPEED_MAXIMUM = 171,
  CMD_SETTINGS = 173,
  CMD_BACK_LABEL = 180,
  CMD_KEEP_PROPORTIONS = 184,
  CMD_DEFAULT_ZOOM = 209,
  CMD_ZOOM_IN = 220,
  CMD_ZOOM_OUT = 221,
  CMD_HP41_HOST_CLOCK = 224,
  CMD_HP75_HOST_CLOCK = 5012,
  CMD_NEW_WINDOW = 225,
  CMD_CHOOSE_FIRST = 30000,
};

void new_window(HWND window) {
  wchar_t exe[260];
  DWORD n = GetModuleFileNameW(nullptr, exe, 260);
  wchar_t command_line[264];
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // GetModuleFileNameW returns the buffer size when it cuts the path, so n of 260 counts as a
  // failure. The longest accepted path has 259 characters; with two quotes and the terminator it
  // takes 262 of the 264 places. The quotes keep a path with spaces together as one argument.
  bool ok = n > 0 && n < 260 && swprintf(command_line, 264, L"\"%ls\"", exe) > 0 &&
            CreateProcessW(exe, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  if (!ok) {
    message_box_utf8(window, "Vantrel+ could not start a new window.", "New Window", MB_OK | MB_ICONERROR);
    return;
  }
  // The new program runs on its own; closing the two handles just gives up this process's hold on
  // it.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

void recent_open(HWND window, int k) {
  const char* entry = recent_entry(k);
  if (!entry) return;
  char path[RECENT_PATH_MAX];
  // The path is copied before the file is opened or the list edited, so that it stays usable if
  // the list's own text changes meanwhile.
  snprintf(path, sizeof path, "%s", entry);
  if (is_regular_file(path)) {
    file_open_by_extension(window, path);
    return;
  }
  char text[RECENT_PATH_MAX + 200];
  snprintf(text, sizeof text,
           "This document is no longer available:\n%s\n\nRemove it from the Recent Calculators list?", path);
  if (message_box_utf8(window, text, "Recent Calculators", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The entry leaves the list first, then the shortened list is saved, and the menu is rebuilt
  // last so that its ids count the remaining entries again.
  recent_list_remove(k);
  recent_save();
  recent_menu_rebuild(window);
}

// Applies a speed factor to the shell and the calculator and stores it under the current
// calculator's model, so models can differ in speed. Without a calculator it still sets the
// shell's factor and the menu mark. The Maximum command passes 0.
void speed_choose(double multiplier) {
  shell_set_speed_multiplier(multiplier);
  calc_apply_speed();
  calc_t* calc = main_window_state.calc;
  if (calc) speed_save(calc_skin_model(calc), multiplier);
  speed_menu_check(multiplier);
}

void zoom_step(HWND window, bool larger) {
  int step = zoom_step_next_for(window, larger);
  // A negative step means that there is no further size in this direction; the zoom then stays as
  // it is.
  if (step >= 0) zoom_step_apply(window, step);
}

}  // namespace

void shell_command(HWND window, int id) {
  calc_t* calc = main_window_state.calc;
  // The order of these tests decides who gets an id that two handlers would accept. These three
  // come before the ranges below, and the larger chain further down comes after the skin and
  // manual ranges.
  if (recovery_command(window, id) || display_copy_command(window, id) || large_screen_menu_command(window, id)) return;
  if (id >= CMD_CHOOSE_FIRST && id < CMD_CHOOSE_FIRST + skin_catalog_count()) {
    const skin_catalog_entry_t* entry = skin_catalog_entry(id - CMD_CHOOSE_FIRST);
    // The variant loaded for the entry's model is preferred to the entry that the menu item stands
    // for; without one the entry itself is opened.
    const skin_catalog_entry_t* variant = model_variant_load(entry->model);
    recovery_open_entry(window, variant ? variant : entry);
    return;
  }
  if (id >= MANUAL_COMMAND_FIRST && id < MANUAL_COMMAND_FIRST + MANUAL_ENTRIES_MAX) {
    manual_open(window, id - MANUAL_COMMAND_FIRST);
    return;
  }
  if (skin_menu_command(window, id) || firmware_command(window, id) || card_command(window, id) ||
      paper_command(window, id) || link_command(window, id) || register_view_command(window, id) ||
      module_command(window, id) || trace_command(window, id) || debugger_window_command(window, id) ||
      hp75_command(window, id) || overlay_command(window, id) ||
      exchange_command(window, id))
    return;
  if (id >= CMD_SPEED_FIRST && id <= CMD_SPEED_LAST) {
    // The table has one factor for each id from 144 to 149: 144 gives 0.25, 146 gives normal speed
    // 1, and 149 gives 8. Widening the id range needs more factors here.
    static const double factors[] = {0.25, 0.5, 1, 2, 4, 8};
    speed_choose(factors[id - CMD_SPEED_FIRST]);
    return;
  }
  if (id == CMD_SPEED_MAXIMUM) {
    speed_choose(0);
    return;
  }
  if (id >= CMD_RECENT_FIRST && id < CMD_RECENT_FIRST + recent_count()) {
    recent_open(window, id - CMD_RECENT_FIRST);
    return;
  }
  if (id >= ZOOM_STEP_ID_FIRST && id < ZOOM_STEP_ID_CURRENT) {
    if (calc) zoom_step_apply(window, id - ZOOM_STEP_ID_FIRST);
    return;
  }
  switch (id) {
    case CMD_NEW_WINDOW:
      new_window(window);
      break;
    case CMD_OPEN_CALCULATOR: {
      char path[CHOOSE_FILE_PATH_MAX] = "";
      if (choose_file(window, path, false, FILTER_CALCULATOR_OR_CONFIG)) file_open_by_extension(window, path);
      break;
    }
    case CMD_ABOUT:
      about_box_show(window);
      break;
    case CMD_SETTINGS:
      settings_window_open(window);
      break;
    case CMD_BACK_LABEL:
      back_label_command(window);
      break;
    case CMD_HP41_HOST_CLOCK:
      // The flag is flipped first; the registry text and the check mark are then read back from
      // it, so the three agree.
      hp41_set_host_clock(!hp41_host_clock());
      registry_write_text("HP41", "HostClock", hp41_host_clock() ? "1" : "0");
      CheckMenuItem(main_menu(window), CMD_HP41_HOST_CLOCK,
                    MF_BYCOMMAND | (hp41_host_clock() ? MF_CHECKED : MF_UNCHECKED));
      break;
    case CMD_HP75_HOST_CLOCK:
      hp75_set_host_clock(!hp75_host_clock_enabled());
      registry_write_text("HP75", "HostClock", hp75_host_clock_enabled() ? "1" : "0");
      CheckMenuItem(main_menu(window), CMD_HP75_HOST_CLOCK,
                    MF_BYCOMMAND | (hp75_host_clock_enabled() ? MF_CHECKED : MF_UNCHECKED));
      break;
    case CMD_RESET:
      // The tests run from left to right, so without a calculator no question is asked. Held keys
      // are released before the reset, so that none stays down in the restarted simulator.
      if (calc && message_box_utf8(window, "Reset the calculator?", "Vantrel+", MB_YESNO | MB_ICONQUESTION) == IDYES &&
          calc->sim) {
        calc_release_all_keys(calc);
        sim_reset(calc->sim);
      }
      break;
    case CMD_KEEP_PROPORTIONS:
      shell.keep_proportions = !shell.keep_proportions;
      registry_write_dword("", "KeepProportions", shell.keep_proportions ? 1 : 0);
      break;
    case CMD_ZOOM_IN:
    case CMD_ZOOM_OUT:
      if (calc) zoom_step(window, id == CMD_ZOOM_IN);
      break;
    case CMD_DEFAULT_ZOOM:
      if (calc) {
        face_zoom_apply(window, zoom_default_for_window(window));
        zoom_forget(window);
      }
      break;
    default:
      break;
  }
}
