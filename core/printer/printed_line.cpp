/*
 * Allocates the header and its dot bytes as one zeroed block, so the dots begin right behind the
 * header.
 */
#include "core/printer/printed_line.h"

#include <cstdlib>

printed_line_t* printed_line_new(uint32_t columns) {
  printed_line_t* line = (printed_line_t*)calloc(1, sizeof(printed_line_t) + columns);
  if (line) line->columns = columns;
  return line;
}

uint8_t* printed_line_dots(printed_line_t* line) { return (uint8_t*)(line + 1); }
const uint8_t* printed_line_dots(const printed_line_t* line) { return (const uint8_t*)(line + 1); }
