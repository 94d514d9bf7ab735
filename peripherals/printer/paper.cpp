// The paper: printed lines as dot rows, and their advance out of the printer.
#include "peripherals/printer/paper.h"

#include <cstdlib>
#include <cstring>

#include "peripherals/printer/paper_raster.h"

namespace {

// Bookkeeping after an append: the window's printer key, then the face's
// animation or a repaint.
void paper_line_added(paper_t* paper) {
  if (paper->line_printed) paper->line_printed(paper->line_printed_data);
  if (paper->face_area) {
    // The row is already counted here, so the two are equal when a full paper has just dropped a
    // row that was still advancing. The number advancing then stays, and the next row begins its
    // step at time zero.
    if (paper->advancing < paper->row_count)
      paper->advancing++;
    else
      paper->advance_time = 0;
    paper->redraw = 1;
  } else {
    paper->repaint = 1;
  }
}

}  // namespace

bool paper_alloc(paper_t* paper) {
  if (paper->rows) return true;
  paper->rows = (uint8_t*)calloc(PAPER_ROWS, PAPER_COLUMNS);
  return paper->rows != nullptr;
}

void paper_free(paper_t* paper) {
  free(paper->rows);
  // The rasters go before the reset, which forgets their pointer along with the hooks and flags.
  paper_rasters_free(paper);
  *paper = paper_t{};
}

const uint8_t* paper_row(const paper_t* paper, int i) {
  if (!paper->rows || i < 0 || i >= paper->row_count) return nullptr;
  return paper->rows + (size_t)i * PAPER_COLUMNS;
}

int32_t paper_lines(const paper_t* paper) {
  if (!paper || !paper->rows) return 0;
  return paper->row_count < PAPER_ROWS ? paper->row_count : PAPER_ROWS;
}

void paper_append_line_cb(sim_t* sim, chip_t* chip, void* data, void* buffer) {
  paper_t* paper = (paper_t*)data;
  printed_line_t* line = (printed_line_t*)buffer;
  if (paper && paper->rows && line && line->columns <= PAPER_COLUMNS) {
    // A full paper moves its newer 1023 rows up by one, which frees the last slot; the ranges
    // overlap, hence memmove.
    if (paper->row_count == PAPER_ROWS) {
      memmove(paper->rows, paper->rows + PAPER_COLUMNS, (size_t)(PAPER_ROWS - 1) * PAPER_COLUMNS);
      paper->row_count--;
    }
    uint8_t* row = paper->rows + (size_t)paper->row_count * PAPER_COLUMNS;
    // The slot may hold dots of an earlier line, which would show to the right of a shorter one.
    memset(row, 0, PAPER_COLUMNS);
    memcpy(row, printed_line_dots(line), line->columns);
    paper->row_count++;
    paper->change_count++;
    paper_line_added(paper);
  }
  free(line);
}

void paper_motion_reset(paper_t* paper) {
  paper->advancing = 0;
  paper->advance_time = 0;
  paper->redraw = 0;
}

void paper_clear(paper_t* paper) {
  paper->change_count++;
  paper->row_count = 0;
  // The reset clears redraw, so it has to come before the flag is set below.
  paper_motion_reset(paper);
  if (paper->face_area)
    paper->redraw = 1;
  else
    paper->repaint = 1;
}

void paper_tick(paper_t* paper, double seconds) {
  if (paper->advancing <= 0) return;
  double s = paper->advance_time + seconds;
  // A long tick can finish several lines: with 3 advancing, 0.3 s stored and 0.9 s passed, two
  // finish and 0.1 s carries over.
  while (paper->advancing > 0 && s >= PAPER_LINE_SECONDS) {
    paper->advancing--;
    s -= PAPER_LINE_SECONDS;
  }
  // Leftover time is dropped, so the next printed line starts its step from the beginning.
  if (paper->advancing == 0) s = 0;
  paper->advance_time = s;
  paper->redraw = 1;
}
