// Two-level Huffman decoding tables of the inflater.
//
// The first level has 512 entries indexed by the next 9 input bits in reading
// order. A code of at most 9 bits fills every first-level entry whose low bits
// are its reversed code. Codes longer than 9 bits sharing a 9-bit prefix get a
// second-level table of 2^(longest - 9) entries appended after the first level;
// their prefix entry holds that longest length and the table's offset.
//
// Entries are packed as (value << 16) | length. Decoding consumes `length`
// bits; a first-level length above 9 means "look in the second level".
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned ZLIB_HUFFMAN_ROOT_BITS = 9;
constexpr unsigned ZLIB_HUFFMAN_INVALID = 65535;  // value of an entry that no code reaches

// Worst case of a complete code with up to 288 symbols of at most 15 bits:
// each 64-entry second-level table needs at least 7 codes.
constexpr size_t ZLIB_HUFFMAN_MAX_ENTRIES = 512 + 64 * (288 / 7 + 1);

struct zlib_huffman_t {
  uint32_t table[ZLIB_HUFFMAN_MAX_ENTRIES];
  uint32_t table_size;
  uint32_t code_count;  // symbols with a non-zero length
  uint32_t max_length;
};

// Builds the table from the code length of each symbol (0 = unused, at most
// max_length). Returns 55 for an over-subscribed code, or an incomplete one
// that uses at least two codes. With at most one code, the unreached entries
// consume 1 (first level) or 10 bits and yield the invalid value.
unsigned zlib_huffman_build(zlib_huffman_t* t, const uint32_t* lengths, size_t count, unsigned max_length);
