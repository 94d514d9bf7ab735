// Placeholder until the Large Screen is built: the services answer as for a
// machine without it.
#include "hp75/hp75_data.h"
#include "hp75/hp75_services.h"

const hp75_data_t* hp75_initial_data() {
  static const hp75_data_t data = {};
  return &data;
}

uint8_t hp75_blink_phase() { return 0; }
bool hp75_video_cursor_shown(calc_t* calc) { return false; }
void hp75_reset_large_screen(calc_t* calc) {}
