// Skins built from small faces: the DM-style install check, the dot-matrix
// display layout, the HP-10's halved digits, rebuilding a skin at another
// size or from a face with other keys, and the paper area layers.
#include <gtest/gtest.h>

#include <string>

#include "instance/calc.h"
#include "instance/face_skin/face_install.h"
#include "instance/face_skin/skin_build.h"
#include "instance/face_skin/skin_state.h"
#include "instance/tests/face_skin_fixture.h"

namespace {

// The digit count must match exactly, so 10 and 12 both fail, while the annunciators only have an
// upper limit and may be absent. The row with 13 uses up the label table of face_text, so a larger
// count there needs more labels first.
TEST(FaceSkinInstall, DmStyleNeedsElevenDigitsAndAtMostTwelveAnnunciators) {
  face_tree_t t;
  const struct {
    int digits, annunciators;
    bool ok;
  } rows[] = {{11, 12, true}, {11, 0, true}, {11, 13, false}, {10, 0, false}, {12, 3, false}};
  for (const auto& r : rows) {
    // Both files are rewritten at the same paths for each row, so the KML is loaded into a new
    // calculator only after they are in place.
    t.write("t.face", face_text(r.digits, r.annunciators));
    const std::string kml = t.write("s.kml", kml_text("15c", true));
    skin_calc_t c(kml);
    ASSERT_NE(c.calc->skin, nullptr);
    // Capture starts after the KML has loaded, so the text compared below comes from the install
    // alone.
    testing::internal::CaptureStderr();
    const bool ok = face_install_from_kml(c.calc, kml.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, r.ok) << r.digits << " digits, " << r.annunciators << " annunciators";
    if (r.ok) {
      EXPECT_EQ(err, "");
      EXPECT_NE(c.calc->render.face, nullptr);
    } else {
      // A refused install leaves the calculator without a face in either place, render or faces,
      // and the message starts with the KML path as it was passed in.
      EXPECT_EQ(err, kml + ": a DM-style skin needs a face with exactly 11 digits and at most 12 annunciators\n");
      EXPECT_EQ(c.calc->render.face, nullptr);
      EXPECT_EQ(c.calc->faces.face, nullptr);
    }
  }
}

TEST(FaceSkinInstall, FailuresWriteOneLine) {
  face_tree_t t;
  t.write("t.face", face_text(2, 0));
  const struct {
    const char* name;
    std::string kml;
    std::string line;  // after the KML path
  } rows[] = {
      {"a face skin with an image", "global model \"x\" face \"t.face\" image \"a.png\" end\n",
       ": a face skin must not also declare images, buttons, a display or paper\n"},
      {"a pair of faces with other keys", "global model \"x\" face \"t.face\" face \"u.face\" end\n", ": "},
  };
  // Keys 1 and 3 against keys 1 and 2 in t.face: the second row fails on this mismatch, and only
  // the start of its message is checked.
  t.write("u.face", face_text(2, 0, 1, 3));
  for (const auto& r : rows) {
    const std::string kml = t.write("s.kml", r.kml);
    skin_calc_t c(kml);
    ASSERT_NE(c.calc->skin, nullptr) << r.name;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(face_install_from_kml(c.calc, kml.c_str())) << r.name;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind(kml + r.line, 0), 0u) << r.name << ": " << err;
    // The first newline must be the last character. Empty output would pass here, since find and
    // size() - 1 both give npos, but the prefix check above catches it.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << r.name << ": one line";
  }
}

