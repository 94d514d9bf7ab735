// The built-in fonts: each validates, has its units per em and covers the
// texts the program draws with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "render/fonts/builtin_fonts.h"
#include "render/text/text_measure.h"

namespace {

// One row of expectations for the table-driven test below.
struct builtin_case_t {
  builtin_font_t font;
  uint32_t units_per_em;
  // True when the outlines are in a CFF table and there is no glyf table.
  bool cff;
};

TEST(BuiltinFonts, EachValidatesWithItsUnitsPerEm) {
  const builtin_case_t cases[] = {
      {builtin_font_legend, 1000, false},        {builtin_font_fallback, 2048, false},
      {builtin_font_variables, 1000, true},      {builtin_font_heros_regular, 1000, false},
      {builtin_font_heros_medium, 1000, false},  {builtin_font_heros_bold, 1000, false},
  };
  for (const builtin_case_t& c : cases) {
    // Adds the font's value to failure messages inside the loop, since the assertions themselves
    // don't say which row they belong to.
    SCOPED_TRACE(c.font);
    const font_info_t* info = builtin_font_info(c.font);
    // A fatal assertion, because the lines after it dereference info.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->units_per_em, c.units_per_em);
    EXPECT_GT(info->cap_height, 0.0f);
    // The left side is true only for CFF without glyf, so a font holding both tables would count
    // as not CFF.
    EXPECT_EQ(info->record.tables[font_table_cff].present && !info->record.tables[font_table_glyf].present, c.cff);
  }
  EXPECT_TRUE(fonts_load_builtin());
}

TEST(BuiltinFonts, HerosFontsHold169Glyphs) {
  for (builtin_font_t f : {builtin_font_heros_regular, builtin_font_heros_medium, builtin_font_heros_bold}) {
    ASSERT_NE(builtin_font_info(f), nullptr);
    EXPECT_EQ(builtin_font_info(f)->record.glyph_count, 169u);
  }
  // Glyph 0 and one glyph for each of the five letters E, H, x, y and z, checked in the legend
  // test, would make up six.
  EXPECT_EQ(builtin_font_info(builtin_font_variables)->record.glyph_count, 6u);
}

// The HP-41 key labels, the shifted functions and the labels of the alpha
// keyboard.
const char* const hp41_labels[] = {
    "\u03a3+", "1/x", "\u221ax", "LOG", "LN", "x\u2277y", "R\u2193", "SIN", "COS", "TAN", "XEQ", "STO", "RCL",
    "SST", "ENTER\u2191", "CHS", "EEX", "\u2190", "\u2212", "+", "\u00d7", "\u00f7", "R/S", "ON", "USER", "PRGM",
    "ALPHA", "\u03a3-", "y\u02e3", "x\u00b2", "10\u02e3", "e\u02e3", "CL\u03a3", "%", "SIN\u207b\u00b9",
    "ASN", "LBL", "GTO", "BST", "CATALOG", "ISG", "RTN", "X<>", "x=y?", "x\u2264y?", "x>y?", "x=0?", "\u03c0",
    "LASTx", "VIEW", "FIX", "SCI", "ENG", "SF", "CF", "FS?", "BEEP", "P\u2192R", "R\u2192P", "\u2191",
    "\u2192", "\u2193", "APPEND", "ASTO", "ARCL", "AVIEW", "CLA", "$", "\u2260", "<", ">", "a", "e", "?", ":", ",",
    "=", "*", "/", ".", "\u00b1", "\u00b0", "\u03bc", "\u2264", "\u2265", "\u221e"};

// Checks the three weights against the same label list, so a glyph missing from just one weight is
// reported. Labels with a superscript x or a superscript minus are left out of the text check; the
// private-use code points are looked up directly instead.
TEST(BuiltinFonts, KeyboardFontsCoverTheHp41Labels) {
  for (builtin_font_t f : {builtin_font_heros_regular, builtin_font_heros_medium, builtin_font_heros_bold}) {
    const font_info_t* info = builtin_font_info(f);
    ASSERT_NE(info, nullptr);
    for (const char* label : hp41_labels) {
      // the superscripts and the inverse exponent are typeset in the private-use range
      if (std::string(label).find("\u02e3") != std::string::npos || std::string(label).find("\u207b") != std::string::npos) continue;
      // Emptied for each label so that a failure doesn't print text left from an earlier one.
      char message[128] = "";
      EXPECT_TRUE(font_check_text_glyphs(info, label, message, sizeof message)) << label << ": " << message;
    }
    // The range is inclusive, 25 code points. stbtt_FindGlyphIndex returns 0 for an unmapped code
    // point; a failure prints it in decimal.
    for (uint32_t cp = 0xE100; cp <= 0xE118; ++cp) EXPECT_NE(stbtt_FindGlyphIndex(&info->tt, int(cp)), 0) << cp;
  }
}

// Splits the coverage among three fonts: text, Greek and private-use characters in the legend
// font, single letters in the variables font, and symbols in the fallback font.
TEST(BuiltinFonts, LegendFontsCoverTheMarkupCharacters) {
  const font_info_t* legend = builtin_font_info(builtin_font_legend);
  const font_info_t* fallback = builtin_font_info(builtin_font_fallback);
  const font_info_t* variables = builtin_font_info(builtin_font_variables);
  ASSERT_TRUE(legend && fallback && variables);
  for (uint32_t cp : {0xE000u, 0xE002u, 0xE102u, 0xE108u, 0xE109u}) {
    EXPECT_NE(stbtt_FindGlyphIndex(&legend->tt, int(cp)), 0) << std::hex << cp;
  }
  for (char c : std::string("EHxyz")) EXPECT_NE(stbtt_FindGlyphIndex(&variables->tt, c), 0) << c;
  char message[128];
  // The lower-case list is partial: b, d, f, h to l and t are not in it, so this test does not
  // vouch for them. The Greek list below likewise omits letters such as beta, delta and theta.
  EXPECT_TRUE(font_check_text_glyphs(legend, "acegmnopqrsuvwxyz ABC 0123456789", message, sizeof message));
  EXPECT_TRUE(font_check_text_glyphs(legend, "\u03b1\u03b3\u03b5\u03b7\u03b9\u03ba\u03bc\u03bd\u03bf\u03c0\u03c1\u03c2\u03c3\u03c4\u03c5\u03c7\u03c9",
                                     message, sizeof message))
      << message;
  // the circled numbers and the arrows the legend font lacks come from the fallback
  EXPECT_TRUE(font_check_text_glyphs(fallback, "\u2460\u2473\u2794\u2b06\u21c6\u21d4\u25b8\u25bc\u25b5\u2026",
                                     message, sizeof message))
      << message;
}

// Running the generator again gives the committed bytes.
TEST(BuiltinFonts, GeneratorGivesTheCommittedBytes) {
  const char* source = std::getenv("VL_SOURCE_DIR");
  const char* build = std::getenv("VL_BUILD_DIR");
  // Without both directories there is nothing to run or compare, so the test is skipped and not
  // failed.
  if (source == nullptr || build == nullptr) GTEST_SKIP() << "VL_SOURCE_DIR or VL_BUILD_DIR not set";
  // The generator check needs the Python font module and two system fonts; a non-zero exit status
  // or a file that can't be opened leads to the skip. The redirection keeps the import error out
  // of the test log.
  if (std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") != 0 ||
      !std::ifstream("/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-bold.otf") ||
      !std::ifstream("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf")) {
    GTEST_SKIP() << "python3-fonttools, fonts-texgyre or fonts-dejavu-extra is not installed";
  }
  // Output goes under the build directory, which leaves the committed fonts in the source tree to
  // compare with.
  const std::string out = std::string(build) + "/font_generator_check";
  // The single quotes keep a path with spaces as one shell argument.
  const std::string command = "/usr/bin/python3 '" + std::string(source) + "/render/fonts/make_fonts.py' '" + out + "'";
  // Stops here if the generator fails, so that files left by an earlier run aren't compared as if
  // they were new.
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"vantrel_legend_bold.ttf", "vantrel_fallback_condensed_bold.ttf", "vantrel_card_variables.otf",
                           "vantrel_heros_regular.ttf", "vantrel_heros_medium.ttf", "vantrel_heros_bold.ttf"}) {
    // Reads in binary mode so no byte is translated. A file that can't be opened yields an empty
    // string.
    auto slurp = [](const std::string& path) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    };
    const std::string made = slurp(out + "/" + name);
    // Needed beside the comparison: if both files were missing, two empty strings would compare
    // equal.
    EXPECT_FALSE(made.empty()) << name;
    // Comparing inside EXPECT_TRUE reports just the name, where EXPECT_EQ would print the contents
    // of both fonts.
    EXPECT_TRUE(made == slurp(std::string(source) + "/render/fonts/" + name)) << name << " differs";
  }
}

}  // namespace
