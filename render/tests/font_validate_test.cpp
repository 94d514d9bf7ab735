// The font validator: fonts cut short, bad tables and composite glyphs that
// nest too deep or include themselves are refused before the font engine
// sees them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/fonts/builtin_fonts.h"
#include "render/text/font_engine.h"
#include "render/text/text_measure.h"
#include "test_font_builder.h"

namespace {

bool validates(const std::vector<uint8_t>& font) {
  font_record_t record;
  return font_tables_validate(&record, font.data(), font.size()) && font_glyphs_validate(&record);
}

// The offset and length fields of a table's directory entry.
uint8_t* table_entry(std::vector<uint8_t>* font, const char* tag) {
  const uint32_t n = uint32_t((*font)[4]) << 8 | (*font)[5];
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* e = font->data() + 12 + 16 * i;
    if (std::memcmp(e, tag, 4) == 0) return e;
  }
  return nullptr;
}
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void set32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

TEST(FontValidate, BuiltFontPassesAndInitialises) {
  const std::vector<uint8_t> font = test_font_build({});
  ASSERT_TRUE(validates(font));
  font_info_t info;
  ASSERT_TRUE(font_validate_and_init(&info, font.data(), font.size()));
  EXPECT_EQ(info.cap_height, 700.0f);
  EXPECT_EQ(stbtt_FindGlyphIndex(&info.tt, 'H'), 1);
}

TEST(FontValidate, ShortTablesAreRefused) {
  struct shortfall_t {
    const char* what;
    uint32_t hmtx, loca;
    bool ok;
  };
  const shortfall_t cases[] = {
      {"whole", 0, 0, true},
      {"hmtx two bytes short", 2, 0, false},
      {"loca without its last entry", 0, 4, false},
  };
  for (const shortfall_t& c : cases) {
    test_font_recipe_t recipe;
    recipe.hmtx_shortfall = c.hmtx;
    recipe.loca_shortfall = c.loca;
    EXPECT_EQ(validates(test_font_build(recipe)), c.ok) << c.what;
  }
}

TEST(FontValidate, UnitsPerEmBounds) {
  for (uint32_t upm : {15u, 16u, 16384u, 16385u}) {
    test_font_recipe_t recipe;
    recipe.units_per_em = upm;
    EXPECT_EQ(validates(test_font_build(recipe)), upm >= 16 && upm <= 16384) << upm;
  }
}

TEST(FontValidate, LengthAndTagBounds) {
  std::vector<uint8_t> font = test_font_build({});
  font_record_t record;
  EXPECT_FALSE(font_tables_validate(&record, font.data(), 11));
  EXPECT_FALSE(font_tables_validate(&record, font.data(), 12));  // the directory no longer fits
  std::vector<uint8_t> bad_tag = font;
  bad_tag[0] = 'X';
  EXPECT_FALSE(validates(bad_tag));
  std::vector<uint8_t> otto = font;  // "OTTO" without a CFF table and no glyf check to fall back on
  std::memcpy(otto.data(), "true", 4);
  EXPECT_TRUE(validates(otto));
  // a table that runs one byte past the end
  std::vector<uint8_t> past = font;
  uint8_t* glyf = table_entry(&past, "glyf");
  set32(glyf + 12, uint32_t(past.size()) - be32(glyf + 8) + 1);
  EXPECT_FALSE(validates(past));
  set32(glyf + 12, uint32_t(past.size()) - be32(glyf + 8));
  EXPECT_TRUE(validates(past));
}

