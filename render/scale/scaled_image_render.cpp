/*
 * Scales a rectangle of the source in two passes: changed source rows are filtered horizontally
 * into the entry's float intermediate, then the target rows that read them are filtered vertically
 * and packed into the output. The intermediate outlives a call, so a partial update reuses the
 * rows that did not change. For a six-tap horizontal filter, scaled_image_weights_build has to run
 * first. Pictures with special pixels carry colour multiplied by alpha through both passes.
 */
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/render_alloc.h"
#include "render/scale/scaled_image_taps.h"

typedef int32_t int4_t __attribute__((vector_size(16)));

// Special pixels get their colour multiplied by alpha, so that transparent neighbours add no
// colour to the weighted sums. 0x80FF0000 has alpha 128 and becomes blue 0, green 0, red 128,
// alpha 128; a keyed pixel becomes all zeros.
static inline sample4_t sample_of(uint32_t pixel, bool special, const scaled_image_options_t* options) {
  const int4_t bytes = {int32_t(pixel & 0xFF), int32_t((pixel >> 8) & 0xFF), int32_t((pixel >> 16) & 0xFF),
                        int32_t(pixel >> 24)};
  sample4_t s = __builtin_convertvector(bytes, sample4_t);
  if (!special) return s;
  float a = s[3];
  if (options->use_key && (pixel & 0xFFFFFF) == options->key_rgb) a = 0.0f;
  s *= scaled_splat(a / 255.0f);
  // The multiplication scaled alpha by itself too (128 became about 64.25), so the true alpha is
  // put back.
  s[3] = a;
  return s;
}

// The comparisons work lane by lane, so each channel is limited on its own.
static inline sample4_t clamp4(sample4_t v, sample4_t lo, sample4_t hi) {
  v = v < lo ? lo : v;
  return v > hi ? hi : v;
}

// Rounds (adding 0.5 and truncating), clamps to 0..255 and packs.
static inline uint32_t pack4(sample4_t v) {
  // Clamping comes before the conversion because negative filter weights can push a sum out of
  // range: -3.2 gives 0, 254.6 gives 255 and 260.0 gives 255.
  const int4_t b = __builtin_convertvector(clamp4(v + scaled_splat(0.5f), scaled_splat(0.0f), scaled_splat(255.0f)), int4_t);
#if defined(__SSE2__)
  // The values already lie in 0..255, so neither pack changes them; lane 0 (blue) ends up in the
  // lowest byte.
  const __m128i words = _mm_packs_epi32(__m128i(b), __m128i(b));
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | uint32_t(b[0]);
#endif
}

static inline uint32_t pixel_of(sample4_t acc, bool special, const scaled_image_options_t* options) {
  if (!special) {
    acc[3] = 255.0f;
    return pack4(acc);
  }
  const float a = acc[3] < 0.0f ? 0.0f : (acc[3] > 255.0f ? 255.0f : acc[3]);
  // A colour multiplied by alpha cannot exceed that alpha, but overshoot from negative weights
  // can; without this limit the division below would give more than 255.
  sample4_t c = clamp4(acc, scaled_splat(0.0f), scaled_splat(a));
  if (options->use_matte) {
    const uint32_t m = options->matte_rgb;
    const sample4_t matte = {float(m & 0xFF), float((m >> 8) & 0xFF), float((m >> 16) & 0xFF), 0.0f};
    // The matte fills what alpha leaves open. Red 128 with alpha 128 over white gains 127 in each
    // colour and packs to 0xFFFF7F7F.
    c += matte * scaled_splat(1.0f - a / 255.0f);
    c[3] = 255.0f;
    return pack4(c);
  }
  const float k = a / 255.0f;
  // Dividing by k undoes the multiplication by alpha (128 at alpha 128 returns to 255). An alpha
  // of practically zero yields zero colour instead of a division by zero.
  c = k <= 1e-8f ? scaled_splat(0.0f) : c / scaled_splat(k);
  c[3] = a;
  return pack4(c);
}

// With any other tap count this succeeds without touching hweight, and horizontal_row uses the
// general tap loop when hweight is null.
bool scaled_image_weights_build(scaled_image_entry_t* e) {
  const resample_filter_t* hf = &e->horizontal;
  if (hf->taps != 6) return true;
  // Columns are stored in pairs of twelve vectors, rounded up: 5 columns take 3 pairs, or 36
  // vectors.
  const int64_t slots = (int64_t(hf->count) + 1) / 2 * 12;
  e->hweight = static_cast<sample4_t*>(render_alloc(size_t(slots), sizeof(sample4_t)));
  if (!e->hweight) return false;
  // With an odd column count the last pair has no second column, and its slots stay zero.
  memset(e->hweight, 0, size_t(slots) * sizeof(sample4_t));
  for (int32_t tx = 0; tx < hf->count; tx++)
    for (int t = 0; t < 6; t++) e->hweight[scaled_hweight_at(tx, t)] = scaled_splat(hf->weight[int64_t(tx) * 6 + t]);
  // Clamping happens only at the edges, so the consecutive columns form one run.
  int32_t b = 0, end = hf->count;
  while (b < end && !scaled_taps_consecutive(hf, b)) b++;
  while (end > b && !scaled_taps_consecutive(hf, end - 1)) end--;
  // The fast loops rely on every column of the run being consecutive; a gap inside makes the run
  // empty, and each column is then tested separately.
  for (int32_t tx = b; tx < end; tx++)
    if (!scaled_taps_consecutive(hf, tx)) end = b;
  e->inner_begin = b;
  e->inner_end = end;
  return true;
}

