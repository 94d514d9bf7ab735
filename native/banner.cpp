/*
 * Picks the banner to show from deadlines in the window state, and updates those deadlines on key
 * presses. An expired or missing candidate falls through to the next one.
 */
#include "native/banner.h"

#include <cstring>

const char* const pause_banner_text = "The calculator is paused.\nEdit > Pause resumes it.";

enum : uint64_t { PAUSE_BANNER_ON_KEY_MS = 2500 };

banner_choice_t banner_choose(const main_window_state_t* st, uint64_t now, const char* note,
                              const char* display_text) {
  if (st->paused && now < st->pause_note_until) return {BANNER_PAUSE, pause_banner_text};
  if (note && now < st->switch_on_note_until && display_text && strstr(display_text, "Error"))
    return {BANNER_SWITCH_ON_NOTE, note};
  // The returned text points into the state, so it changes when the status text does.
  if (st->status_text[0] && now < st->status_until) return {BANNER_STATUS, st->status_text};
  return {BANNER_NONE, nullptr};
}

bool banner_on_key_press(main_window_state_t* st, bool calculator_key, uint64_t now) {
  bool repaint = false;
  if (calculator_key) {
    // A repaint is needed only if the banner being cleared is the one on screen.
    if (st->switch_on_note_until) repaint |= st->banner_shown == BANNER_SWITCH_ON_NOTE;
    st->switch_on_note_until = 0;
    if (st->status_text[0]) repaint |= st->banner_shown == BANNER_STATUS;
    st->status_text[0] = 0;
    st->status_until = 0;
  }
  if (st->paused) {
    // Each key press restarts the time: a press at 1000 shows the banner until just before 3500.
    st->pause_note_until = now + PAUSE_BANNER_ON_KEY_MS;
    repaint = true;
  }
  return repaint;
}

// The two texts differ in the message they quote; model names must match exactly, in lower case.
const char* first_switch_on_note(const char* model) {
  if (!model) return nullptr;
  if (!strcmp(model, "19c") || !strcmp(model, "29c"))
    return "Error at first switch-on is the real Continuous Memory message: press any key to clear it.";
  if (!strcmp(model, "33c") || !strcmp(model, "34c") || !strcmp(model, "38c"))
    return "Pr Error at first switch-on is the real Continuous Memory message: press any key to clear it.";
  return nullptr;
}
