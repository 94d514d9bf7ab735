// The skin side's readers given a FIFO: a KML skin, a face, a faceplate pac's
// manifest and a skin image each refuse it at once, with the message of a
// file that cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/posix/fifo_fixture.h"
#include "skins/catalog/pac_manifest.h"
#include "skins/face/face.h"
#include "skins/kml_skin.h"
#include "skins/skin_validate.h"

namespace {

TEST(SkinFifoRefusal, EachReaderRefusesAFifo) {
  fifo_fixture_t fx;
  std::string kml = fx.fifo("skin.kml");
  std::string face = fx.fifo("skin.face");
  std::string manifest = fx.fifo("manifest.xml");
  fx.fifo("base.png");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    kml_diag_t diag = {};
    EXPECT_EQ(kml_load(kml.c_str(), &diag), nullptr);
    char text[512];
    kml_load_failure_text(kml.c_str(), &diag, text, sizeof text);
    EXPECT_EQ(std::string(text), kml + ": the skin file is missing or cannot be opened.");
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    char error[512] = {};
    EXPECT_EQ(face_load(face.c_str(), error, sizeof error), nullptr);
    EXPECT_EQ(std::string(error), face + ":0: cannot open face");
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    pac_manifest_t m;
    EXPECT_FALSE(pac_manifest_read(manifest.c_str(), &m));
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    char text[256] = {};
    std::string beside = fx.folder() + "/other.kml";
    skin_validate_ctx_t ctx{beside.c_str(), 0, 0, 0, text, sizeof text};
    EXPECT_FALSE(skin_check_image(&ctx, "base.png", nullptr));
    EXPECT_STREQ(text, "A referenced skin image is missing.");
  }));
}

}  // namespace
