/*
 * Picks the BMI2 or the baseline copy of the fast loop by a processor test, and gives code outside
 * the loop a callable match copy.
 */
#include "image/deflate/inflate_fast.h"

#include "image/deflate/inflate_fast_body.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Tested once during static initialization, so a call costs only a branch.
static const bool have_bmi2 = __builtin_cpu_supports("bmi2");
#else
static const bool have_bmi2 = false;
#endif

unsigned inflate_fast_steps(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                            const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base) {
  if (have_bmi2) return inflate_fast_steps_bmi2(s, tables, ip_end, fast_end, base);
  return fast_steps_body(s, tables, ip_end, fast_end, base);
}

void inflate_copy_match(uint8_t* dst, size_t distance, size_t length) { copy_match(dst, distance, length); }
