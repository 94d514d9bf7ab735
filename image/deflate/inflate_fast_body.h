// The fast decoding loop of the inflater, included by the translation units
// that compile it for the baseline and for processors with BMI2 (each gets
// its own copy of everything here).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// VL_INFLATE_FAST_BMI2: the including file compiles for BMI2.
#ifdef VL_INFLATE_FAST_BMI2
#include <immintrin.h>
#endif

#include "image/deflate/huffman_table.h"
#include "image/deflate/inflate_fast.h"

#define VL_INLINE [[gnu::always_inline]] inline

namespace {

constexpr uint32_t LITLEN_MASK = (1u << ZLIB_HUFFMAN_LITLEN_BITS) - 1;
constexpr uint32_t DISTANCE_MASK = (1u << ZLIB_HUFFMAN_DISTANCE_BITS) - 1;

// Copies N (8 or 16) bytes through a register.
template <size_t N>
VL_INLINE void copy_piece(uint8_t* dst, const uint8_t* src) {
  uint8_t v[N];
  std::memcpy(v, src, N);
  std::memcpy(dst, v, N);
}

// A match whose distance is at least N: FIRST bytes unconditionally, then
// two pieces at a time; it writes up to FIRST bytes from `dst` or 2N - 1
// past `end`.
template <size_t N, size_t FIRST>
VL_INLINE void copy_pieces(uint8_t* dst, const uint8_t* src, const uint8_t* end) {
  for (size_t k = 0; k < FIRST; k += N) copy_piece<N>(dst + k, src + k);
  dst += FIRST;
  src += FIRST;
  while (dst < end) {
    copy_piece<N>(dst, src);
    copy_piece<N>(dst + N, src + N);
    dst += 2 * N;
    src += 2 * N;
  }
}

// How a match of a distance below 8 repeats its pattern: the multiplier
// that repeats `distance` bytes over a word, the shift (in bits) that starts
// the second word 8 bytes into the pattern, and the stride of the stores.
struct small_distance_t {
  uint64_t repeat;
  uint8_t phase_bits;
  uint8_t stride;
};
constexpr small_distance_t small_distances[8] = {
    {0, 0, 16},
    {0x0101010101010101ull, 0, 16},
    {0x0001000100010001ull, 0, 16},
    {0x0001000001000001ull, 16, 15},
    {0x0000000100000001ull, 0, 16},
    {0x0000010000000001ull, 24, 15},
    {0x0001000000000001ull, 16, 12},
    {0x0100000000000001ull, 8, 14},
};

// Runs of one byte from this length on are filled by memset.
constexpr size_t RUN_MEMSET_MIN = 64;

// Copies a match of `length` bytes from `distance` back, 16 or 8 bytes at a
// time; it may write up to 32 bytes from `dst` or 31 past the match,
// whichever reaches further (`dst` has DEFLATE_DECODE_RESERVE bytes of
// room). The first pieces are copied unconditionally: most matches are
// short (measured best: 32 bytes for distances from 16, 24 below).
VL_INLINE void copy_match(uint8_t* dst, size_t distance, size_t length) {
  uint8_t* const end = dst + length;
  const uint8_t* src = dst - distance;
  if (distance >= 16) {
    copy_pieces<16, 32>(dst, src, end);
  } else if (distance >= 8) {
    copy_pieces<8, 24>(dst, src, end);
  } else if (distance == 1 && length >= RUN_MEMSET_MIN) {
    // A long run of one byte: one block fill.
    std::memset(dst, *src, length);
  } else {
    // Distances 1 to 7: the first 16 bytes of the repeated pattern, in two
    // words, stored again every whole number of periods (16, 15, 14 or 12
    // bytes on), so that nothing just written is read back.
    uint64_t p;
    std::memcpy(&p, src, 8);
    p &= ~0ull >> (64 - 8 * distance);
    const small_distance_t& k = small_distances[distance];
    const uint64_t lo = p * k.repeat;
    const uint64_t rest = lo >> k.phase_bits;
    const uint64_t hi = rest | rest << (63 - k.phase_bits) << 1;
    do {
      std::memcpy(dst, &lo, 8);
      std::memcpy(dst + 8, &hi, 8);
      dst += k.stride;
    } while (dst < end);
  }
}

// Stores the two literal bytes of an entry's value (when the entry holds
// one, the second is overwritten next).
VL_INLINE void store_literals(uint8_t* op, uint32_t lits) {
  const uint16_t two = (uint16_t)lits;
  std::memcpy(op, &two, 2);
}

// Masks of the low n bits, n = 0 to 63.
constexpr std::array<uint64_t, 64> make_low_masks() {
  std::array<uint64_t, 64> m{};
  for (unsigned n = 0; n < 64; n++) m[n] = n ? ~0ull >> (64 - n) : 0;
  return m;
}
constexpr std::array<uint64_t, 64> low_masks = make_low_masks();

// Fast steps: the input and output bounds are checked once per step. Each
// step starts with at least 56 bits buffered and the entry of its first
// symbol looked up: up to three first-level literal entries (11 bits each,
// one or two literals) and the
// look-up after them, or a length (at most 20 bits with a second level and
// extra bits) after up to two of them; a refill before the distance, where
// fewer bits remain than the distance (21 bits with a first-level code, 28
// with a second-level one) and the next look-up take, leaves enough to look
// the next entry up, and a refill after it restores the 56. Returns 0 at a bound,
// INFLATE_FAST_END after the end code, or an error number.
VL_INLINE unsigned fast_steps_body(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                                   const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base) {
  // One base register serves both tables.
  const uint32_t* const litlen = tables[0].table;
  const uint32_t* const dist = tables[1].table;
  const uint8_t* ip = s->ip;
  uint64_t window = s->window;
  uint32_t bits = s->bits;
  uint8_t* op = s->op;
  unsigned stop = 0;
  auto refill = [&] {
    uint64_t word;
    std::memcpy(&word, ip, 8);
    window |= word << (bits & 63);
    ip += 7 - ((bits >> 3) & 7);
    bits |= 56;
  };
  auto consume = [&](uint32_t entry) {
    window >>= (uint8_t)entry;
    bits -= entry;
  };
  // Base plus extra bits of a length or distance entry (no flags set).
  auto value_of = [](uint32_t entry, uint64_t before) {
#ifdef VL_INFLATE_FAST_BMI2
    const uint64_t low = _bzhi_u64(before, entry);  // the index is the entry's low byte
#else
    const uint64_t low = before & low_masks[(uint8_t)entry];
#endif
    return (size_t)(entry >> 16) + (size_t)(low >> ((entry >> 8) & 63));
  };
  refill();
  uint32_t e = litlen[window & LITLEN_MASK];
  do {
    uint64_t saved = window;
    consume(e);
    if (e & ZLIB_HUFFMAN_LITERAL) [[likely]] {
      // A literal entry holds one or two literal bytes: both are stored, and
      // the output moves past those the entry holds.
      uint32_t lits = e >> 16;
      size_t n = 1 + ((e >> 12) & 1);
      e = litlen[window & LITLEN_MASK];
      saved = window;
      consume(e);
      store_literals(op, lits);
      op += n;
      if (e & ZLIB_HUFFMAN_LITERAL) {
        lits = e >> 16;
        n = 1 + ((e >> 12) & 1);
        e = litlen[window & LITLEN_MASK];
        saved = window;
        consume(e);
        store_literals(op, lits);
        op += n;
        if (e & ZLIB_HUFFMAN_LITERAL) {
          lits = e >> 16;
          n = 1 + ((e >> 12) & 1);
          e = litlen[window & LITLEN_MASK];
          refill();
          store_literals(op, lits);
          op += n;
          continue;
        }
      }
    }
    // A consumed entry that is not a first-level literal.
    if (e & ZLIB_HUFFMAN_EXCEPTIONAL) [[unlikely]] {
      if (!(e & ZLIB_HUFFMAN_SUBTABLE)) {
        stop = (e & ZLIB_HUFFMAN_END) ? INFLATE_FAST_END : e >> 16;
        break;
      }
      e = litlen[(e >> 16) + (window & ((1u << ((e >> 8) & 15)) - 1))];
      saved = window;
      consume(e);
      if (e & ZLIB_HUFFMAN_LITERAL) {
        // Second-level literals come one at a time.
        const uint8_t lit = (uint8_t)(e >> 16);
        e = litlen[window & LITLEN_MASK];
        refill();
        *op++ = lit;
        continue;
      }
      if (e & ZLIB_HUFFMAN_EXCEPTIONAL) {
        stop = (e & ZLIB_HUFFMAN_END) ? INFLATE_FAST_END : e >> 16;
        break;
      }
    }
    {
      const size_t length = value_of(e, saved);
      // At least 14 bits remain for the look-up, which need not wait for a
      // refill; one is needed only when fewer bits than a distance and the
      // next look-up take remain: 21 for a first-level distance code with
      // its extra bits, 28 for a longer one.
      e = dist[window & DISTANCE_MASK];
      if ((bits & 63) < 21 + ZLIB_HUFFMAN_LITLEN_BITS) refill();
      if (e & ZLIB_HUFFMAN_EXCEPTIONAL) [[unlikely]] {
        if (e & ZLIB_HUFFMAN_SUBTABLE) {
          if ((bits & 63) < 28 + ZLIB_HUFFMAN_LITLEN_BITS) refill();
          consume(e);
          e = dist[(e >> 16) + (window & ((1u << ((e >> 8) & 15)) - 1))];
        }
        if (e & ZLIB_HUFFMAN_INVALID) {
          stop = e >> 16;
          break;
        }
      }
      saved = window;
      consume(e);
      const size_t distance = value_of(e, saved);
      if (distance > (size_t)(op - base)) {
        stop = 52;
        break;
      }
      e = litlen[window & LITLEN_MASK];
      refill();
      copy_match(op, distance, length);
      op += length;
    }
  } while (ip < ip_end && op <= fast_end);
  s->ip = ip;
  s->window = window;
  s->bits = bits;
  s->op = op;
  return stop;
}

}  // namespace
