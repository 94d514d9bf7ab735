// What the differential tests of the burst paths record and draw: display
// hand-overs with the cycle count at which they came, and a small random
// number generator that gives both sides the same programs and events.
#pragma once
#include <cstdint>
#include <vector>

#include "core/sim/sim_display_change.h"

struct handover_t {
  uint64_t cycle;
  std::vector<uint64_t> words;
  bool operator==(const handover_t& o) const { return cycle == o.cycle && words == o.words; }
};

// What the hand-offs said of their words against the previous one's, counted;
// check() is false when what a hand-off said does not hold.
struct display_claims_t {
  int same = 0, changed = 0;
  bool check(const std::vector<handover_t>& log, uint8_t said, const std::vector<uint64_t>& words) {
    if (said == SIM_DISPLAY_UNKNOWN) return true;
    (said == SIM_DISPLAY_SAME ? same : changed)++;
    return !log.empty() && (log.back().words == words) == (said == SIM_DISPLAY_SAME);
  }
};

// The next number of a linear congruential sequence (24 bits).
inline uint32_t test_random(uint32_t* seed) {
  *seed = *seed * 1664525u + 1013904223u;
  return *seed >> 8;
}

// The slices of a differential run: `words` steps cut into slices of 1 to
// 3000 drawn from the seed; each slice runs through run(slice), then check(r)
// gets a fresh random number for the events between slices and returns false
// to end the run.
template <class Run, class Check>
void test_run_slices(int64_t words, uint32_t seed, Run run, Check check) {
  for (int64_t done = 0; done < words;) {
    int64_t slice = 1 + test_random(&seed) % 3000;
    if (slice > words - done) slice = words - done;
    run(slice);
    done += slice;
    if (!check(test_random(&seed))) return;
  }
}
