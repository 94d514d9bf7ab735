#include "image/deflate/huffman_table.h"

#include <array>
#include <cstring>

namespace {

constexpr unsigned REVERSE_BITS = 11;

// The 11-bit reversal of every 11-bit value; a shorter code of length n is
// reversed as reverse11[code << (11 - n)].
constexpr std::array<uint16_t, 1u << REVERSE_BITS> make_reverse() {
  std::array<uint16_t, 1u << REVERSE_BITS> r{};
  for (unsigned v = 0; v < (1u << REVERSE_BITS); v++) {
    unsigned x = 0;
    for (unsigned b = 0; b < REVERSE_BITS; b++) x |= ((v >> b) & 1) << (REVERSE_BITS - 1 - b);
    r[v] = (uint16_t)x;
  }
  return r;
}
constexpr std::array<uint16_t, 1u << REVERSE_BITS> reverse11 = make_reverse();

inline uint32_t reversed(uint32_t code, unsigned length) { return reverse11[code << (REVERSE_BITS - length)]; }

}  // namespace

unsigned zlib_huffman_build(zlib_huffman_t* t, const uint32_t* lengths, size_t count, unsigned max_length,
                            unsigned root, const uint32_t* payload) {
  const uint32_t root_size = 1u << root;
  if (count > 288) return 55;  // no alphabet is this large
  // Codes per length; index 0 counts the unused symbols. No branch on the
  // lengths: the longest is checked after the loop.
  uint32_t per_length[16] = {0};
  uint32_t longest = 0;
  for (size_t s = 0; s < count; s++) {
    const uint32_t len = lengths[s];
    longest = len > longest ? len : longest;
    per_length[len & 15]++;
  }
  if (longest > max_length || longest > 15) return 55;
  t->code_count = (uint32_t)count - per_length[0];
  t->max_length = longest;

  // Kraft sum: over-subscribed always fails, incomplete only with two codes or more.
  int64_t left = 1;
  for (unsigned len = 1; len <= 15; len++) {
    left = left * 2 - per_length[len];
    if (left < 0) return 55;
  }
  if (t->code_count >= 2 && left > 0) return 55;

  // The symbols in canonical order (by length, then by symbol; the unused
  // ones first, before start[1]) and the first code of each length.
  uint16_t sorted[288];
  uint32_t start[17];
  uint32_t next_code[16];
  start[1] = per_length[0];
  next_code[0] = 0;
  uint32_t code = 0;
  for (unsigned len = 1; len <= 15; len++) {
    start[len + 1] = start[len] + per_length[len];
    code = (code + (len > 1 ? per_length[len - 1] : 0)) << 1;
    next_code[len] = code;
  }
  {
    uint32_t fill[16];
    fill[0] = 0;
    for (unsigned len = 1; len <= 15; len++) fill[len] = start[len];
    for (size_t s = 0; s < count; s++) sorted[fill[lengths[s]]++] = (uint16_t)s;
  }

  const uint32_t unreached = zlib_huffman_invalid(16);
  const bool sparse = t->code_count <= 1;  // entries may stay unreached

  // Codes of at most `root` bits: the codes of each length are placed in a
  // table of 2^length entries, which is then doubled for the next length (a
  // shorter code's entries repeat in every half; no longer code lands on them).
  const uint32_t short_end = start[root + 1];
  t->table[0] = t->table[1] = unreached;
  t->short_literal_count = 0;
  uint32_t filled = 2, placed = start[1];
  for (unsigned len = 1; len <= root; len++) {
    if (len > 1) {
      std::memcpy(t->table + filled, t->table, filled * sizeof(uint32_t));
      filled *= 2;
    }
    for (const uint32_t end = start[len + 1]; placed < end; placed++) {
      const uint32_t sym = sorted[placed];
      const uint32_t at = reversed(next_code[len]++, len);
      t->table[at] = payload[sym] + len + (len << 8);
      if ((payload[sym] & ZLIB_HUFFMAN_LITERAL) && len < root && t->short_literal_count < 256)
        t->short_literals[t->short_literal_count++] = (uint16_t)(at | len << 12);
    }
  }
  // Longer codes, in canonical order: those sharing a first-level prefix follow one
  // another, the longest last, so each group's table is sized by its last code.
  uint32_t size = root_size;
  const uint32_t long_end = start[16];
  uint32_t k = short_end;
  while (k < long_end) {
    const uint32_t first_len = lengths[sorted[k]];
    const uint32_t prefix = next_code[first_len] >> (first_len - root);
    // Find the group's end and its longest code.
    uint32_t group_max = first_len, j = k;
    {
      uint32_t scan_code[16];
      for (unsigned len = root + 1; len <= 15; len++) scan_code[len] = next_code[len];
      while (j < long_end) {
        const uint32_t len = lengths[sorted[j]];
        if ((scan_code[len] >> (len - root)) != prefix) break;
        scan_code[len]++;
        group_max = len;
        j++;
      }
    }
    const uint32_t sub_bits = group_max - root;
    const uint32_t offset = size;
    size += 1u << sub_bits;
    if (size > ZLIB_HUFFMAN_MAX_ENTRIES) return 55;  // cannot happen for a valid code
    t->table[reversed(prefix, root)] = ZLIB_HUFFMAN_SUBTABLE | offset << 16 | sub_bits << 8 | root;
    uint32_t* sub = t->table + offset;
    if (sparse) {
      for (uint32_t i = 0; i < (1u << sub_bits); i++) sub[i] = unreached;
    }
    for (; k < j; k++) {
      const uint32_t s = sorted[k], len = lengths[s], rest = len - root;
      const uint32_t c = next_code[len]++;
      const uint32_t entry = payload[s] + rest + (rest << 8);
      for (uint32_t i = reversed(c & ((1u << rest) - 1), rest); i < (1u << sub_bits); i += 1u << rest) sub[i] = entry;
    }
  }
  t->table_size = size;
  return 0;
}

void zlib_huffman_pair_literals(zlib_huffman_t* t) {
  constexpr uint32_t root = ZLIB_HUFFMAN_LITLEN_BITS;
  uint32_t* const table = t->table;
  // Each entry of a short literal, at = code + j << length, is followed in
  // its index by the next code's first bits, j, whose entry table[j] tells
  // the literal there by its first literal and that literal's code length
  // (bits 8-11), paired or not.
  for (uint32_t k = 0; k < t->short_literal_count; k++) {
    const uint32_t code = t->short_literals[k] & 0x7FF, len1 = t->short_literals[k] >> 12;
    const uint32_t first = table[code];
    const uint32_t base = (first & 0x00FF0F00u) | ZLIB_HUFFMAN_LITERAL | ZLIB_HUFFMAN_PAIR;
    const uint32_t room = root - len1;
    for (uint32_t j = 0; j < (1u << room); j++) {
      const uint32_t second = table[j];
      const uint32_t len2 = (second >> 8) & 15;
      if (!(second & ZLIB_HUFFMAN_LITERAL) || len2 > room) continue;
      table[code | j << len1] = base | (second & 0x00FF0000u) << 8 | (len1 + len2);
    }
  }
}
