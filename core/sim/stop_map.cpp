// The run of unmarked addresses around a program counter in a stop map, for
// the bursts that fetch from a window without a test per word.
#include <cstdint>

#include "core/sim/processor_ops.h"

void stop_map_bounds(const uint8_t* stop_map, uint32_t pc, uint32_t* lo, uint32_t* hi) {
  if (!stop_map) return;
  // Below pc: whole zero bytes are skipped, a byte with marks is looked at
  // bit by bit from its top.
  for (uint32_t a = pc; a > *lo;) {
    const uint32_t below = a - 1;
    const uint8_t bits = stop_map[below >> 3];
    if (bits == 0) {
      a = below & ~7u;
      continue;
    }
    if ((bits >> (below & 7)) & 1) {
      *lo = below + 1;
      break;
    }
    a = below;
  }
  for (uint32_t a = pc + 1; a < *hi;) {
    const uint8_t bits = stop_map[a >> 3];
    if (bits == 0) {
      a = (a | 7u) + 1;
      continue;
    }
    if ((bits >> (a & 7)) & 1) {
      *hi = a;
      break;
    }
    a++;
  }
}
