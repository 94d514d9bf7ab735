// The fast loop compiled for processors with BMI2.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("bmi,bmi2"))), apply_to = function)
#else
#pragma GCC target("bmi,bmi2")
#endif

// Must come before the include: it makes the body pull in immintrin.h and cut out extra bits with
// _bzhi_u64 instead of a mask look-up.
#define VL_INFLATE_FAST_BMI2 1
#include "image/deflate/inflate_fast_body.h"

unsigned inflate_fast_steps_bmi2(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                                 const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base) {
  // The body is forced inline, so it is compiled for the target set above; its unnamed namespace
  // keeps this copy apart from the baseline one.
  return fast_steps_body(s, tables, ip_end, fast_end, base);
}

#if defined(__clang__)
#pragma clang attribute pop
#endif

#else

#include "image/deflate/inflate_fast.h"

unsigned inflate_fast_steps_bmi2(inflate_fast_state_t* s, const zlib_huffman_t* tables,
                                 const uint8_t* ip_end, const uint8_t* fast_end, const uint8_t* base) {
  return 0;  // never called: no processor of this kind has BMI2
}

#endif
