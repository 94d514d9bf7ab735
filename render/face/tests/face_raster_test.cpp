#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/sha256.h"
#include "render/face/face_draw.h"
#include "render/face/face_raster.h"
#include "render/fonts/builtin_fonts.h"
#include "render/render_rect.h"

namespace {

// A folder holding one face file and the regular font beside it.
class face_folder {
 public:
  face_folder() {
    dir_ = std::filesystem::temp_directory_path() / ("face_raster_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    font_ref_t font = builtin_font_bytes(builtin_font_heros_regular);
    write("f.ttf", std::string(reinterpret_cast<const char*>(font.data), font.length));
  }
  ~face_folder() { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& data) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

 private:
  std::filesystem::path dir_;
};

const char* kEveryKind =
    "face 1\nsize 200 150\nfont regular \"f.ttf\"\nbackground #202020\ncolor Key #3050a0\n"
    "rect 2 2 196 146 radius 8 gradient #404040 #101010 stroke #808080 1.5\n"
    "rect 10 60 80 30 radius 3 fill #705030 texture sheen 12 2 77\n"
    "rect 100 60 90 30 fill #505050 texture brushed 30 10 1 5\n"
    "rect 100 100 90 20 gradient #ff0000 #0000ff horizontal\n"
    "rect 10 100 80 20 fill #606060 texture sheen 9 1 3 signed 64 light-grid 2 2 20e0a080\n"
    "ellipse 150 125 30 20 fill #00c000 stroke #ffffff 1\n"
    "line 10 140 190 135 1.5 #ffff00\n"
    "path #c08000 M 120 20 Q 140 0 160 20 C 170 30 150 50 120 40 L 120 20\n"
    "path #8080ff texture brushed 0 8 2 9 M 170 10 L 195 10 L 195 40 L 170 40\n"
    "text 40 140 9 #ffffff center \"Vantrel 12\"\n"
    "display 10 10 100 40 #304030 #101810\ndigits 4 15 15 20 30\n"
    "annunciator 0 15 44 20 5 5 \"USER\"\n"
    "key 1 10 60 80 30 cover 8 58 84 34 travel 2\n"
    "when key 1 1 rect 12 62 76 26 fill Key\n"
    "when key 1 0 text 50 78 10 #ffffff center \"UP\"\n"
    "switch 0 130 95 20 10 2 0 area 128 93 24 14\n"
    "when 0 1 rect 140 96 9 8 fill #ffffff\n"
    "when 0 0 rect 131 96 9 8 fill #ffffff\n";

struct loaded_face {
  face_folder folder;
  face_t* face = nullptr;
  face_layout_t layout{};
  explicit loaded_face(const std::string& text, int32_t w = 400, int32_t h = 300) {
    face_raster_install();
    std::string path = folder.write("t.face", text);
    char error[512] = "";
    face = face_load(path.c_str(), error, sizeof error);
    EXPECT_NE(face, nullptr) << error;
    if (face != nullptr) {
      EXPECT_TRUE(face_layout(face, w, h, &layout));
    }
  }
  ~loaded_face() {
    face_drop_layout_data(&layout);
    face_destroy(face);
  }
  std::vector<uint32_t> picture(const face_state_t& state) {
    std::vector<uint32_t> pixels(size_t(layout.width) * layout.height);
    face_fonts_t fonts;
    EXPECT_TRUE(face_fonts_open(face, &fonts));
    face_target_t target{pixels.data(), 0, 0, layout.width, layout.width, layout.height, nullptr};
    EXPECT_TRUE(face_render_region(&fonts, face, &layout, &state, &target));
    return pixels;
  }
};

std::string sha256_hex(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  for (uint32_t p : pixels)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(p >> shift));
  uint8_t digest[32];
  sha256_digest(digest, bytes.data(), bytes.size());
  std::string hex;
  char two[3];
  for (uint8_t b : digest) {
    snprintf(two, sizeof two, "%02x", b);
    hex += two;
  }
  return hex;
}

TEST(face_raster, every_item_kind_gives_the_kept_picture) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  std::vector<uint32_t> pixels(size_t(400) * 300);
  ASSERT_TRUE(face_render_image(f.face, &f.layout, pixels.data()));
  EXPECT_EQ(sha256_hex(pixels), "65963516b45f2df4d8f646dc3eda9a71d7fd0971692b1609dcfd371da3fd68a7");
  EXPECT_EQ(pixels[0], 0xFF202020u);  // the background outside the frame's rounded corner
}

