// Placeholder until the HP-75 machine is built: the services answer as for a
// machine that is not present.
#include <cstring>

#include "hp75/hp75_data.h"
#include "hp75/hp75_services.h"

const hp75_data_t* hp75_initial_data() {
  static const hp75_data_t data = {};
  return &data;
}

void capricorn_read_display(sim_t* sim, hp75_display_t* out) {
  memset(out->text, ' ', sizeof out->text);
  out->cursor = -1;
  out->cursor_shape = 0;
  out->annunciators = 0;
}

void capricorn_advance_clock(sim_t* sim, double seconds) {}
void capricorn_set_host_timed(sim_t* sim, bool on) {}
void capricorn_arm_clock_prompt(sim_t* sim) {}
uint8_t hp75_blink_phase() { return 0; }
void hp75_auto_setup_step(calc_t* calc, double seconds) {}
bool hp75_clock_prompt_shown(calc_t* calc) { return false; }
void hp75_clock_from_host(calc_t* calc) {}
bool hp75_host_clock_allowed() { return false; }
bool hp75_video_cursor_shown(calc_t* calc) { return false; }
void hp75_reset_large_screen(calc_t* calc) {}
void hp75_apply_loop_devices(calc_t* calc) {}
void hp75_clear_modifiers(calc_t* calc) {}