// The alpha is 255 and, the sums being bounded, the saturating packs do the
// clamping to 0..255.
void scaled_vertical_row6_opaque(const sample4_t* const r[6], const sample4_t w[6], uint32_t* out, int32_t cb,
                                 int32_t ce, const scaled_image_options_t* options) {
  int32_t tx = cb;
#if defined(__SSE2__)
  const sample4_t half = scaled_splat(0.5f);
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  // Four pixels per step; the rest, at most three, go to the loop below.
  for (; tx + 4 <= ce; tx += 4) {
    __m128i q[4];
    for (int k = 0; k < 4; k++) {
      const int32_t x = tx + k;
      const sample4_t a = r[0][x] * w[0] + r[1][x] * w[1];
      const sample4_t b = r[2][x] * w[2] + r[3][x] * w[3];
      const sample4_t c = r[4][x] * w[4] + r[5][x] * w[5];
      // Sums out of range are left to the packs: -3.2 truncates to -2 and saturates to 0, while
      // 258.4 saturates to 255.
      q[k] = _mm_cvttps_epi32(__m128(a + b + c + half));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + tx), _mm_or_si128(bytes, opaque));
  }
#endif
  for (; tx < ce; tx++) {
    const sample4_t a = r[0][tx] * w[0] + r[1][tx] * w[1];
    const sample4_t b = r[2][tx] * w[2] + r[3][tx] * w[3];
    const sample4_t c = r[4][tx] * w[4] + r[5][tx] * w[5];
    out[tx] = pixel_of(a + b + c, false, options);
  }
}

// The vertical pass of one target row over target columns cb..ce-1.
static void vertical_row(const scaled_image_entry_t* e, int32_t ty, int32_t cb, int32_t ce, bool special) {
  const resample_filter_t* vf = &e->vertical;
  const int32_t tw = e->target_width;
  const int32_t* vi = vf->index + int64_t(ty) * vf->taps;
  const float* vw = vf->weight + int64_t(ty) * vf->taps;
  uint32_t* out = e->output + int64_t(ty) * tw;
  if (vf->taps == 6) {
    const sample4_t* r[6];
    sample4_t w[6];
    for (int k = 0; k < 6; k++) {
      // The index table holds source row numbers, which are also the row numbers of the
      // intermediate.
      r[k] = e->intermediate + int64_t(vi[k]) * tw;
      w[k] = scaled_splat(vw[k]);
    }
    if (!special) {
      // A false return means nothing was written, so the four-lane form does the whole range.
      if (!scaled_wide_vertical_row6_opaque(r, w, out, cb, ce, &e->options))
        scaled_vertical_row6_opaque(r, w, out, cb, ce, &e->options);
      return;
    }
    for (int32_t tx = cb; tx < ce; tx++) {
      sample4_t a = r[0][tx] * w[0] + r[1][tx] * w[1];
      sample4_t b = r[2][tx] * w[2] + r[3][tx] * w[3];
      sample4_t c = r[4][tx] * w[4] + r[5][tx] * w[5];
      out[tx] = pixel_of(a + b + c, special, &e->options);
    }
    return;
  }
  for (int32_t tx = cb; tx < ce; tx++) {
    sample4_t acc = {0, 0, 0, 0};
    for (int64_t t = 0; t < vf->taps; t++) acc += e->intermediate[int64_t(vi[t]) * tw + tx] * vw[t];
    out[tx] = pixel_of(acc, special, &e->options);
  }
}

// The four-lane six-tap horizontal pass over target columns cb..ce-1; inside
// the run of consecutive taps without looking at the index table's ends.
static void horizontal_row6(const scaled_image_entry_t* e, sample4_t* out, int32_t cb, int32_t ce) {
  // With cb..ce = 0..100 and an inner run of 3..97, columns 0..2 and 97..99 are tested one by one
  // and 3..96 take the direct loop.
  const int32_t ib = cb > e->inner_begin ? cb : e->inner_begin, ie = ce < e->inner_end ? ce : e->inner_end;
  int32_t tx = cb;
  for (; tx < ce && tx < ib; tx++) out[tx] = scaled_horizontal_column6(e, tx);
  const int32_t* idx = e->horizontal.index + int64_t(tx) * 6;
  for (; tx < ie; tx++, idx += 6) out[tx] = scaled_consecutive6(e->row + idx[0], e->hweight + scaled_hweight_at(tx, 0));
  for (; tx < ce; tx++) out[tx] = scaled_horizontal_column6(e, tx);
}