TEST(FontValidate, CompositeDepthAndCycles) {
  // glyphs 2.. form a chain: glyph k includes glyph k - 1, down to the square
  auto chain = [](int levels) {
    test_font_recipe_t recipe;
    for (int k = 0; k < levels; ++k) recipe.extra_glyphs.push_back(test_glyph_composite({uint16_t(k + 1)}));
    return test_font_build(recipe);
  };
  EXPECT_TRUE(validates(chain(16)));
  EXPECT_FALSE(validates(chain(17)));

  test_font_recipe_t self;
  self.extra_glyphs.push_back(test_glyph_composite({1, 2}));  // glyph 2 includes itself
  EXPECT_FALSE(validates(test_font_build(self)));
  test_font_recipe_t loop;
  loop.extra_glyphs.push_back(test_glyph_composite({3}));
  loop.extra_glyphs.push_back(test_glyph_composite({2}));
  EXPECT_FALSE(validates(test_font_build(loop)));
  test_font_recipe_t missing;
  missing.extra_glyphs.push_back(test_glyph_composite({40}));
  EXPECT_FALSE(validates(test_font_build(missing)));
  test_font_recipe_t shared;  // a glyph used twice is checked once and is fine
  shared.extra_glyphs.push_back(test_glyph_composite({1, 1}));
  shared.extra_glyphs.push_back(test_glyph_composite({2, 2, 1}));
  EXPECT_TRUE(validates(test_font_build(shared)));
}

TEST(FontValidate, CompositePointBudget) {
  // 2^k squares through doubling composites: 4 points each
  test_font_recipe_t recipe;
  for (int k = 0; k < 16; ++k) recipe.extra_glyphs.push_back(test_glyph_composite({uint16_t(k + 1), uint16_t(k + 1)}));
  EXPECT_TRUE(validates(test_font_build(recipe)));  // 4 x 2^16 = 0x40000 points
  recipe.extra_glyphs[0] = test_glyph_composite({1, 1, 1});
  EXPECT_FALSE(validates(test_font_build(recipe)));  // 6 x 2^15 points
}

TEST(FontValidate, SimpleGlyphCutShortIsRefused) {
  std::vector<uint8_t> square = test_glyph_square();
  for (size_t cut : {size_t(1), size_t(2), size_t(9)}) {
    test_font_recipe_t recipe;
    std::vector<uint8_t> g(square.begin(), square.end() - long(cut));
    recipe.extra_glyphs.push_back(g);
    EXPECT_FALSE(validates(test_font_build(recipe))) << cut;
  }
  test_font_recipe_t order;  // contour end points must increase
  std::vector<uint8_t> two = square;
  two[1] = 2;  // two contours, end points 3 and 0
  two.insert(two.begin() + 12, {0, 0});
  order.extra_glyphs.push_back(two);
  EXPECT_FALSE(validates(test_font_build(order)));
}

TEST(FontValidate, LastContourOfOneOffCurvePoint) {
  // the square followed by a contour of one point, off or on the curve
  auto glyph = [](uint8_t flag) {
    std::vector<uint8_t> g = {0, 2, 0, 0, 0, 0, 1, 0xF4, 2, 0xBC, 0, 3, 0, 4, 0, 0};
    for (int i = 0; i < 4; ++i) g.push_back(0x01);
    g.push_back(flag);
    for (int16_t dx : {0, 0, 500, 0, -250}) g.insert(g.end(), {uint8_t(uint16_t(dx) >> 8), uint8_t(dx)});
    for (int16_t dy : {0, 700, 0, -700, 350}) g.insert(g.end(), {uint8_t(uint16_t(dy) >> 8), uint8_t(dy)});
    return g;
  };
  for (uint8_t flag : {uint8_t(0x00), uint8_t(0x01)}) {
    test_font_recipe_t recipe;
    recipe.extra_glyphs.push_back(glyph(flag));
    EXPECT_EQ(validates(test_font_build(recipe)), flag == 0x01) << int(flag);
  }
}

TEST(FontValidate, SymbolCmapServesWithoutAUnicodeOne) {
  test_font_recipe_t recipe;
  recipe.symbol_cmap = true;
  const std::vector<uint8_t> font = test_font_build(recipe);
  font_info_t info;
  ASSERT_TRUE(font_validate_and_init(&info, font.data(), font.size()));
  EXPECT_EQ(stbtt_FindGlyphIndex(&info.tt, 'H'), 1);
  EXPECT_EQ(info.cap_height, 700.0f);
}

