// One tick of the main window's 16 ms timer: menus, periodic autosave, the
// keeper claim, the paper save, then the emulation for the real time since
// the previous tick, the paste pump, stop reports, live views, the repaint
// and the sound.
#pragma once
#include <cstdint>

#include "native/main_window_state.h"

struct calc_t;
struct sim_t;

// What the tick reaches outside its state: the clock, the window and the
// services of the other Parts. main_tick_default_ops fills every entry with
// the program's own functions; the window fills in ctx and the window ones.
struct main_tick_ops_t {
  void* ctx;
  uint64_t (*now_ms)(void* ctx);  // monotonic host milliseconds

  // The window.
  void (*menu_refresh)(void* ctx);
  void (*invalidate_all)(void* ctx);
  // The paper rectangle drawn in the face, in client coordinates: false when
  // there is none.
  bool (*paper_client_rect)(void* ctx, int rect[4]);
  void (*invalidate_rect)(void* ctx, const int rect[4]);
  void (*check_pause)(void* ctx, bool checked);
  bool (*window_active)(void* ctx);  // enabled and the foreground window
  void (*post_paste_note)(void* ctx);
  void (*refresh_title)(void* ctx);

  // Services.
  bool (*paste_running)(void* ctx);
  // One step of the paste pump: 0 idle, 1 going, 2 done, 3 stopped (then
  // *reason is the stop reason).
  int (*paste_step)(void* ctx, calc_t* calc, uint64_t now, const char** reason);
  void (*paste_cancel)(void* ctx, bool notice);
  bool (*autosave_quiet)(void* ctx, calc_t* calc);
  bool (*claim_keeper)(void* ctx, const char* name);
  void (*paper_autosave)(void* ctx, calc_t* calc);
  bool (*card_moving)(calc_t* calc);
  void (*run_for)(calc_t* calc, double seconds);
  bool (*follow_model)(calc_t* calc);
  bool (*live_views_open)(void* ctx);
  void (*live_views_refresh)(void* ctx);
  void (*notify_changed)(void* ctx);
  // The stop report's windows and the Internal Debugger's status text.
  void (*debugger_clear_follow)(void* ctx);
  void (*open_program_debugger)(void* ctx);
  void (*open_debugger)(void* ctx);
  void (*debugger_status)(void* ctx, const char* text);
  // Sound: enable (unless beeps are off for a calculator with a beeper),
  // quiet while paused, then refill the output.
  bool (*calc_has_beeper)(calc_t* calc);
  void (*sound)(void* ctx, bool enable, bool quiet);
};

main_tick_ops_t main_tick_default_ops();

void main_tick(main_window_state_t* st, const main_tick_ops_t* ops);

// What a stop report does: the window it brings up and the status text it
// gives the Internal Debugger (none: unchanged).
enum stop_window_t : int { STOP_WINDOW_NONE = 0, STOP_WINDOW_DEBUGGER = 1, STOP_WINDOW_PROGRAM_DEBUGGER = 2 };
struct stop_report_t {
  int window;  // stop_window_t
  const char* status;
};
// From whether the simulator has a debugger record, whether the record
// decided to stop at a program step, whether the stop was a breakpoint, the
// record's event flags and its stop reason.
stop_report_t stop_report_decide(bool has_record, bool stop_decided, bool breakpoint, uint32_t event_flags,
                                 const char* reason);

// The keeper name of a model ("keeper:" and the model, at most 95 characters).
void keeper_claim_name(const char* model, char* out, int cap);
// "HP-" and the model in upper case ("HP-" alone without one), into 64 bytes.
void model_display_name_of(const char* model, char* out, int cap);
