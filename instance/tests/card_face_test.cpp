// The card of the slot drawn in the face: its band through the window's
// skin (a KML card rectangle or a face's card window), the picture it
// shows, what the window draws for it, the text form, and the click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "instance/calc.h"
#include "instance/card_face.h"
#include "instance/face_skin/face_install.h"
#include "instance/testsupport/calc_scene.h"
#include "instance/tests/card_face_fixture.h"
#include "instance/tests/face_skin_fixture.h"

namespace {

bool text_default = false;

class CardFace : public ::testing::Test {
 protected:
  void SetUp() override {
    card_face_picture_clear();
    card_face_host_t host{};
    host.text_by_default = [](void*) { return text_default; };
    card_face_set_host(&host);
    text_default = false;
  }
  void TearDown() override {
    card_face_picture_clear();
    card_face_set_host(nullptr);
  }
};

TEST_F(CardFace, KmlCardRectangleThroughTheWindow) {
  struct row_t {
    const char* what;
    std::string card;
    bool band;
  } rows[] = {
      {"16 pixels high", "card offset 90 150 size 260 16 end\n", true},
      {"15 pixels high", "card offset 90 150 size 260 15 end\n", false},
      {"bottom at key A's top", "card offset 90 150 size 260 50 end\n", true},
      {"one pixel below it", "card offset 90 151 size 260 50 end\n", false},
      {"over the display", "card offset 5 40 size 260 20 end\n", false},
      {"over key A", "card offset 90 150 size 260 49 end\nbutton 7 size 5 5 offset 95 160 end\n", false},
  };
  for (const row_t& r : rows) {
    calc_scene s(hp67_kml(r.card), 600, 400, 0xFF808080);
    ASSERT_TRUE(s.ok()) << s.error();
    card_band_layout_t l;
    EXPECT_EQ(card_face_band(s.calc(), &l), r.band) << r.what;
    if (r.band) {
      EXPECT_EQ(l.band[0], 90) << r.what;
      EXPECT_EQ(l.band[2], 260) << r.what;
    }
  }
  // Without a card rectangle the keys place the band: 256 x 47, 4 pixels above key A.
  calc_scene keys(hp67_kml(""), 600, 400, 0);
  card_band_layout_t l;
  ASSERT_TRUE(card_face_band(keys.calc(), &l));
  EXPECT_EQ(l.band[2], 256);
  EXPECT_EQ(l.band[1] + l.band[3], 196);
  // A skin without key E has no band.
  std::string four = hp67_kml("");
  four.replace(four.find("button 15"), 9, "button 16");
  calc_scene no_e(four, 600, 400, 0);
  EXPECT_FALSE(card_face_band(no_e.calc(), &l));
}

TEST_F(CardFace, FaceWindowThroughTheWindow) {
  face_tree_t t;
  std::string face = "face 1\nsize 600 400\nfont regular \"f.ttf\"\ncolor window #202020\n"
                     "rect 80 140 300 56 fill window\ndisplay 10 10 200 50 #000000 #ffffff\ndigits 2 20 20 20 30\n";
  for (int k = 0; k < 5; k++) face += "key " + std::to_string(11 + k) + " " + std::to_string(100 + 50 * k) + " 200 36 30\n";
  const std::string kml = t.face_skin("c", "67", face);
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  card_band_layout_t l;
  ASSERT_TRUE(card_face_band(c.calc, &l));
  // The window (k = 1) gives x 82, width 296 and a bottom 2 pixels above its own.
  EXPECT_EQ(l.band[0], 82);
  EXPECT_EQ(l.band[2], 296);
  EXPECT_EQ(l.band[1] + l.band[3], 194);
}

TEST_F(CardFace, PictureChoiceAndClick) {
  calc_scene s(hp67_kml("card offset 90 150 size 260 46 end\n"), 600, 400, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  card_face_plan_t plan;
  // No card: nothing drawn and no click taken.
  EXPECT_FALSE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_FALSE(card_face_click(calc, 150, 170));
  // A card from a file outside every collection shows its label picture.
  insert_card(calc, "", "ROOTS");
  card_face_picture_clear();
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_MASKED);
  EXPECT_TRUE(card_face_picture()->valid);
  EXPECT_STREQ(card_face_picture()->picture.f_row[0], "COS");
  EXPECT_STREQ(card_face_picture()->picture.n_row[0], "SIN");
  ASSERT_EQ(plan.pixels.size(), size_t(260 * 46));
  size_t opaque = 0;
  for (uint32_t p : plan.pixels) opaque += (p >> 24) != 0;
  EXPECT_GT(opaque, plan.pixels.size() / 2);
  // A click beside the band is no click on the card; one inside toggles.
  EXPECT_FALSE(card_face_click(calc, 89, 170));
  EXPECT_FALSE(card_face_click(calc, 150, 196));
  EXPECT_TRUE(card_face_click(calc, 90, 150));
  EXPECT_TRUE(card_face_picture()->text);
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_TEXT);
  EXPECT_TRUE(card_face_click(calc, 349, 195));
  EXPECT_FALSE(card_face_picture()->text);
  // A rebuilt simulator (even at the old one's address) is chosen for again,
  // and the new choice starts from the setting.
  EXPECT_TRUE(card_face_click(calc, 150, 170));
  calc->card_slot.rebuild_count++;
  EXPECT_FALSE(card_face_click(calc, 150, 170));
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_MASKED);
  // With the card pictures setting off a new choice starts as text.
  text_default = true;
  card_face_picture_clear();
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_TEXT);
  // A library card (an id, not labelled) without a picture file shows as
  // text, and clicks on it do nothing.
  text_default = false;
  snprintf(calc->card_slot.inserted.id, sizeof calc->card_slot.inserted.id, "missing-1");
  card_face_picture_clear();
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_TEXT);
  EXPECT_FALSE(card_face_click(calc, 150, 170));
  // Labelled, it shows its labels as a picture again.
  calc->card_slot.inserted.labelled = 1;
  card_face_picture_clear();
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  EXPECT_EQ(plan.kind, CARD_FACE_MASKED);
}

