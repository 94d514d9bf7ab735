// The sample calculator's face skin: built at 720 x 1120 its skin record
// has the layout's geometry and its display cells match the segment map;
// opened from its KML it shows the face and its keys work.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_run.h"
#include "instance/face_skin/skin_build.h"
#include "instance/face_skin/skin_state.h"
#include "instance/frame/frame_compose.h"
#include "native/face_mouse.h"
#include "native/tests/native_test_files.h"
#include "render/face/face_raster.h"
#include "render/segments/segment_atlas.h"
#include "skins/kml_skin.h"

namespace {

std::string face_skin_dir() { return test_path(test_build_dir(), "vantrel/faceplates/sample-face"); }

// Loads the face and the KML from one folder and builds the skin from the two. The constructor
// uses EXPECT because gtest's ASSERT macros return from the function and so can't stand in a
// constructor. A failed load is therefore only recorded, and built stays false, so each test
// asserts built before it touches the results.
struct sample_build_t {
  face_t* face = nullptr;
  kml_skin_t* skin = nullptr;
  skin_build_t build{};
  bool built = false;
  sample_build_t(int32_t w, int32_t h) {
    face_raster_install();
    char error[512] = "";
    face = face_load(test_path(face_skin_dir(), "sample.face").c_str(), error, sizeof error);
    EXPECT_NE(face, nullptr) << error;
    skin = kml_load(test_path(face_skin_dir(), "sample.kml").c_str());
    EXPECT_NE(skin, nullptr);
    // The EXPECTs above don't stop the constructor, so both pointers are tested again here before
    // the build uses them.
    if (face && skin) built = face_build_skin(face, w, h, nullptr, skin, nullptr, &build);
  }
  ~sample_build_t() {
    // Runs even when nothing was built; build{} then hands over a zeroed record.
    skin_build_free(&build);
    kml_free(skin);
    face_destroy(face);
  }
};

// The sample's design (native/sample/sample_layout.py) at scale 1.8,
// centred in 1120 pixels of height: y + 20.
struct design_rect_t {
  double x, y, w, h;
};
// The design is 400 x 600, so 720 / 400 gives the 1.8, the height becomes 1080, and the 40 pixels
// left of 1120 are split into 20 above and below. Key 7 at design {28, 196, 96, 60} is thus
// expected near x 50.4, y 372.8, w 172.8, h 108. The tolerance of one pixel covers the rounding to
// whole pixels.
void expect_near_design(int32_t x, int32_t y, int32_t w, int32_t h, design_rect_t d, const char* what) {
  EXPECT_NEAR(x, d.x * 1.8, 1.0) << what;
  EXPECT_NEAR(y, d.y * 1.8 + 20, 1.0) << what;
  EXPECT_NEAR(w, d.w * 1.8, 1.0) << what;
  EXPECT_NEAR(h, d.h * 1.8, 1.0) << what;
}

TEST(SampleFaceSkin, BuildAt720x1120HasTheLayoutGeometry) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_build_t s(720, 1120);
  ASSERT_TRUE(s.built);
  // A second layout of the same face at the same size serves as the exact reference. The design
  // rectangles further down check the same geometry independently, from plain numbers.
  face_layout_t ref{};
  ASSERT_TRUE(face_layout(s.face, 720, 1120, &ref));
  // Must come before the checks below, which read the geometry from the skin record and not from
  // the build.
  ASSERT_TRUE(kml_apply_build(s.skin, &s.build));
  const kml_skin_t* k = s.skin;

