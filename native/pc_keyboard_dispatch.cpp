/*
 * Joins the key translation to the window state and the calculator. The boost flags are copied out
 * of the state, changed by pc_key_translate and written back before any action runs, since the
 * speed step reads them from there. The window's own actions go first, then the speed, then the
 * key releases or the key event.
 */
#include "native/pc_keyboard_dispatch.h"

#include "instance/calc.h"
#include "instance/calc_keymap.h"
#include "instance/machine_services.h"
#include "native/banner.h"
#include "native/keyboard_message.h"
#include "native/main_window_state.h"
#include "native/shell_speed.h"

// context is a copy: the caller fills the paste, drag and copy fields, and the three calculator
// fields are overwritten here.
bool pc_keyboard_handle(main_window_state_t* st, const pc_key_message_t* message, pc_key_context_t context,
                        const pc_keyboard_ops_t* ops) {
  calc_t* calc = st->calc;
  context.has_calc = calc != nullptr;
  context.has_sim = calc_has_sim(calc);
  context.typewriter_keyboard = calc_machine(calc)->typewriter_keyboard;
  pc_turbo_t turbo = {st->turbo_f12, st->turbo_ctrl, st->ctrl_tab_held};
  const pc_key_result_t r = pc_key_translate(message, &context, &turbo);
  st->turbo_f12 = turbo.turbo_f12;
  st->turbo_ctrl = turbo.turbo_ctrl;
  st->ctrl_tab_held = turbo.ctrl_tab_held;
  if (r.cancel_drag) ops->cancel_drag(ops->ctx);
  if (r.cancel_paste) ops->cancel_paste(ops->ctx, r.cancel_paste_notify);
  if (r.command) ops->send_command(ops->ctx, r.command);
  if (r.apply_speed) {
    // Either boost is enough, so releasing F12 during a Ctrl+Tab hold keeps the speed up.
    shell_set_turbo_held(st->turbo_f12 || st->turbo_ctrl);
    calc_apply_speed();
  }
  if (r.release_all && calc) calc_release_all_keys(calc);
  if (r.send_key && calc) {
    keymap_mode_from_settings();
    if (r.feedback && r.key_down) {
      const bool key = keymap_has_key_for(calc, r.key_code);
      if (banner_on_key_press(st, key, ops->now_ms(ops->ctx))) ops->repaint(ops->ctx);
    }
    keymap_pc_key_event(calc, r.key_id, r.key_code, r.key_down);
    if (calc->repaint) ops->repaint(ops->ctx);
  }
  return r.handled;
}
