// The main-window commands of the register and memory windows, and the
// refresh of the open ones.
#include <windows.h>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "native/main_window_state.h"
#include "native/win32/register_views_win32.h"

namespace {

enum { CMD_HP41_MEMORY_EDITOR = 152, CMD_STACK_AND_REGISTERS = 205, CMD_NUT_RAM_EDITOR = 210 };

}  // namespace

bool register_view_command(HWND main_window, int id) {
  calc_t* calc = main_window_state.calc;
  switch (id) {
    case CMD_STACK_AND_REGISTERS:
      if (calc) show_user_registers(main_window);
      return true;
    case CMD_HP41_MEMORY_EDITOR:
      if (calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT) show_memory_editor(main_window);
      return true;
    case CMD_NUT_RAM_EDITOR:
      if (calc) show_nut_ram_editor(main_window);
      return true;
    default:
      return false;
  }
}

bool live_views_open() { return user_registers_handle() || nut_ram_handle(); }

void live_views_refresh() {
  if (user_registers_handle()) user_registers_refresh();
  if (nut_ram_handle()) nut_ram_refresh(false);
}

bool register_views_dialog_message(MSG* message) {
  // The Nut RAM Editor's tree takes Enter itself (to start an edit).
  HWND windows[2] = {user_registers_handle(), memory_editor_handle()};
  for (HWND w : windows)
    if (w && (message->hwnd == w || IsChild(w, message->hwnd)) && IsDialogMessageW(w, message)) return true;
  return false;
}
