/*
 * Computes, for a run of target samples along one axis, which source samples to read and with what
 * weights. The builder checks its ranges, fills two arrays of count x taps entries and hands them
 * to the filter once everything has succeeded; the filter owns them until it is freed. A separate
 * query turns a range of source samples into the target samples that depend on it.
 */
#include "render/scale/resample_filter.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "render/render_alloc.h"

// Expects a distance of zero or more. At zero the formula would be 0/0, so its limit 1 is
// returned.
static double lanczos3(double x) {
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  const double pi = 3.14159265358979323846;
  return 3.0 * std::sin(pi * x) * std::sin(pi * x / 3.0) / (pi * pi * x * x);
}

void resample_filter_free(resample_filter_t* filter) {
  if (!filter) return;
  free(filter->index);
  free(filter->weight);
  // Clearing the pointers makes a second call harmless.
  memset(filter, 0, sizeof *filter);
}

bool resample_filter_build(resample_filter_t* filter, int32_t source_count, int32_t target_count, int32_t first,
                           int32_t count) {
  memset(filter, 0, sizeof *filter);
  if (source_count < 1 || source_count > RESAMPLE_SIDE_MAX || target_count < 1 || target_count > RESAMPLE_SIDE_MAX)
    return false;
  if (first < 0 || count < 1 || int64_t(first) + count > target_count) return false;
  const bool same = source_count == target_count;
  const double ratio = double(source_count) / target_count;
  // When reducing, the kernel is stretched by the ratio so that no source sample is skipped: 300
  // to 100 gives s = 3 and 18 taps, while enlarging uses 6.
  const double s = ratio > 1.0 ? ratio : 1.0;
  const int64_t taps = same ? 1 : int64_t(std::ceil(6.0 * s));
  int32_t* index = static_cast<int32_t*>(render_alloc(size_t(count) * size_t(taps), sizeof(int32_t)));
  float* weight = static_cast<float*>(render_alloc(size_t(count) * size_t(taps), sizeof(float)));
  if (!index || !weight) {
    free(index);
    free(weight);
    return false;
  }
  for (int32_t i = 0; i < count; i++) {
    int32_t* idx = index + int64_t(i) * taps;
    float* w = weight + int64_t(i) * taps;
    if (same) {
      idx[0] = first + i;
      w[0] = 1.0f;
      continue;
    }
    // Pixel centres are lined up: at ratio 3, target sample 0 is centred on source index 1, the
    // middle of 0, 1 and 2.
    const double centre = (double(first) + i + 0.5) * ratio - 0.5;
    const int64_t start = int64_t(std::ceil(centre - 3.0 * s));
    double sum = 0.0;
    double raw[64];
    // Up to 64 raw weights are kept on the stack; wider kernels are evaluated again below.
    double* ws = taps <= 64 ? raw : nullptr;
    for (int64_t t = 0; t < taps; t++) {
      int64_t j = start + t;
      double x = std::fabs((double(j) - centre) / s);
      double v = lanczos3(x);
      sum += v;
      if (ws) ws[t] = v;
      // Taps beyond an end read the edge sample but keep their own weight.
      idx[t] = int32_t(j < 0 ? 0 : (j >= source_count ? source_count - 1 : j));
    }
    if (std::fabs(sum) < 1e-12) {
      free(index);
      free(weight);
      return false;
    }
    for (int64_t t = 0; t < taps; t++) {
      double v = ws ? ws[t] : lanczos3(std::fabs((double(start + t) - centre) / s));
      // Dividing by the sum makes the weights total about 1, so flat areas keep their value.
      w[t] = float(v / sum);
    }
  }
  filter->source_count = source_count;
  filter->target_count = target_count;
  filter->taps = taps;
  filter->index = index;
  filter->weight = weight;
  filter->first = first;
  filter->count = count;
  return true;
}

// The result runs from the first to the last sample that reaches lo..hi, with everything between
// included.
void resample_filter_reach(const resample_filter_t* filter, int32_t lo, int32_t hi, int32_t* begin, int32_t* end) {
  int32_t b = -1, e = -1;
  for (int32_t i = 0; i < filter->count; i++) {
    const int32_t* idx = filter->index + int64_t(i) * filter->taps;
    bool reaches = false;
    for (int64_t t = 0; t < filter->taps && !reaches; t++) reaches = idx[t] >= lo && idx[t] <= hi;
    if (!reaches) continue;
    if (b < 0) b = i;
    e = i + 1;
  }
  if (b < 0) b = e = 0;
  *begin = filter->first + b;
  *end = filter->first + e;
}
