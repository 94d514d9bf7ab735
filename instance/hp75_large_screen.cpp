// The HP-75 window's Large Screen: its size and key-hint choices, the video
// interface they size, and the font.
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "hp75/hp75_options.h"
#include "hp75/hp75_services.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "instance/frame/frame_hp75.h"
#include "skins/kml_skin.h"

// Without a calculator the caller gets a shared blank record, wiped at each such call so that
// nothing written to it lasts.
hp75_screen_settings_t* hp75_screen_settings(calc_t* calc) {
  static hp75_screen_settings_t none;
  if (!calc) {
    none = {};
    return &none;
  }
  return &calc->large_screen;
}

void hp75_large_screen_size(calc_t* calc, int32_t* columns, int32_t* rows) {
  const hp75_screen_settings_t* s = hp75_screen_settings(calc);
  // A chosen size counts only when both numbers are positive; otherwise the skin's size is used,
  // or 0 by 0 without a skin.
  if (s->columns > 0 && s->rows > 0) {
    *columns = s->columns;
    *rows = s->rows;
    return;
  }
  *columns = calc && calc->skin ? calc->skin->terminal_cols : 0;
  *rows = calc && calc->skin ? calc->skin->terminal_rows : 0;
}

bool hp75_has_large_screen(const calc_t* calc) {
  return calc && calc->sim && capricorn_machine(calc->sim) && calc->skin && calc->skin->terminal_cols > 0;
}

// Counts from 1 in the table of sizes; 0 means a size that is not in the table, and -1 that there
// is no Large Screen.
int32_t hp75_large_screen_size_index(calc_t* calc) {
  if (!hp75_has_large_screen(calc)) return -1;
  int32_t columns = 0, rows = 0;
  hp75_large_screen_size(calc, &columns, &rows);
  for (int k = 0; k < HP75_SCREEN_SIZES; k++)
    if (hp75_screen_sizes[k][0] == columns && hp75_screen_sizes[k][1] == rows) return k + 1;
  return 0;
}

void hp75_rebuild_large_screen(calc_t* calc, bool create) {
  if (!calc || !calc->sim) return;
  // A machine that has its interface already keeps it: nothing to create,
  // and no repaint (the frame asks for this whenever the sizes differ).
  if (create && capricorn_video_device(calc->sim)) return;
  int32_t columns = 0, rows = 0;
  hp75_large_screen_size(calc, &columns, &rows);
  // One row is kept back from the terminal and two more for the key hints: 24 rows leave 23, or 21
  // with hints. The result never goes below one row.
  int32_t terminal_rows = rows - 1 - (calc->large_screen.key_hints ? 2 : 0);
  if (terminal_rows < 1) terminal_rows = 1;
  // The simulator is stopped while its video device is changed, and started again only if it was
  // running.
  bool was_running = sim_running(calc->sim);
  if (was_running) sim_stop(calc->sim);
  if (create)
    hp75_video_create(calc->sim, columns, terminal_rows);
  else
    hp75_video_resize(calc->sim, columns, terminal_rows);
  if (was_running) sim_start(calc->sim);
  calc->repaint = 1;
}

bool hp75_set_large_screen_size(calc_t* calc, int32_t columns, int32_t rows) {
  if (!hp75_has_large_screen(calc)) return false;
  const int32_t face_columns = calc->skin->terminal_cols, face_rows = calc->skin->terminal_rows;
  // Zero or a negative number asks for the skin's own size; any other size must be in the table.
  if (columns <= 0 || rows <= 0) {
    columns = face_columns;
    rows = face_rows;
  } else {
    bool known = false;
    for (int k = 0; k < HP75_SCREEN_SIZES; k++)
      known |= hp75_screen_sizes[k][0] == columns && hp75_screen_sizes[k][1] == rows;
    if (!known) return false;
  }
  // The skin's own size is stored as zeros, so the screen follows the skin if that changes later.
  bool own = columns == face_columns && rows == face_rows;
  calc->large_screen.columns = own ? 0 : columns;
  calc->large_screen.rows = own ? 0 : rows;
  hp75_rebuild_large_screen(calc, false);
  return true;
}

// The choice is stored even without a Large Screen and then takes effect when one is created.
void hp75_set_key_hints(calc_t* calc, bool on) {
  if (!calc || (calc->large_screen.key_hints != 0) == on) return;
  calc->large_screen.key_hints = on;
  if (hp75_has_large_screen(calc)) hp75_rebuild_large_screen(calc, false);
}

bool hp75_key_hints_shown(const calc_t* calc) { return calc && calc->large_screen.key_hints; }

void hp75_reset_large_screen(calc_t* calc) {
  if (!hp75_has_large_screen(calc)) return;
  hp75_rebuild_large_screen(calc, true);
  // Needed because the rebuild returns early, without a repaint, when the interface already
  // exists.
  calc->repaint = 1;
}

bool hp75_video_cursor_shown(calc_t* calc) {
  const video_terminal_t* device = calc ? capricorn_video_device(calc->sim) : nullptr;
  return hp75_has_large_screen(calc) && device && device->screen.cursor_on;
}

// The font is selected even without a calculator; only the repaint needs one.
void video_set_font(calc_t* calc, int index) {
  if (!video_font_select(index)) return;
  if (calc) calc->repaint = 1;
}