TEST(FontValidate, FontWithoutCapitalHIsNotUsable) {
  test_font_recipe_t recipe;
  recipe.extra_glyphs.push_back({});  // 'I' exists, 'H' maps to the empty glyph below
  std::vector<uint8_t> font = test_font_build(recipe);
  // swap the square and the empty glyph through loca: 'H' is then empty
  uint8_t* loca = table_entry(&font, "loca");
  uint8_t* entries = font.data() + be32(loca + 8);
  const uint32_t square_end = be32(entries + 8);
  set32(entries + 8, be32(entries + 4));  // glyph 1 becomes empty
  set32(entries + 4, be32(entries + 4));
  (void)square_end;
  ASSERT_TRUE(validates(font));
  font_info_t info;
  EXPECT_FALSE(font_validate_and_init(&info, font.data(), font.size()));
}

TEST(FontValidate, KernTable) {
  auto kern = [](uint16_t pairs, size_t present) {
    std::vector<uint8_t> k = {0, 0, 0, 1};  // version 0, one subtable
    const uint16_t length = uint16_t(14 + 6 * present);
    const uint8_t sub[] = {0, 0, uint8_t(length >> 8), uint8_t(length), 0, 1, uint8_t(pairs >> 8), uint8_t(pairs),
                           0, 6, 0, 0, 0, 0};
    k.insert(k.end(), std::begin(sub), std::end(sub));
    for (size_t i = 0; i < present; ++i) k.insert(k.end(), {0, 1, 0, 2, 0xFF, 0xCE});
    return k;
  };
  test_font_recipe_t whole;
  whole.kern = kern(2, 2);
  EXPECT_TRUE(validates(test_font_build(whole)));
  test_font_recipe_t cut;
  cut.kern = kern(3, 2);
  EXPECT_FALSE(validates(test_font_build(cut)));
  test_font_recipe_t tiny;
  tiny.kern = {0, 0, 0};
  EXPECT_FALSE(validates(test_font_build(tiny)));
}

TEST(FontValidate, GposHeader) {
  const std::vector<uint8_t> empty_list = {0, 1, 0, 0, 0, 10, 0, 10, 0, 10, 0, 0};
  struct gpos_case_t {
    std::vector<uint8_t> table;
    bool ok;
  };
  std::vector<uint8_t> v2 = empty_list;
  v2[1] = 2;
  std::vector<uint8_t> v11 = empty_list;
  v11[3] = 1;
  std::vector<uint8_t> outside = empty_list;
  outside[9] = 40;  // lookup list past the end
  const gpos_case_t cases[] = {{empty_list, true}, {v11, true}, {v2, false}, {outside, false},
                               {std::vector<uint8_t>(empty_list.begin(), empty_list.begin() + 9), false}};
  for (const gpos_case_t& c : cases) {
    test_font_recipe_t recipe;
    recipe.gpos = c.table;
    EXPECT_EQ(validates(test_font_build(recipe)), c.ok);
  }
}

// The CFF font: an INDEX with a bad offset size, or a CFF table cut short,
// is refused.
TEST(FontValidate, CffIndexesMustParse) {
  const font_ref_t ref = builtin_font_bytes(builtin_font_variables);
  const std::vector<uint8_t> good(ref.data, ref.data + ref.length);
  ASSERT_TRUE(validates(good));
  std::vector<uint8_t> font = good;
  uint8_t* cff = table_entry(&font, "CFF ");
  ASSERT_NE(cff, nullptr);
  const uint32_t at = be32(cff + 8);
  const uint32_t names = at + font[at + 2];  // the Name INDEX after the header
  for (uint8_t size : {0, 5}) {
    std::vector<uint8_t> bad = good;
    bad[names + 2] = size;
    EXPECT_FALSE(validates(bad)) << int(size);
  }
  std::vector<uint8_t> cut = good;
  set32(table_entry(&cut, "CFF ") + 12, 40);
  EXPECT_FALSE(validates(cut));
}

TEST(FontValidate, EveryTruncationOfABuiltinFontIsHandled) {
  // a cut anywhere must be refused or read safely (the sanitizers judge)
  const font_ref_t ref = builtin_font_bytes(builtin_font_heros_bold);
  int accepted = 0;
  for (size_t n = 0; n < ref.length; n += 97) {
    std::vector<uint8_t> cut(ref.data, ref.data + n);
    font_info_t info;
    accepted += font_validate_and_init(&info, cut.data(), cut.size()) ? 1 : 0;
  }
  EXPECT_EQ(accepted, 0);
}

}  // namespace