TEST(FaceSkinBuild, DotMatrixDisplayLayout) {
  face_tree_t t;
  t.write("t.face", face_text(11, 1));
  const std::string kml = t.write("s.kml", kml_text("15c", true));
  skin_calc_t c(kml);
  char error[512];
  // The face is loaded and built directly, without an install, so the test owns it: each build is
  // freed in the loop and the face after the last one.
  face_t* face = face_load_beside(kml.c_str(), "t.face", error, sizeof error);
  ASSERT_NE(face, nullptr) << error;
  // Display 380 x 80 at (10, 10): margin 5, matrix area 253 (266 magnified)
  // wide, matrix 243 x 46 (256 x 49) centred in it.
  const struct {
    bool magnify;
    face_px_rect_t dots;
    int32_t label_left;
  } rows[] = {{false, {15, 27, 243, 46}, 257}, {true, {15, 25, 256, 49}, 270}};
  for (const auto& r : rows) {
    skin_build_t b;
    // Only magnify differs between the rows. The 400 x 300 asked for below is the face's own size,
    // so its declared pixels apply unscaled.
    const skin_build_options_t o{r.magnify, nullptr, nullptr, nullptr};
    ASSERT_TRUE(face_build_skin(face, 400, 300, &o, c.calc->skin, nullptr, &b));
    // Centring gives x = 10 + (253 - 243) / 2 = 15 and y = 10 + (80 - 46) / 2 = 27. Magnified, y =
    // 10 + (80 - 49) / 2 drops the half and gives 25.
    const face_px_rect_t& d = b.layout.dot_area;
    EXPECT_EQ(d.x, r.dots.x);
    EXPECT_EQ(d.y, r.dots.y);
    EXPECT_EQ(d.w, r.dots.w);
    EXPECT_EQ(d.h, r.dots.h);
    // "f" in row 0, column 0: at the matrix area's right edge plus the margin.
    EXPECT_EQ(b.layout.ann_rect[0].x, r.label_left);
    EXPECT_EQ(b.layout.ann_rect[0].y, 5);
    EXPECT_EQ(b.layout.ann_rect[0].h, 23);
    skin_build_free(&b);
  }
  face_destroy(face);
}

TEST(FaceSkinBuild, ModelTenHalvesTheDigitsUnlessMagnified) {
  face_tree_t t;
  t.write("t.face", face_text(4, 0));
  char error[512];
  const std::string kml = t.write("s.kml", kml_text("10", false));
  face_t* face = face_load_beside(kml.c_str(), "t.face", error, sizeof error);
  ASSERT_NE(face, nullptr) << error;
  face_layout_t laid{};
  // The plain layout supplies the unhalved cell that every row is measured against. The cell is
  // copied out before the layout's data is dropped.
  ASSERT_TRUE(face_layout(face, 400, 300, &laid));
  const face_px_rect_t cell = laid.digit_cell;
  face_drop_layout_data(&laid);
  const struct {
    const char* model;
    bool magnify;
    bool halved;
  } rows[] = {{"10", false, true}, {"10", true, false}, {"11c", false, false}};
  for (const auto& r : rows) {
    // The KML is rewritten with the row's model, while the face loaded earlier serves all rows.
    // The model therefore reaches the build through the skin, not through the face.
    skin_calc_t c(t.write("s.kml", kml_text(r.model, false)));
    skin_build_t b;
    const skin_build_options_t o{r.magnify, nullptr, nullptr, nullptr};
    ASSERT_TRUE(face_build_skin(face, 400, 300, &o, c.calc->skin, nullptr, &b)) << r.model;
    const face_px_rect_t& got = b.layout.digit_cell;
    if (r.halved) {
      // Halving rounds up: a 30 x 50 cell becomes 15 x 25.
      EXPECT_EQ(got.w, (cell.w + 1) / 2) << r.model;
      EXPECT_EQ(got.h, (cell.h + 1) / 2);
      // The span runs from the first digit's left edge to the last one's, so the row still ends
      // where four full cells would. With a cell 30 wide it is 4 x 30 - 15 = 105, and the three
      // gaps make the pitch 35.
      EXPECT_EQ(b.layout.digit_span, 4 * cell.w - got.w);
      EXPECT_EQ(b.layout.digit_pitch, (4 * cell.w - got.w) / 3);
    } else {
      EXPECT_EQ(got.w, cell.w) << r.model << (r.magnify ? " magnified" : "");
      EXPECT_EQ(got.h, cell.h);
    }
    skin_build_free(&b);
  }
  face_destroy(face);
}