TEST(face_raster, pressed_key_differs_only_inside_its_key) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  face_state_t up = face_default_state(&f.layout);
  face_state_t down = up;
  down.has_pressed = true;
  down.pressed_code = 1;
  std::vector<uint32_t> a = f.picture(up), b = f.picture(down);
  const face_px_rect_t& cover = f.layout.key_covers[0];
  int differing = 0;
  for (int32_t y = 0; y < f.layout.height; y++)
    for (int32_t x = 0; x < f.layout.width; x++) {
      if (a[size_t(y) * 400 + x] == b[size_t(y) * 400 + x]) continue;
      differing++;
      EXPECT_TRUE(x >= cover.x && y >= cover.y && x < cover.x + cover.w && y < cover.y + cover.h) << x << "," << y;
    }
  EXPECT_GT(differing, 1000);
  // The pressed-key picture of the cover is that part of the pressed face.
  render_rect_t rect{cover.x, cover.y, cover.w, cover.h};
  std::vector<uint32_t> key(size_t(cover.w) * cover.h);
  ASSERT_TRUE(face_render_pressed_key(f.face, &f.layout, 0, &rect, key.data()));
  for (int32_t y = 0; y < cover.h; y++)
    for (int32_t x = 0; x < cover.w; x++)
      ASSERT_EQ(key[size_t(y) * cover.w + x], b[size_t(cover.y + y) * 400 + cover.x + x]);
  render_rect_t empty{0, 0, 0, 5};
  EXPECT_FALSE(face_render_pressed_key(f.face, &f.layout, 0, &empty, key.data()));
  EXPECT_FALSE(face_render_pressed_key(f.face, &f.layout, 1, &rect, key.data()));
}

TEST(face_raster, switch_positions_select_their_artwork) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  const face_px_rect_t& area = f.layout.switch_area[0];
  std::vector<uint32_t> p0(size_t(area.w) * area.h), p1(p0.size());
  ASSERT_TRUE(face_render_switch(f.face, &f.layout, 0, 0, p0.data()));
  ASSERT_TRUE(face_render_switch(f.face, &f.layout, 0, 1, p1.data()));
  EXPECT_NE(p0, p1);
  // Position 0 lights the left half, position 1 the right half.
  int32_t row = area.h / 2;
  EXPECT_EQ(p0[size_t(row) * area.w + 10], 0xFFFFFFFFu);
  EXPECT_EQ(p1[size_t(row) * area.w + area.w - 10], 0xFFFFFFFFu);
  EXPECT_FALSE(face_render_switch(f.face, &f.layout, 0, 2, p0.data()));
  EXPECT_FALSE(face_render_switch(f.face, &f.layout, 1, 0, p0.data()));
}

TEST(face_raster, item_selection) {
  face_state_t st{};
  st.switch_position[2] = 1;
  face_layout_item_t it{};
  it.switch_cond = 3, it.switch_pos = 1;
  EXPECT_TRUE(face_item_applies(&it, &st));
  it.switch_pos = 0;
  EXPECT_FALSE(face_item_applies(&it, &st));
  it.switch_cond = 5;  // switch 4 does not exist
  EXPECT_FALSE(face_item_applies(&it, &st));
  face_layout_item_t key{};
  key.when_key = 1, key.key_code = 7, key.key_state = 1;
  EXPECT_FALSE(face_item_applies(&key, &st));
  st.has_pressed = true, st.pressed_code = 7;
  EXPECT_TRUE(face_item_applies(&key, &st));
  key.key_state = 0;
  EXPECT_FALSE(face_item_applies(&key, &st));
  face_layout_item_t down{};
  down.tag = FACE_TAG_OVERLAY_DOWN;
  EXPECT_FALSE(face_item_applies(&down, &st));
}

// A bare target and one shape.
std::vector<uint32_t> draw_one(const face_layout_item_t& item, int32_t w, int32_t h) {
  std::vector<uint32_t> pixels(size_t(w) * h, 0xFF000000u);
  face_target_t target{pixels.data(), 0, 0, w, w, h, nullptr};
  face_paint_t paint{&target, 0, 0};
  face_draw_shape(&paint, &item, nullptr);
  return pixels;
}

