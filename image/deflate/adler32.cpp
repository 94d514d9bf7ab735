#include "image/deflate/adler32.h"

#include <cstring>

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

// The plain form, for what remains after the blocks; copies the bytes to
// `copy` unless it is null.
inline void adler_bytes(uint64_t* a, uint64_t* b, const uint8_t* data, size_t n, uint8_t* copy) {
  uint64_t s1 = *a, s2 = *b;
  for (size_t i = 0; i < n; i++) {
    s1 += data[i];
    s2 += s1;
  }
  if (copy && n) std::memcpy(copy, data, n);
  *a = s1;
  *b = s2;
}

#ifdef VL_ADLER_X86

inline uint32_t sum_lanes(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
  return (uint32_t)_mm_cvtsi128_si32(v);
}

// Blocks of 16 bytes with SSE2 (every x86-64 processor has it). Each form's
// block loop also stores the bytes it reads to `copy` when COPY is set.
template <bool COPY>
size_t adler_blocks_sse2(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t blocks) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_lo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_hi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sum = zero, sum_before = zero, weighted = zero;
  for (size_t k = 0; k < blocks; k++, data += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    if constexpr (COPY) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + k * 16), bytes);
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
template <bool COPY>
__attribute__((target("avx2"))) size_t adler_blocks_avx2(uint64_t* a, uint64_t* b, const uint8_t* data,
                                                         uint8_t* copy, size_t blocks) {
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
    if constexpr (COPY) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy), first);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(copy + 32), second);
      copy += 64;
    }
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

// Through memory: the intrinsics that split a 512-bit vector draw false
// warnings from GCC 12.
__attribute__((target("avx512f"))) inline uint32_t sum_lanes512(__m512i v) {
  uint32_t lanes[16];
  _mm512_storeu_si512(lanes, v);
  uint32_t total = 0;
  for (uint32_t lane : lanes) total += lane;
  return total;
}

// Pairs of 64-byte blocks with AVX-512 VNNI: one multiply-add of the bytes
// by the weights 64 to 1 per block, into two sums that alternate so that
// each waits for the one before its last.
template <bool COPY>
__attribute__((target("avx512f,avx512bw,avx512vnni"))) size_t adler_pairs_vnni(uint64_t* a, uint64_t* b,
                                                                                 const uint8_t* data, uint8_t* copy,
                                                                                 size_t pairs) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i weights = _mm512_set_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                          41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                                          60, 61, 62, 63, 64);
  __m512i sum = zero, sum_before = zero, weighted0 = zero, weighted1 = zero;
  for (const uint8_t* end = data + pairs * 128; data < end; data += 128) {
    const __m512i first = _mm512_loadu_si512(data);
    const __m512i second = _mm512_loadu_si512(data + 64);
    if constexpr (COPY) {
      _mm512_storeu_si512(copy, first);
      _mm512_storeu_si512(copy + 64, second);
      copy += 128;
    }
    const __m512i first_sum = _mm512_sad_epu8(first, zero);
    // Before the first block the sum so far, before the second that plus the first's.
    sum_before = _mm512_add_epi32(sum_before, _mm512_add_epi32(_mm512_add_epi32(sum, sum), first_sum));
    sum = _mm512_add_epi32(sum, _mm512_add_epi32(first_sum, _mm512_sad_epu8(second, zero)));
    weighted0 = _mm512_dpbusd_epi32(weighted0, first, weights);
    weighted1 = _mm512_dpbusd_epi32(weighted1, second, weights);
  }
  const uint64_t total = sum_lanes512(sum), before = sum_lanes512(sum_before);
  const uint64_t w = sum_lanes512(_mm512_add_epi32(weighted0, weighted1));
  *b += 128 * pairs * *a + 64 * before + w;
  *a += total;
  return pairs * 128;
}

// Each form takes as many whole blocks as it can, the widest first, and
// copies them to `copy` (when COPY is set).
template <bool COPY>
size_t form_sse2(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n) {
  return adler_blocks_sse2<COPY>(a, b, data, copy, n / 16);
}

