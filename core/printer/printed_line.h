// The record in which printing chips hand one printed line to the paper: a
// 32-bit word, a 32-bit column count, then one byte per dot column (bit 0 the
// top dot row). The paper takes lines of at most PAPER_COLUMNS columns.
#pragma once
#include <cstdint>

enum { PAPER_COLUMNS = 168 };

struct printed_line_t {
  uint32_t word;
  uint32_t columns;
  // followed by `columns` dot bytes
};

// A zeroed line of `columns` dot columns (free with free()); none when memory
// is short.
printed_line_t* printed_line_new(uint32_t columns);
// The dot bytes that follow the header.
uint8_t* printed_line_dots(printed_line_t* line);
const uint8_t* printed_line_dots(const printed_line_t* line);
