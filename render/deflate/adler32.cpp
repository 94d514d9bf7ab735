#include "render/deflate/adler32.h"

// The sums are taken in blocks of 16 or 64 bytes. For k blocks of n bytes:
//   a += all bytes
//   b += n k a0 + n (sum of the a-increments before each block)
//        + sum over each block of (n - j) byte[j]
// The vector forms are written with intrinsics so that they stay vector code
// whatever the compiler's optimisation level; AVX2 is chosen at run time.

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VL_ADLER_X86 1
#include <immintrin.h>
#endif

namespace {

// The sums are reduced after every run of this many bytes: at most the 5552
// of zlib's reduction, and a whole number of vector blocks.
constexpr size_t ADLER_RUN = 5504;
constexpr uint32_t ADLER_MOD = 65521;

// The plain form, for what remains after the blocks.
inline void adler_bytes(uint64_t* a, uint64_t* b, const uint8_t* data, size_t n) {
  uint64_t s1 = *a, s2 = *b;
  for (size_t i = 0; i < n; i++) {
    s1 += data[i];
    s2 += s1;
  }
  *a = s1;
  *b = s2;
}

#ifdef VL_ADLER_X86

inline uint32_t sum_lanes(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return (uint32_t)_mm_cvtsi128_si32(v);
}

// Blocks of 16 bytes with SSE2 (every x86-64 processor has it).
size_t adler_blocks_sse2(uint64_t* a, uint64_t* b, const uint8_t* data, size_t blocks) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_lo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_hi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sum = zero, sum_before = zero, weighted = zero;
  for (size_t k = 0; k < blocks; k++, data += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    sum_before = _mm_add_epi32(sum_before, sum);
    sum = _mm_add_epi32(sum, _mm_sad_epu8(bytes, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_lo));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_hi));
  }
  const uint64_t total = sum_lanes(sum), before = sum_lanes(sum_before), w = sum_lanes(weighted);
  *b += 16 * blocks * *a + 16 * before + w;
  *a += total;
  return blocks * 16;
}

__attribute__((target("avx2"))) inline uint32_t sum_lanes256(__m256i v) {
  return sum_lanes(_mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

// Blocks of 64 bytes with AVX2: two vectors per block, weighted 64 to 33
// and 32 to 1, with one running sum for both.
__attribute__((target("avx2"))) size_t adler_blocks_avx2(uint64_t* a, uint64_t* b, const uint8_t* data,
                                                         size_t blocks) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights_hi = _mm256_setr_epi8(64, 63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48,
                                              47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33);
  const __m256i weights_lo = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                                              15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i sum = zero, sum_before = zero, weighted = zero;
  for (const uint8_t* end = data + blocks * 64; data < end; data += 64) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    sum_before = _mm256_add_epi32(sum_before, sum);
    sum = _mm256_add_epi32(sum, _mm256_add_epi32(_mm256_sad_epu8(first, zero), _mm256_sad_epu8(second, zero)));
    const __m256i w1 = _mm256_madd_epi16(_mm256_maddubs_epi16(first, weights_hi), ones);
    const __m256i w2 = _mm256_madd_epi16(_mm256_maddubs_epi16(second, weights_lo), ones);
    weighted = _mm256_add_epi32(weighted, _mm256_add_epi32(w1, w2));
  }
  const uint64_t total = sum_lanes256(sum), before = sum_lanes256(sum_before), w = sum_lanes256(weighted);
  *b += 64 * blocks * *a + 64 * before + w;
  *a += total;
  return blocks * 64;
}

const bool have_avx2 = __builtin_cpu_supports("avx2");

inline size_t adler_blocks(uint64_t* a, uint64_t* b, const uint8_t* data, size_t n) {
  const size_t done = have_avx2 ? adler_blocks_avx2(a, b, data, n / 64) : 0;
  return done + adler_blocks_sse2(a, b, data + done, (n - done) / 16);
}

#else

// Sixteen independent lanes in plain code.
size_t adler_blocks(uint64_t* a, uint64_t* b, const uint8_t* data, size_t n) {
  const size_t blocks = n / 16;
  uint32_t column[16] = {0}, before[16] = {0};
  for (size_t k = 0; k < blocks; k++, data += 16) {
    for (size_t j = 0; j < 16; j++) {
      before[j] += column[j];
      column[j] += data[j];
    }
  }
  uint64_t total = 0, earlier = 0, weighted = 0;
  for (size_t j = 0; j < 16; j++) {
    total += column[j];
    earlier += before[j];
    weighted += (16 - j) * (uint64_t)column[j];
  }
  *b += 16 * blocks * *a + 16 * earlier + weighted;
  *a += total;
  return blocks * 16;
}

#endif

}  // namespace

uint32_t adler32_compute(const uint8_t* data, size_t length) { return adler32_update(1, data, length); }

uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length) {
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  while (length > 0) {
    const size_t run = length < ADLER_RUN ? length : ADLER_RUN;
    const size_t done = adler_blocks(&a, &b, data, run);
    adler_bytes(&a, &b, data + done, run - done);
    data += run;
    length -= run;
    a %= ADLER_MOD;
    b %= ADLER_MOD;
  }
  return (uint32_t)((b << 16) | a);
}