template <bool COPY>
size_t form_avx2(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n) {
  const size_t done = adler_blocks_avx2<COPY>(a, b, data, copy, n / 64);
  return done + form_sse2<COPY>(a, b, data + done, COPY ? copy + done : copy, n - done);
}

template <bool COPY>
size_t form_vnni(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n) {
  const size_t done = adler_pairs_vnni<COPY>(a, b, data, copy, n / 128);
  return done + form_avx2<COPY>(a, b, data + done, COPY ? copy + done : copy, n - done);
}

using adler_blocks_t = size_t (*)(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n);

struct adler_form_t {
  const char* name;
  adler_blocks_t blocks;       // copy is ignored
  adler_blocks_t copy_blocks;  // the blocks copied to copy
  bool supported;
};

const adler_form_t forms[] = {
    {"avx512-vnni", form_vnni<false>, form_vnni<true>,
     __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vnni")},
    {"avx2", form_avx2<false>, form_avx2<true>, __builtin_cpu_supports("avx2") != 0},
    {"sse2", form_sse2<false>, form_sse2<true>, true},
};

#else

// Sixteen independent lanes in plain code.
size_t form_plain(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n) {
  const size_t blocks = n / 16;
  if (copy && blocks) std::memcpy(copy, data, blocks * 16);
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

using adler_blocks_t = size_t (*)(uint64_t* a, uint64_t* b, const uint8_t* data, uint8_t* copy, size_t n);

struct adler_form_t {
  const char* name;
  adler_blocks_t blocks;
  adler_blocks_t copy_blocks;
  bool supported;
};

const adler_form_t forms[] = {{"plain", form_plain, form_plain, true}};

#endif

constexpr unsigned FORM_COUNT = sizeof forms / sizeof forms[0];

// The forms this processor runs, widest first.
struct supported_forms_t {
  const adler_form_t* list[FORM_COUNT];
  unsigned count;
};

const supported_forms_t& supported_forms() {
  static const supported_forms_t f = [] {
    supported_forms_t s{};
    for (const adler_form_t& form : forms) {
      if (form.supported) s.list[s.count++] = &form;
    }
    return s;
  }();
  return f;
}

// Copies the data to `copy` on the way unless it is null.
uint32_t update_with(const adler_form_t* form, uint32_t adler, const uint8_t* data, size_t length, uint8_t* copy) {
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  const adler_blocks_t blocks = copy ? form->copy_blocks : form->blocks;
  while (length > 0) {
    const size_t run = length < ADLER_RUN ? length : ADLER_RUN;
    const size_t done = blocks(&a, &b, data, copy, run);
    adler_bytes(&a, &b, data + done, run - done, copy ? copy + done : nullptr);
    data += run;
    if (copy) copy += run;
    length -= run;
    a %= ADLER_MOD;
    b %= ADLER_MOD;
  }
  return (uint32_t)((b << 16) | a);
}

}  // namespace

uint32_t adler32_compute(const uint8_t* data, size_t length) { return adler32_update(1, data, length); }

uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length) {
  return update_with(supported_forms().list[0], adler, data, length, nullptr);
}

uint32_t adler32_copy(uint32_t adler, uint8_t* dst, const uint8_t* src, size_t length) {
  return update_with(supported_forms().list[0], adler, src, length, dst);
}

unsigned adler32_form_count() { return supported_forms().count; }

const char* adler32_form_name(unsigned form) {
  return form < supported_forms().count ? supported_forms().list[form]->name : nullptr;
}

uint32_t adler32_update_form(unsigned form, uint32_t adler, const uint8_t* data, size_t length) {
  const supported_forms_t& f = supported_forms();
  return update_with(f.list[form < f.count ? form : 0], adler, data, length, nullptr);
}

uint32_t adler32_copy_form(unsigned form, uint32_t adler, uint8_t* dst, const uint8_t* src, size_t length) {
  const supported_forms_t& f = supported_forms();
  return update_with(f.list[form < f.count ? form : 0], adler, src, length, dst);
}