TEST_F(CardFace, CornerInsetsClipTheWindowScaled) {
  calc_scene s(hp67_kml("card offset 90 150 size 260 46 cardclip 10 6 0 0 end\n"), 600, 400, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  insert_card(s.calc(), "", "");
  card_face_plan_t plan;
  // The face drawn at twice the picture's size: the insets double.
  ASSERT_TRUE(card_face_plan(s.calc(), {10, 20, 1210, 820}, &plan));
  EXPECT_EQ(plan.band.left, 10 + 180);
  EXPECT_EQ(plan.band.top, 20 + 300);
  EXPECT_EQ(plan.band.right, 10 + 700);
  ASSERT_EQ(plan.clip_count, 4);
  EXPECT_EQ(plan.clip[0][0], 190 + 20);
  EXPECT_EQ(plan.clip[1][0], 710 - 12);
  EXPECT_EQ(plan.clip[2][0], 710);
  EXPECT_EQ(plan.clip[3][0], 190);
  EXPECT_EQ(plan.clip[2][1], plan.band.bottom);
}

TEST_F(CardFace, Hp97ClipPolygonIsBlendedWithItsCoverage) {
  face_tree_t t;
  const std::string kml = t.face_skin("c", "97", hp97_clip_face());
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  insert_card(c.calc, "", "");
  card_band_layout_t l;
  ASSERT_TRUE(card_face_band(c.calc, &l));
  EXPECT_EQ(l.band[0], 90);  // the polygon's extent: floor 90.5 ..
  EXPECT_EQ(l.band[2], 270);  // .. ceil 360
  card_face_plan_t plan;
  ASSERT_TRUE(card_face_plan(c.calc, {0, 0, 600, 400}, &plan));
  ASSERT_EQ(plan.kind, CARD_FACE_BLEND);
  EXPECT_FALSE(plan.text_in_bitmap);
  const int32_t w = plan.band.right - plan.band.left;
  ASSERT_EQ(plan.pixels.size(), plan.coverage.size());
  // Premultiplied: no channel above the alpha, and nothing where the
  // polygon does not reach; a half-covered edge pixel is at most half opaque.
  size_t blended = 0;
  for (size_t i = 0; i < plan.pixels.size(); i++) {
    const uint32_t p = plan.pixels[i], a = p >> 24;
    for (int sh = 0; sh < 24; sh += 8) ASSERT_LE((p >> sh) & 0xFF, a) << i;
    ASSERT_LE(a, plan.coverage[i]) << i;
    blended += a != 0;
  }
  EXPECT_GT(blended, 0u);
  const size_t row = size_t(plan.band.bottom - plan.band.top) / 2 * size_t(w);
  EXPECT_EQ(plan.coverage[row], 128) << "x 90.5: half of the first column";
  EXPECT_LE(plan.pixels[row] >> 24, 128u);
  // In text mode the bitmap takes the text form, premultiplied by the coverage alone.
  ASSERT_TRUE(card_face_click(c.calc, 200, 170));
  ASSERT_TRUE(card_face_plan(c.calc, {0, 0, 600, 400}, &plan));
  EXPECT_TRUE(plan.text_in_bitmap);
  std::fill(plan.pixels.begin(), plan.pixels.end(), 0x00FFFFFFu);  // as white text drawn by GDI
  card_face_plan_finish_text(&plan);
  EXPECT_EQ(plan.pixels[row], 0x80808080u);
  EXPECT_EQ(plan.pixels[row + 20], 0xFFFFFFFFu);
}

// Font heights as line heights; text widths 5 pixels a byte at height 10,
// in proportion.
bool fake_font(void*, int32_t height, const char* text, int32_t* line, int32_t* width) {
  *line = height;
  *width = int32_t(strlen(text)) * height / 2;
  return true;
}

TEST_F(CardFace, TextFormLayout) {
  calc_scene s(hp67_kml("card offset 90 150 size 260 46 end\n"), 600, 400, 0);
  ASSERT_TRUE(s.ok()) << s.error();
  calc_t* calc = s.calc();
  insert_card(calc, "ROOT", "QUADRATIC ROOTS");
  card_band_layout_t l;
  ASSERT_TRUE(card_face_band(calc, &l));
  const card_window_rect_t F{0, 0, 600, 400}, R{90, 150, 350, 196};
  card_face_text_t t;
  ASSERT_TRUE(card_face_text_layout(calc, R, F, l, fake_font, nullptr, &t));
  EXPECT_FALSE(t.black_only);
  EXPECT_STREQ(t.name, "[ROOT]");
  EXPECT_STREQ(t.title, "QUADRATIC ROOTS");
  const int32_t d = l.title[3];
  ASSERT_GT(d, 11);
  EXPECT_EQ(t.title_row[1], l.title[1] + 1);  // the 1-pixel inset above 11 pixels
  EXPECT_EQ(t.font_height, d - 2);
  EXPECT_EQ(t.name_left, t.title_row[2] - 6 * t.font_height / 2);
  EXPECT_EQ(t.title_right, t.name_left - 3);
  EXPECT_EQ(t.label_size, 3 * d / 4);
  EXPECT_STREQ(t.labels[0], "SIN\nf: COS");
  EXPECT_STREQ(t.labels[4], "R/S");
  EXPECT_EQ(t.label_boxes[4][0], l.labels[4][0]);
  EXPECT_GE(t.outline_count, 4);
  // A name too wide for the row at every height: the band is only black.
  snprintf(calc->card_slot.inserted.name, sizeof calc->card_slot.inserted.name, "%s", std::string(31, 'W').c_str());
  ASSERT_TRUE(card_face_text_layout(calc, {45, 150, 60, 196}, {0, 0, 30, 400}, l, fake_font, nullptr, &t));
  EXPECT_TRUE(t.black_only);
}

}  // namespace
