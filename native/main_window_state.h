// The process-wide state of the main window: the calculator it shows, the
// pause and banner times, the tick clock, autosave and keeper state, and the
// mouse's own flags. One main window per process.
#pragma once
#include <cstdint>

struct calc_t;

enum { PASTE_NOTE_MAX = 384, STATUS_TEXT_MAX = 400 };

// The banner that the last paint drew over the picture.
enum banner_kind_t : int { BANNER_NONE = 0, BANNER_PAUSE = 1, BANNER_SWITCH_ON_NOTE = 2, BANNER_STATUS = 3 };

struct main_window_state_t {
  calc_t* calc;  // the current calculator, or none
  bool paused;   // Edit > Pause is checked
  uint64_t pause_note_until;
  uint64_t last_tick;  // host milliseconds of the previous tick
  bool in_tick;
  uint64_t last_autosave;  // 0 until the first tick
  bool companion;          // another window keeps this model's autosave and paper
  uint64_t last_keeper_try;
  calc_t* paper_owner;
  uint32_t paper_version_seen;
  uint64_t paper_changed_at;  // 0 when no unsaved change was seen
  uint64_t last_halt_count;
  uint64_t last_live_refresh;
  bool turbo_f12, turbo_ctrl, ctrl_tab_held;
  char paste_note[PASTE_NOTE_MAX];
  bool tear_off_click;

  // Banners (drawn by the paint, whose choice the next tick reads).
  int banner_shown;             // banner_kind_t
  uint64_t switch_on_note_until;  // deadline of the model's first-switch-on note, 0 none
  char status_text[STATUS_TEXT_MAX];
  uint64_t status_until;
  bool status_wants_repaint;
};

// The one main window's state.
extern main_window_state_t main_window_state;
