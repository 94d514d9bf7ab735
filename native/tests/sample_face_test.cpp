// The sample calculator's faces that the build writes beside its skin: both
// load with their fonts checked, describe the same calculator, lay out at
// several sizes and rasterise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "native/tests/native_test_files.h"
#include "render/face/face_raster.h"
#include "render/render_rect.h"

namespace {

// Holds the portrait and landscape faces for one test. A failed load is recorded by EXPECT and
// leaves a null pointer, so the tests assert both pointers before they use them.
struct sample_faces {
  face_t* portrait = nullptr;
  face_t* landscape = nullptr;
  sample_faces() {
    // The rasteriser is installed before the first face is loaded.
    face_raster_install();
    std::string dir = test_path(test_build_dir(), "vantrel/faceplates/sample");
    char error[512] = "";
    portrait = face_load(test_path(dir, "sample.face").c_str(), error, sizeof error);
    EXPECT_NE(portrait, nullptr) << error;
    landscape = face_load(test_path(dir, "sample-landscape.face").c_str(), error, sizeof error);
    EXPECT_NE(landscape, nullptr) << error;
  }
  ~sample_faces() {
    face_destroy(portrait);
    face_destroy(landscape);
  }
};

TEST(sample_face, loads_as_a_pair) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_faces f;
  ASSERT_TRUE(f.portrait && f.landscape);
  char error[256] = "";
  EXPECT_TRUE(face_pair_check(f.portrait, f.landscape, error, sizeof error)) << error;
  EXPECT_EQ(f.portrait->key_count, 12);
  EXPECT_EQ(f.portrait->digit_count, 15);
}

TEST(sample_face, rasterises_at_two_sizes_and_presses_keys) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_faces f;
  ASSERT_TRUE(f.portrait && f.landscape);
  for (face_t* face : {f.portrait, f.landscape}) {
    for (int scale = 1; scale <= 2; scale++) {
      face_layout_t layout{};
      // Scale 1 is the face's own size and scale 2 doubles both sides.
      ASSERT_TRUE(face_layout(face, int32_t(face->width) * scale, int32_t(face->height) * scale, &layout));
      std::vector<uint32_t> pixels(size_t(layout.width) * layout.height);
      ASSERT_TRUE(face_render_image(face, &layout, pixels.data()));
      // The cover is the area of the image that the picture of pressed key 0 replaces.
      const face_px_rect_t& cover = layout.key_covers[0];
      render_rect_t rect{cover.x, cover.y, cover.w, cover.h};
      // Only the cover is rendered for a pressed key, so this buffer has the cover's size and its
      // rows are cover.w long, not layout.width.
      std::vector<uint32_t> pressed(size_t(cover.w) * cover.h);
      ASSERT_TRUE(face_render_pressed_key(face, &layout, 0, &rect, pressed.data()));
      // Looks for one pixel that changes when the key is pressed, and both loops stop at the
      // first. Pixel x, y of the cover is compared with cover.x + x, cover.y + y of the whole
      // image; without the offset the key would be compared with the image's corner.
      bool differs = false;
      for (int32_t y = 0; y < cover.h && !differs; y++)
        for (int32_t x = 0; x < cover.w && !differs; x++)
          differs = pressed[size_t(y) * cover.w + x] != pixels[size_t(cover.y + y) * layout.width + cover.x + x];
      EXPECT_TRUE(differs) << "scale " << scale;
      // Each pass fills a fresh layout, so its data is dropped before the next one.
      face_drop_layout_data(&layout);
    }
  }
}

}  // namespace