// The horizontal pass of source row y over target columns cb..ce-1, reading
// source columns lo..hi.
static void horizontal_row(scaled_image_entry_t* e, const uint32_t* source, int32_t y, int32_t lo, int32_t hi,
                           int32_t cb, int32_t ce, bool special) {
  const resample_filter_t* hf = &e->horizontal;
  const uint32_t* src = source + int64_t(y) * e->source_width;
  int32_t x = lo;
#if defined(__SSE2__)
  // The loop condition keeps each load within hi: for columns 2..12 it converts 2..9 and leaves
  // 10..12 to the scalar loop.
  if (!special)  // the four bytes of each pixel as they are, four pixels at a time
    for (const __m128i zero = _mm_setzero_si128(); x + 4 <= hi + 1; x += 4) {
      const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
      const __m128i lo16 = _mm_unpacklo_epi8(px, zero), hi16 = _mm_unpackhi_epi8(px, zero);
      e->row[x] = sample4_t(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo16, zero)));
      e->row[x + 1] = sample4_t(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo16, zero)));
      e->row[x + 2] = sample4_t(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi16, zero)));
      e->row[x + 3] = sample4_t(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi16, zero)));
    }
#endif
  // In a picture with special pixels each pixel is still tested, so that opaque ones skip the
  // multiplication.
  for (; x <= hi; x++) e->row[x] = sample_of(src[x], special && scaled_pixel_special(src[x], &e->options), &e->options);
  sample4_t* out = e->intermediate + int64_t(y) * e->target_width;
  if (e->hweight) {
    if (!scaled_wide_horizontal_row6(e, out, cb, ce))
      horizontal_row6(e, out, cb, ce);
    return;
  }
  for (int32_t tx = cb; tx < ce; tx++)
    out[tx] = scaled_tap_sum(e->row, hf->index + int64_t(tx) * hf->taps, hf->weight + int64_t(tx) * hf->taps, hf->taps);
}

// The caller must have set the entry's special count and, without force, a mark in row_changed for
// each source row, since rows outside y0..y1 are looked up too.
void scaled_image_render(scaled_image_entry_t* e, const uint32_t* source, int32_t x0, int32_t y0, int32_t x1,
                         int32_t y1, bool force) {
  const int32_t sw = e->source_width, tw = e->target_width;
  const scaled_image_options_t* options = &e->options;
  // At equal size without key or matte the pixels are copied as they are, alpha included, and the
  // intermediate is not touched.
  if (sw == tw && e->source_height == e->target_height && !options->use_key && !options->use_matte) {
    for (int32_t y = y0; y <= y1; y++)
      if (force || e->row_changed[y])
        memcpy(e->output + int64_t(y) * tw + x0, source + int64_t(y) * sw + x0, size_t(x1 - x0 + 1) * 4);
    return;
  }
  const resample_filter_t* hf = &e->horizontal;
  const resample_filter_t* vf = &e->vertical;
  int32_t cb, ce, rb, re;
  resample_filter_reach(hf, x0, x1, &cb, &ce);
  resample_filter_reach(vf, y0, y1, &rb, &re);
  if (cb >= ce || rb >= re) return;
  const bool special = e->special != 0;

  // The source columns that the target columns cb..ce-1 read.
  int32_t lo = sw, hi = -1;
  // The first column gives the lowest index and the last the highest. The span can be wider than
  // x0..x1, because unchanged neighbours also enter the sums and the row buffer is refilled for
  // each source row.
  for (int64_t t = 0; t < hf->taps; t++) {
    int32_t a = hf->index[int64_t(cb) * hf->taps + t], b = hf->index[int64_t(ce - 1) * hf->taps + t];
    if (a < lo) lo = a;
    if (b > hi) hi = b;
  }
  // Source rows are passed horizontally just before the first target row
  // that reads them, so that the intermediate rows are still in the cache
  // when the vertical pass reads them. Tap indices never decrease.
  int32_t pending = y0;
  for (int32_t ty = rb; ty < re; ty++) {
    const int32_t* vi = vf->index + int64_t(ty) * vf->taps;
    // For y0..y1 = 10..12 and taps on rows 8..13, rows 10..12 are passed now, while 8, 9 and 13
    // come from the intermediate of an earlier call.
    const int32_t last = vi[vf->taps - 1] < y1 ? vi[vf->taps - 1] : y1;
    for (; pending <= last; pending++)
      if (force || e->row_changed[pending]) horizontal_row(e, source, pending, lo, hi, cb, ce, special);
    // A target row whose taps all read unmarked rows keeps its present output.
    bool reads_change = force;
    for (int64_t t = 0; t < vf->taps && !reads_change; t++) reads_change = e->row_changed[vi[t]] != 0;
    if (reads_change) vertical_row(e, ty, cb, ce, special);
  }
  // Rows past the last tap read are still passed, so that the intermediate matches the source when
  // a later partial update relies on it.
  for (; pending <= y1; pending++)
    if (force || e->row_changed[pending]) horizontal_row(e, source, pending, lo, hi, cb, ce, special);
}
