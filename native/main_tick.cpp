/*
 * Does the periodic work of the main window on one calculator: saves, keeper claim, simulated
 * time, paste, halts, live views, repaint and sound. main_tick takes these in a fixed order, with
 * the window's side behind the ops table and what must last between ticks in main_window_state_t.
 * The simulator is advanced before halts are looked for and before the repaint, so a tick shows
 * what it has just run.
 */
#include "native/main_tick.h"

#include <cstdio>
#include <cstring>

#include "core/debug/breakpoint.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "native/face_mouse.h"
#include "native/settings.h"
#include "native/status_text.h"

main_window_state_t main_window_state;

// The periods are compared with >, so 59999 first fires at 60000 ms.
enum : uint64_t {
  AUTOSAVE_PERIOD_MS = 59999,  // more than this since the last periodic autosave
  KEEPER_RETRY_MS = 4999,
  PAPER_SAVE_DELAY_MS = 1999,
  LIVE_VIEW_PERIOD_MS = 249,
};

void keeper_claim_name(const char* model, char* out, int cap) {
  // Seven characters of prefix, at most 88 of the model and the terminator make 96, the size of
  // main_tick's buffer.
  snprintf(out, (size_t)cap, "keeper:%.88s", model ? model : "");
}

void model_display_name_of(const char* model, char* out, int cap) {
  int n = snprintf(out, (size_t)cap, "HP-%s", model ? model : "");
  // Starts after "HP-", so "41cx" gives "HP-41CX". On truncation n can exceed cap, hence both
  // bounds.
  for (int i = 3; i < n && i < cap; i++)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = (char)(out[i] - 'a' + 'A');
}

// The order of the tests is the rule: a stop decided in the record comes first, then a breakpoint
// without a record, then device events, then the rest. With event_flags 6 the lowest set bit wins
// and gives "41 clock alarm"; flags with none of the four lowest bits set open the debugger
// without a text.
stop_report_t stop_report_decide(bool has_record, bool stop_decided, bool breakpoint, uint32_t event_flags,
                                 const char* reason) {
  static const char* const event_texts[4] = {"41 interval timer", "41 clock alarm", "Watch alarm", "Watch wake"};
  if (has_record && stop_decided) return {STOP_WINDOW_PROGRAM_DEBUGGER, nullptr};
  if (breakpoint && !has_record) return {STOP_WINDOW_DEBUGGER, "Breakpoint hit"};
  if (has_record && event_flags) {
    for (int i = 0; i < 4; i++)
      if (event_flags & (1u << i)) return {STOP_WINDOW_DEBUGGER, event_texts[i]};
    return {STOP_WINDOW_DEBUGGER, nullptr};
  }
  bool has_reason = has_record && reason && *reason;
  if (breakpoint) return {STOP_WINDOW_DEBUGGER, has_reason ? reason : "Breakpoint hit"};
  return {STOP_WINDOW_NONE, has_reason ? reason : "Execution stopped"};
}

static void report_stop(sim_t* sim, const main_tick_ops_t* ops) {
  ops->debugger_clear_follow(ops->ctx);
  sim_recorder_t* rec = sim_recorder_get(sim);
  stop_report_t r = stop_report_decide(rec != nullptr, rec && rec->stop_decided, sim_breakpoint_hit(sim),
                                       rec ? rec->device_fired : 0, rec ? rec->stop_reason : nullptr);
  if (r.window == STOP_WINDOW_PROGRAM_DEBUGGER) ops->open_program_debugger(ops->ctx);
  if (r.window == STOP_WINDOW_DEBUGGER) ops->open_debugger(ops->ctx);
  if (r.status) ops->debugger_status(ops->ctx, r.status);
}

// The whole window when the picture or a banner changes, else only the
// paper drawn in the face when that moved.
static void repaint(main_window_state_t* st, const main_tick_ops_t* ops, uint64_t now) {
  calc_t* calc = st->calc;
  // An expired banner needs one more full repaint to take it off; the pause banner also ends when
  // the calculator is no longer paused.
  bool banner_over = (st->banner_shown == BANNER_PAUSE && (!st->paused || now >= st->pause_note_until)) ||
                     (st->banner_shown == BANNER_SWITCH_ON_NOTE && now >= st->switch_on_note_until) ||
                     (st->banner_shown == BANNER_STATUS && now >= st->status_until);
  if (calc->repaint || banner_over || st->status_wants_repaint) {
    ops->invalidate_all(ops->ctx);
    return;
  }
  if (calc->paper.redraw) {
    int rect[4];
    if (ops->paper_client_rect(ops->ctx, rect))
      ops->invalidate_rect(ops->ctx, rect);
    else
      ops->invalidate_all(ops->ctx);
  }
}