// A rebuild has two steps: kml_apply_build moves the skin's existing buttons and may refuse, then
// skin_install_build hands the pictures to the calculator. Applying first means that a refused
// build never reaches the window.
TEST(FaceSkinBuild, RebuildKeepsButtonsAndRefusesOtherKeys) {
  face_tree_t t;
  t.write("t.face", face_text(2, 0));
  t.write("u.face", face_text(2, 0, 1, 3));
  const std::string kml = t.write("s.kml", kml_text("x", false));
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  kml_skin_t* skin = c.calc->skin;
  ASSERT_EQ(skin->button_count, 2);
  EXPECT_EQ(skin->buttons[1]->offset.x, 100);

  skin_build_t b;
  // Twice the face's size, so key 2 moves from x 100 to 200 and its width grows from 60 to 120.
  // Null options are accepted.
  ASSERT_TRUE(face_build_skin(c.calc->faces.face, 800, 600, nullptr, skin, nullptr, &b));
  ASSERT_TRUE(kml_apply_build(skin, &b));
  EXPECT_EQ(skin->button_count, 2);
  EXPECT_EQ(skin->buttons[1]->offset.x, 200);
  EXPECT_EQ(skin->buttons[1]->size.w, 120);
  skin_install_build(c.calc, &b);
  skin_build_free(&b);
  EXPECT_EQ(c.calc->render.images.base.width, 800);
  // Slots count from 0 and hold key codes, so slot 1 carries key 2.
  EXPECT_EQ(c.calc->render.face_key_of_slot[1], 2);

  char error[512];
  face_t* other = face_load_beside(kml.c_str(), "u.face", error, sizeof error);
  ASSERT_NE(other, nullptr) << error;
  // The build itself succeeds with other keys; the mismatch only shows when it is applied to the
  // skin. The build still has to be freed after the refusal.
  ASSERT_TRUE(face_build_skin(other, 400, 300, nullptr, skin, nullptr, &b));
  EXPECT_FALSE(kml_apply_build(skin, &b)) << "key 3 has no button";
  EXPECT_EQ(skin->buttons[1]->offset.x, 200) << "the skin stays as it was";
  skin_build_free(&b);
  face_destroy(other);
}

// A 200 x 150 face with paper and a print head that travels 100 units from
// x 30; `key` is the line of its key.
std::string paper_face(const std::string& key) {
  // The key line is the one part that varies, which lets a caller place the key clear of the paper
  // or on it.
  return "face 1\nsize 200 150\nfont regular \"f.ttf\"\nbackground #202020\n"
         "rect 0 0 200 150 fill #404040\npaper 20 10 130 50\n"
         "printhead 30 62 26 58 14 10 100 64\nstretch-anchor 30 62\nrect 27 59 12 8 fill #c0c0c0\n"
         "stretch-anchor none\nprinthead end\n"
         "display 10 100 60 40 #304030 #101810\ndigits 2 15 105 20 30\n" +
         key + "\n";
}

TEST(FaceSkinBuild, PaperAreaLayersFollowTheBuild) {
  face_tree_t t;
  const std::string kml = t.face_skin("p", "p", paper_face("key 1 150 100 30 30"));
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  // A reference into the calculator, so the checks after the resize read the new layers and not a
  // copy of the old ones.
  const face_paper_layers_t& paper = c.calc->faces.paper;
  ASSERT_TRUE(paper.present);
  // These follow the print head's travel, 100 units from x 30, and not the paper rectangle, which
  // starts at 20 and is 130 wide.
  EXPECT_EQ(paper.paper_x, 30);
  EXPECT_EQ(paper.paper_width, 100);
  EXPECT_NE(paper.under, nullptr);
  // Built again at twice the size, the window holds the new layers.
  ASSERT_TRUE(set_skin_size(c.calc, 400, 300));
  ASSERT_TRUE(paper.present);
  EXPECT_EQ(paper.paper_x, 60);
  EXPECT_EQ(paper.paper_width, 200);
  // The paper's top edge at 10, doubled.
  EXPECT_EQ(paper.strip.y, 20);

  // A face without paper leaves the window without paper layers.
  const std::string plain = t.face_skin("q", "q", face_text(2, 0));
  skin_calc_t d(plain);
  ASSERT_TRUE(face_install_from_kml(d.calc, plain.c_str()));
  EXPECT_FALSE(d.calc->faces.paper.present);
  EXPECT_EQ(d.calc->faces.paper.under, nullptr);

  // A key on the paper: the layers cannot be made, so the build fails.
  const std::string covered = t.face_skin("r", "r", paper_face("key 1 40 20 30 30"));
  // The key covers x 40 to 70 and y 20 to 50, wholly inside the paper at x 20 to 150 and y 10 to
  // 60.
  skin_calc_t e(covered);
  // Captured only to keep the expected message out of the test's output; the text is dropped.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(face_install_from_kml(e.calc, covered.c_str()));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(e.calc->faces.face, nullptr);
}

}  // namespace
