// Eight-lane (AVX) forms of the six-tap passes: two pixels of four f32
// samples per register. Used only when the processor has AVX; the x86-64
// baseline (SSE2) forms stay the default everywhere else.
#include "render/scale/scaled_image_taps.h"

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>

// Shared by both passes and tested before either AVX function is entered; executing those
// instructions on a processor without AVX would stop the program.
static bool wide_on = __builtin_cpu_supports("avx");

bool scaled_wide_enable(bool on) {
  // Asking for the wide forms does not override the processor test, so without AVX the result
  // stays false.
  wide_on = on && __builtin_cpu_supports("avx");
  return wide_on;
}

// Two samples that need not be neighbours in memory, as one register.
__attribute__((target("avx"))) static inline __m256 pair_of(const sample4_t* lo, const sample4_t* hi) {
  // The first sample fills the lower half and the second the upper half, the same order in which
  // hweight stores the two columns of a pair.
  return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(lo))),
                              _mm_loadu_ps(reinterpret_cast<const float*>(hi)), 1);
}

// The six-tap sum of two target columns from their taps' samples s0..s5 and
// their weights (six pairs of four-lane weights).
__attribute__((target("avx"))) static inline __m256 weighted6(__m256 s0, __m256 s1, __m256 s2, __m256 s3, __m256 s4,
                                                              __m256 s5, const float* w) {
  // Each tap takes eight floats of weights, four for the even column and four for the odd one.
  // Multiplications and additions stay separate and in the order of scaled_consecutive6; fusing
  // them would round differently and break the bit-for-bit match.
  const __m256 a = _mm256_add_ps(_mm256_mul_ps(s0, _mm256_loadu_ps(w)), _mm256_mul_ps(s1, _mm256_loadu_ps(w + 8)));
  const __m256 b = _mm256_add_ps(_mm256_mul_ps(s2, _mm256_loadu_ps(w + 16)), _mm256_mul_ps(s3, _mm256_loadu_ps(w + 24)));
  const __m256 c = _mm256_add_ps(_mm256_mul_ps(s4, _mm256_loadu_ps(w + 32)), _mm256_mul_ps(s5, _mm256_loadu_ps(w + 40)));
  return _mm256_add_ps(_mm256_add_ps(a, b), c);
}

// Works in three stretches: single columns up to the first even one inside the consecutive run,
// then pairs, then single columns to the end.
__attribute__((target("avx"))) static void horizontal_avx(const scaled_image_entry_t* e, sample4_t* out, int32_t cb,
                                                          int32_t ce) {
  const resample_filter_t* hf = &e->horizontal;
  int32_t tx = cb;
  // Pairs of columns inside the run of consecutive taps, starting even.
  const int32_t pb = cb > e->inner_begin ? cb : e->inner_begin;
  const int32_t pe = ce < e->inner_end ? ce : e->inner_end;
  // Pairs in hweight begin at even columns, so an odd start is stepped over: with the run
  // beginning at 3, columns up to 3 are done singly and pairs start at 4.
  for (; tx < ce && (tx < pb || (tx & 1)); tx++) out[tx] = scaled_horizontal_column6(e, tx);
  const int32_t* idx = hf->index + int64_t(tx) * 6;
  const float* w = reinterpret_cast<const float*>(e->hweight + scaled_hweight_at(tx, 0));
  // One step passes two columns: twelve indices, and twelve four-float weights, which make 48
  // floats.
  for (; tx + 2 <= pe; tx += 2, idx += 12, w += 48) {
    const sample4_t* p0 = e->row + idx[0];
    const sample4_t* p1 = e->row + idx[6];
    __m256 sum;
    // If the taps start at samples 10 and 11, the register loaded at p0 + t holds samples 10 + t
    // and 11 + t, which are tap t of both columns. With any other distance the two halves have to
    // be fetched separately.
    if (p1 == p0 + 1)  // the two columns' taps overlap: one load each
      sum = weighted6(_mm256_loadu_ps(reinterpret_cast<const float*>(p0)),
                      _mm256_loadu_ps(reinterpret_cast<const float*>(p0 + 1)),
                      _mm256_loadu_ps(reinterpret_cast<const float*>(p0 + 2)),
                      _mm256_loadu_ps(reinterpret_cast<const float*>(p0 + 3)),
                      _mm256_loadu_ps(reinterpret_cast<const float*>(p0 + 4)),
                      _mm256_loadu_ps(reinterpret_cast<const float*>(p0 + 5)), w);
    else
      sum = weighted6(pair_of(p0, p1), pair_of(p0 + 1, p1 + 1), pair_of(p0 + 2, p1 + 2), pair_of(p0 + 3, p1 + 3),
                      pair_of(p0 + 4, p1 + 4), pair_of(p0 + 5, p1 + 5), w);
    _mm256_storeu_ps(reinterpret_cast<float*>(out + tx), sum);
  }
  // Takes a column left without a partner and those past the consecutive run, whose clamped
  // indices scaled_horizontal_column6 handles.
  for (; tx < ce; tx++) out[tx] = scaled_horizontal_column6(e, tx);
}

