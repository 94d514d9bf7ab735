// What the calculator instance and its run loop ask of the HP-75 machine.
#pragma once
#include <cstdint>

struct sim_t;
struct calc_t;

// The HP-75 display: 32 character codes (bit 7: underlined), the cursor
// position (-1 none) and shape (1 insert), and the annunciator bits 8 BATT,
// 4 ERROR, 2 PRGM, 1 APPT.
struct hp75_display_t {
  uint8_t text[32];
  int32_t cursor;
  int32_t cursor_shape;
  uint8_t annunciators;
};
void capricorn_read_display(sim_t* sim, hp75_display_t* out);

// Advances the HP-75 timer (only while the machine is up).
void capricorn_advance_clock(sim_t* sim, double seconds);
// The HP-75 timer follows host time instead of emulated cycles.
void capricorn_set_host_timed(sim_t* sim, bool on);
// Arms the automatic answer to the date and time prompt.
void capricorn_arm_clock_prompt(sim_t* sim);

// The cursor blink phase, toggling every 0.5 s.
uint8_t hp75_blink_phase();
// Per-tick automation (the date and time prompt, the Large Screen set-up).
void hp75_auto_setup_step(calc_t* calc, double seconds);
bool hp75_clock_prompt_shown(calc_t* calc);
void hp75_clock_from_host(calc_t* calc);
// The HP-75 host-clock option allows setting the clock from the host.
bool hp75_host_clock_allowed();
// The Large Screen's video device shows a cursor.
bool hp75_video_cursor_shown(calc_t* calc);
void hp75_reset_large_screen(calc_t* calc);
// Clears the latched SHIFT and CTL keys.
void hp75_clear_modifiers(calc_t* calc);
// Applies the loop device settings after the chips were bound.
void hp75_apply_loop_devices(calc_t* calc);
