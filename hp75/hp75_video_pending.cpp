// Placeholder until the HP-IL video interface is built: there is no video
// device, and the settings are one record for the process.
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "skins/kml_skin.h"

video_terminal_t* capricorn_video_device(sim_t* sim) { return nullptr; }

hp75_screen_settings_t* hp75_screen_settings(calc_t* calc) {
  static hp75_screen_settings_t settings;
  return &settings;
}

void hp75_large_screen_size(calc_t* calc, int32_t* columns, int32_t* rows) {
  const hp75_screen_settings_t* s = hp75_screen_settings(calc);
  if (s->columns > 0 && s->rows > 0) {
    *columns = s->columns;
    *rows = s->rows;
    return;
  }
  *columns = calc && calc->skin ? calc->skin->terminal_cols : 0;
  *rows = calc && calc->skin ? calc->skin->terminal_rows : 0;
}

void hp75_rebuild_large_screen(calc_t* calc, bool flag) {}
