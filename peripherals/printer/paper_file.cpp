// Saving and loading the paper file.
#include "peripherals/printer/paper_file.h"

#include <cstdlib>
#include <cstring>

#include "core/util/file_read.h"
#include "core/util/platform_file.h"
#include "core/util/save_temp.h"
#include "peripherals/printer/paper.h"

// Moves the paper's dot bytes between memory and a raw file. The entry point rejects missing
// arguments and hands over to a save or a load helper: saving writes to a temporary file first and
// then commits it, while loading reads and checks the file before it changes the paper.
static_assert(PAPER_FILE_MAX == (int)PAPER_ROWS * (int)PAPER_COLUMNS, "a paper file holds at most the whole paper");

namespace {

bool save_paper(const paper_t* paper, const char* path) {
  if (paper->row_count <= 0) {
    return platform_path_kind(path) == PLATFORM_PATH_NONE || platform_file_remove(path);
  }
  save_temp_t temp;
  if (!save_temp_open(&temp, path)) return false;
  size_t rows = (size_t)paper->row_count;
  bool written = fwrite(paper->rows, PAPER_COLUMNS, rows, temp.stream) == rows;
  return save_temp_commit(&temp, path, written);
}

bool load_paper(paper_t* paper, const char* path) {
  if (platform_path_kind(path) == PLATFORM_PATH_NONE) return true;
  if (!paper->rows) return false;
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, PAPER_FILE_MAX, &data, &size) != FILE_READ_OK) return false;
  // With 168 columns, 336 bytes make 2 lines and 337 are refused; an empty file passes and gives 0
  // lines.
  bool whole_lines = size % PAPER_COLUMNS == 0;
  if (whole_lines) {
    memcpy(paper->rows, data, size);
    // The raster caches compare this count, so without the step they would keep the old lines.
    paper->change_count++;
    paper->row_count = (int32_t)(size / PAPER_COLUMNS);
    paper_motion_reset(paper);
    paper->redraw = paper->face_area;
    paper->repaint = 1;
  }
  free(data);
  return whole_lines;
}

}  // namespace

bool paper_file_io(paper_t* paper, const char* path, bool save) {
  if (!paper || !path || !*path) return false;
  return save ? save_paper(paper, path) : load_paper(paper, path);
}
