// The six-tap inner loops of the Lanczos renderer, shared by its four-lane
// form and the eight-lane (AVX) form chosen at run time. Both forms do the
// same multiplications and additions in the same order, so their results
// agree bit for bit.
#pragma once
#include <cstdint>

#include "render/scale/scaled_image_entry.h"

inline sample4_t scaled_splat(float v) { return sample4_t{v, v, v, v}; }

// One weighted sum of taps samples, the common six-tap case unrolled.
inline sample4_t scaled_tap_sum(const sample4_t* samples, const int32_t* index, const float* weight, int64_t taps) {
  if (taps == 6) {
    sample4_t a = samples[index[0]] * weight[0] + samples[index[1]] * weight[1];
    sample4_t b = samples[index[2]] * weight[2] + samples[index[3]] * weight[3];
    sample4_t c = samples[index[4]] * weight[4] + samples[index[5]] * weight[5];
    return a + b + c;
  }
  sample4_t acc = {0, 0, 0, 0};
  for (int64_t t = 0; t < taps; t++) acc += samples[index[t]] * weight[t];
  return acc;
}

// Where the horizontal weight of target column tx, tap t (of six) sits in
// hweight: columns are kept in pairs, tap by tap, so that the two columns of
// a pair lie side by side.
inline int64_t scaled_hweight_at(int32_t tx, int t) { return ((int64_t(tx) >> 1) * 6 + t) * 2 + (tx & 1); }

// Whether the six taps of target column tx read consecutive source samples
// (all columns but a few at the edges, where indices are clamped).
inline bool scaled_taps_consecutive(const resample_filter_t* hf, int32_t tx) {
  const int32_t* idx = hf->index + int64_t(tx) * 6;
  return idx[5] - idx[0] == 5;
}

// Six consecutive samples p[0..5] times the weights w[0], w[2] .. w[10].
inline sample4_t scaled_consecutive6(const sample4_t* p, const sample4_t* w) {
  const sample4_t a = p[0] * w[0] + p[1] * w[2];
  const sample4_t b = p[2] * w[4] + p[3] * w[6];
  const sample4_t c = p[4] * w[8] + p[5] * w[10];
  return a + b + c;
}

// The six-tap horizontal pass of one target column over the samples of e->row.
inline sample4_t scaled_horizontal_column6(const scaled_image_entry_t* e, int32_t tx) {
  const resample_filter_t* hf = &e->horizontal;
  const int32_t* idx = hf->index + int64_t(tx) * 6;
  if (!scaled_taps_consecutive(hf, tx)) return scaled_tap_sum(e->row, idx, hf->weight + int64_t(tx) * 6, 6);
  return scaled_consecutive6(e->row + idx[0], e->hweight + scaled_hweight_at(tx, 0));
}

// The six-tap vertical pass of one target row of an opaque picture over
// target columns cb..ce-1, from intermediate rows r with weights w.
void scaled_vertical_row6_opaque(const sample4_t* const r[6], const sample4_t w[6], uint32_t* out, int32_t cb, int32_t ce,
                          const scaled_image_options_t* options);

// The eight-lane forms: false when the processor lacks AVX (or they are
// switched off), and then nothing is done.
bool scaled_wide_horizontal_row6(const scaled_image_entry_t* e, sample4_t* out, int32_t cb, int32_t ce);
bool scaled_wide_vertical_row6_opaque(const sample4_t* const r[6], const sample4_t w[6], uint32_t* out, int32_t cb,
                                      int32_t ce, const scaled_image_options_t* options);
// Switches the eight-lane forms off or back on (for comparing the two forms);
// returns whether they are in use afterwards.
bool scaled_wide_enable(bool on);
