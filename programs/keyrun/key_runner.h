// The keystroke runner: presses calculator keys and runs the emulation for
// fixed numbers of instructions (never waiting for real time), with the
// operations that key-code programs need: change between PRGM and RUN, go to
// the top of program memory, read the displayed step and compare it with a
// listing step.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"
#include "programs/keyrun/key_calc.h"

struct keymap_t;

enum { DISPLAY_STEP_TEXT = 64, KEY_RUNNER_TOKEN_MAX = 7 };

struct key_runner_t {
  const key_calc_t* calc;
  const keycode_desc_t* desc;  // may be none (key scripts on other models)
  const keymap_t* map;         // the built-in map of the skin's model, may be none
  uint32_t press_cycles;
  uint32_t settle_cycles;
  uint32_t keys_pressed;
  uint64_t start_cycles;
  bool stopped;  // a key could not be pressed or the calculator stopped
};

// Sets up a runner: press and settle cycles from the arguments, else the
// descriptor's, else the instruction rate / 20 and / 5.
void key_runner_init(key_runner_t* runner, const key_calc_t* calc, const keycode_desc_t* desc, uint32_t press,
                     uint32_t settle);
// Runs n instructions; false (and stopped) when the calculator no longer runs.
bool key_runner_run(key_runner_t* runner, int64_t n);
// The instructions run since the set-up.
uint64_t key_runner_used(const key_runner_t* runner);

bool key_runner_press(key_runner_t* runner, int32_t code);
// Blank-separated tokens: "." the decimal point, a digit its key, else a key code.
bool key_runner_keys(key_runner_t* runner, const char* text);
// The top keys; on the lettered model followed by the program letter's key.
bool key_runner_goto_top(key_runner_t* runner, char letter);
bool key_runner_set_mode(key_runner_t* runner, bool prgm);
bool key_runner_read_step(key_runner_t* runner, display_step_t* step);
bool key_runner_verify_step(key_runner_t* runner, const listing_step_t* listing, char letter, int number,
                            display_step_t* step);
void key_runner_wake(key_runner_t* runner);
// The display reads as a program step.
bool key_runner_shows_step(const key_runner_t* runner, display_step_t* step);

// The key of a label in the runner's map, INT32_MIN for none.
int32_t key_runner_label_code(const key_runner_t* runner, const char* label);

bool listing_step_matches(const listing_step_t* listing, const display_step_t* shown);
// "%c-%03d " or "%02d ", " %s" per code, " u" for USER; at most 63 characters.
void display_step_format(const display_step_t* step, char out[DISPLAY_STEP_TEXT]);
