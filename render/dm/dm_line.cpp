#include "render/dm/dm_line.h"

#include <cstring>

void dm_line_clear(dm_line_t* line) {
  memset(line, 0, sizeof *line);
  for (dm_cell_t& cell : line->cells) cell.glyph = DM_GLYPH_BLANK;
}
