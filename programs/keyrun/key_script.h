// Key scripts: a line-oriented text that drives the running calculator
// through its keys and checks what it shows or prints ("keys: 1 2 => 12",
// "alpha: HELLO", "xeq: SIZE", "print: ...", "stop:", "switch: 1 0",
// "wait: 2"), run synchronously in instruction counts.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keyrun/key_calc.h"

struct keymap_t;

enum { KEY_SCRIPT_MESSAGE = 256, KEY_SCRIPT_REPORT = 65536, KEY_SCRIPT_LINE_MAX = 511 };

struct key_script_result_t {
  // 0 every check passed; 1 no calculator; 2 another model; 3 not running or
  // stopped; 5 a statement failed; 7 a check failed.
  int32_t status;
  int32_t checks_run;
  int32_t checks_passed;
  char message[KEY_SCRIPT_MESSAGE];
  char report[KEY_SCRIPT_REPORT];
};

// Runs the script; the status. No result: a process-wide one.
int32_t key_script_run(const key_calc_t* calc, const char* script, key_script_result_t* result);
key_script_result_t* key_script_shared_result();
void key_script_report(key_script_result_t* result, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The key a script token names: #N, a label, an alias's label, or a single
// upper-case letter's letter legend; INT32_MIN for none.
int32_t key_script_key(const keymap_t* map, const char* token);
// Every run of white space becomes one blank; trailing blanks go.
void text_collapse_blanks(char* text);
