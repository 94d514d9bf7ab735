// CRC-32 by carry-less multiplication: the data are folded 128 bits at a
// time into accumulators (a block's two halves multiplied by x^(D+32) and
// x^(D-32) mod P, bit-reflected, move it D bits on), the accumulators into
// one, that one to 64 and 32 bits, and a Barrett reduction gives the
// register. Compiled for PCLMULQDQ and SSE4.1 only in this file; the build
// flags elsewhere stay at the baseline.
#include "image/png/png_crc_internal.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

#define VL_CRC_CLMUL __attribute__((target("pclmul,sse4.1")))

namespace {

// Reflected x^(D+32) mod P and x^(D-32) mod P for the fold distances D of
// 1024, 512 and 128 bits; x^64 mod P; P and floor(x^64 / P) for Barrett.
constexpr uint64_t FOLD_1024_LO = 0x1e88ef372, FOLD_1024_HI = 0x14a7fe880;
constexpr uint64_t FOLD_512_LO = 0x154442bd4, FOLD_512_HI = 0x1c6e41596;
constexpr uint64_t FOLD_128_LO = 0x1751997d0, FOLD_128_HI = 0x0ccaa009e;
constexpr uint64_t FOLD_64 = 0x163cd6124;
constexpr uint64_t POLY = 0x1db710641, POLY_QUOTIENT = 0x1f7011641;

VL_CRC_CLMUL inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The accumulator moved on by the distance of k (low half: lo, high: hi)
// and added to `onto`.
VL_CRC_CLMUL inline __m128i fold(__m128i acc, __m128i k, __m128i onto) {
  const __m128i lo = _mm_clmulepi64_si128(acc, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(acc, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), onto);
}

VL_CRC_CLMUL inline __m128i pair(uint64_t lo, uint64_t hi) { return _mm_set_epi64x((int64_t)hi, (int64_t)lo); }

// With 256-bit carry-less multiplies, the eight accumulators' main loop
// runs as four pairs of them, two 16-byte lanes a multiply.
#define VL_CRC_WIDE __attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1")))

VL_CRC_WIDE inline __m256i fold_wide(__m256i acc, __m256i k, const uint8_t* p) {
  const __m256i lo = _mm256_clmulepi64_epi128(acc, k, 0x00);
  const __m256i hi = _mm256_clmulepi64_epi128(acc, k, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(lo, hi), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// The 1024-bit folds of the main loop over the eight accumulators `x`
// while 8 blocks remain; returns the blocks left.
VL_CRC_WIDE size_t fold_1024_wide(__m128i* x, const uint8_t** pp, size_t blocks) {
  const uint8_t* p = *pp;
  __m256i a0 = _mm256_set_m128i(x[1], x[0]), a1 = _mm256_set_m128i(x[3], x[2]);
  __m256i a2 = _mm256_set_m128i(x[5], x[4]), a3 = _mm256_set_m128i(x[7], x[6]);
  const __m256i k = _mm256_set_epi64x((int64_t)FOLD_1024_HI, (int64_t)FOLD_1024_LO, (int64_t)FOLD_1024_HI,
                                      (int64_t)FOLD_1024_LO);
  for (; blocks >= 8; blocks -= 8, p += 128) {
    a0 = fold_wide(a0, k, p);
    a1 = fold_wide(a1, k, p + 32);
    a2 = fold_wide(a2, k, p + 64);
    a3 = fold_wide(a3, k, p + 96);
  }
  x[0] = _mm256_castsi256_si128(a0);
  x[1] = _mm256_extracti128_si256(a0, 1);
  x[2] = _mm256_castsi256_si128(a1);
  x[3] = _mm256_extracti128_si256(a1, 1);
  x[4] = _mm256_castsi256_si128(a2);
  x[5] = _mm256_extracti128_si256(a2, 1);
  x[6] = _mm256_castsi256_si128(a3);
  x[7] = _mm256_extracti128_si256(a3, 1);
  *pp = p;
  return blocks;
}

// The register of a 128-bit remainder.
VL_CRC_CLMUL inline uint32_t reduce(__m128i a) {
  const __m128i k128 = pair(FOLD_128_LO, FOLD_128_HI);
  // 128 bits to 64: the low half moved on by 64 bits onto the high half.
  const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
  a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, k128, 0x10));
  // 64 bits to 32 plus the 32 to reduce.
  const __m128i k64 = _mm_set_epi64x(0, (int64_t)FOLD_64);
  a = _mm_xor_si128(_mm_srli_si128(a, 4), _mm_clmulepi64_si128(_mm_and_si128(a, low32), k64, 0x00));
  // Barrett reduction.
  const __m128i poly = pair(POLY, POLY_QUOTIENT);
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(a, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return (uint32_t)_mm_extract_epi32(_mm_xor_si128(a, t), 1);
}

// The register after `blocks` (at least 4) blocks of 16 bytes. The
// accumulators are named one by one so that they stay in registers.
VL_CRC_CLMUL uint32_t fold_blocks(uint32_t crc, const uint8_t* p, size_t blocks, bool wide) {
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128((int)crc)), x1 = load(p + 16), x2 = load(p + 32),
          x3 = load(p + 48);
  p += 64;
  blocks -= 4;
  const __m128i k512 = pair(FOLD_512_LO, FOLD_512_HI);
  if (blocks >= 12) {
    // Eight accumulators while 128 bytes remain, then folded onto four.
    __m128i x4 = load(p), x5 = load(p + 16), x6 = load(p + 32), x7 = load(p + 48);
    p += 64;
    blocks -= 4;
    const __m128i k1024 = pair(FOLD_1024_LO, FOLD_1024_HI);
    if (wide) {
      __m128i x[8] = {x0, x1, x2, x3, x4, x5, x6, x7};
      blocks = fold_1024_wide(x, &p, blocks);
      x0 = x[0], x1 = x[1], x2 = x[2], x3 = x[3], x4 = x[4], x5 = x[5], x6 = x[6], x7 = x[7];
    }
    for (; blocks >= 8; blocks -= 8, p += 128) {
      x0 = fold(x0, k1024, load(p));
      x1 = fold(x1, k1024, load(p + 16));
      x2 = fold(x2, k1024, load(p + 32));
      x3 = fold(x3, k1024, load(p + 48));
      x4 = fold(x4, k1024, load(p + 64));
      x5 = fold(x5, k1024, load(p + 80));
      x6 = fold(x6, k1024, load(p + 96));
      x7 = fold(x7, k1024, load(p + 112));
    }
    x0 = fold(x0, k512, x4);
    x1 = fold(x1, k512, x5);
    x2 = fold(x2, k512, x6);
    x3 = fold(x3, k512, x7);
  }
  for (; blocks >= 4; blocks -= 4, p += 64) {
    x0 = fold(x0, k512, load(p));
    x1 = fold(x1, k512, load(p + 16));
    x2 = fold(x2, k512, load(p + 32));
    x3 = fold(x3, k512, load(p + 48));
  }
  const __m128i k128 = pair(FOLD_128_LO, FOLD_128_HI);
  __m128i a = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
  for (; blocks > 0; blocks--, p += 16) a = fold(a, k128, load(p));

  return reduce(a);
}

// Byte shuffles for a block's last r bytes: loaded from r they move the first
// r bytes of a value to its top (zeros below), from 16 + r they move its
// bytes down by r (zeros on top, where the blend takes the new bytes).
alignas(16) constexpr uint8_t SHIFT_MASKS[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

// Up to four odd bytes in front go through the tables (a PNG chunk's type and
// a 13-byte header make 17); more are taken as the tail of a last block that
// overlaps the one before it.
constexpr size_t SHORT_HEAD_MAX = 4;

}  // namespace

// One accumulator folded 128 bits at a time.
VL_CRC_CLMUL uint32_t png_crc32_clmul_short(uint32_t crc, const uint8_t* p, size_t length) {
  const uint8_t* end = p + length;
  const size_t odd = length & 15;
  if (odd <= SHORT_HEAD_MAX) {
    for (const uint8_t* head_end = p + odd; p != head_end; p++) crc = png_crc32_byte(crc, *p);
    length -= odd;
  }
  const __m128i k128 = pair(FOLD_128_LO, FOLD_128_HI);
  __m128i a = _mm_xor_si128(load(p), _mm_cvtsi32_si128((int)crc));
  for (p += 16, length -= 16; length >= 16; p += 16, length -= 16) a = fold(a, k128, load(p));
  if (length != 0) {
    // The accumulator and the last `length` bytes: its first bytes moved on
    // by a block, the rest with the new bytes as the block after it.
    const __m128i down = load(SHIFT_MASKS + 16 + length), top = load(SHIFT_MASKS + length);
    const __m128i last = _mm_blendv_epi8(_mm_shuffle_epi8(a, down), load(end - 16), down);
    a = fold(_mm_shuffle_epi8(a, top), k128, last);
  }
  return reduce(a);
}

bool png_crc32_clmul_supported() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

namespace {

uint32_t clmul_update(uint32_t crc, const uint8_t* data, size_t length, bool wide) {
  if (length < 16) return png_crc32_table_update(crc, data, length);
  if (length < 64) return png_crc32_clmul_short(crc, data, length);
  const size_t blocks = length / 16;
  crc = fold_blocks(crc, data, blocks, wide);
  return png_crc32_table_update(crc, data + blocks * 16, length - blocks * 16);
}

}  // namespace

bool png_crc32_wide_supported() {
  static const bool supported = png_crc32_clmul_supported() && __builtin_cpu_supports("vpclmulqdq") &&
                                __builtin_cpu_supports("avx2");
  return supported;
}

uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length) {
  return clmul_update(crc, data, length, false);
}

uint32_t png_crc32_wide_update(uint32_t crc, const uint8_t* data, size_t length) {
  return clmul_update(crc, data, length, true);
}

#else

bool png_crc32_clmul_supported() { return false; }
uint32_t png_crc32_clmul_short(uint32_t crc, const uint8_t* data, size_t length) {
  return png_crc32_table_update(crc, data, length);
}
bool png_crc32_wide_supported() { return false; }

// Never chosen: no such processor.
uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length) {
  return png_crc32_table_update(crc, data, length);
}
uint32_t png_crc32_wide_update(uint32_t crc, const uint8_t* data, size_t length) {
  return png_crc32_table_update(crc, data, length);
}

#endif
