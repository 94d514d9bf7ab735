// Builds small TrueType fonts for the validator tests: glyph 0 empty,
// glyph 1 a square, further glyphs simple or composite as asked, "H", "I",
// ... mapped to glyphs 1, 2, ... (at most eight).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct test_font_recipe_t {
  // Glyph data from glyph 2 on (glyph 0 is empty, glyph 1 the square).
  std::vector<std::vector<uint8_t>> extra_glyphs;
  uint32_t units_per_em = 1000;
  bool symbol_cmap = false;       // only a (3, 0) subtable
  uint32_t hmtx_shortfall = 0;    // bytes cut from the end of hmtx
  uint32_t loca_shortfall = 0;    // bytes cut from the end of loca
  std::vector<uint8_t> kern;      // a kern table, when not empty
  std::vector<uint8_t> gpos;      // a GPOS table, when not empty
};

std::vector<uint8_t> test_font_build(const test_font_recipe_t& recipe);

// A simple glyph: one square contour.
std::vector<uint8_t> test_glyph_square();

// A composite glyph of the given components (ARGS_ARE_XY_VALUES, byte offsets).
std::vector<uint8_t> test_glyph_composite(const std::vector<uint16_t>& components);
