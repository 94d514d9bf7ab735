// The printed paper of a calculator: rows of PAPER_COLUMNS dot bytes (bit 0
// the top dot row of a printed line), the newest last, at most PAPER_ROWS
// with the oldest dropped.
#pragma once
#include <cstdint>

#include "core/printer/printed_line.h"

struct sim_t;
struct chip_t;

enum { PAPER_ROWS = 1024 };

// Seconds a printed line takes to advance out of the printer.
#define PAPER_LINE_SECONDS 0.55

// Told after each line the paper took (the window's printer-key automation).
typedef void (*paper_line_fn)(void* data);
// Renders `count` lines from `first` with the printer font at `factor`
// pixels per dot: (168 x factor) x (10 x factor x count) opaque pixels.
typedef bool (*paper_face_render_fn)(void* data, int32_t first, int32_t count, int32_t factor, uint32_t* pixels);

struct paper_raster_t;

struct paper_t {
  uint8_t* rows;  // PAPER_ROWS x PAPER_COLUMNS bytes, none until the chips are bound
  int32_t row_count;
  uint32_t change_count;
  int32_t advancing;     // lines still advancing out of the printer
  double advance_time;   // seconds into the advance of the oldest of them
  uint8_t redraw;        // the paper strip of the face must be drawn again
  uint8_t repaint;       // the whole picture must be composed again
  uint8_t face_area;     // the face shows an animated paper area
  uint8_t face_blue;     // the face paper is drawn in blue ink
  paper_face_render_fn face_render_hook;  // none: the face paper shows the dots
  void* face_render_data;
  paper_raster_t* face_rasters;  // the face's two raster caches, made on first use (owned)
  paper_line_fn line_printed;  // none: nobody is told
  void* line_printed_data;
};

// Allocates the zeroed rows when there are none; false when memory is short.
bool paper_alloc(paper_t* paper);
void paper_free(paper_t* paper);
// Row i (0 oldest), none when out of range.
const uint8_t* paper_row(const paper_t* paper, int i);

// The printing chips' output callback (user data: the paper). Takes the line
// record and frees it; a line of more than PAPER_COLUMNS columns is dropped.
void paper_append_line_cb(sim_t* sim, chip_t* chip, void* paper, void* line);
// Tears the printed paper off: no lines are held any more.
void paper_clear(paper_t* paper);
// Advances the paper animation: one advancing line every PAPER_LINE_SECONDS.
void paper_tick(paper_t* paper, double seconds);
// Stops the animation: nothing advancing, nothing to redraw.
void paper_motion_reset(paper_t* paper);
// The lines counted by the exports and views: at most PAPER_ROWS, none
// without rows.
int32_t paper_lines(const paper_t* paper);
