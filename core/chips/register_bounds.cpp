/*
 * Checks the range before calling register_default_set, so a refused value never reaches the
 * element.
 */
#include "core/chips/register_bounds.h"

bool bounded_set(sim_t*, chip_t*, void* element, size_t size, uint64_t value, int count) {
  // Cast to unsigned, a negative count would admit nearly every value.
  if (count < 0 || value > (uint64_t)count) return false;
  register_default_set(element, size, value);
  return true;
}

bool bounded_signed_set(sim_t*, chip_t*, void* element, size_t size, uint64_t value, int count) {
  int64_t v;
  // 0xFFFFFFFF and 0xFFFFFFFFFFFFFFFF both become -1; 0x100000000 fits neither form and is
  // refused.
  if (value <= 0xFFFFFFFFull)
    v = (int32_t)(uint32_t)value;
  else if (value >= 0xFFFFFFFF80000000ull)
    v = (int64_t)value;
  else
    return false;
  if (v < -1 || v > count) return false;
  register_default_set(element, size, (uint64_t)v);
  return true;
}
