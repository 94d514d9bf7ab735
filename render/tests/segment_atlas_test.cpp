#include "render/segments/segment_atlas.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/segments/segment_map.h"

namespace {

struct atlas_ptr {
  segment_atlas_t* a;
  explicit atlas_ptr(segment_atlas_t* p) : a(p) {}
  ~atlas_ptr() { segment_atlas_free(a); }
};

const uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, WHITE = 0xFFFFFFFF;

TEST(SegmentAtlasBuild, PlanesOfOneColourMergeAndEmptyMasksAreSkipped) {
  // 2 x 1 picture: a red pixel and a green one, cell of the same size.
  std::vector<uint32_t> pic = {RED, GREEN};
  const uint32_t colors[] = {0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF};
  const uint32_t masks[] = {1u << 0, 1u << 1, 1u << 2, 0};  // a, b, c (red again), an empty plane
  atlas_ptr at(segment_atlas_build(pic.data(), 2, 1, 0, 0, 2, 1, 2, 1, colors, masks, 4));
  ASSERT_NE(at.a, nullptr);
  ASSERT_EQ(at.a->plane_count, 2u);
  EXPECT_EQ(at.a->plane_segments[0], 0x5u);
  EXPECT_EQ(at.a->plane_segments[1], 0x2u);
  // Lighting only segment c draws the whole red plane.
  std::vector<uint32_t> frame(2, 0xFF000000);
  segment_atlas_draw(at.a, 1u << 2, frame.data(), 2, 1, 0, 0, WHITE);
  EXPECT_EQ(frame[0], WHITE);
  EXPECT_EQ(frame[1], 0xFF000000u);
}

TEST(SegmentAtlasBuild, BoxFilterRoundsAndWeighsAlpha) {
  struct row {
    std::vector<uint32_t> pic;
    int32_t pw, ph, rx, ry, rw, rh, cw, ch;
    std::vector<uint8_t> expected;
  } rows[] = {
      {{RED, RED, 0xFF000000, WHITE}, 2, 2, 0, 0, 2, 2, 1, 1, {128}},  // (2 + 2*255) / 4
      {{RED, 0x80FF0000, RED, 0x00FF0000}, 2, 2, 0, 0, 2, 2, 1, 1, {160}},  // (2 + 510 + 128) / 4
      {{RED, 0xFF000000, 0xFF000000}, 3, 1, 0, 0, 3, 1, 2, 1, {170, 0}},  // 1.5-pixel boxes: (1 + 2*255)/3
      {{RED}, 1, 1, 0, 0, 1, 1, 2, 2, {255, 255, 255, 255}},  // enlarged
      {{WHITE, RED}, 2, 1, 1, 0, 2, 1, 2, 1, {255, 0}},  // region partly outside the picture
  };
  const uint32_t colors[] = {0xFF0000};
  const uint32_t masks[] = {1};
  for (const auto& r : rows) {
    atlas_ptr at(segment_atlas_build(r.pic.data(), r.pw, r.ph, r.rx, r.ry, r.rw, r.rh, r.cw, r.ch, colors, masks, 1));
    ASSERT_NE(at.a, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(at.a->coverage, at.a->coverage + r.expected.size()), r.expected);
  }
}

TEST(SegmentAtlas, ConstructorsRefuseBadArguments) {
  std::vector<uint32_t> pic(16, RED);
  const uint32_t colors[17] = {0xFF0000}, masks[18] = {1};
  const segment_rect_t rects[1] = {{0, 0, 1, 1}};
  EXPECT_EQ(segment_atlas_build(nullptr, 4, 4, 0, 0, 4, 4, 4, 4, colors, masks, 1), nullptr);
  EXPECT_EQ(segment_atlas_build(pic.data(), 4, 4, 0, 0, 4, 4, 4, 4, nullptr, masks, 1), nullptr);
  EXPECT_EQ(segment_atlas_build(pic.data(), 4097, 4, 0, 0, 4, 4, 4, 4, colors, masks, 1), nullptr);
  EXPECT_EQ(segment_atlas_build(pic.data(), 4, 4, 0, 0, 0, 4, 4, 4, colors, masks, 1), nullptr);
  EXPECT_EQ(segment_atlas_build(pic.data(), 4, 4, 0, 0, 4, 4, 513, 4, colors, masks, 1), nullptr);
  EXPECT_EQ(segment_atlas_build(pic.data(), 4, 4, 0, 0, 4, 4, 4, 4, colors, masks, 18), nullptr);
  EXPECT_EQ(segment_atlas_create(pic.data(), 4, 4, 4, 4, 4, 4, masks, 0), nullptr);
  EXPECT_EQ(segment_atlas_create(pic.data(), 4, 4, 4, 2, 4, 4, masks, 1), nullptr);  // strip height != frames
  EXPECT_EQ(segment_atlas_create(pic.data(), 2, 8, 4, 4, 4, 4, masks, 2), nullptr);  // strip width != frame
  EXPECT_EQ(segment_atlas_from_rects(rects, masks, 1, 0, 4, 4, 4), nullptr);
  EXPECT_EQ(segment_atlas_from_rects(rects, masks, 1, 4, 4, 4, 0), nullptr);
  // No plane with a segment: a valid atlas that draws nothing.
  const uint32_t none[1] = {0};
  atlas_ptr empty(segment_atlas_build(pic.data(), 4, 4, 0, 0, 4, 4, 4, 4, colors, none, 1));
  ASSERT_NE(empty.a, nullptr);
  EXPECT_EQ(empty.a->plane_count, 0u);
  std::vector<uint32_t> frame(16, 0xFF000000);
  segment_atlas_draw(empty.a, ~0u, frame.data(), 4, 4, 0, 0, WHITE);
  EXPECT_EQ(frame, std::vector<uint32_t>(16, 0xFF000000));
}

TEST(SegmentAtlasCreate, FramesCopiedOrFiltered) {
  // Two 2 x 2 frames: plane 0 alpha 10,20,30,40; plane 1 all 255.
  std::vector<uint32_t> strip = {0x0A000000, 0x14000000, 0x1E000000, 0x28000000, WHITE, WHITE, WHITE, WHITE};
  const uint32_t masks[] = {1, 2};
  atlas_ptr same(segment_atlas_create(strip.data(), 2, 4, 2, 2, 2, 2, masks, 2));
  ASSERT_NE(same.a, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(same.a->coverage, same.a->coverage + 8),
            (std::vector<uint8_t>{10, 20, 30, 40, 255, 255, 255, 255}));
  atlas_ptr small(segment_atlas_create(strip.data(), 2, 4, 2, 2, 1, 1, masks, 2));
  ASSERT_NE(small.a, nullptr);
  EXPECT_EQ(small.a->coverage[0], 25);  // (2 + 100) / 4
  EXPECT_EQ(small.a->coverage[1], 255);
}

TEST(SegmentAtlasFromRects, OverlapOfCellBoxes) {
  // Space 4 x 2 onto a 2 x 1 cell: each cell pixel covers 2 x 2 of the space.
  const segment_rect_t rects[] = {{1, 0, 2, 1}, {0, 0, 4, 2}, {3, 1, 5, 5}};
  const uint32_t masks[] = {1, 2, 4};
  atlas_ptr at(segment_atlas_from_rects(rects, masks, 3, 4, 2, 2, 1));
  ASSERT_NE(at.a, nullptr);
  const uint8_t* c = at.a->coverage;
  EXPECT_EQ(c[0], 64);   // a quarter of the box: (4 + 255) / 4
  EXPECT_EQ(c[1], 64);
  EXPECT_EQ(c[2], 255);
  EXPECT_EQ(c[3], 255);
  EXPECT_EQ(c[4], 0);
  EXPECT_EQ(c[5], 64);  // the rectangle past the space counts only its overlap
}

TEST(SegmentAtlasDraw, SummedCoverageClipsAndBlends) {
  const uint32_t masks[] = {1, 2, 4};
  std::vector<uint32_t> strip = {0xC8000000, 0x64000000, 0x00000000};  // 200, 100, 0 in a 1 x 1 cell
  atlas_ptr at(segment_atlas_create(strip.data(), 1, 3, 1, 1, 1, 1, masks, 3));
  ASSERT_NE(at.a, nullptr);
  std::vector<uint32_t> frame = {0xFF000000};
  segment_atlas_draw(at.a, 7, frame.data(), 1, 1, 0, 0, 0xFF00FF00);
  EXPECT_EQ(frame[0], 0xFF00FF00u);  // 300 capped at 255
  frame[0] = 0xFF000000;
  segment_atlas_draw(at.a, 2, frame.data(), 1, 1, 0, 0, 0xFF00FF00);
  EXPECT_EQ(frame[0], 0xFF006400u);
  uint8_t mask[1];
  segment_atlas_mask(at.a, ~0u, mask);
  EXPECT_EQ(mask[0], 255);
  segment_atlas_mask(at.a, 4, mask);
  EXPECT_EQ(mask[0], 0);

  // A 5 x 1 cell of full coverage drawn at x = -3 into a 4-wide frame: only
  // its columns 3 and 4 land, at frame columns 0 and 1.
  std::vector<uint32_t> wide(5, WHITE);
  atlas_ptr full(segment_atlas_create(wide.data(), 5, 1, 5, 1, 5, 1, masks, 1));
  ASSERT_NE(full.a, nullptr);
  full.a->coverage[3] = 100;
  std::vector<uint32_t> row(4, 0xFF000000);
  segment_atlas_draw(full.a, 1, row.data(), 4, 1, -3, 0, WHITE);
  EXPECT_EQ(row, (std::vector<uint32_t>{0xFF646464, WHITE, 0xFF000000, 0xFF000000}));
  row.assign(4, 0xFF000000);
  segment_atlas_draw(full.a, 1, row.data(), 4, 1, -5, 0, WHITE);  // wholly outside
  segment_atlas_draw(full.a, 1, row.data(), 4, 1, 4, 0, WHITE);
  EXPECT_EQ(row, std::vector<uint32_t>(4, 0xFF000000));
}

TEST(SegmentMap, HolesAndOrder) {
  // Segment a: a 10 x 10 square with a 4 x 4 hole in the middle; segment b
  // covers everything; the hole falls through to b.
  const double ax[] = {0, 10, 10, 0}, ay[] = {0, 0, 10, 10};
  const double hx[] = {3, 7, 7, 3}, hy[] = {3, 3, 7, 7};
  const double bx[] = {-1, 20, 20, -1}, by[] = {-1, -1, 20, 20};
  segment_polygon_t hole = {hx, hy, 4};
  segment_shape_t shapes[SEGMENT_COUNT] = {};
  shapes[0] = {{ax, ay, 4}, &hole, 1};
  shapes[1] = {{bx, by, 4}, nullptr, 0};
  EXPECT_TRUE(segment_shape_contains(&shapes[0], 1, 1));
  EXPECT_FALSE(segment_shape_contains(&shapes[0], 5, 5));
  EXPECT_TRUE(segment_shape_contains(&shapes[1], 5, 5));
  std::vector<uint32_t> out(4);
  // Sample points at x = 1, 5, 9 and 13 (area -1..15 over 4 pixels), y = 5.
  EXPECT_EQ(segment_map_paint(shapes, -1.0, 4.0, 16.0, 2.0, out.data(), 4, 1, segment_key_colors), 4);
  EXPECT_EQ(out, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}));
  shapes[1].outline.n = 0;
  segment_map_paint(shapes, -1.0, 4.0, 16.0, 2.0, out.data(), 4, 1, segment_key_colors);
  EXPECT_EQ(out[1], 0xFFFFFFFFu);
  EXPECT_FALSE(point_in_polygon(ax, ay, 0, 1, 1));
}

}  // namespace
