// The message boxes through which saving and resuming speak to the user,
// and the clock they restart after a box: the shell installs the window's
// own; without one no box shows (every question reads as Cancel).
#pragma once
#include <cstdint>

enum recovery_box_t : int {
  RECOVERY_BOX_ERROR = 0,     // OK, error icon
  RECOVERY_BOX_WARNING = 1,   // OK, warning icon
  RECOVERY_BOX_INFO = 2,      // OK, information icon
  RECOVERY_BOX_QUESTION = 3,  // Yes, No and Cancel, question icon
  RECOVERY_BOX_CONFIRM = 4,   // OK and Cancel with Cancel the default, warning icon
};

enum recovery_answer_t : int { RECOVERY_OK = 1, RECOVERY_CANCEL = 2, RECOVERY_YES = 6, RECOVERY_NO = 7 };

struct recovery_ui_t {
  int (*message)(void* data, const char* text, const char* caption, int box);  // a recovery_answer_t
  uint64_t (*now_ms)(void* data);  // the main window's tick clock
  void* data;
};

// Installs the UI (none: no boxes); returns the previous one.
const recovery_ui_t* recovery_ui_install(const recovery_ui_t* ui);
int recovery_message(const char* text, const char* caption, int box);
uint64_t recovery_now_ms();