void main_tick(main_window_state_t* st, const main_tick_ops_t* ops) {
  // A tick started from within an ops call returns at once instead of advancing the calculator a
  // second time.
  if (st->in_tick) return;
  st->in_tick = true;
  void* ctx = ops->ctx;
  calc_t* calc = st->calc;
  uint64_t now = ops->now_ms(ctx);
  ops->menu_refresh(ctx);

  // Periodic autosave, only while nothing is under way.
  if (st->last_autosave == 0) {
    // The first tick only starts the clock. Later the time moves on only when a save is made, so
    // one held up by a pressed key comes at the first free tick.
    st->last_autosave = now;
  } else if ((settings_active.flags & SETTINGS_AUTO_SAVE_FILES) && now - st->last_autosave > AUTOSAVE_PERIOD_MS &&
             !ops->paste_running(ctx) && calc && calc->key_down == CALC_NO_KEY && !ops->card_moving(calc) &&
             face_drag()->dragged_switch < 0) {
    st->last_autosave = now;
    ops->autosave_quiet(ctx, calc);
  }

  // A companion window tries to become the keeper of the model's files.
  if (st->companion && calc && now - st->last_keeper_try > KEEPER_RETRY_MS) {
    st->last_keeper_try = now;
    char name[96];
    keeper_claim_name(calc_skin_model(calc), name, sizeof name);
    if (ops->claim_keeper(ctx, name)) {
      st->paper_changed_at = 0;
      st->paper_owner = calc;
      // Paper present at the takeover counts as already seen; only later changes start a save.
      st->paper_version_seen = calc->paper.change_count;
      st->companion = false;
      char shown[64], text[STATUS_TEXT_MAX];
      model_display_name_of(calc_skin_model(calc), shown, sizeof shown);
      snprintf(text, sizeof text, "This window now keeps the %s's autosave and paper.", shown);
      status_text_show(st, text, now);
    }
  }

  // Changed paper is saved once it has been still for 2 s.
  if (calc && calc == st->paper_owner && calc->paper.change_count != st->paper_version_seen) {
    if (st->paper_changed_at == 0)
      st->paper_changed_at = now;
    else if (now - st->paper_changed_at > PAPER_SAVE_DELAY_MS)
      ops->paper_autosave(ctx, calc);
  }

  // Read again, since the saves above may take time; the next tick counts from here.
  uint64_t now2 = ops->now_ms(ctx);
  if (calc) {
    // A clock that went back gives 0, where the unsigned difference would wrap to a huge run.
    ops->run_for(calc, now2 >= st->last_tick ? (double)(now2 - st->last_tick) / 1000.0 : 0.0);
    if (ops->follow_model(calc)) ops->refresh_title(ctx);

    if (ops->paste_running(ctx)) {
      if (ops->window_active(ctx)) {
        const char* reason = "";
        int r = ops->paste_step(ctx, calc, now2, &reason);
        if (r == 2 || r == 3) ops->refresh_title(ctx);
        if (r == 3) {
          snprintf(st->paste_note, sizeof st->paste_note,
                   "Paste stopped: %s Any input already entered remains on the calculator.", reason ? reason : "");
          ops->post_paste_note(ctx);
        }
      } else {
        // The paste goes on only while the window is active; otherwise it is cancelled here.
        ops->paste_cancel(ctx, true);
      }
    }

    sim_t* sim = calc->sim;
    if (sim) {
      if (st->paused && sim_running(sim)) {
        st->paused = false;
        st->pause_note_until = 0;
        ops->check_pause(ctx, false);
      }
      // The count catches a run that began and ended between two looks: still marked paused, but 7
      // halts became 8, so the stop is reported again.
      uint64_t halts = sim_halt_count(sim);
      bool changed = halts != st->last_halt_count;
      st->last_halt_count = halts;
      if ((!st->paused || changed) && !sim_running(sim)) {
        report_stop(sim, ops);
        st->paused = true;
        ops->check_pause(ctx, true);
        ops->notify_changed(ctx);
        // Puts off the periodic refresh below, which could otherwise follow in this same tick.
        st->last_live_refresh = now2;
      }
    }

    if (ops->live_views_open(ctx) && now2 - st->last_live_refresh > LIVE_VIEW_PERIOD_MS) {
      ops->live_views_refresh(ctx);
      st->last_live_refresh = now2;
    }
    repaint(st, ops, now2);
  }

  bool beep_off = (settings_active.flags & SETTINGS_BEEP_OFF) && calc && ops->calc_has_beeper(calc);
  ops->sound(ctx, !beep_off, st->paused);
  st->last_tick = now2;
  st->in_tick = false;
}