bool scaled_wide_horizontal_row6(const scaled_image_entry_t* e, sample4_t* out, int32_t cb, int32_t ce) {
  if (!wide_on) return false;
  horizontal_avx(e, out, cb, ce);
  return true;
}

// The six-tap vertical sum of two target columns (floats at..at+7 of the
// rows) plus the rounding half.
__attribute__((target("avx"))) static inline __m256 vertical_sum(const float* r0, const float* r1, const float* r2,
                                                                  const float* r3, const float* r4, const float* r5,
                                                                  __m256 w0, __m256 w1, __m256 w2, __m256 w3,
                                                                  __m256 w4, __m256 w5, __m256 half, int64_t at) {
  // The additions follow the four-lane form, with the half added last, so that both forms round
  // alike.
  const __m256 a = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r0 + at), w0), _mm256_mul_ps(_mm256_loadu_ps(r1 + at), w1));
  const __m256 b = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r2 + at), w2), _mm256_mul_ps(_mm256_loadu_ps(r3 + at), w3));
  const __m256 c = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r4 + at), w4), _mm256_mul_ps(_mm256_loadu_ps(r5 + at), w5));
  return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(a, b), c), half);
}

// Writes whole groups of four pixels and returns the first column it did not write, leaving the
// remainder to the caller.
__attribute__((target("avx"))) static int32_t vertical_avx(const sample4_t* const r[6], const sample4_t w[6],
                                                           uint32_t* out, int32_t cb, int32_t ce) {
  // The rows as plain floats (a vector element's address cannot be taken).
  const float* r0 = reinterpret_cast<const float*>(r[0]);
  const float* r1 = reinterpret_cast<const float*>(r[1]);
  const float* r2 = reinterpret_cast<const float*>(r[2]);
  const float* r3 = reinterpret_cast<const float*>(r[3]);
  const float* r4 = reinterpret_cast<const float*>(r[4]);
  const float* r5 = reinterpret_cast<const float*>(r[5]);
  // All four lanes of a weight are equal, so lane 0 is enough to fill the eight-lane register.
  const __m256 w0 = _mm256_set1_ps(w[0][0]), w1 = _mm256_set1_ps(w[1][0]), w2 = _mm256_set1_ps(w[2][0]),
               w3 = _mm256_set1_ps(w[3][0]), w4 = _mm256_set1_ps(w[4][0]), w5 = _mm256_set1_ps(w[5][0]);
  const __m256 half = _mm256_set1_ps(0.5f);
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  int32_t tx = cb;
  for (; tx + 4 <= ce; tx += 4) {
    // A sample is four floats, so column tx starts at float tx * 4 and the next two columns start
    // 8 floats later.
    const __m256i q01 = _mm256_cvttps_epi32(vertical_sum(r0, r1, r2, r3, r4, r5, w0, w1, w2, w3, w4, w5, half, int64_t(tx) * 4));
    const __m256i q23 = _mm256_cvttps_epi32(vertical_sum(r0, r1, r2, r3, r4, r5, w0, w1, w2, w3, w4, w5, half, int64_t(tx) * 4 + 8));
    // The halves are split and packed as 128-bit registers, which keeps the four pixels in column
    // order; the 256-bit integer pack would need AVX2 and works within each half.
    const __m128i words01 = _mm_packs_epi32(_mm256_castsi256_si128(q01), _mm256_extractf128_si256(q01, 1));
    const __m128i words23 = _mm_packs_epi32(_mm256_castsi256_si128(q23), _mm256_extractf128_si256(q23, 1));
    // The saturating packs limit the colours to 0..255, and the OR sets alpha to 255 whatever its
    // sum was.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + tx), _mm_or_si128(_mm_packus_epi16(words01, words23), opaque));
  }
  return tx;
}

bool scaled_wide_vertical_row6_opaque(const sample4_t* const r[6], const sample4_t w[6], uint32_t* out, int32_t cb,
                                      int32_t ce, const scaled_image_options_t* options) {
  if (!wide_on) return false;
  const int32_t done = vertical_avx(r, w, out, cb, ce);
  // For columns 0..9 the AVX loop writes 0..7 and returns 8, and the four-lane form finishes 8 and
  // 9.
  if (done < ce) scaled_vertical_row6_opaque(r, w, out, done, ce, options);
  return true;
}

#else

// Without these compiler and processor features the passes always answer false, which sends their
// callers to the four-lane forms.
bool scaled_wide_enable(bool) { return false; }
bool scaled_wide_horizontal_row6(const scaled_image_entry_t*, sample4_t*, int32_t, int32_t) { return false; }
bool scaled_wide_vertical_row6_opaque(const sample4_t* const[6], const sample4_t[6], uint32_t*, int32_t, int32_t,
                                      const scaled_image_options_t*) {
  return false;
}

#endif
