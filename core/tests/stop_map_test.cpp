// The unmarked run around a program counter in a stop map.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/sim/processor_ops.h"

namespace {

struct bounds_row_t {
  std::vector<uint32_t> marks;
  uint32_t lo, hi, pc;
  uint32_t want_lo, want_hi;
};

TEST(StopMap, BoundsEndAtTheNearestMarksAroundThePc) {
  const bounds_row_t rows[] = {
      {{}, 0, 4096, 100, 0, 4096},                 // no marks: the whole range
      {{99, 101}, 0, 4096, 100, 100, 101},         // marks next to pc on both sides
      {{100}, 0, 4096, 100, 0, 4096},              // pc itself is not looked at
      {{7, 8}, 0, 4096, 300, 9, 4096},             // the higher of two marks below
      {{15, 16}, 0, 4096, 12, 0, 15},              // the lower of two marks above, byte end
      {{63, 64}, 0, 4096, 64 + 200, 65, 4096},     // at the start of a byte below
      {{4095}, 0, 4096, 0, 0, 4095},               // the last address of the range
      {{0}, 0, 4096, 4095, 1, 4096},               // the first address of the range
      {{4100, 5000}, 4096, 8192, 4200, 4101, 5000},  // a range that does not start at 0
      {{4095, 8192}, 4096, 8192, 6000, 4096, 8192},  // marks outside the range change nothing
      {{4096 + 3}, 4096 + 5, 8192, 4096 + 6, 4096 + 5, 8192},  // a range starting inside a byte
  };
  for (const bounds_row_t& r : rows) {
    std::vector<uint8_t> map(2048, 0);
    for (uint32_t m : r.marks) map[m >> 3] |= (uint8_t)(1u << (m & 7));
    uint32_t lo = r.lo, hi = r.hi;
    stop_map_bounds(map.data(), r.pc, &lo, &hi);
    EXPECT_EQ(lo, r.want_lo) << "pc " << r.pc;
    EXPECT_EQ(hi, r.want_hi) << "pc " << r.pc;
  }
  uint32_t lo = 3, hi = 9;
  stop_map_bounds(nullptr, 5, &lo, &hi);
  EXPECT_EQ(lo, 3u);
  EXPECT_EQ(hi, 9u);
}

}  // namespace
