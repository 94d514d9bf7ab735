// What the calculator instance and its run loop ask of the HP-75 machine.
#pragma once
#include <cstdint>

#include "core/capricorn/capricorn.h"
#include "render/hp75/hp75_blink.h"

struct sim_t;
struct calc_t;

// Per-tick automation (the date and time prompt, the Large Screen set-up).
void hp75_auto_setup_step(calc_t* calc, double seconds);
bool hp75_clock_prompt_shown(calc_t* calc);
// The HP-75 host-clock option allows setting the clock from the host.
bool hp75_host_clock_allowed();
// The Large Screen's video device shows a cursor.
bool hp75_video_cursor_shown(calc_t* calc);
void hp75_reset_large_screen(calc_t* calc);
// Applies the loop device settings after the chips were bound.
void hp75_apply_loop_devices(calc_t* calc);