  ASSERT_EQ(k->button_count, 12);
  for (int32_t i = 0; i < ref.key_count; i++) {
    // Keys are paired by key code, so the KML's buttons need not stand in the face's order. A
    // negative index means no such button, and the ASSERT stops the test before it is used as a
    // subscript.
    const int b = kml_button_index(k, ref.key_codes[i]);
    ASSERT_GE(b, 0) << "key " << ref.key_codes[i];
    const kml_button_t* button = k->buttons[b];
    EXPECT_EQ(button->offset.x, ref.keys[i].x);
    EXPECT_EQ(button->offset.y, ref.keys[i].y);
    EXPECT_EQ(button->size.w, ref.keys[i].w);
    EXPECT_EQ(button->size.h, ref.keys[i].h);
    EXPECT_EQ(button->cover_w, ref.key_covers[i].w);
  }
  const kml_button_t* seven = k->buttons[kml_button_index(k, 11)];
  expect_near_design(seven->offset.x, seven->offset.y, seven->size.w, seven->size.h, {28, 196, 96, 60}, "key 7");
  expect_near_design(k->display_offset.x, k->display_offset.y, k->display_size.w, k->display_size.h,
                     {16, 44, 368, 64}, "display");
  EXPECT_EQ(k->display_offset.x, ref.display.x);
  EXPECT_EQ(k->display_size.h, ref.display.h);
  EXPECT_EQ(k->digit_count, 15);
  EXPECT_EQ(k->digit_size.w, ref.digit_cell.w);
  EXPECT_EQ(k->digit_size.h, ref.digit_cell.h);
  // The skin counts the digit offset from the display's corner while the layout counts from the
  // image's, hence the subtraction.
  EXPECT_EQ(k->digit_offset.x, ref.digit_cell.x - ref.display.x);
  EXPECT_EQ(k->digit_offset.y, ref.digit_cell.y - ref.display.y);
  EXPECT_EQ(k->digit_pitch, ref.digit_cell.w);  // the layout gives no pitch
  // The segment map is four times as fine as the cell in each direction, so its width is four cell
  // widths.
  EXPECT_EQ(k->segments_size.w, 4 * ref.digit_cell.w);
  ASSERT_NE(k->switches[0], nullptr);
  expect_near_design(k->switches[0]->offset.x, k->switches[0]->offset.y, k->switches[0]->size.w,
                     k->switches[0]->size.h, {150, 126, 100, 28}, "switch");
  EXPECT_EQ(k->switches[0]->default_position, 1);
  EXPECT_EQ(k->orientation, KML_ORIENTATION_VERTICAL);
  ASSERT_NE(k->display_colors[0], nullptr);
  // 48 is 0x30, the red of the background 0x300A08 that the KML test below finds in its frame; 255
  // is the red of the lit segments' 0xFF3020.
  EXPECT_EQ(k->display_colors[0]->red, 48);  // the display background
  EXPECT_EQ(k->display_colors[2]->red, 255);  // the segments
  EXPECT_EQ(s.build.map_width, 4 * ref.digit_cell.w);
  EXPECT_EQ(s.build.switch_width[1], ref.switch_area[0].w);
  // The test filled ref itself, so it drops ref's data itself; the build is freed by s.
  face_drop_layout_data(&ref);
}

TEST(SampleFaceSkin, DisplayCellsMatchTheSegmentMap) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  sample_build_t s(720, 1120);
  ASSERT_TRUE(s.built);
  const skin_build_t& b = s.build;
  const int32_t cw = b.layout.digit_cell.w, ch = b.layout.digit_cell.h;
  // With a cell wider than the design's 24 units the points below are really scaled, not just
  // copied.
  ASSERT_GT(cw, 24);
  // Segment centres in the design's cell units (24 x 40), and a point
  // between the segments.
  const struct {
    // Number of the segment's bit in the cell mask and of its colour in segment_key_colors; -1
    // marks a point that lies on no segment.
    int bit;
    double x, y;
  } points[] = {{0, 11.5, 3.5},  {1, 18.5, 11.5}, {2, 18.5, 28.5}, {3, 11.5, 36.5}, {4, 3.5, 28.5},
                {5, 3.5, 11.5},  {6, 11.5, 19.5}, {7, 22.5, 37.5}, {-1, 11.0, 10.0}, {-1, 11.0, 28.0}};
  std::vector<uint32_t> frame(size_t(cw) * ch, 0xFF000000u);
  // Mask 0xFF draws all eight segments at once, white on opaque black, so any one colour channel
  // of a pixel tells how strongly it is covered.
  segment_atlas_draw(b.atlas, 0xFF, frame.data(), cw, ch, 0, 0, 0xFFFFFFFFu);
  for (const auto& p : points) {
    // Scales a design point to cell pixels and drops the fraction. In a cell 43 pixels wide, x
    // 22.5 gives 22.5 * 43 / 24 = 40.3, so column 40. Every point is below 24 and 40, which keeps
    // the result inside the cell.
    const int32_t x = int32_t(p.x * cw / 24), y = int32_t(p.y * ch / 40);
    const uint32_t bits = b.cell_mask[size_t(y) * cw + x];
    // Each cell pixel stands for a 4 x 4 block of the map, and + 2 picks a sample near the block's
    // middle: pixel 10 covers columns 40 to 43 and reads column 42.
    const uint32_t map = b.segment_map[size_t(4 * y + 2) * b.map_width + 4 * x + 2];
    const uint32_t lit = frame[size_t(y) * cw + x] & 0xFF;
    if (p.bit < 0) {
      EXPECT_EQ(bits, 0u) << p.x << "," << p.y;
      EXPECT_EQ(map, 0xFFFFFFFFu);
      // The bounds 32 here and 200 below, instead of 0 and 255, leave room for blended edges.
      EXPECT_LT(lit, 32u);
    } else {
      EXPECT_EQ(bits, 1u << p.bit) << "segment " << char('a' + p.bit);
      EXPECT_EQ(map, 0xFF000000u | segment_key_colors[p.bit]);
      EXPECT_GT(lit, 200u) << "segment " << char('a' + p.bit);
    }
  }
  // Every cell pixel's bits are the planes of its map colour.
  for (int32_t y = 0; y < ch; y++)
    for (int32_t x = 0; x < cw; x++) {
      const uint32_t map = b.segment_map[size_t(4 * y + 2) * b.map_width + 4 * x + 2];
      // Rebuilds the mask from the map's colour alone. A colour that equals no key colour, such as
      // the white between segments, leaves want at 0.
      uint32_t want = 0;
      for (int j = 0; j < SEGMENT_COUNT; j++)
        if (map == (0xFF000000u | segment_key_colors[j])) want |= 1u << j;
      // ASSERT ends the test at the first wrong pixel; EXPECT could report one failure for every
      // pixel of the cell.
      ASSERT_EQ(b.cell_mask[size_t(y) * cw + x], want) << x << "," << y;
    }
}

