/*
 * Paints the HP-75's display into the calculator's frame, as the Large Screen when the skin gives
 * terminal columns and as the LCD otherwise. Both paths take the text, cursor and annunciators
 * from the simulator on each call and draw into render.frame, using the base picture's width and
 * height as the frame's. The LCD path fills dots and then adds the annunciators. The Large Screen
 * path first brings the window's settings and the video device to one size, because the status
 * line, hints and grid are laid out from it.
 */
#include "instance/frame/frame_hp75.h"

#include <cstring>

#include "hp75/hp75_display.h"
#include "hp75/hp75_video.h"
#include "instance/calc.h"
#include "instance/frame/frame_compose.h"
#include "instance/frame/frame_compose_steps.h"
#include "render/face/face_raster.h"
#include "render/frame/frame_paint.h"
#include "render/frame/render_state.h"
#include "skins/kml_skin.h"

namespace {

// Same order as status_names; entry k also goes with the skin's annunciator k + 1. A value of 10
// (8 + 2) shows BATT and PRGM.
const uint8_t status_bits[4] = {8, 4, 2, 1};
const char* const status_names[4] = {"BATT", "ERROR", "PRGM", "APPT"};

// Span [lo, hi) of unit u of n over `size` pixels from `origin`, one pixel
// narrower when wider than 2.
void unit_span(int32_t origin, int32_t size, int32_t u, int32_t n, int32_t* lo, int32_t* hi) {
  *lo = origin + int32_t(int64_t(u) * size / n);
  *hi = origin + int32_t(int64_t(u + 1) * size / n);
  // The pixel given up is the gap between neighbouring dots: 576 pixels over 192 units give 3
  // each, 2 drawn and 1 left blank. Spans of 1 or 2 pixels stay whole, and below one pixel per
  // unit some spans are empty.
  if (*hi - *lo > 2) (*hi)--;
}

void draw_annunciators(calc_t* calc, const hp75_display_t* display, uint32_t color) {
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  const kml_picture_t& image = r->images.annunciators;
  for (int k = 0; k < 4; k++) {
    const int32_t index = k + 1;
    if (!(display->annunciators & status_bits[k])) continue;
    // The face's own mask comes first; the skin's annunciator picture is used when there is no
    // face or the blend returned false.
    if (r->face && face_annunciator_blend(calc, index, color)) continue;
    const kml_annunciator_t* a = skin->annunciators[index];
    if (!a) continue;
    frame_draw_annunciator(r->frame, r->images.base.width, r->images.base.height, image.pixels, image.width,
                           image.height, a->offset.x, a->offset.y, a->size.w, a->size.h, skin->display_offset.x,
                           skin->display_offset.y, color, r->face == nullptr);
  }
}

bool compose_lcd(calc_t* calc, uint32_t foreground) {
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  hp75_display_t display;
  capricorn_read_display(calc->sim, &display);
  render_rect_t lcd;
  // A digits rectangle in the render state wins over the skin's display rectangle.
  if (r->digits.w >= 1 && r->digits.h >= 1) {
    lcd = r->digits;
  } else {
    lcd = {skin->display_offset.x, skin->display_offset.y, skin->display_size.w, skin->display_size.h};
    // Without a face, the matrix size replaces the display size while the position stays the
    // display's.
    if (!r->face && skin->matrix_width >= 1 && skin->matrix_height >= 1) {
      lcd.w = skin->matrix_width;
      lcd.h = skin->matrix_height;
    }
  }
  frame_draw_hp75_lcd(r->frame, r->images.base.width, r->images.base.height, lcd.x, lcd.y, lcd.w, lcd.h, &display,
                      hp75_blink_phase() == 0, foreground);
  draw_annunciators(calc, &display, foreground);
  return true;
}

bool compose_large_screen(calc_t* calc, uint32_t background, uint32_t foreground) {
  render_state_t* r = &calc->render;
  const kml_skin_t* skin = calc->skin;
  hp75_screen_settings_t* settings = hp75_screen_settings(calc);
  int32_t columns = 0, rows = 0;
  hp75_large_screen_size(calc, &columns, &rows);
  const video_terminal_t* device = capricorn_video_device(calc->sim);
  // Rows left for the terminal after the status row and, when shown, two hint rows: 25 rows give
  // 24, or 22 with hints.
  const int32_t shown_rows = rows - 1 - 2 * (settings->key_hints ? 1 : 0);
  if (device && (device->screen.columns != columns || device->screen.rows != (shown_rows > 1 ? shown_rows : 1))) {
    hp75_screen_match_t match;
    // The device's size differs from the settings. If it is a known size the settings follow the
    // device; otherwise the screen is rebuilt.
    if (hp75_screen_size_match(skin->terminal_cols, skin->terminal_rows, device->screen.columns, device->screen.rows,
                               &match)) {
      settings->columns = match.columns;
      settings->rows = match.rows;
      settings->key_hints = match.key_hints;
      calc->repaint = 1;
    } else {
      hp75_rebuild_large_screen(calc, true);
    }
    // Either branch may have changed the size, so it is read again before the layout below uses
    // it.
    hp75_large_screen_size(calc, &columns, &rows);
  }
  hp75_display_t display;
  capricorn_read_display(calc->sim, &display);
  video_status_t status = {};
  hp75_status_line(&display, columns, status.text);
  status.length = columns;
  status.cursor = display.cursor;
  status.cursor_shape = display.cursor_shape;
  status.hp75_glyphs = hp75_char_glyphs;
  status.hint_rows = settings->key_hints ? 2 : 0;
  hp75_key_hints(columns, status.hints);

  video_grid_t grid = {};
  grid.pixels = r->frame;
  grid.stride = grid.width = r->images.base.width;
  grid.height = r->images.base.height;
  grid.x = skin->display_offset.x;
  grid.y = skin->display_offset.y;
  grid.w = skin->display_size.w;
  grid.h = skin->display_size.h;
  grid.columns = columns;
  grid.rows = rows;
  // The terminal area has fixed colours; the caller's two colours go to the status fields alone.
  grid.background = 0xFF191A1E;
  grid.foreground = 0xFFE7DCC2;
  grid.status_background = background;
  grid.status_foreground = foreground;
  grid.font = video_font();
  grid.mode = grid.font == 0 ? VIDEO_MODE_FONT0
              : grid.font == 1 ? VIDEO_MODE_FONT1
              : grid.font == 5 ? VIDEO_MODE_HP75
                               : VIDEO_MODE_OUTLINE;
  grid.glyph = video_glyph_render;
  // Without a video device the screen is null, but the status line and hints are still passed on.
  return video_grid_paint(&grid, device ? &device->screen : nullptr, &status, hp75_blink_phase() == 0);
}

}  // namespace

