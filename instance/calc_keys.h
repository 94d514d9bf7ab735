// The key queue: presses from the mouse and the PC keyboard become queue
// entries with their host time and cycle count; a press too soon after
// another held key is deferred; a key the machine sees stays down (and up)
// for a minimum number of instructions; most platforms see one key at a time.
#pragma once
#include <cstdint>

#include "instance/calc.h"

// Key ids of PC-key holds.
enum { KEYS_PC_HOLD_MIN = -1001000, KEYS_PC_HOLD_MAX = -999000 };

// A press counts as too soon within this time of another held key's press.
#define KEYS_DEFER_SECONDS 0.15
// The deferral clock advances by at most this much per tick, and a release
// this recent still delays the next press.
#define KEYS_SETTLE_SECONDS 0.05

void keys_press(calc_t* calc, int32_t id, int32_t code);
void keys_hold(calc_t* calc, int32_t id, int32_t code);
void keys_release(calc_t* calc, int32_t id);
void keys_press_now(calc_t* calc, int32_t code);
void keys_release_current(calc_t* calc);
bool keys_is_held(const calc_t* calc, int32_t code);
bool keys_all_at_once(const calc_t* calc);
int64_t keys_min_hold(const calc_t* calc);
bool keys_to_pc_hold(calc_t* calc, int n);
// Holds the leading deferred presses whose blocking key has been held for
// KEYS_DEFER_SECONDS or is no longer held.
void keys_finish_deferred(calc_t* calc);
// Drops the deferred presses of a key id.
void keys_drop_deferred(calc_t* calc, int32_t id);

// Delivers a key change to the machine: the LP board, the HP-75, or the
// chips the definition's key map names.
void sim_key(sim_t* sim, int32_t code, bool pressed);

// The printer's paper-advance key.
void printer_key_begin(calc_t* calc);
void printer_key_down(calc_t* calc);
void printer_key_up(calc_t* calc);
void printer_key_send_up(calc_t* calc);
// Instructions the printer key stays down.
enum { PRINTER_KEY_HOLD = 400 };