TEST(SampleFaceSkin, OpensFromItsKmlAndAKeyChangesTheDisplay) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  // There is no sample_build_t here to install the rasteriser, so the test does it before it opens
  // the KML.
  face_raster_install();
  calc_t* calc = calc_open(test_path(face_skin_dir(), "sample.kml").c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  // The image has the design's own size, so from here on design coordinates are pixel coordinates
  // without any scaling.
  EXPECT_EQ(calc->render.images.base.width, 400);
  EXPECT_EQ(calc->render.images.base.height, 600);
  EXPECT_NE(calc->render.face, nullptr);
  EXPECT_NE(calc->faces.paired, nullptr);
  EXPECT_TRUE(calc->faces.mappings_possible);
  ASSERT_EQ(calc->skin->button_count, 12);
  EXPECT_TRUE(render_compose_frame(calc));
  // The display's background where no digit is drawn.
  const uint32_t* frame = calc->render.frame;
  // The pixel at x 370, y 48 lies inside the display rectangle {16, 44, 368, 64}, near its upper
  // right corner. The mask removes the alpha byte.
  EXPECT_EQ(frame[size_t(48) * 400 + 370] & 0xFFFFFF, 0x300A08u);

  // Advances the calculator in steps of 16 ms until the time is reached or just passed: run(0.1)
  // makes 7 steps, 0.112 s in all.
  auto run = [&](double seconds) {
    for (double t = 0; t < seconds; t += 0.016) calc_run_for(calc, 0.016);
  };
  run(0.2);
  // 0x3F has bits 0 to 5 set, the segments a to f, with the middle segment g (bit 6) dark: a 0.
  EXPECT_EQ(calc->display_words[1], 0x3Fu) << "the display shows 0.";
  // Key 7 is {28, 196, 96, 60} in the design, so its centre is 28 + 48 = 76 and 196 + 30 = 226.
  // The calculator runs between press and release, so that it has time to see the key held down.
  face_mouse_event(calc, 76, 226, true);  // the centre of key 7
  run(0.1);
  face_mouse_event(calc, 76, 226, false);
  run(0.1);
  // 0x07 is the segments a, b and c, which form a 7.
  EXPECT_EQ(calc->display_words[1], 0x07u) << "and then 7.";
  // Segment a of digit 1 lit in the frame, segment d not.
  ASSERT_TRUE(render_compose_frame(calc));
  // Digit 1's cell starts one 24 pixel cell further right than digit 0's, at x 44, and at y 56.
  // The two pixels read below, 11 across and 3 or 36 down, are the centres of segments a and d; a
  // 7 lights the first and not the second.
  const int32_t cell_x = 16 + 4 + 24, cell_y = 44 + 12;
  EXPECT_EQ(calc->render.frame[size_t(cell_y + 3) * 400 + cell_x + 11] & 0xFFFFFF, 0xFF3020u);
  EXPECT_EQ(calc->render.frame[size_t(cell_y + 36) * 400 + cell_x + 11] & 0xFFFFFF, 0x300A08u);
  calc_free(calc);
}

TEST(SampleFaceSkin, KeyboardHintsNameThePcKeys) {
  if (test_build_dir().empty()) GTEST_SKIP() << "VL_BUILD_DIR is not set";
  face_raster_install();
  calc_t* calc = calc_open(test_path(face_skin_dir(), "sample.kml").c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  ASSERT_TRUE(face_supports_mappings(calc));
  // The count without hints marks where the added items begin, and it must come back once the
  // hints are switched off.
  const uint64_t before = calc->faces.layout->item_count;
  set_keyboard_mappings(calc, true);
  ASSERT_TRUE(skin_keyboard_mappings_shown(calc));
  const face_layout_t* L = calc->faces.layout;
  // The ten digit keys are typed on the PC keyboard: three items each.
  ASSERT_EQ(L->item_count, before + 30);
  std::vector<std::string> labels;
  // The hint items follow the face's own, so the search starts at before. One of the three items
  // per key is a text, and the labels come in the order of the keys on the face, row by row.
  for (uint64_t i = before; i < L->item_count; i++)
    if (L->items[i].kind == FACE_ITEM_TEXT) labels.push_back(L->items[i].text);
  EXPECT_EQ(labels, (std::vector<std::string>{"7", "8", "9", "4", "5", "6", "1", "2", "3", "0"}));
  set_keyboard_mappings(calc, false);
  EXPECT_EQ(calc->faces.layout->item_count, before);
  calc_free(calc);
}

}  // namespace
