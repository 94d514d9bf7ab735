/*
 * Turns a list of code lengths into a two-level table that is indexed with raw input bits. The
 * lengths are counted and checked first, then canonical codes are handed out twice in the same
 * symbol order: once to size the second-level tables and once to write the entries. The table can
 * be used only after a return of 0.
 */
#include "render/deflate/huffman_table.h"

#include <cstring>

// Codes are numbered from their top bit, but that bit arrives lowest in the look-ahead, so the
// index is the reversed code: 110 becomes 011.
static uint32_t reverse_bits(uint32_t code, unsigned length) {
  uint32_t r = 0;
  for (unsigned i = 0; i < length; i++) {
    r = (r << 1) | (code & 1);
    code >>= 1;
  }
  return r;
}

unsigned zlib_huffman_build(zlib_huffman_t* t, const uint32_t* lengths, size_t count, unsigned max_length) {
  const unsigned root = ZLIB_HUFFMAN_ROOT_BITS;
  uint32_t per_length[16] = {0};
  t->code_count = 0;
  t->max_length = 0;
  for (size_t s = 0; s < count; s++) {
    uint32_t len = lengths[s];
    if (len == 0) continue;
    if (len > max_length || len > 15) return 55;
    per_length[len]++;
    t->code_count++;
    if (len > t->max_length) t->max_length = len;
  }

  // Kraft sum: over-subscribed always fails, incomplete only with two codes or more.
  int64_t left = 1;
  // Lengths 1, 2, 2 take left from 1 to 1 and then 0, a complete code; lengths 2, 2 leave 2 and
  // are incomplete.
  for (unsigned len = 1; len <= 15; len++) {
    left = left * 2 - per_length[len];
    if (left < 0) return 55;
  }
  if (t->code_count >= 2 && left > 0) return 55;

  uint32_t next_code[16];
  uint32_t code = 0;
  next_code[0] = 0;
  for (unsigned len = 1; len <= 15; len++) {
    code = (code + per_length[len - 1]) << 1;
    next_code[len] = code;
  }
  next_code[0] = 0;

  // Longest code behind each first-level prefix, then the second-level offsets.
  uint8_t prefix_length[512];
  std::memset(prefix_length, 0, sizeof prefix_length);
  {
    // Works on a copy, because the filling pass below needs next_code at its starting values.
    uint32_t scan_code[16];
    std::memcpy(scan_code, next_code, sizeof scan_code);
    for (size_t s = 0; s < count; s++) {
      uint32_t len = lengths[s];
      if (len == 0) continue;
      uint32_t c = scan_code[len]++;
      if (len <= root) continue;
      uint32_t prefix = reverse_bits(c, len) & 511;
      if (len > prefix_length[prefix]) prefix_length[prefix] = (uint8_t)len;
    }
  }
  uint32_t size = 512;
  uint32_t offset[512];
  for (unsigned p = 0; p < 512; p++) {
    if (!prefix_length[p]) continue;
    offset[p] = size;
    size += 1u << (prefix_length[p] - root);
  }
  if (size > ZLIB_HUFFMAN_MAX_ENTRIES) return 55;  // cannot happen for a valid code
  t->table_size = size;

  const uint32_t invalid = (ZLIB_HUFFMAN_INVALID << 16) | 16;
  for (uint32_t i = 0; i < size; i++) t->table[i] = invalid;
  for (unsigned p = 0; p < 512; p++) {
    if (prefix_length[p]) t->table[p] = (offset[p] << 16) | prefix_length[p];
  }

  for (size_t s = 0; s < count; s++) {
    uint32_t len = lengths[s];
    if (len == 0) continue;
    uint32_t reversed = reverse_bits(next_code[len]++, len);
    uint32_t entry = ((uint32_t)s << 16) | len;
    if (len <= root) {
      // The bits above the code are free: length 3 with reversed code 3 fills 3, 11, 19 and so on,
      // 64 entries.
      for (uint32_t i = reversed; i < 512; i += 1u << len) t->table[i] = entry;
    } else {
      uint32_t prefix = reversed & 511;
      uint32_t sub_bits = prefix_length[prefix] - root;
      uint32_t* sub = t->table + offset[prefix];
      // With sub_bits 3, a 10-bit code steps by 2 and fills 4 of the 8 entries.
      for (uint32_t i = reversed >> root; i < (1u << sub_bits); i += 1u << (len - root)) sub[i] = entry;
    }
  }

  if (t->code_count <= 1) {
    // Length 16 must not remain in the first level, where a length above 9 is followed as a
    // second-level offset.
    for (uint32_t i = 0; i < size; i++) {
      if (t->table[i] == invalid) t->table[i] = (ZLIB_HUFFMAN_INVALID << 16) | (i < 512 ? 1u : root + 1);
    }
  }
  return 0;
}
