/*
 * Fills the Firmware submenu from the calculator's variants and carries out its commands. A menu
 * id is FIRMWARE_FIRST plus the variant's index, so building and dispatch must count the variants
 * in the same order. Switching asks the user, lets the autosave run and only then loads the
 * variant, after which the pause state, the debugger windows and the face are brought up to date.
 * The two Panamatik options are set in the running program and written to the registry at once.
 */
#include "native/win32/firmware_commands_win32.h"

#include "native/win32/debugger_windows_win32.h"

#include <cstdio>
#include <cstring>

#include "core/lp_board/panamatik.h"
#include "instance/face_skin/panamatik_follow.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_variant.h"
#include "native/menu_model.h"
#include "native/recovery/autosave.h"
#include "native/win32/main_paint_win32.h"
#include "native/win32/shell_win32.h"
#include "native/win32/win32_util.h"

namespace {

enum {
  FIRMWARE_FIRST = 190,
  FIRMWARE_ITEMS = 4,
  CMD_DISABLE_SLEEP = 218,
  CMD_SHOW_PANAMATIK_KEYS = 219,
};

// A Panamatik option as the registry keeps it: "1" on, "0" off.
void panamatik_flag_store(const char* name, bool on) { registry_write_text("Panamatik", name, on ? "1" : "0"); }

void append_utf8(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
  wchar_t wide[512];
  // A text that does not convert as UTF-8 is read in the system's ANSI code page instead, so the
  // item still gets a label.
  if (!win32_utf8_to_wide(text, wide, 512))
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 512);
  AppendMenuW(menu, flags, id, wide);
}

// Deletes position 0 until nothing is left, since the later items move up after each deletion.
void empty_menu(HMENU menu) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
}

void firmware_switch(HWND window, const char* key) {
  calc_t* calc = main_window_state.calc;
  // Choosing the running firmware again does nothing, so it cannot clear the memory by accident.
  if (!calc || !key || !strcmp(key, variant_current(calc))) return;
  // The key itself is the label when no variant name matches it.
  const char* label = key;
  for (int i = 0; i < variant_count(calc); i++)
    if (variant_name(calc, i) && !strcmp(variant_name(calc, i), key)) label = variant_display_name(calc, i);
  char question[512];
  snprintf(question, sizeof question,
           "Switch to %s?\n\nThis clears the calculator's memory (as a battery change) and starts it afresh.", label);
  if (message_box_utf8(window, question, "Firmware", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // Must come before variant_select, which clears the memory; a false result abandons the switch.
  if (!autosave_before_operation(&main_window_state)) return;
  if (!variant_select(calc, key)) {
    message_box_utf8(window, "The firmware could not be loaded. Nothing changed.", "Firmware", MB_OK | MB_ICONERROR);
    return;
  }
  // The new firmware may come up running or stopped, so the pause flag and its menu check follow
  // the simulator, not their earlier state.
  main_window_state.paused = !(calc->sim && sim_running(calc->sim));
  CheckMenuItem(shell.edit_menu, CMD_PAUSE, MF_BYCOMMAND | (main_window_state.paused ? MF_CHECKED : MF_UNCHECKED));
  // The tick base restarts here, after the question and the load have taken their time.
  main_window_state.last_tick = host_milliseconds();
  debugger_reset_view();
  breakpoints_refresh();
  InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

void firmware_menu_build(HMENU popup) {
  empty_menu(popup);
  calc_t* calc = main_window_state.calc;
  int n = calc ? variant_count(calc) : 0;
  if (n < 2) {
    AppendMenuW(popup, MF_STRING | MF_GRAYED, FIRMWARE_FIRST, L"This calculator has one firmware");
    return;
  }
  const char* running = variant_current(calc);
  // No more than FIRMWARE_ITEMS entries are added, because firmware_command accepts just the ids
  // 190 to 193.
  for (int i = 0; i < n && i < FIRMWARE_ITEMS; i++) {
    const char* key = variant_name(calc, i);
    char text[256];
    menu_text_escape(variant_display_name(calc, i), text, sizeof text);
    append_utf8(popup, MF_STRING | (key && running && !strcmp(key, running) ? MF_CHECKED : 0),
                (UINT_PTR)(FIRMWARE_FIRST + i), text);
  }
  // The options below appear only for a calculator with a Panamatik board; calc is not null here,
  // since n is at least 2.
  if (!calc->sim || !panamatik_present(calc->sim)) return;
  AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(popup, MF_STRING | (panamatik_sleep_disabled() ? MF_CHECKED : 0), CMD_DISABLE_SLEEP,
              L"Disable Sleep Mode");
  AppendMenuW(popup, MF_STRING | (panamatik_show_keys() ? MF_CHECKED : 0), CMD_SHOW_PANAMATIK_KEYS,
              L"Show Panamatik Calculator's Keys");
}

bool firmware_command(HWND window, int id) {
  if (id == CMD_DISABLE_SLEEP) {
    panamatik_set_sleep_disabled(!panamatik_sleep_disabled());
    // The value is read back after the change, so the registry gets what is in force.
    panamatik_flag_store("DisableSleep", panamatik_sleep_disabled());
    return true;
  }
  if (id == CMD_SHOW_PANAMATIK_KEYS) {
    panamatik_set_show_keys(!panamatik_show_keys());
    panamatik_flag_store("ShowKeys", panamatik_show_keys());
    calc_t* calc = main_window_state.calc;
    // When the model follows the option, the face itself changes: cached painting and the title
    // are out of date and must go before the repaint.
    if (calc && panamatik_follow_model(calc)) {
      main_paint_caches_free();
      set_window_title(window);
      InvalidateRect(window, nullptr, FALSE);
    }
    return true;
  }
  if (id < FIRMWARE_FIRST || id >= FIRMWARE_FIRST + FIRMWARE_ITEMS) return false;
  calc_t* calc = main_window_state.calc;
  // Id 192, for example, selects variant 2; without a calculator the null key makes
  // firmware_switch return at once.
  firmware_switch(window, calc ? variant_name(calc, id - FIRMWARE_FIRST) : nullptr);
  return true;
}