TEST(face_raster, shapes) {
  face_layout_item_t r{};
  r.kind = FACE_ITEM_RECT;
  r.x = 4, r.y = 4, r.w = 20, r.h = 10, r.fill = 0xFF808080u;
  r.radius = 100;
  std::vector<uint32_t> big = draw_one(r, 32, 20);
  r.radius = 5;
  EXPECT_EQ(draw_one(r, 32, 20), big);  // the radius is limited to h / 2
  // A 2-pixel stroke: the outer ring in the stroke colour, the inside filled.
  face_layout_item_t s{};
  s.kind = FACE_ITEM_RECT;
  s.x = 2, s.y = 2, s.w = 20, s.h = 20, s.fill = 0xFF0000FFu, s.stroke = 0xFFFF0000u, s.width = 2;
  std::vector<uint32_t> p = draw_one(s, 24, 24);
  EXPECT_EQ(p[size_t(10) * 24 + 2], 0xFFFF0000u);
  EXPECT_EQ(p[size_t(10) * 24 + 3], 0xFFFF0000u);
  EXPECT_EQ(p[size_t(10) * 24 + 4], 0xFF0000FFu);
  EXPECT_EQ(p[size_t(10) * 24 + 1], 0xFF000000u);
  // A vertical gradient over 256 rows: k = 1 in row 0, the end colour last.
  face_layout_item_t g{};
  g.kind = FACE_ITEM_RECT;
  g.x = 0, g.y = 0, g.w = 4, g.h = 256, g.fill = 0xFF000000u, g.fill2 = 0xFFFFFFFFu, g.gradient = 1;
  std::vector<uint32_t> q = draw_one(g, 4, 256);
  EXPECT_EQ(q[1], 0xFF010101u);
  EXPECT_EQ(q[size_t(255) * 4 + 1], 0xFFFFFFFFu);
  // An ellipse's centre is covered and its box corners are not.
  face_layout_item_t e{};
  e.kind = FACE_ITEM_ELLIPSE;
  e.x = 0, e.y = 0, e.w = 20, e.h = 10, e.fill = 0xFFFFFFFFu;
  std::vector<uint32_t> el = draw_one(e, 20, 10);
  EXPECT_EQ(el[size_t(5) * 20 + 10], 0xFFFFFFFFu);
  EXPECT_EQ(el[0], 0xFF000000u);
}

TEST(face_raster, texture_hashes) {
  EXPECT_EQ(face_mix(0), 0u);
  EXPECT_EQ(ellipse_distance(0, 0, 0, 0, 4, 2), -2);
  // Brush noise stays within -S..S and moves only at segment ends.
  int64_t end = 0;
  int32_t first = brush_noise(10, 7, 3, 0, &end);
  EXPECT_LE(first, 10);
  EXPECT_GE(first, -10);
  EXPECT_GT(end, 0);
  EXPECT_EQ(brush_noise(10, 7, 3, end - 1, &end), first);
  for (int64_t p = 0; p < 8192 * 2000; p += 8192 * 37) {
    int32_t v = brush_noise(5, 11, 2, p, &end);
    EXPECT_LE(v, 5);
    EXPECT_GE(v, -5);
  }
}

TEST(face_raster, cancelled_target_fails) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  std::vector<uint32_t> pixels(size_t(400) * 300);
  face_fonts_t fonts;
  ASSERT_TRUE(face_fonts_open(f.face, &fonts));
  volatile uint8_t cancel = 1;
  face_target_t target{pixels.data(), 0, 0, 400, 400, 300, &cancel};
  face_state_t st = face_default_state(&f.layout);
  EXPECT_FALSE(face_render_region(&fonts, f.face, &f.layout, &st, &target));
}

TEST(face_raster, annunciator_masks) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  const face_px_rect_t& r = f.layout.ann_rect[0];
  ASSERT_GT(r.w, 0);
  std::vector<uint32_t> mask(size_t(r.w) * r.h);
  ASSERT_TRUE(face_annunciator_mask(f.face, &f.layout, 0, mask.data()));
  uint32_t most = 0;
  for (uint32_t m : mask) {
    EXPECT_EQ(m & 0xFFFFFFu, 0u);
    most = std::max(most, m >> 24);
  }
  EXPECT_GT(most, 128u);
  std::vector<uint32_t> all(size_t(f.layout.display.w) * f.layout.display.h);
  ASSERT_TRUE(face_render_text_alpha(f.face, &f.layout, all.data()));
  EXPECT_EQ(all[size_t(r.y + r.h / 2) * f.layout.display.w + r.x + r.w / 2] >> 24,
            mask[size_t(r.h / 2) * r.w + r.w / 2] >> 24);
  EXPECT_FALSE(face_annunciator_mask(f.face, &f.layout, 1, mask.data()));
}

TEST(face_raster, font_checks_at_load) {
  face_raster_install();
  face_folder folder;
  folder.write("bad.ttf", std::string(64, 'x'));
  std::string base = "face 1\nsize 200 150\ndisplay 10 10 100 40 #000000 #ffffff\ndigits 4 15 15 20 30\nkey 1 0 60 5 5\n";
  char error[512];
  std::string p1 = folder.write("a.face", base + "font regular \"bad.ttf\"\n");
  EXPECT_EQ(face_load(p1.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "invalid font structure in regular weight");
  std::string p2 = folder.write("b.face", base + "font regular \"f.ttf\"\nannunciator 0 15 44 20 5 5 \"\xe2\x98\x83\"\n");
  EXPECT_EQ(face_load(p2.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "font has no glyph for U+2603 (or the text is not UTF-8)");
  std::string p3 = folder.write("c.face", base + "font regular \"f.ttf\"\nfont bold \"bad.ttf\"\n");
  EXPECT_EQ(face_load(p3.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "invalid font structure in bold weight");
}

}  // namespace
