#include "render/deflate/adler32.h"

// Longest run after which the sums must be reduced to stay within 32 bits.
static const size_t ADLER_RUN = 5552;
static const uint32_t ADLER_MOD = 65521;

uint32_t adler32_compute(const uint8_t* data, size_t length) {
  uint32_t a = 1, b = 0;
  while (length > 0) {
    size_t run = length < ADLER_RUN ? length : ADLER_RUN;
    length -= run;
    for (; run >= 8; run -= 8, data += 8) {
      a += data[0]; b += a;
      a += data[1]; b += a;
      a += data[2]; b += a;
      a += data[3]; b += a;
      a += data[4]; b += a;
      a += data[5]; b += a;
      a += data[6]; b += a;
      a += data[7]; b += a;
    }
    for (; run > 0; run--) {
      a += *data++;
      b += a;
    }
    a %= ADLER_MOD;
    b %= ADLER_MOD;
  }
  return (b << 16) | a;
}
