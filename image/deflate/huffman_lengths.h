// Length-limited Huffman code lengths for the DEFLATE encoder.
#pragma once
#include <cstddef>
#include <cstdint>

// Optimal code lengths of at most max_bits for `count` symbols with the given
// frequencies (0 = unused). With fewer than two used symbols, symbols 0 and 1
// (or the used one and its neighbour) get length 1 so that the code stays
// complete. Returns 80 for no symbols or more symbols than 2^max_bits, 83 when
// memory runs out.
unsigned huffman_code_lengths(uint32_t* lengths, const uint32_t* frequencies, size_t count, unsigned max_bits);

// Canonical codes (RFC 1951 3.2.2) for the lengths, bit-reversed so that they
// can be written least significant bit first.
void huffman_reversed_codes(uint32_t* codes, const uint32_t* lengths, size_t count);
