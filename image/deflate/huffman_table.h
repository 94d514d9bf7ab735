// Two-level Huffman decoding tables of the inflater.
//
// The first level has 2^root entries indexed by the next `root` input bits in
// reading order (11 for literals and lengths, 8 for distances, 7 for code
// lengths). A code of at most `root` bits fills every first-level entry whose
// low bits are its reversed code. Longer codes sharing a first-level prefix
// get a second-level table of 2^(longest - root) entries appended after the
// first level; their prefix entry points to it.
//
// An entry tells the decoder everything about its symbol at once:
//   bits 0-7    bits to consume: the code's length plus the symbol's extra
//               bits (a pointer: the first-level bits; a pair of literals:
//               both codes)
//   bits 8-11   the code's length (a pointer: index bits of its table; a
//               second-level entry: the length beyond the first level; a pair
//               of literals: the first code's)
//   bit 12      end of block (a literal: a pair, see zlib_huffman_pair_literals)
//   bit 13      pointer to a second-level table
//   bit 14      no symbol: the value is the error number
//   bit 15      literal
//   bits 16-30  the value: literal byte, length or distance base, symbol, or
//               the offset of the second-level table
//   bits 24-31  a pair of literals: the second literal byte
// The consumed extra bits are (bits & mask(consumed)) >> code length.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned ZLIB_HUFFMAN_LITLEN_BITS = 11;
constexpr unsigned ZLIB_HUFFMAN_DISTANCE_BITS = 8;
constexpr unsigned ZLIB_HUFFMAN_CODE_LENGTH_BITS = 7;
constexpr uint32_t ZLIB_HUFFMAN_END = 1u << 12;
constexpr uint32_t ZLIB_HUFFMAN_SUBTABLE = 1u << 13;
constexpr uint32_t ZLIB_HUFFMAN_INVALID = 1u << 14;
constexpr uint32_t ZLIB_HUFFMAN_EXCEPTIONAL = ZLIB_HUFFMAN_END | ZLIB_HUFFMAN_SUBTABLE | ZLIB_HUFFMAN_INVALID;
constexpr uint32_t ZLIB_HUFFMAN_LITERAL = 1u << 15;
constexpr uint32_t ZLIB_HUFFMAN_PAIR = 1u << 12;  // with ZLIB_HUFFMAN_LITERAL

// What a symbol decodes to, before the builder adds its code length: flags,
// value << 16 and the count of extra bits in bits 0-7.
constexpr uint32_t zlib_huffman_payload(uint32_t flags, uint32_t value, uint32_t extra_bits) {
  return flags | value << 16 | extra_bits;
}
// The entry of a code that no symbol owns, or of a symbol that must not occur.
constexpr uint32_t zlib_huffman_invalid(unsigned error) { return zlib_huffman_payload(ZLIB_HUFFMAN_INVALID, error, 0); }

// A bound for every alphabet: at most 288 second-level tables, of at most 16
// entries behind the 11-bit first level, or 32 of at most 128 behind the 8-bit
// one.
constexpr size_t ZLIB_HUFFMAN_MAX_ENTRIES = 2048 + 288 * 16;

struct zlib_huffman_t {
  uint32_t table[ZLIB_HUFFMAN_MAX_ENTRIES];
  uint32_t table_size;
  uint32_t code_count;  // symbols with a non-zero length
  uint32_t max_length;
  // The literals whose codes are shorter than the first level, for
  // zlib_huffman_pair_literals: the reversed code, and the length << 12.
  uint16_t short_literals[256];
  uint32_t short_literal_count;
};

// Builds the table with a first level of `root` bits (7 to 11) from the code
// length of each symbol (0 = unused, at most max_length) and what each symbol
// decodes to (`payload`, one per symbol).
// Returns 55 for an over-subscribed code, or an incomplete one that uses at
// least two codes. With at most one code, the entries that no code reaches
// are invalid entries of error 16.
unsigned zlib_huffman_build(zlib_huffman_t* t, const uint32_t* lengths, size_t count, unsigned max_length,
                            unsigned root, const uint32_t* payload);

// Turns each first-level literal entry of an 11-bit literal/length table
// whose code leaves room for a second literal code in the same 11 bits into a
// pair entry that decodes both. Decoders that take one literal at a time
// consume only the first code's length (bits 8-11). The work grows with the
// share of the code space the short literals take, as does what it saves.
void zlib_huffman_pair_literals(zlib_huffman_t* t);
