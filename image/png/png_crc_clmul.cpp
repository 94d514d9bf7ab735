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

// The register after `blocks` (at least 4) blocks of 16 bytes. The
// accumulators are named one by one so that they stay in registers.
VL_CRC_CLMUL uint32_t fold_blocks(uint32_t crc, const uint8_t* p, size_t blocks) {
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

}  // namespace

bool png_crc32_clmul_supported() {
  static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return supported;
}

uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length) {
  if (length >= 64) {
    const size_t blocks = length / 16;
    crc = fold_blocks(crc, data, blocks);
    data += blocks * 16;
    length -= blocks * 16;
  }
  return png_crc32_table_update(crc, data, length);
}

#else

bool png_crc32_clmul_supported() { return false; }

uint32_t png_crc32_clmul_update(uint32_t crc, const uint8_t* data, size_t length) {
  return png_crc32_table_update(crc, data, length);  // never chosen: no such processor
}

#endif
