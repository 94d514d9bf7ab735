// The inflater's fast loop: steps that need no checks of the input's or the
// output's end, compiled for the baseline and, on x86, for BMI2, chosen at
// run time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/huffman_table.h"

// The decoder's state in the fast loop: input position, look-ahead, its bit
// count (in the low 6 bits only: whole table entries are subtracted, and
// their low byte is the count consumed), output position.
struct inflate_fast_state_t {
  const uint8_t* ip;
  uint64_t window;
  uint32_t bits;
  uint8_t* op;
};

// inflate_fast_steps result: the end code was reached (and consumed).
constexpr unsigned INFLATE_FAST_END = ~0u;
// Input bytes the fast loop keeps before the end: two word loads per step.
constexpr size_t INFLATE_FAST_INPUT_MARGIN = 16;

// Decodes symbols with the literal/length and distance tables (tables[0]
// and tables[1]) while the input position is below ip_end and the output
// position at most fast_end (so that a match of 258 bytes plus the copy's
// over-run fits). `base` is the start of the output, for the distance
// check. Returns 0 at a bound, INFLATE_FAST_END, or an error number (16, 18,
// 52).
unsigned inflate_fast_steps(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                            const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base);

// The BMI2 form; call only where the processor has BMI2.
unsigned inflate_fast_steps_bmi2(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                                 const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base);

// Copies a match of `length` bytes from `distance` back, writing up to 32
// bytes from `dst` or 31 past the match.
void inflate_copy_match(uint8_t* dst, size_t distance, size_t length);
