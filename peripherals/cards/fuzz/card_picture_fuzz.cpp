// libFuzzer harness of the card picture reader: every input is read as a
// .vector text; a picture that reads is rendered small, plain and fitted.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "peripherals/cards/card_picture.h"
#include "peripherals/cards/card_render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  card_picture_t picture{};
  const bool read = card_picture_parse_text(reinterpret_cast<const char*>(data), size, &picture);
  if (read != (picture.id[0] || picture.title[0] || picture.graphic_count || picture.legend_count)) abort();
  if (picture.graphic_count > CARD_PICTURE_GRAPHICS || picture.legend_count > CARD_PICTURE_LEGENDS) abort();
  if (read) {
    std::vector<uint32_t> pixels(96 * 16);
    card_picture_render_plain(&picture, pixels.data(), 96, 15 + (size & 1), 0xFF808080u);
    const double band[] = {4, 2, 90, 2, 86, 20, 8, 20};
    std::vector<uint32_t> band_pixels(100 * 24);
    picture.translated = size & 2;
    card_picture_fit(&picture, band_pixels.data(), 100, 24, size & 4, 10, 90, band, 4, nullptr);
  }
  card_picture_clear(&picture);
  return 0;
}
