/*
 * Runs a clipboard paste on the window's calculator from start to stop. paste_command ends a
 * running paste, checks that a new one may begin, fetches and converts the clipboard text, and
 * only then starts it; a failure shows a message and returns before the pasting title is set.
 * paste_command_step then advances the paste held in paste_state, and paste_command_cancel ends
 * it.
 */
#include "native/paste_command.h"

#include <cstdio>

#include "instance/calc.h"
#include "instance/calc_key_calc.h"
#include "native/main_window_state.h"
#include "programs/paste/paste.h"

namespace {

void show(const paste_command_ops_t* ops, int icon, const char* text) { ops->show(ops->ctx, text, icon); }

}  // namespace

void paste_command(main_window_state_t* st, const paste_command_ops_t* ops) {
  if (paste_command_cancel(st, false)) ops->set_title(ops->ctx, false);
  key_calc_t calc = calc_key_calc(st->calc);
  paste_message_t m{};
  if (!paste_can_begin(&calc, st->paused, &m)) return show(ops, m.icon, m.text);
  sim_t* sim = calc.sim;
  calc_t* window_calc = st->calc;
  const uint64_t context = paste_context();
  std::vector<uint16_t> units;
  int read = ops->read_clipboard(ops->ctx, &units);
  if (read == PASTE_CLIPBOARD_BUSY) return show(ops, PASTE_ICON_ERROR, "The clipboard is busy.");
  if (read != PASTE_CLIPBOARD_READ) return show(ops, PASTE_ICON_ERROR, "The clipboard does not contain Unicode text.");
  static char text[PASTE_TEXT_MAX + 1];
  if (!paste_clipboard_utf8(units.data(), units.size(), text, sizeof text))
    return show(ops, PASTE_ICON_ERROR, "Clipboard text is empty, invalid Unicode, or exceeds 4096 UTF-8 bytes.");
  key_calc_t now = calc_key_calc(st->calc);
  // read_clipboard is the window's callback, and the window may hold another calculator after it,
  // so the calculator is looked up again. If it changed, paste_begin gets an empty key_calc_t
  // beside the sim and context taken earlier.
  if (st->calc != window_calc) now = key_calc_t{};
  if (!paste_begin(&now, sim, context, text, ops->now_ms(ops->ctx), &m)) return show(ops, m.icon, m.text);
  ops->set_title(ops->ctx, true);
}

bool paste_command_cancel(main_window_state_t* st, bool notify) {
  key_calc_t calc = calc_key_calc(st->calc);
  bool running = paste_cancel(&calc, notify);
  if (running && notify) snprintf(st->paste_note, sizeof st->paste_note, "%s", paste_state()->notice);
  return running;
}

bool paste_command_running() { return paste_state()->active != 0; }

int paste_command_step(calc_t* calc, uint64_t now_ms, const char** reason) {
  key_calc_t k = calc_key_calc(calc);
  int r = paste_step(&k, paste_context(), now_ms);
  if (r == PASTE_STOPPED && reason) *reason = paste_state()->reason;
  return r;
}
