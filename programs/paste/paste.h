// Paste: text from the clipboard typed into the running calculator as key
// presses, numbers into X (ENTER between lines) or, on the HP-41 in ALPHA
// mode, text into the ALPHA register. Planning refuses what the keyboard
// cannot type exactly; the pump presses the planned keys one at a time from
// the main window's tick and checks after each that the calculator is still
// in the mode the paste began in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keyrun/key_calc.h"

enum {
  PASTE_KEYS_MAX = 1024,
  PASTE_TEXT_MAX = 4096,        // UTF-8 bytes
  PASTE_LINE_MAX = 127,
  PASTE_REASON_MAX = 192,
  PASTE_NOTICE_MAX = 384,
  PASTE_BOUND_MS = 300000,
  PASTE_STALL_MS = 32,
  PASTE_GAP_HP41_VOYAGER = 200,  // cycles
  PASTE_GAP_OTHER = 100,
  PASTE_SETTLE_MAX = 4000,       // cycles a failing display check is given
};

struct paste_plan_t {
  sim_t* sim;
  uint64_t count;
  uint64_t position;  // the next key the pump presses
  uint8_t alpha;
  int32_t keys[PASTE_KEYS_MAX];
};

// The pump's state: one per process, one paste at a time.
struct paste_state_t {
  paste_plan_t plan;
  uint64_t context;
  uint64_t start_ms;
  uint64_t last_cycles;     // at the last press or release
  uint64_t last_ms;
  uint64_t previous_cycles; // seen at the previous tick
  uint8_t active;
  uint8_t key_down;
  uint8_t settling;
  uint32_t gap;
  uint32_t stall_ms;
  bool hp41_or_voyager;
  char reason[PASTE_REASON_MAX];
  char notice[PASTE_NOTICE_MAX];
};

enum paste_step_result_t { PASTE_IDLE = 0, PASTE_GOING = 1, PASTE_DONE = 2, PASTE_STOPPED = 3 };
enum paste_icon_t { PASTE_ICON_INFORMATION = 0, PASTE_ICON_ERROR = 1 };

struct paste_message_t {
  int icon;  // paste_icon_t
  char text[256];
};

extern const char* const paste_caption;       // "Paste as entry into X"
extern const char* const paste_title;         // the window title while a paste runs
extern const char* const paste_cancel_notice;
extern const char* const paste_cancel_reason;

paste_state_t* paste_state();
// The context counter: every cancel bumps it; after the largest value it
// continues at 1.
uint64_t paste_context();
void paste_context_bump();

// Appends a key; false when the plan is full or the code is INT32_MIN.
bool paste_queue_push(paste_plan_t* plan, int32_t code);
// Plans the keys of a UTF-8 text; false with the plan empty and the reason in message.
bool paste_plan(const key_calc_t* calc, const char* text, paste_plan_t* plan, char* message, size_t size);
// The clipboard's UTF-16 text up to its terminating zero among the first
// 4097 units (fewer when the block holds fewer) as UTF-8 of at most 4096
// bytes; false for no zero, an empty or invalid text, or one too long.
bool paste_clipboard_utf8(const uint16_t* units, size_t available, char* out, size_t size);

// The Paste command's checks before the clipboard is read: a calculator
// whose simulator runs and no pause. False with the message to show.
bool paste_can_begin(const key_calc_t* calc, bool paused, paste_message_t* message);
// The rest of the command once the clipboard text is read: the context
// check, a paste or key in progress, the plan, then the pump's start. False
// with the message to show.
bool paste_begin(const key_calc_t* calc, sim_t* sim_at_start, uint64_t context_at_start, const char* text,
                 uint64_t now_ms, paste_message_t* message);

// One tick of the pump.
int paste_step(const key_calc_t* calc, uint64_t context, uint64_t now_ms);
// Releases the key now down (of the same simulator), ends the paste and keeps the reason.
void paste_stop(const key_calc_t* calc, const char* reason);
// Stops any paste with the cancel reason and bumps the context; with notify
// the notice text is the cancel notice. True when a paste was running.
bool paste_cancel(const key_calc_t* calc, bool notify);
// The notice after a stop: "Paste stopped: %s Any input ..." with the reason.
void paste_stop_notice(char* out, size_t size);
bool paste_display_ok(const key_calc_t* calc);
// The models with a run-mode switch have it in RUN (65: switch 1 at 0; 55: 1
// at 2; 97: 2 at 1; 19c, 25, 25c, 29c, 33c, 33e, 34c, 67: 1 at 1).
bool paste_run_mode_ok(const key_calc_t* calc);
bool calc_is_hp41(const key_calc_t* calc);
