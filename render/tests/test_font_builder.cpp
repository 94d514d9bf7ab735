/*
 * Assembles a minimal big-endian TrueType file in memory from glyph records and a recipe that can
 * shorten or add tables. The glyph helpers return raw glyf data, which test_font_build places
 * after an empty glyph 0 and a square glyph 1. It collects the tables in a map keyed by tag, then
 * writes directory and bodies in one pass over it. The map must be complete before that pass,
 * because the table count fixes where the bodies start.
 */
#include "test_font_builder.h"

#include <algorithm>
#include <map>

namespace {

void put16(std::vector<uint8_t>* v, uint32_t x) {
  v->push_back(uint8_t(x >> 8));
  v->push_back(uint8_t(x));
}
void put32(std::vector<uint8_t>* v, uint32_t x) {
  put16(v, x >> 16);
  put16(v, x & 0xFFFF);
}

std::vector<uint8_t> glyph_header(int16_t contours) {
  std::vector<uint8_t> g;
  put16(&g, uint16_t(contours));
  for (uint32_t v : {0u, 0u, 500u, 700u}) put16(&g, v);
  return g;
}

}  // namespace

std::vector<uint8_t> test_glyph_square() {
  std::vector<uint8_t> g = glyph_header(1);
  put16(&g, 3);  // end point of the contour
  put16(&g, 0);  // no instructions
  // Flag 0x01 is on-curve with no short-vector or repeat bits, so each coordinate below is a full
  // 16-bit delta. The deltas trace (0,0), (0,700), (500,700), (500,0).
  for (int i = 0; i < 4; ++i) g.push_back(0x01);
  for (int16_t dx : {0, 0, 500, 0}) put16(&g, uint16_t(dx));
  for (int16_t dy : {0, 700, 0, -700}) put16(&g, uint16_t(dy));
  return g;
}

std::vector<uint8_t> test_glyph_composite(const std::vector<uint16_t>& components) {
  std::vector<uint8_t> g = glyph_header(-1);
  for (size_t i = 0; i < components.size(); ++i) {
    // 0x0020 announces a further component, so the last one must go without it. The word-argument
    // bit stays clear, which is why two single offset bytes follow the glyph index.
    put16(&g, 0x0002 | (i + 1 < components.size() ? 0x0020 : 0));
    put16(&g, components[i]);
    g.push_back(0);
    g.push_back(0);
  }
  return g;
}

std::vector<uint8_t> test_font_build(const test_font_recipe_t& recipe) {
  std::vector<std::vector<uint8_t>> glyphs = {{}, test_glyph_square()};
  for (const auto& g : recipe.extra_glyphs) glyphs.push_back(g);
  const uint32_t n = uint32_t(glyphs.size());
  std::map<std::string, std::vector<uint8_t>> t;

  // cmap, format 4: one segment 'H'.. mapping to glyph 1.., then 0xFFFF
  const uint32_t last = 'H' + std::min<uint32_t>(n - 1, 8) - 1;
  std::vector<uint8_t> sub;
  put16(&sub, 4);
  put16(&sub, 16 + 8 * 2);
  put16(&sub, 0);
  put16(&sub, 4);  // segCountX2
  put16(&sub, 4);  // searchRange
  put16(&sub, 1);  // entrySelector
  put16(&sub, 0);  // rangeShift
  put16(&sub, last);
  put16(&sub, 0xFFFF);
  put16(&sub, 0);
  put16(&sub, 'H');
  put16(&sub, 0xFFFF);
  // Format 4 adds the delta modulo 65536: 72 for 'H' plus 65465 gives glyph 1. The closing 0xFFFF
  // segment has delta 1 and so wraps to glyph 0.
  put16(&sub, uint16_t(1 - 'H'));
  put16(&sub, 1);
  put16(&sub, 0);
  put16(&sub, 0);
  std::vector<uint8_t>& cmap = t["cmap"];
  put16(&cmap, 0);
  put16(&cmap, 1);
  put16(&cmap, 3);
  put16(&cmap, recipe.symbol_cmap ? 0 : 1);
  put32(&cmap, 12);
  cmap.insert(cmap.end(), sub.begin(), sub.end());

  std::vector<uint8_t>& head = t["head"];
  head.assign(54, 0);
  head[1] = 1;  // version 1.0
  head[18] = uint8_t(recipe.units_per_em >> 8);
  head[19] = uint8_t(recipe.units_per_em);
  head[51] = 1;  // long loca

  std::vector<uint8_t>& hhea = t["hhea"];
  hhea.assign(36, 0);
  hhea[1] = 1;
  hhea[34] = uint8_t(n >> 8);
  hhea[35] = uint8_t(n);

  std::vector<uint8_t>& hmtx = t["hmtx"];
  for (uint32_t i = 0; i < n; ++i) {
    put16(&hmtx, 600);
    put16(&hmtx, 0);
  }
  hmtx.resize(hmtx.size() - recipe.hmtx_shortfall);

  std::vector<uint8_t>& maxp = t["maxp"];
  put32(&maxp, 0x00005000);
  put16(&maxp, n);

  std::vector<uint8_t>& glyf = t["glyf"];
  std::vector<uint8_t>& loca = t["loca"];
  for (const auto& g : glyphs) {
    // Offsets are taken before appending, and one more follows the loop, giving n + 1 entries. The
    // empty glyph 0 shows as two equal offsets: 0, 0, 34 for the default font.
    put32(&loca, uint32_t(glyf.size()));
    glyf.insert(glyf.end(), g.begin(), g.end());  // unpadded: a glyph ends where its data ends
  }
  put32(&loca, uint32_t(glyf.size()));
  loca.resize(loca.size() - recipe.loca_shortfall);
  if (!recipe.kern.empty()) t["kern"] = recipe.kern;
  if (!recipe.gpos.empty()) t["GPOS"] = recipe.gpos;

  std::vector<uint8_t> font;
  put32(&font, 0x00010000);
  put16(&font, uint32_t(t.size()));
  put16(&font, 0);
  put16(&font, 0);
  put16(&font, 0);
  uint32_t offset = 12 + 16 * uint32_t(t.size());
  std::vector<uint8_t> body;
  // The map iterates in byte order of the tags, the order a font directory needs. Lengths exclude
  // the padding: with seven tables cmap starts at 124 and takes 44 bytes, glyf starts at 168 with
  // length 34, and the next table starts at 204.
  for (const auto& [tag, data] : t) {
    font.insert(font.end(), tag.begin(), tag.end());
    put32(&font, 0);
    put32(&font, offset + uint32_t(body.size()));
    put32(&font, uint32_t(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    while (body.size() % 4) body.push_back(0);
  }
  font.insert(font.end(), body.begin(), body.end());
  return font;
}
