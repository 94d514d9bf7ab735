/*
 * Makes the process's keeper take the window's new calculator, or none, and copies the outcome
 * into the window state.
 */
#include "native/shell_keeper.h"

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "native/claims/keeper.h"
#include "native/main_window_state.h"
#include "native/status_text.h"

void shell_keeper_take(main_window_state_t* st, calc_t* calc, uint64_t now) {
  keeper_t* keeper = keeper_of_process();
  char text[KEEPER_TEXT_MAX];
  keeper_take(keeper, calc ? calc_skin_model(calc) : nullptr, 0, now, text, sizeof text);
  st->companion = keeper->companion;
  st->last_keeper_try = now;
  // The previous message goes first, since the take may have nothing to say.
  st->status_text[0] = 0;
  st->status_until = 0;
  if (text[0]) status_text_show(st, text, now);
}

bool shell_keeper_try(void*, const char*) { return keeper_try_again(keeper_of_process()); }
