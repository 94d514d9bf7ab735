// What the differential tests of the burst paths record and draw: display
// hand-overs with the cycle count at which they came, and a small random
// number generator that gives both sides the same programs and events.
#pragma once
#include <cstdint>
#include <vector>

struct handover_t {
  uint64_t cycle;
  std::vector<uint64_t> words;
  bool operator==(const handover_t& o) const { return cycle == o.cycle && words == o.words; }
};

// The next number of a linear congruential sequence (24 bits).
inline uint32_t test_random(uint32_t* seed) {
  *seed = *seed * 1664525u + 1013904223u;
  return *seed >> 8;
}
