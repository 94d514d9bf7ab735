// The card in the face drawn with GDI into a 32-bit bitmap standing in for
// the window: the picture through its one-bit mask, and the text form with
// its name, title and labels on black.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "instance/calc.h"
#include "instance/card_face.h"
#include "instance/face_skin/face_install.h"
#include "instance/tests/card_face_fixture.h"
#include "instance/tests/face_skin_fixture.h"
#include "instance/testsupport/calc_scene.h"
#include "instance/win32/card_face_paint_win32.h"

namespace {

enum : uint32_t { FACE = 0x808080 };

// A 600 x 400 window of the face colour.
struct window_t {
  HDC dc = CreateCompatibleDC(nullptr);
  uint32_t* bits = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  window_t() {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 600;
    bi.bmiHeader.biHeight = -400;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < 600 * 400; i++) bits[i] = FACE;
  }
  ~window_t() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  uint32_t at(int x, int y) {
    GdiFlush();
    return bits[y * 600 + x] & 0xFFFFFF;
  }
  // Pixels of the rectangle with red, green and blue above the limits.
  int count(int l, int t, int r, int b, bool (*test)(uint32_t)) {
    GdiFlush();
    int n = 0;
    for (int y = t; y < b; y++)
      for (int x = l; x < r; x++) n += test(bits[y * 600 + x] & 0xFFFFFF);
    return n;
  }
};

bool whitish(uint32_t p) { return (p >> 16 & 0xFF) > 160 && (p >> 8 & 0xFF) > 160 && (p & 0xFF) > 160; }
bool goldish(uint32_t p) { return (p >> 16 & 0xFF) > 110 && (p >> 8 & 0xFF) > 100 && (p & 0xFF) < 60; }

class CardFacePaint : public ::testing::Test {
 protected:
  calc_scene scene{hp67_kml("card offset 90 150 size 260 46 end\n"), 600, 400, 0xFF808080};
  calc_t* calc = scene.calc();
  void SetUp() override {
    ASSERT_TRUE(scene.ok()) << scene.error();
    card_face_picture_clear();
    insert_card(calc, "ROOT", "QUADRATIC");
  }
  void TearDown() override { card_face_picture_clear(); }
};

TEST_F(CardFacePaint, PictureThroughItsMaskKeepsTheFaceAroundTheCard) {
  window_t w;
  card_face_plan_t plan;
  ASSERT_TRUE(card_face_plan(calc, {0, 0, 600, 400}, &plan));
  ASSERT_EQ(plan.kind, CARD_FACE_MASKED);
  card_face_paint(w.dc, calc, {0, 0, 600, 400});
  int shown = 0, kept = 0;
  for (int y = 150; y < 196; y++)
    for (int x = 90; x < 350; x++) {
      const uint32_t p = plan.pixels[size_t(y - 150) * 260 + size_t(x - 90)];
      if (p >> 24) {
        ASSERT_EQ(w.at(x, y), p & 0xFFFFFF) << x << "," << y;
        shown++;
      } else {
        ASSERT_EQ(w.at(x, y), FACE) << x << "," << y;
        kept++;
      }
    }
  EXPECT_GT(shown, 0);
  EXPECT_GT(kept, 0);
  EXPECT_EQ(w.at(89, 170), FACE);
  EXPECT_EQ(w.at(350, 170), FACE);
}

TEST_F(CardFacePaint, TextFormDrawsNameTitleAndLabels) {
  card_face_picture_select(calc);
  ASSERT_TRUE(card_face_click(calc, 100, 160));  // to text
  window_t w;
  card_face_paint(w.dc, calc, {0, 0, 600, 400});
  card_band_layout_t l;
  ASSERT_TRUE(card_face_band(calc, &l));
  // The band is black where nothing is written; outside it the face stays.
  EXPECT_EQ(w.at(92, 194), 0u);
  EXPECT_EQ(w.at(89, 170), FACE);
  const int title_top = l.title[1], title_bottom = l.title[1] + l.title[3];
  const int mid = l.title[0] + l.title[2] / 2;
  EXPECT_GT(w.count(mid, title_top, l.title[0] + l.title[2], title_bottom, whitish), 5) << "the name on the right";
  EXPECT_GT(w.count(l.title[0], title_top, mid, title_bottom, whitish), 5) << "the title on the left";
  const int32_t* a = l.labels[0];
  EXPECT_GT(w.count(a[0], a[1], a[0] + a[2], a[1] + a[3], goldish), 3) << "f: COS in gold";
  EXPECT_GT(w.count(a[0], a[1], a[0] + a[2], a[1] + a[3], whitish), 3) << "SIN in white";
  const int32_t* e = l.labels[4];
  EXPECT_GT(w.count(e[0], e[1], e[0] + e[2], e[1] + e[3], whitish), 3) << "R/S";
  const int32_t* c = l.labels[2];
  EXPECT_EQ(w.count(c[0], c[1], c[0] + c[2], c[1] + c[3], whitish), 0) << "no label on C";
}

TEST_F(CardFacePaint, NoFontFitsLeavesTheBandBlack) {
  card_face_picture_select(calc);
  ASSERT_TRUE(card_face_click(calc, 100, 160));
  snprintf(calc->card_slot.inserted.name, sizeof calc->card_slot.inserted.name, "%s", std::string(31, 'W').c_str());
  window_t w;
  // The face drawn at a tenth of its width: the name fits at no height.
  card_face_paint(w.dc, calc, {0, 0, 60, 400});
  EXPECT_EQ(w.count(9, 150, 35, 196, [](uint32_t p) { return p != 0; }), 0);
  EXPECT_EQ(w.at(8, 170), FACE);
}

TEST(CardFacePaintHp97, ClipPolygonBlendsTheCardByItsCoverage) {
  face_tree_t t;
  const std::string kml = t.face_skin("c", "97", hp97_clip_face());
  skin_calc_t c(kml);
  ASSERT_TRUE(face_install_from_kml(c.calc, kml.c_str()));
  card_face_picture_clear();
  insert_card(c.calc, "", "");
  card_face_picture_select(c.calc);
  ASSERT_TRUE(card_face_click(c.calc, 200, 170));  // the text form: black where fully covered
  window_t w;
  card_face_paint(w.dc, c.calc, {0, 0, 600, 400});
  EXPECT_EQ(w.at(200, 170), 0u);
  EXPECT_EQ(w.at(89, 170), FACE) << "left of the band";
  EXPECT_EQ(w.at(200, 147), FACE) << "above the polygon, inside the band";
  EXPECT_EQ(w.at(358, 185), FACE) << "outside the slanted right edge";
  // Column 90 is half covered: half of the face shows through the black.
  const uint32_t half = w.at(90, 170);
  for (int shift = 0; shift < 24; shift += 8) EXPECT_NEAR(int(half >> shift & 0xFF), 0x40, 1) << std::hex << half;
  card_face_picture_clear();
}

}  // namespace
