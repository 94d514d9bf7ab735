// The Large Screen's bitmap tables and outline fonts: every table entry that
// stands for a character has dots, and the generators give the committed data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "render/hp75/video_font_data.h"

namespace {

bool blank(const uint8_t rows[16]) {
  for (int r = 0; r < 16; r++)
    if (rows[r]) return false;
  return true;
}

TEST(VideoFonts, EveryCharacterHasDots) {
  for (int font = 0; font < 2; font++) {
    // The table starts at the space, code 32, so '!' (33) is entry 1 and '~' (126) is entry 94.
    for (int c = 33; c <= 126; c++) EXPECT_FALSE(blank(video_printable_glyphs[font][c - 32])) << font << " " << c;
    EXPECT_TRUE(blank(video_printable_glyphs[font][0]));  // the space
    for (int c = 0xA1; c <= 0xFE; c++) EXPECT_FALSE(blank(video_upper_glyphs[font][c - 0xA0])) << font << " " << c;
    // Entry 95 of the upper table, code 0xFF, has to stay empty, which is why the loop above ends
    // at 0xFE.
    EXPECT_TRUE(blank(video_upper_glyphs[font][0xFF - 0xA0]));
    for (int c = 0; c < 32; c++) {
      // These four codes are left out of the check, so their entries here may be blank or not.
      bool drawn_elsewhere = c == 7 || c == 10 || c == 13 || c == 27;  // HP-75 glyphs on the status line
      if (!drawn_elsewhere) {
        EXPECT_FALSE(blank(video_status_glyphs[font][c])) << font << " " << c;
      }
    }
  }
  // This table has no font index, so one pass outside the font loop covers it.
  for (int c = 0; c < 32; c++) EXPECT_FALSE(blank(video_control_glyphs[c])) << c;
  EXPECT_FALSE(blank(video_arrow_glyph));
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(VideoFonts, GeneratorsGiveTheCommittedData) {
  const char* source = std::getenv("VL_SOURCE_DIR");
  const char* build = std::getenv("VL_BUILD_DIR");
  if (source == nullptr || build == nullptr) GTEST_SKIP() << "VL_SOURCE_DIR or VL_BUILD_DIR not set";
  // The probe names the same /usr/bin/python3 that runs the generators below; another interpreter
  // might not see the same fontTools.
  if (std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") != 0 ||
      std::system("command -v pcf2bdf >/dev/null 2>&1") != 0 ||
      !std::ifstream("/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz") ||
      !std::ifstream("/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz") ||
      !std::ifstream("/usr/share/fonts/truetype/inconsolata/Inconsolata.otf") ||
      !std::ifstream("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf")) {
    GTEST_SKIP() << "python3-fonttools, pcf2bdf, fonts-spleen, xfonts-terminus, fonts-inconsolata or "
                    "fonts-jetbrains-mono is not installed";
  }
  const std::string src(source), out = std::string(build) + "/video_font_check";
  // ASSERT stops the test at the first failing command, so the comparisons below run only after
  // both generators have succeeded. The single quotes keep a path with spaces as one argument.
  ASSERT_EQ(std::system(("mkdir -p '" + out + "'").c_str()), 0);
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + src + "/render/fonts/make_terminal_fonts.py' '" + out +
                         "' 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("/usr/bin/python3 '" + src + "/render/fonts/make_video_fonts.py' '" + out +
                         "/video_font_data.cpp'").c_str()), 0);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full, as EXPECT_EQ
  // would.
  for (const char* name : {"terminal_inconsolata.otf", "terminal_jetbrains_mono.ttf", "terminal_vantrel_code.ttf"})
    EXPECT_TRUE(slurp(out + "/" + name) == slurp(src + "/render/fonts/" + name)) << name << " differs";
  EXPECT_TRUE(slurp(out + "/video_font_data.cpp") == slurp(src + "/render/hp75/video_font_data.cpp"));
}

}  // namespace
