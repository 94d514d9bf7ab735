// The tick's services as the program provides them. Services of Parts that
// the program does not have yet do the least their callers need: there is
// no paper file and no debugger window.
#include <cstring>

#include "core/lp_board/panamatik.h"
#include "instance/face_skin/panamatik_follow.h"
#include "core/sound/beeper.h"
#include "core/util/clock.h"
#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_run.h"
#include "native/capabilities.h"
#include "native/main_tick.h"
#include "native/paste_command.h"
#include "native/recovery/autosave.h"
#include "native/shell_keeper.h"

namespace {

// Integer division drops the fraction, so 16,999 microseconds read as 16 ms.
uint64_t now_ms(void*) { return get_microseconds() / 1000; }
void nothing(void*) {}
bool never(void*) { return false; }
bool no_paper_rect(void*, int*) { return false; }
void no_rect(void*, const int*) {}
void no_check(void*, bool) {}
bool paste_running(void*) { return paste_command_running(); }
int paste_step(void*, calc_t* calc, uint64_t now, const char** reason) { return paste_command_step(calc, now, reason); }
// The context pointer goes unused in these services; the paste and autosave calls work on the
// global main_window_state instead.
void paste_cancel(void*, bool notify) { paste_command_cancel(&main_window_state, notify); }
bool autosave_quiet(void*, calc_t*) { return autosave_write(&main_window_state, false); }
bool card_moving(calc_t* calc) { return card_slot_moving(calc); }
void no_status(void*, const char*) {}

// Without a paper file the change counts as saved.
void paper_seen(void*, calc_t* calc) {
  // Taking over the current change count leaves no difference for the tick to find, and a zero
  // time stands for no unsaved change.
  main_window_state.paper_version_seen = calc->paper.change_count;
  main_window_state.paper_changed_at = 0;
}

// Lets the tick count the window as active until the window puts its own test in this entry.
bool always(void*) { return true; }

// Both settings come before the pump, so that the refill runs under this tick's enable and quiet
// values.
void sound(void*, bool enable, bool quiet) {
  beeper_enable(enable);
  beeper_set_quiet(quiet);
  beeper_pump();
}

}  // namespace

main_tick_ops_t main_tick_default_ops() {
  main_tick_ops_t ops;
  // Zeroing first leaves ctx null and turns an entry forgotten below into a null pointer instead
  // of a random address.
  memset(&ops, 0, sizeof ops);
  ops.now_ms = now_ms;
  // The window entries get functions that do nothing, so each can be called before the window has
  // replaced it.
  ops.menu_refresh = nothing;
  ops.invalidate_all = nothing;
  ops.paper_client_rect = no_paper_rect;
  ops.invalidate_rect = no_rect;
  ops.check_pause = no_check;
  ops.window_active = always;
  ops.post_paste_note = nothing;
  ops.refresh_title = nothing;
  ops.paste_running = paste_running;
  ops.paste_step = paste_step;
  ops.paste_cancel = paste_cancel;
  ops.autosave_quiet = autosave_quiet;
  ops.claim_keeper = shell_keeper_try;
  ops.paper_autosave = paper_seen;
  ops.card_moving = card_moving;
  ops.run_for = calc_run_for;
  ops.follow_model = panamatik_follow_model;
  ops.live_views_open = never;
  ops.live_views_refresh = nothing;
  ops.notify_changed = nothing;
  ops.debugger_clear_follow = nothing;
  ops.open_program_debugger = nothing;
  ops.open_debugger = nothing;
  ops.debugger_status = no_status;
  ops.calc_has_beeper = calc_has_beeper;
  ops.sound = sound;
  return ops;
}