void frame_draw_hp75_lcd(uint32_t* frame, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                         const hp75_display_t* display, bool cursor_shown, uint32_t color) {
  if (!frame || !display || w < 1 || h < 1) return;
  for (int32_t u = 0; u < 192; u++) {
    // Six units make one character: unit 13 is column 1 of character 2. Column 5 is the blank one
    // between characters.
    const int32_t character = u / 6, column = u % 6;
    if (column == 5) continue;
    int32_t x0, x1;
    unit_span(x, w, u, 192, &x0, &x1);
    for (int32_t row = 0; row < 9; row++) {
      if (!hp75_display_pixel(display, character, column, row, cursor_shown)) continue;
      int32_t y0, y1;
      unit_span(y, h, row, 9, &y0, &y1);
      frame_fill_rect(frame, width, height, x0, y0, x1 - x0, y1 - y0, color);
    }
  }
}

void hp75_status_line(const hp75_display_t* display, int32_t columns, char text[VIDEO_STATUS_MAX]) {
  // The whole buffer is blanked and no terminating zero is added, so readers must go by a length.
  memset(text, ' ', VIDEO_STATUS_MAX);
  if (columns > VIDEO_STATUS_MAX) columns = VIDEO_STATUS_MAX;
  for (int32_t i = 0; i < columns && i < 32; i++) text[i] = char(display->text[i]);
  int32_t at = 34;
  for (int k = 0; k < 4; k++) {
    if (!(display->annunciators & status_bits[k])) continue;
    const int32_t n = int32_t(strlen(status_names[k]));
    // Stops at the first name that does not fit instead of trying later ones. With 40 columns BATT
    // takes 34 to 37, and ERROR, starting at 39, would end at 44 and is left out.
    if (at + n > columns) break;
    memcpy(text + at, status_names[k], size_t(n));
    at += n + 1;
  }
}

// The short lines have 39 and 38 characters and fit 40 columns; the long ones have 74 each. The
// pointers are to string literals, so nobody frees them.
void hp75_key_hints(int32_t columns, const char* hints[2]) {
  if (columns <= 79) {
    hints[0] = "F1 ATTN F2 TIME F4 EDIT F5 FETCH F8 RUN";
    hints[1] = "Shift+F8 SST  Ins I/R  Ctrl+Bksp -LINE";
  } else {
    hints[0] = "F1 ATTN  F2 TIME  F3 APPT  F4 EDIT  F5 FETCH  F6 CLR  F7 SHIFT I/R  F8 RUN";
    hints[1] = "Shift+F1 OFF  Shift+F5 CMDS  Shift+F8 SST  F9-F12 CTL A-D  Ctrl+Bksp -LINE";
  }
}

bool hp75_screen_size_match(int32_t skin_columns, int32_t skin_rows, int32_t device_columns, int32_t device_rows,
                            hp75_screen_match_t* match) {
  // The skin's size stands first so that it wins over an equal standard size and is reported as 0
  // x 0. A device of 80 x 40 matches 80 x 43 with hints, since 43 - 3 = 40. When nothing matches,
  // the match is left unwritten.
  const int32_t sizes[6][2] = {{skin_columns, skin_rows}, {40, 25}, {80, 25}, {80, 43}, {80, 50}, {80, 60}};
  for (int k = 0; k < 6; k++) {
    const int32_t c = sizes[k][0], rws = sizes[k][1];
    if (c != device_columns || (rws - 1 != device_rows && rws - 3 != device_rows)) continue;
    const bool own = c == skin_columns && rws == skin_rows;
    match->columns = own ? 0 : c;
    match->rows = own ? 0 : rws;
    match->key_hints = rws - 3 == device_rows;
    return true;
  }
  return false;
}

bool frame_compose_hp75(calc_t* calc, uint32_t background, uint32_t foreground) {
  if (calc->skin->terminal_cols > 0) return compose_large_screen(calc, background, foreground);
  return compose_lcd(calc, foreground);
}
