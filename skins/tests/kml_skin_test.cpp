// Loading skin files and the queries on the record.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "skins/tests/kml_test_util.h"

namespace {

std::string write_temp(const std::string& name, const std::string& data) {
  std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(data.data(), 1, data.size(), f);
  fclose(f);
  return path;
}

// The fixed text up to the # is 24 bytes and the last newline one more, so the filler is size - 25
// bytes; 1048576 gives 1048551. A size below 25 would wrap the unsigned subtraction.
std::string padded_skin(size_t size) {
  std::string text = "global model \"15c\" end\n#";
  text.append(size - text.size() - 1, 'x');
  return text + "\n";
}

TEST(KmlLoad, FileSizeLimit) {
  std::string path = write_temp("kml_limit_ok.kml", padded_skin(1048576));
  kml_skin_ptr skin(kml_load(path.c_str()));
  ASSERT_NE(skin, nullptr);
  EXPECT_STREQ(skin->model, "15c");
  // One byte past 1 MiB is refused, both from a file and from memory, so the limit doesn't depend
  // on how the text arrives.
  path = write_temp("kml_limit_over.kml", padded_skin(1048577));
  EXPECT_EQ(kml_load(path.c_str()), nullptr);
  std::string over = padded_skin(1048577);
  EXPECT_EQ(kml_load_memory(over.data(), over.size()), nullptr);
  EXPECT_EQ(kml_load((std::filesystem::path(testing::TempDir()) / "kml_missing.kml").string().c_str()), nullptr);
}

TEST(KmlLoad, CrLfFileReportsLinesWithoutCarriageReturns) {
  std::string path = write_temp("kml_crlf.kml", "global\r\n title \"x\"\r\n title 4\r\nend\r\n");
  kml_diag_t diag{};
  diag.silent = true;
  EXPECT_EQ(kml_load(path.c_str(), &diag), nullptr);
  EXPECT_EQ(diag.first_line, 3);
  EXPECT_STREQ(diag.first_message, "syntax error");
}

TEST(KmlSkin, BackgroundCropNeeded) {
  kml_parsed r = kml_parse_text("global hardware \"h\" end background offset 0 0 size 100 50 end");
  ASSERT_NE(r.skin, nullptr);
  kml_skin_t* s = r.skin.get();
  EXPECT_TRUE(kml_background_crop_needed(s, 101, 50));
  EXPECT_TRUE(kml_background_crop_needed(s, 100, 60));
  EXPECT_FALSE(kml_background_crop_needed(s, 100, 50));  // exactly the size
  EXPECT_FALSE(kml_background_crop_needed(s, 99, 60));   // smaller in one direction
  // With the picture larger in both directions, only the offset can be the reason for the refusal
  // here.
  s->background_offset.x = 1;
  EXPECT_FALSE(kml_background_crop_needed(s, 200, 200));
  // Assigning to r frees the first skin, so s dangles from here on and the last check goes through
  // r.skin.
  r = kml_parse_text("background size 100 50 end");
  EXPECT_FALSE(kml_background_crop_needed(r.skin.get(), 200, 200));  // no hardware text
}

// Every number in the text differs except the annunciator's down place, so a value scaled from the
// wrong field shows up. Annunciator 1 is found at index 1, but button 1 at index 0.
TEST(KmlSkin, ScaleGeometry) {
  kml_parsed r = kml_parse_text(
      "background offset 1 2 size 3 4 end paper offset 5 6 size 7 8 end\n"
      "display size 9 10 offset 11 12 digits 3 offset 13 14 size 15 16 end\n"
      " annunciator 1 size 17 18 offset 19 20 down 1 1 end end\n"
      "switch 0 size 21 22 offset 23 24 end\n"
      "button 1 size 25 26 offset 27 28 down 29 30 end\n");
  ASSERT_NE(r.skin, nullptr);
  kml_skin_t* s = r.skin.get();
  kml_scale_geometry(s, 2);
  EXPECT_EQ(s->background_offset.y, 4);
  EXPECT_EQ(s->background_size.w, 6);
  EXPECT_EQ(s->paper.h, 16);
  EXPECT_EQ(s->display_offset.x, 22);
  EXPECT_EQ(s->digit_size.h, 32);
  EXPECT_EQ(s->annunciators[1]->offset.y, 40);
  EXPECT_EQ(s->annunciators[1]->down.x, 1);  // the lit picture's place is not scaled
  EXPECT_EQ(s->switches[0]->size.w, 42);
  EXPECT_EQ(s->buttons[0]->down.y, 60);
}

}  // namespace
