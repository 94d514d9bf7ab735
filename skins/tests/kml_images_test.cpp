// Loading and assembling the pictures of a bitmap skin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skins/kml_images.h"
#include "skins/tests/kml_test_util.h"
#include "skins/tests/skin_files.h"

namespace {

// Writes PNG files and a skin text into a test folder, parses the text and has kml_load_images
// build the picture set, then checks the pixels and sizes. The picture step also writes to the
// skin record (button and switch sizes, orientation), so tests read both halves of this struct
// after load(). The destructor body frees the picture set before the skin member is released.
struct loaded {
  kml_skin_ptr skin;
  kml_image_set_t images{};
  bool ok = false;
  ~loaded() { kml_image_set_free(&images); }
};

// ASSERT_NE leaves only this function, so the caller goes on with ok still false. The recorded
// failure still marks the test, so a text that does not even parse cannot pass as a picture
// failure.
void load(loaded* r, const skin_files& files, const std::string& kml) {
  std::string path = files.write("skin.kml", kml);
  r->skin.reset(kml_load(path.c_str()));
  ASSERT_NE(r->skin, nullptr);
  r->ok = kml_load_images(&r->images, r->skin.get(), path.c_str());
}

// The top byte is alpha. Half white over opaque black gives 255 * 128 / 255 = 128 in each channel,
// the 0xFF808080 expected below.
const uint32_t black = 0xFF000000, white = 0xFFFFFFFF, half_white = 0x80FFFFFF;

TEST(KmlImages, AssemblesTheBasePicture) {
  skin_files files("images_base");
  files.png("base.png", 8, 6, black);
  files.png("over.png", 1, 1, 0xFFFF0000);
  files.png("key.png", 2, 2, half_white);
  files.png("seg.png", 4, 4, white);
  files.png("pos.png", 5, 3, white);
  loaded r;
  load(&r, files,
       "global model \"25\" image \"base.png\" overlay default image \"over.png\" end\n"
       "display size 3 2 offset 6 5 digits 1 size 4 4 end segments image \"seg.png\" end end\n"
       "button 1 image \"key.png\" offset 1 1 end\n"
       "switch 0 size 2 4 offset 0 0 position 1 image \"pos.png\" end end\n");
  ASSERT_TRUE(r.ok);
  const kml_picture_t& base = r.images.base;
  ASSERT_EQ(base.width, 8);
  ASSERT_EQ(base.height, 6);
  EXPECT_EQ(base.pixels[0], 0xFFFF0000u);            // the overlay at (0, 0)
  EXPECT_EQ(base.pixels[1 * 8 + 1], 0xFF808080u);    // half white over black
  EXPECT_EQ(base.pixels[2 * 8 + 2], 0xFF808080u);
  // The 2 by 2 key picture at offset (1, 1) covers x and y from 1 to 2, so this pixel is the first
  // on the diagonal it leaves alone.
  EXPECT_EQ(base.pixels[3 * 8 + 3], black);
  EXPECT_EQ(r.skin->buttons[0]->size.w, 2);          // a button without size takes its picture's
  EXPECT_EQ(r.skin->buttons[0]->size.h, 2);
  EXPECT_EQ(r.images.segments.width, 4);
  // Without an annunciator picture the display rectangle of the base picture
  // serves; what lies outside the picture is 0.
  const kml_picture_t& ann = r.images.annunciators;
  // The 3 by 2 display rectangle starts at (6, 5) in an 8 by 6 picture. Pixel 0 is (6, 5), still
  // inside; pixel 2 is (8, 5), past the right edge; pixel 3 is (6, 6), below the last row.
  ASSERT_EQ(ann.width, 3);
  ASSERT_EQ(ann.height, 2);
  EXPECT_EQ(ann.pixels[0], black);
  EXPECT_EQ(ann.pixels[2], 0u);
  EXPECT_EQ(ann.pixels[3], 0u);
  // A switch grows to its position pictures.
  EXPECT_EQ(r.images.switch_positions[1].width, 5);
  // Each dimension takes the larger value: declared 2 by 4 with a 5 by 3 picture gives 5 by 4.
  EXPECT_EQ(r.skin->switches[0]->size.w, 5);
  EXPECT_EQ(r.skin->switches[0]->size.h, 4);
  EXPECT_EQ(r.skin->orientation, 1u);  // wider than high
}

TEST(KmlImages, CropOrientationAndDisplayKinds) {
  skin_files files("images_crop");
  files.png("base.png", 8, 6, black);
  files.png("ann.png", 2, 2, white);
  loaded r;
  load(&r, files,
       "global model \"25\" image \"base.png\" hardware \"x\" end\n"
       "background offset 0 0 size 3 5 end\n"
       "display size 1 1 matrix 10 2 size 3 1 annunciators image \"ann.png\" end end\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.images.base.width, 3);
  EXPECT_EQ(r.images.base.height, 5);
  EXPECT_EQ(r.images.segments.pixels, nullptr);  // a dot matrix needs no segment picture
  EXPECT_EQ(r.images.annunciators.width, 2);
  // Orientation follows the cropped 3 by 5 background; the full 8 by 6 picture would give 1.
  EXPECT_EQ(r.skin->orientation, 2u);

  loaded own;
  load(&own, files,
       "global model \"25\" image \"base.png\" end\n"
       "display size 2 2 digits 1 size 2 2 end segment 'a' line offset 0 0 size 1 1 end end\n");
  // The digits need no segment picture here because segment 'a' brings its own line rectangle.
  EXPECT_TRUE(own.ok);
  EXPECT_EQ(own.images.segments.pixels, nullptr);
}

TEST(KmlImages, Failures) {
  skin_files files("images_fail");
  files.png("base.png", 8, 6, black);
  files.png("seg.png", 2, 2, white);
  files.write("broken.png", "not a picture");
  const std::string display = "display size 2 2 offset 0 0 digits 1 size 2 2 end segments image \"seg.png\" end end\n";
  const char* const cases[] = {
      "global model \"25\" end\n",                                         // no base picture
      "global model \"25\" image \"missing.png\" end\n",
      "global model \"25\" image \"broken.png\" end\n",
      "global model \"25\" image \"base.png\" overlay default image \"missing.png\" end\n",
      "global model \"25\" image \"base.png\" end\nbutton 1 image \"missing.png\" end\n",
      "global model \"25\" image \"base.png\" end\ndisplay digits 1 size 2 2 end end\n",  // no segment picture
      "global model \"25\" image \"base.png\" end\ndisplay digits 1 size 2 2 end segments image \"seg.png\" end end\n",
      "global model \"25\" image \"base.png\" end\nswitch 0 position 0 image \"missing.png\" end end\n",
      "global model \"25\" image \"base.png\" end\npaper offset 0 0 size 1 1 end\n",  // over the display
      "global model \"25\" image \"base.png\" end\npaper offset 7 0 size 2 1 end\n",  // outside the picture
  };
  for (const char* text : cases) {
    std::string kml = text;
    // Cases without a display get a valid one, so that a missing display is not what makes them
    // fail.
    if (kml.find("display") == std::string::npos) kml += display;
    loaded r;
    load(&r, files, kml);
    EXPECT_FALSE(r.ok) << kml;
  }
  loaded fits;
  // The paper ends exactly at the picture's edges, 4 + 4 = 8 and 4 + 2 = 6, and stays clear of the
  // display at (0, 0).
  load(&fits, files, "global model \"25\" image \"base.png\" end\npaper offset 4 4 size 4 2 end\n" + display);
  EXPECT_TRUE(fits.ok);
}

TEST(KmlImages, PicturesOnlyFromTheSkinFolder) {
  skin_files outside("images_outside");
  outside.png("secret.png", 4, 4, white);
  skin_files files("images_inside");
  files.png("base.png", 4, 4, black);
  files.png("seg.png", 2, 2, white);
  const std::string display = "display size 2 2 digits 1 size 2 2 end segments image \"seg.png\" end end\n";
  std::string absolute = outside.path("secret.png");
  // The first three names lead to a picture that exists, so a failure is not just a missing file.
  // On Windows, C:secret.png is relative to a drive's current folder, and NUL and con.png name
  // devices.
  const std::string names[] = {
      "../skin_images_outside/secret.png", "..\\skin_images_outside\\secret.png", absolute, "C:secret.png", "NUL",
      "con.png",
  };
  for (const std::string& name : names) {
    loaded r;
    load(&r, files, "global model \"25\" image \"" + name + "\" end\n" + display);
    EXPECT_FALSE(r.ok) << name;
    loaded b;
    load(&b, files, "global model \"25\" image \"base.png\" end\nbutton 1 image \"" + name + "\" end\n" + display);
    EXPECT_FALSE(b.ok) << name;
  }
}

}  // namespace
