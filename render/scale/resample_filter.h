// One axis of a Lanczos-3 resampling: for each target sample the source
// indices it reads (clamped to the edges) and their normalised weights.
#pragma once
#include <cstdint>

constexpr int32_t RESAMPLE_SIDE_MAX = 16384;

struct resample_filter_t {
  int32_t source_count;
  int32_t target_count;
  int64_t taps;     // per target sample
  int32_t* index;   // target samples x taps
  float* weight;    // target samples x taps
  int32_t first;    // first target sample described
  int32_t count;    // target samples described
};

// Builds the filter of `count` target samples from target sample `first` on,
// for a source of source_count samples scaled to target_count. False (and
// nothing held) for counts outside 1..16384, a range outside the target, a
// weight sum of about zero or short memory.
bool resample_filter_build(resample_filter_t* filter, int32_t source_count, int32_t target_count, int32_t first,
                           int32_t count);
void resample_filter_free(resample_filter_t* filter);

// The target samples whose taps read a source index in lo..hi (inclusive):
// [*begin, *end), empty when none does.
void resample_filter_reach(const resample_filter_t* filter, int32_t lo, int32_t hi, int32_t* begin, int32_t* end);
