#include "render/deflate/adler32.h"

static const size_t ADLER_RUN = 5552;
static const uint32_t ADLER_MOD = 65521;
static const size_t LANES = 16;

uint32_t adler32_compute(const uint8_t* data, size_t length) { return adler32_update(1, data, length); }

uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length) {
  uint64_t a = adler & 0xFFFF, b = adler >> 16;
  while (length > 0) {
    size_t run = length < ADLER_RUN ? length : ADLER_RUN;
    length -= run;
    // Sixteen lanes: `column` sums the bytes at each lane position, `before`
    // sums the columns as they stood before each block. Then
    //   a += all bytes,  b += 16 k a + 16 sum(before) + sum((16 - j) column[j])
    // for k blocks, with no dependency between the lanes.
    size_t blocks = run / LANES;
    if (blocks) {
      uint32_t column[LANES] = {0}, before[LANES] = {0};
      for (size_t k = 0; k < blocks; k++, data += LANES) {
        for (size_t j = 0; j < LANES; j++) {
          before[j] += column[j];
          column[j] += data[j];
        }
      }
      uint64_t total = 0, earlier = 0, weighted = 0;
      for (size_t j = 0; j < LANES; j++) {
        total += column[j];
        earlier += before[j];
        weighted += (LANES - j) * (uint64_t)column[j];
      }
      b += LANES * blocks * a + LANES * earlier + weighted;
      a += total;
      run -= blocks * LANES;
    }
    for (; run > 0; run--) {
      a += *data++;
      b += a;
    }
    a %= ADLER_MOD;
    b %= ADLER_MOD;
  }
  return (uint32_t)((b << 16) | a);
}
