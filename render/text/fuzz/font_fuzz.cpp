// libFuzzer harness of the font validator: whatever passes validation is
// rendered glyph by glyph at three sizes, measured and kerned, so that any
// read outside the font that the validator let through shows up under the
// sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/text/font_engine.h"
#include "render/text/text_measure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exact bounds for the sanitizer
  font_info_t info;
  if (!font_validate_and_init(&info, copy.data(), copy.size())) return 0;
  const int glyphs = info.tt.numGlyphs < 400 ? info.tt.numGlyphs : 400;
  const float sizes[3] = {9.5f, 24.0f, 80.0f};
  for (float pixels : sizes) {
    const float scale = pixels / float(info.units_per_em);
    for (int g = 0; g < glyphs; ++g) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetGlyphBitmapBoxSubpixel(&info.tt, g, scale, scale, 0.25f, 0.5f, &x0, &y0, &x1, &y1);
      const int w = x1 - x0, h = y1 - y0;
      if (w <= 0 || h <= 0 || w > 4096 || h > 4096) continue;
      std::vector<unsigned char> bitmap(size_t(w) * size_t(h));
      stbtt_MakeGlyphBitmapSubpixel(&info.tt, bitmap.data(), w, h, w, scale, scale, 0.25f, 0.5f, g);
      int advance = 0, bearing = 0;
      stbtt_GetGlyphHMetrics(&info.tt, g, &advance, &bearing);
      (void)stbtt_GetGlyphKernAdvance(&info.tt, g, (g * 7 + 1) % info.tt.numGlyphs);
    }
  }
  (void)text_advance_kerned(&info, 0.02, "AV To x\u2277y \u03a3+ \u2190\u2191");
  return 0;
}
