/*
 * Checks the back-label functions from name lookup to finished pixels. The lookup tests need no
 * drawing; the render tests ask for small buffers at chosen scales and origins and examine single
 * pixels, a digest of the whole picture, or a part against the whole. Each buffer that a test
 * receives is its own to free.
 */
#include "render/backlabel/backlabel.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/util/sha256.h"

namespace {

// The count is in pixels of four bytes each. The bytes are hashed as they lie in memory, so the
// kept digests depend on the byte order of the machine.
std::string digest(const uint32_t* px, size_t count) {
  uint8_t d[32];
  char text[65];
  sha256_hex(sha256_digest(d, px, count * 4), text);
  return text;
}

// The HP-41 models have a picture but no place in the layout table, and the table's models the
// reverse, so the two answers are checked separately. "41CX" shows that case matters.
TEST(backlabel, pictures_and_layouts) {
  struct row {
    const char* model;
    bool picture;
    int layout;
  } rows[] = {{"41c", true, -1},     {"41cv", true, -1},     {"41cx", true, -1},  {"41CX", false, -1},
              {"10c", false, 0},     {"15c-192", false, 8},  {"55-portrait", false, 31}, {"67", false, 16},
              {"sample", false, -1}, {nullptr, false, -1}};
  for (const row& r : rows) {
    EXPECT_EQ(backlabel_has_picture(r.model), r.picture) << (r.model ? r.model : "(none)");
    EXPECT_EQ(backlabel_layout_index(r.model), r.layout) << (r.model ? r.model : "(none)");
  }
  EXPECT_STREQ(backlabel_layout_name("15c-192"), "15c");
  EXPECT_STREQ(backlabel_layout_name("16c-extended-portrait"), "16c-portrait");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(backlabel_size("41cv", &w, &h));
  EXPECT_EQ(w, 1200);
  EXPECT_EQ(h, 2200);
  EXPECT_FALSE(backlabel_size("10c", &w, &h));  // its artwork is not in the program
}

TEST(backlabel, portrait_names) {
  EXPECT_STREQ(backlabel_portrait_name("41c", true), "41c");
  EXPECT_STREQ(backlabel_portrait_name("41c", false), "41c");
  EXPECT_FALSE(backlabel_has_portrait("41cx"));
  // a model of the layout table without artwork keeps its own name
  EXPECT_STREQ(backlabel_portrait_name("15c", true), "15c");
  // With the nine characters of "-portrait" this name would reach 32, BACKLABEL_PORTRAIT_NAME_MAX,
  // before its terminating zero.
  std::string long_name(23, 'x');
  EXPECT_EQ(std::string(backlabel_portrait_name(long_name.c_str(), true)), long_name);
}

// Each row breaks one condition and keeps the others valid: the scale just outside 1/64..16, a
// side of 0 or one above BACKLABEL_SIDE_MAX, or a model without a picture. The calls after the
// loop show that both ends of the scale range are accepted.
TEST(backlabel, render_refuses_bad_arguments) {
  struct row {
    const char* model;
    double scale;
    int32_t w, h;
  } rows[] = {{"41c", 0.01, 10, 10}, {"41c", 17, 10, 10}, {"41c", 1, 0, 10},
              {"41c", 1, 16385, 1},  {"41c", 1, 1, 16385}, {"10c", 1, 10, 10}};
  for (const row& r : rows) EXPECT_EQ(backlabel_render(r.model, r.scale, 0, 0, r.w, r.h), nullptr) << r.scale;
  uint32_t* edge = backlabel_render("41c", 1.0 / 64, 0, 0, 1, 1);
  ASSERT_NE(edge, nullptr);
  free(edge);
  edge = backlabel_render("41c", 16, 0, 0, 1, 1);
  ASSERT_NE(edge, nullptr);
  free(edge);
}

TEST(backlabel, hp41_labels_are_the_kept_pictures) {
  struct row {
    const char* model;
    const char* sha256;
  } rows[] = {{"41c", "a59973a94b8c160db66b941f6841029fd7ef3f03ce1749945f091d61bfbaaec0"},
              {"41cv", "a59973a94b8c160db66b941f6841029fd7ef3f03ce1749945f091d61bfbaaec0"},
              {"41cx", "ba98a9c040c3946461bf5bb1cf0417fa05c4b282d1b3df5fe66f8f509f024156"}};
  for (const row& r : rows) {
    // Half of the natural 1200 x 2200, so the digest covers the whole label.
    uint32_t* px = backlabel_render(r.model, 0.5, 0, 0, 600, 1100);
    ASSERT_NE(px, nullptr) << r.model;
    EXPECT_EQ(px[0], 0xFF121212u);
    // the outer frame's stroke at (40, 40) in units: gold, or light on the 41CX
    uint32_t frame = px[(size_t)300 * 600 + 20];
    // Row 300, column 20 is x 40, y 600 in units at this scale. strcmp gives nonzero for the two
    // gold models.
    EXPECT_EQ(frame, strcmp(r.model, "41cx") ? 0xFFF3AD36u : 0xFFF0F0EBu) << r.model;
    EXPECT_EQ(digest(px, 600 * 1100), r.sha256) << r.model;
    // The digest check above does not end the test when it fails, so the picture can still be
    // written out and looked at.
    if (getenv("VL_BACKLABEL_DUMP")) {
      std::string name = std::string("/tmp/backlabel-") + r.model + ".ppm";
      FILE* f = fopen(name.c_str(), "wb");
      fprintf(f, "P6 600 1100 255\n");
      for (size_t i = 0; i < 600 * 1100; i++) {
        unsigned char rgb[3] = {(unsigned char)(px[i] >> 16), (unsigned char)(px[i] >> 8), (unsigned char)px[i]};
        fwrite(rgb, 1, 3, f);
      }
      fclose(f);
    }
    free(px);
  }
}

TEST(backlabel, origin_moves_the_picture) {
  uint32_t* whole = backlabel_render("41cx", 0.25, 0, 0, 300, 550);
  uint32_t* part = backlabel_render("41cx", 0.25, 100, 200, 50, 50);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  int same = 0;
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 50; x++) same += part[y * 50 + x] == whole[(200 + y) * 300 + 100 + x];
  // Of the 2500 pixels compared, at most 99 may differ.
  EXPECT_GT(same, 2400);  // glyph edges may differ by rounding at the cut
  free(whole);
  free(part);
  uint32_t* far = backlabel_render("41cx", 0.25, 100000, 0, 10, 10);  // clamped: only background
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far[55], 0xFF121212u);
  free(far);
}

}  // namespace
