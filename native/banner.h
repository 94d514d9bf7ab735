// The one banner drawn over the calculator picture: the pause banner, the
// model's first-switch-on note, or the status text, by priority.
#pragma once
#include <cstdint>

#include "native/main_window_state.h"

extern const char* const pause_banner_text;

struct banner_choice_t {
  int kind;  // banner_kind_t
  const char* text;
};
// display_text is the calculator's display text (none without one); note is
// the model's first-switch-on note (none when it has none).
banner_choice_t banner_choose(const main_window_state_t* st, uint64_t now, const char* note, const char* display_text);

// A key press from the mouse or the PC keyboard: a calculator key clears the
// note and the status text; while paused the pause banner shows for 2.5 s.
// True when the window must be repainted.
bool banner_on_key_press(main_window_state_t* st, bool calculator_key, uint64_t now);

// The note a Continuous Memory model shows while its display says "Error"
// after its first switch-on; none for other models.
const char* first_switch_on_note(const char* model);
