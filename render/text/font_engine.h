// A validated, initialised font: the font engine's record plus the facts
// this program keeps about it (units per em, cap height).
#pragma once
#include <cstddef>
#include <cstdint>

#include <stb/stb_truetype.h>

#include "render/text/font_validate.h"

struct font_ref_t {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

struct font_info_t {
  stbtt_fontinfo tt{};
  font_record_t record;
  uint32_t units_per_em = 0;
  float cap_height = 0;  // top of the glyph box of "H", font units
};

// Validates the tables, then the glyph data, then initialises the engine
// (with the symbol cmap when there is no Unicode one) and records the cap
// height, which must be positive. False when any step fails; the engine
// never sees a font that failed.
bool font_validate_and_init(font_info_t* info, const uint8_t* data, size_t length);
inline bool font_validate_and_init(font_info_t* info, font_ref_t font) {
  return font_validate_and_init(info, font.data, font.length);
}
