// Placeholder until the HP-IL video interface is built: there is no video
// device, and the settings are one record for the process.
#include "hp75/hp75_video.h"

video_terminal_t* capricorn_video_device(sim_t* sim) { return nullptr; }

hp75_screen_settings_t* hp75_screen_settings(calc_t* calc) {
  static hp75_screen_settings_t settings;
  return &settings;
}

void hp75_rebuild_large_screen(calc_t* calc, bool flag) {}
