/*
 * Feeds small KML texts that name face files to skin_validate and compares the verdict, the
 * message and the measurements in the check record with what each text should give. The face files
 * are written first, since the texts refer to them by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "skins/face/tests/face_test_util.h"
#include "skins/skin_validate.h"

namespace {

struct face_skin_case {
  const char* kml;
  const char* message;  // "" when the skin is accepted
};

TEST(face_skin_validate, face_branch) {
  face_test_files t;
  t.files.write("p.face", face_test_base());
  t.files.write("l.face", face_test_base());
  // The base face has one key, so this second one gives k.face two and makes it disagree with
  // p.face.
  t.files.write("k.face", std::string(face_test_base()) + "key 9 300 10 5 5\n");
  const face_skin_case cases[] = {
      {"global model \"25\" face \"p.face\" end\n", ""},
      {"global model \"25\" face \"p.face\" face \"l.face\" end\n", ""},
      {"global model \"25\" face \"p.face\" face \"k.face\" end\n", "the faces have different numbers of keys"},
      {"global model \"25\" face \"p.face\" image \"x.png\" end\n",
       "A face skin must not also declare images, buttons, a display or paper."},
  };
  for (const face_skin_case& c : cases) {
    std::string path = t.files.write("s.kml", c.kml);
    char text[512] = "";
    skin_check_t check{};
    bool ok = skin_validate(path.c_str(), &check, text, sizeof text);
    EXPECT_EQ(ok, *c.message == 0) << c.kml << text;
    if (*c.message) {
      EXPECT_STREQ(text, c.message) << c.kml;
    }
    if (ok) {
      EXPECT_TRUE(check.face_skin);
      EXPECT_EQ(check.width, 400);
      EXPECT_EQ(check.height, 300);
      EXPECT_EQ(check.orientation, 1);
      // The bound is 960000 bytes, 8 for each pixel of the 400 x 300 face.
      EXPECT_GT(check.decoded_bytes, uint64_t(8) * 400 * 300);
    }
  }
  std::string path = t.files.write("s.kml", "global model \"25\" face \"none.face\" end\n");
  char text[512];
  EXPECT_FALSE(skin_validate(path.c_str(), nullptr, text, sizeof text));
  // The file never opens, so the message carries 0 as its line number.
  EXPECT_EQ(std::string(text), t.files.path("none.face") + ":0: cannot open face");
}

}  // namespace
