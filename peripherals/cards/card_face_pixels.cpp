/*
 * Works on 32-bit pixels with alpha in the top byte, in place for premultiplying and into two
 * separate buffers for the mask split.
 */
#include "peripherals/cards/card_face_pixels.h"

namespace {

uint32_t div255(uint32_t v) { return (v + 127) / 255; }

}  // namespace

void card_face_premultiply(uint32_t* pixels, const uint8_t* coverage, size_t count, bool text) {
  if (!pixels || !coverage) return;
  for (size_t i = 0; i < count; i++) {
    const uint32_t p = pixels[i];
    const uint32_t a = text ? coverage[i] : div255(coverage[i] * (p >> 24));
    uint32_t out = a << 24;
    // Alpha 128 and channel 200 give (25600 + 127) / 255 = 100.
    for (int shift = 0; shift < 24; shift += 8) out |= div255(a * ((p >> shift) & 0xFF)) << shift;
    pixels[i] = out;
  }
}

void card_face_mask_split(const uint32_t* pixels, size_t count, uint32_t* and_mask, uint32_t* or_image) {
  if (!pixels || !and_mask || !or_image) return;
  for (size_t i = 0; i < count; i++) {
    const bool clear = (pixels[i] >> 24) == 0;
    // ANDing with white and ORing with black both leave the destination unchanged.
    and_mask[i] = clear ? 0x00FFFFFFu : 0u;
    or_image[i] = clear ? 0u : (pixels[i] | 0xFF000000u);
  }
}
