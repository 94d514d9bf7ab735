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

#include "render/deflate/huffman_table.h"
#include "render/deflate/inflate_fast.h"

#define VL_INLINE [[gnu::always_inline]] inline

namespace {

constexpr uint32_t LITLEN_MASK = (1u << ZLIB_HUFFMAN_LITLEN_BITS) - 1;
constexpr uint32_t DISTANCE_MASK = (1u << ZLIB_HUFFMAN_DISTANCE_BITS) - 1;

VL_INLINE void copy8(uint8_t* dst, const uint8_t* src) {
  uint64_t v;
  std::memcpy(&v, src, 8);
  std::memcpy(dst, &v, 8);
}

// Copies a match of `length` bytes from `distance` back, a word at a time;
// it may write up to 40 bytes from `dst` or 15 past the match, whichever
// reaches further (`dst` has DEFLATE_DECODE_RESERVE bytes of room). The first words
// are copied unconditionally: most matches are short.
VL_INLINE void copy_match(uint8_t* dst, size_t distance, size_t length) {
  uint8_t* const end = dst + length;
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    copy8(dst, src);
    copy8(dst + 8, src + 8);
    copy8(dst + 16, src + 16);
    copy8(dst + 24, src + 24);
    copy8(dst + 32, src + 32);
    dst += 40;
    src += 40;
    while (dst < end) {
      copy8(dst, src);
      copy8(dst + 8, src + 8);
      dst += 16;
      src += 16;
    }
  } else if (distance == 1) {
    const uint64_t v = src[0] * 0x0101010101010101ull;
    std::memcpy(dst, &v, 8);
    std::memcpy(dst + 8, &v, 8);
    std::memcpy(dst + 16, &v, 8);
    std::memcpy(dst + 24, &v, 8);
    dst += 32;
    while (dst < end) {
      std::memcpy(dst, &v, 8);
      dst += 8;
    }
  } else {
    // Distances 2 to 7: the pattern repeated over 16 bytes in a register;
    // each word is a window of it, so nothing just written is read back.
    uint64_t p;
    std::memcpy(&p, src, 8);
    p &= (1ull << (8 * distance)) - 1;
    unsigned __int128 pattern = p;
    pattern |= pattern << (8 * distance);
    pattern |= pattern << (16 * distance);
    if (distance < 4) pattern |= pattern << (32 * distance);
    if ((distance & 3) == 0 || distance == 2) {  // 2 and 4: every word is the same
      const uint64_t v = (uint64_t)pattern;
      do {
        std::memcpy(dst, &v, 8);
        std::memcpy(dst + 8, &v, 8);
        dst += 16;
      } while (dst < end);
      return;
    }
    // 3, 5, 6, 7: each word starts 8 mod distance further into the pattern;
    // the words repeat after `distance` of them, which long matches take
    // from a table.
    static const uint8_t step[8] = {0, 0, 0, 2, 0, 3, 2, 1};
    const unsigned r = step[distance];
    unsigned m = 0;
    if (length > 64) {
      uint64_t words[7];
      for (unsigned k = 0; k < distance; k++) {
        words[k] = (uint64_t)(pattern >> (8 * m));
        m += r;
        if (m >= distance) m -= (unsigned)distance;
      }
      unsigned k = 0;
      do {
        std::memcpy(dst, &words[k], 8);
        dst += 8;
        if (++k == distance) k = 0;
      } while (dst < end);
      return;
    }
    do {
      const uint64_t v = (uint64_t)(pattern >> (8 * m));
      std::memcpy(dst, &v, 8);
      dst += 8;
      m += r;
      if (m >= distance) m -= (unsigned)distance;
    } while (dst < end);
  }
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
// symbol looked up: up to three first-level literals (11 bits each) and the
// look-up after them, or a length (at most 20 bits with a second level and
// extra bits) after up to two of them; a refill before the distance (at most
// 28 bits), where fewer than 39 bits remain, leaves enough to look the next
// entry up, and a refill after it restores the 56. Returns 0 at a bound,
// INFLATE_FAST_END after the end code, or an error number.
VL_INLINE unsigned fast_steps_body(inflate_fast_state_t* s, const uint32_t* litlen, const uint32_t* dist,
                                   const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base) {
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
    if (e & ZLIB_HUFFMAN_LITERAL) {
      uint8_t lit = (uint8_t)(e >> 16);
      e = litlen[window & LITLEN_MASK];
      saved = window;
      consume(e);
      *op++ = lit;
      if (e & ZLIB_HUFFMAN_LITERAL) {
        lit = (uint8_t)(e >> 16);
        e = litlen[window & LITLEN_MASK];
        saved = window;
        consume(e);
        *op++ = lit;
        if (e & ZLIB_HUFFMAN_LITERAL) {
          lit = (uint8_t)(e >> 16);
          e = litlen[window & LITLEN_MASK];
          refill();
          *op++ = lit;
          continue;
        }
      }
    }
    // A consumed entry that is not a first-level literal.
    if (e & ZLIB_HUFFMAN_EXCEPTIONAL) {
      if (!(e & ZLIB_HUFFMAN_SUBTABLE)) {
        stop = (e & ZLIB_HUFFMAN_END) ? INFLATE_FAST_END : e >> 16;
        break;
      }
      e = litlen[(e >> 16) + (window & ((1u << ((e >> 8) & 15)) - 1))];
      saved = window;
      consume(e);
      if (e & ZLIB_HUFFMAN_LITERAL) {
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
      // next look-up take remain.
      e = dist[window & DISTANCE_MASK];
      if ((bits & 63) < 28 + ZLIB_HUFFMAN_LITLEN_BITS) refill();
      if (e & ZLIB_HUFFMAN_EXCEPTIONAL) {
        if (e & ZLIB_HUFFMAN_SUBTABLE) {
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
