/*
 * Draws whole faces and single parts, then checks the pixels against kept SHA-256 sums, against
 * another way to draw the same thing or against positions worked out by hand. loaded_face writes a
 * face text beside a font file, loads it, lays it out and draws regions of it; it owns the folder,
 * the face and the layout. Tests that need a variant edit a copy of the layout, which shares its
 * pointers and so must not outlive the loaded_face. At the default 400 by 300, a face of 200 by
 * 150 units has its lengths doubled.
 */
#include "render/face/face_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/sha256.h"
#include "render/face/face_draw.h"
#include "render/face/face_grain.h"
#include "render/fonts/builtin_fonts.h"
#include "render/render_rect.h"

namespace {

// A folder holding one face file and the regular font beside it.
class face_folder {
 public:
  face_folder() {
    // The process id keeps test programs that run at the same time apart; within one process the
    // path is the same each time.
    dir_ = std::filesystem::temp_directory_path() / ("face_raster_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    font_ref_t font = builtin_font_bytes(builtin_font_heros_regular);
    // The length is given because font data holds zero bytes, at which a plain C string would end.
    write("f.ttf", std::string(reinterpret_cast<const char*>(font.data), font.length));
  }
  ~face_folder() { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& data) {
    std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed to face_load.
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

 private:
  std::filesystem::path dir_;
};

// Rect, ellipse, line, path and text items with plain, gradient, sheen and brushed fills, all
// checked by one sum, so an edit that shows in the picture needs a new sum. Key 1 and switch 0
// have artwork for both of their states, which the press and switch tests compare.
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

// Holds one loaded face for the length of a test. The constructor can only record failures, not
// end the test, so each test asserts that face is not null before going on.
struct loaded_face {
  // Declared first: the folder exists before the constructor body writes into it and is removed
  // only after the destructor body has freed the face.
  face_folder folder;
  face_t* face = nullptr;
  face_layout_t layout{};
  explicit loaded_face(const std::string& text, int32_t w = 400, int32_t h = 300, bool compact = false) {
    face_raster_install();
    std::string path = folder.write("t.face", text);
    char error[512] = "";
    face = face_load(path.c_str(), error, sizeof error);
    EXPECT_NE(face, nullptr) << error;
    if (face != nullptr) {
      // Set before the layout is made, since the crop and the collapses that the compact tests
      // read are fields of the layout.
      face_set_compact(face, compact);
      EXPECT_TRUE(face_layout(face, w, h, &layout));
    }
  }
  ~loaded_face() {
    face_drop_layout_data(&layout);
    face_destroy(face);
  }
  // The whole picture through face_render_image.
  std::vector<uint32_t> image() {
    std::vector<uint32_t> pixels(size_t(layout.width) * layout.height);
    EXPECT_TRUE(face_render_image(face, &layout, pixels.data()));
    return pixels;
  }
  std::vector<uint32_t> picture(const face_state_t& state) { return region(state, 0, 0, layout.width, layout.height); }
  // The target's first pixel shows picture position (x, y), which may be negative or outside the
  // picture. `with` replaces the test's own layout, for instance by a copy with compact mode off.
  std::vector<uint32_t> region(const face_state_t& state, int32_t x, int32_t y, int32_t w, int32_t h,
                               const face_layout_t* with = nullptr) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    face_fonts_t fonts;
    EXPECT_TRUE(face_fonts_open(face, &fonts));
    face_target_t target{pixels.data(), x, y, w, w, h, nullptr};
    EXPECT_TRUE(face_render_region(&fonts, face, with != nullptr ? with : &layout, &state, &target));
    return pixels;
  }
  // The same region drawn one item per pass, so that no item knows of the
  // items after it: the picture without the occlusion pass.
  std::vector<uint32_t> region_item_by_item(const face_state_t& state, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Each pass adds one item over the earlier ones, so the background is laid down once before
    // them, with its alpha forced to opaque as in a finished picture.
    std::vector<uint32_t> pixels(size_t(w) * h, layout.background | 0xFF000000u);
    face_fonts_t fonts;
    EXPECT_TRUE(face_fonts_open(face, &fonts));
    face_target_t target{pixels.data(), x, y, w, w, h, nullptr};
    for (uint64_t i = 0; i < layout.item_count; i++) {
      face_layout_t one = layout;
      one.items = &layout.items[i];
      one.item_count = 1;
      EXPECT_TRUE(face_render_items(&fonts, face, &one, &state, &target, 0, 0));
    }
    return pixels;
  }
};

std::string sha256_hex(const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  // Each pixel goes in with its high byte first, so the sum does not depend on the byte order of
  // the machine.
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
  std::vector<uint32_t> pixels = f.image();
  // A changed sum shows that some pixel differs, not which one; a wanted change of the drawing
  // needs a new sum here.
  EXPECT_EQ(sha256_hex(pixels), "65963516b45f2df4d8f646dc3eda9a71d7fd0971692b1609dcfd371da3fd68a7");
  EXPECT_EQ(pixels[0], 0xFF202020u);  // the background outside the frame's rounded corner
}

// A body like a calculator's: a rounded, brushed (angle 0) gradient under
// keys with gradients and strokes, textured keys, a horizontal gradient
// with brushed noise, translucent shapes and ellipses; at twice the design
// size and at a scale that puts the edges off the pixel grid.
const char* kBody =
    "face 1\nsize 200 150\nfont regular \"f.ttf\"\nbackground #1a1a1e\n"
    "rect 0 0 200 150 radius 9 gradient #34343a #202024 texture brushed 0 6 3 11\n"
    "rect 5 19 190 38 radius 2 fill #000000 stroke #606068 1\n"
    "rect 14 60 48 29 radius 3 gradient #4a4a52 #2a2a30 stroke #101012 0.75\n"
    "rect 76 60 48 29 radius 3 gradient #4a4a52 #2a2a30 stroke #101012 0.75 texture brushed 0 9 2 4\n"
    "rect 138 60 48 29 radius 3 fill #8a5a20 texture sheen 10 1 5\n"
    "rect 14 100 80 20 gradient #c08040 #4080c0 horizontal texture brushed 0 7 4 8\n"
    "rect 100 100 90 20 radius 4 fill #ffffff80 stroke #ff0000c0 1.2\n"
    "ellipse 30 129 40 12 gradient #208020 #80e080 texture brushed 0 12 1 2\n"
    "ellipse 135 128 30 14 fill #00ff0040\n"
    "rect 170 125 20 20 fill #00000000 stroke #ffff00 2\n"
    "display 10 10 100 40 #304030 #101810\ndigits 4 15 15 20 30\nkey 1 14 60 48 29\n";

TEST(face_raster, body_and_keys_give_the_kept_pictures) {
  const struct {
    int32_t w, h;
    const char* sha256;
  } sizes[] = {
      {400, 300, "9432793f346ef208a31ef8665ca288f421cea760ca42a3857f1a298d591947b7"},
      {333, 250, "0c22f7a0757f9713c1988b3df333e4ff81d65704b7425f4c4e34472e305755be"},
  };
  for (const auto& size : sizes) {
    loaded_face f(kBody, size.w, size.h);
    ASSERT_NE(f.face, nullptr);
    EXPECT_EQ(sha256_hex(f.image()), size.sha256) << size.w << " x " << size.h;
  }
}

TEST(face_raster, pressed_key_differs_only_inside_its_key) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  face_state_t up = face_default_state(&f.layout);
  // The two states differ in the pressed key alone, so each differing pixel comes from it.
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
  // Equal pictures would pass the loop above, so a visible change is asked for too. The cover is
  // 168 by 68 pixels, 11424 in all.
  EXPECT_GT(differing, 1000);
  // The pressed-key picture of the cover is that part of the pressed face.
  render_rect_t rect{cover.x, cover.y, cover.w, cover.h};
  std::vector<uint32_t> key(size_t(cover.w) * cover.h);
  // The rectangle is in picture coordinates, but key starts at its corner; hence cover.x and
  // cover.y in the index of b alone.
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
  // The area of 24 by 14 units is 48 by 28 pixels, and both pictures have just that size.
  std::vector<uint32_t> p0(size_t(area.w) * area.h), p1(p0.size());
  ASSERT_TRUE(face_render_switch(f.face, &f.layout, 0, 0, p0.data()));
  ASSERT_TRUE(face_render_switch(f.face, &f.layout, 0, 1, p1.data()));
  EXPECT_NE(p0, p1);
  // Position 0 lights the left half, position 1 the right half.
  int32_t row = area.h / 2;
  // The white rectangle of position 0 starts 3 units into the area and is 9 wide: pixel columns 6
  // to 23 and rows 6 to 21, with (10, 14) inside.
  EXPECT_EQ(p0[size_t(row) * area.w + 10], 0xFFFFFFFFu);
  // For position 1 it covers columns 24 to 41, and 48 - 10 = 38 lies inside.
  EXPECT_EQ(p1[size_t(row) * area.w + area.w - 10], 0xFFFFFFFFu);
  EXPECT_FALSE(face_render_switch(f.face, &f.layout, 0, 2, p0.data()));
  EXPECT_FALSE(face_render_switch(f.face, &f.layout, 1, 0, p0.data()));
}

TEST(face_raster, item_selection) {
  face_state_t st{};
  st.switch_position[2] = 1;
  face_layout_item_t it{};
  // switch_cond is the switch's index plus one: 3 reads switch_position[2]. That leaves 0 for an
  // item without a switch condition.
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
  // State 0 is the released key, so the same press now rules the item out.
  key.key_state = 0;
  EXPECT_FALSE(face_item_applies(&key, &st));
  face_layout_item_t down{};
  // The tag alone rules the item out, though no condition is set on it.
  down.tag = FACE_TAG_OVERLAY_DOWN;
  EXPECT_FALSE(face_item_applies(&down, &st));
}

// A bare target and one shape.
std::vector<uint32_t> draw_one(const face_layout_item_t& item, int32_t w, int32_t h) {
  // Opaque black, so that untouched pixels can be told from drawn ones.
  std::vector<uint32_t> pixels(size_t(w) * h, 0xFF000000u);
  face_target_t target{pixels.data(), 0, 0, w, w, h, nullptr};
  face_paint_t paint{&target, 0, 0, nullptr};
  EXPECT_TRUE(face_draw_shape(&paint, &item, nullptr));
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
  // The stroke lies inside the box, which starts at column 2: columns 2 and 3 are stroke, 4 is
  // fill and 1 stays background.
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
  // The distance is negative inside; at the centre its size is the shorter radius, 2.
  EXPECT_EQ(ellipse_distance(0, 0, 0, 0, 4, 2), -2);
  // Brush noise stays within -S..S and moves only at segment ends.
  int64_t end = 0;
  int32_t first = brush_noise(10, 7, 3, 0, &end);
  EXPECT_LE(first, 10);
  EXPECT_GE(first, -10);
  EXPECT_GT(end, 0);
  // The end is exclusive: one step before it the value must still be the same.
  EXPECT_EQ(brush_noise(10, 7, 3, end - 1, &end), first);
  // Steps of 37 units are shorter than the shortest segment of 50 units, so no segment up to 2000
  // units is passed over.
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
  // Set before the drawing starts, so the call has to notice it and report failure instead of a
  // finished picture.
  volatile uint8_t cancel = 1;
  face_target_t target{pixels.data(), 0, 0, 400, 400, 300, &cancel};
  face_state_t st = face_default_state(&f.layout);
  EXPECT_FALSE(face_render_region(&fonts, f.face, &f.layout, &st, &target));
}

TEST(face_raster, annunciator_masks) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  // Rectangles of annunciators are relative to the display, not to the picture.
  const face_px_rect_t& r = f.layout.ann_rect[0];
  ASSERT_GT(r.w, 0);
  std::vector<uint32_t> mask(size_t(r.w) * r.h);
  ASSERT_TRUE(face_annunciator_mask(f.face, &f.layout, 0, mask.data()));
  uint32_t most = 0;
  for (uint32_t m : mask) {
    // The mask carries coverage in alpha alone; the colour bits are 0.
    EXPECT_EQ(m & 0xFFFFFFu, 0u);
    most = std::max(most, m >> 24);
  }
  EXPECT_GT(most, 128u);
  // The alpha picture covers the whole display, so the label's middle lies at r.x and r.y plus
  // half its size there, and at half its size in the mask.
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
  std::string base =
      "face 1\nsize 200 150\ndisplay 10 10 100 40 #000000 #ffffff\ndigits 4 15 15 20 30\nkey 1 0 60 5 5\n";
  char error[512];
  std::string p1 = folder.write("a.face", base + "font regular \"bad.ttf\"\n");
  EXPECT_EQ(face_load(p1.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "invalid font structure in regular weight");
  // The escaped bytes are the UTF-8 form of U+2603, a character the regular font lacks.
  std::string p2 =
      folder.write("b.face", base + "font regular \"f.ttf\"\nannunciator 0 15 44 20 5 5 \"\xe2\x98\x83\"\n");
  EXPECT_EQ(face_load(p2.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "font has no glyph for U+2603 (or the text is not UTF-8)");
  // The regular font is good here, so the message must name the bold one.
  std::string p3 = folder.write("c.face", base + "font regular \"f.ttf\"\nfont bold \"bad.ttf\"\n");
  EXPECT_EQ(face_load(p3.c_str(), error, sizeof error), nullptr);
  EXPECT_STREQ(error, "invalid font structure in bold weight");
}

// Three grains: one on plain grey with no stroke, so its pixels can be worked out, an adaptive
// one, and one in a path.
const char* kGrain =
    "face 1\nsize 200 150\nfont regular \"f.ttf\"\nbackground #101010\n"
    "rect 0 0 200 150 fill #606060 texture grain 14 6 1234 8\n"
    "rect 20 20 80 60 radius 10 fill #a08060 texture grain 20 4 77 adaptive\n"
    "path #4080c0 texture grain 16 5 9 M 120 20 L 190 20 L 160 90 L 120 90\n"
    "display 10 100 100 40 #304030 #101810\ndigits 4 15 105 20 30\nkey 1 150 100 30 30\n";

TEST(face_raster, grain_picture) {
  loaded_face f(kGrain);
  ASSERT_NE(f.face, nullptr);
  std::vector<uint32_t> pixels = f.image();
  EXPECT_EQ(sha256_hex(pixels), "a0e11c88dab259d04cb8a653a623cc8b2dd7a4de48839e4534a6821e301b509f");
  // Inside the first rectangle each pixel is its fill plus the field there,
  // limited to the strength (the field's own rule is checked apart).
  const face_texture_t& t = f.layout.items[0].texture;
  // Sampled from the picture's corner with its width as the stride, so field and picture share
  // their index.
  std::vector<int16_t> field(size_t(400) * 300);
  ASSERT_TRUE(texture_sample_scaled(&t, 400, 0, 400, 0, 300, field.data()));
  int changed = 0;
  // The other two shapes end at pixel rows 160 and 180, so neither covers the first rectangle from
  // row 200 on.
  for (int32_t y = 200; y < 290; y += 3)
    for (int32_t x = 10; x < 390; x += 5) {
      int32_t offset = std::clamp(int32_t(field[size_t(y) * 400 + x]), -14, 14);
      uint32_t c = uint32_t(0x60 + offset);
      // Grey stays grey, since the same offset goes to all three channels: offset 5 gives
      // 0x656565.
      ASSERT_EQ(pixels[size_t(y) * 400 + x], 0xFF000000u | c << 16 | c << 8 | c) << x << "," << y;
      changed += offset != 0;
    }
  EXPECT_GT(changed, 100);
  // The adaptive grain is sampled at the face's height of 300 pixels.
  EXPECT_EQ(grain_zoom(&f.layout.items[1].texture), 300);
}

TEST(face_raster, occlusion_leaves_every_picture_as_it_was) {
  // Opaque shapes lie over parts of earlier ones. The rect with alpha 0x80 must not count as
  // covering: what is beneath shows through it.
  const char* kCovering =
      "face 1\nsize 200 150\nfont regular \"f.ttf\"\n"
      "ellipse 10 10 80 60 fill #ff0000 stroke #00ff00 2\n"
      "text 50 40 12 #ffffff center \"under\"\n"
      "line 0 0 200 150 3 #ffff00\n"
      "rect 20 20 60 40 radius 4 gradient #0000ff #00ffff texture sheen 12 2 5\n"
      "rect 100 10 90 60 fill #80808080\n"
      "path #c08000 M 110 80 L 190 80 L 190 140 L 110 140\n"
      "ellipse 120 90 60 40 fill #204060 texture brushed 30 10 1 5\n"
      "rect 130 100 40 20 fill #ffffff\n"
      "display 10 100 100 40 #304030 #101810\ndigits 4 15 105 20 30\nkey 1 150 100 30 30\n";
  for (const char* text : {kEveryKind, kGrain, kCovering}) {
    loaded_face f(text);
    ASSERT_NE(f.face, nullptr);
    face_state_t up = face_default_state(&f.layout), down = up;
    down.has_pressed = true, down.pressed_code = 1;
    EXPECT_EQ(f.picture(up), f.region_item_by_item(up, 0, 0, 400, 300));
    // A part that starts inside the picture, at odd offsets, so positions in the picture and in
    // the target are not the same numbers.
    EXPECT_EQ(f.region(down, 37, 91, 150, 120), f.region_item_by_item(down, 37, 91, 150, 120));
  }
}

TEST(face_raster, covered_columns_are_never_written) {
  // An opaque rectangle over an ellipse: the ellipse keeps off its inner span.
  face_layout_item_t rect{}, ellipse{};
  rect.kind = FACE_ITEM_RECT, rect.x = 10, rect.y = 8, rect.w = 20, rect.h = 14, rect.fill = 0xFF0000FFu;
  ellipse.kind = FACE_ITEM_ELLIPSE, ellipse.x = 2, ellipse.y = 2, ellipse.w = 36, ellipse.h = 26,
  ellipse.fill = 0xFFFF0000u;
  const int32_t w = 40, h = 30;
  // A value neither shape would draw, so an untouched pixel can be recognised.
  std::vector<uint32_t> pixels(size_t(w) * h, 0x12345678u);
  face_target_t target{pixels.data(), 0, 0, w, w, h, nullptr};
  // One span for each row, half-open; 0, 0 is an empty one.
  std::vector<raster_span_t> spans(size_t(h), raster_span_t{0, 0});
  face_paint_t paint{&target, 0, 0, nullptr};
  // Needs the paint's position but draws nothing: it only marks the columns that the rectangle
  // surely fills. They are handed to the paint afterwards, for the shape beneath.
  face_shape_inner_spans(&paint, &rect, 0, h, spans.data());
  paint.covered = spans.data();
  ASSERT_TRUE(face_draw_shape(&paint, &ellipse, nullptr));
  int kept = 0;
  for (int32_t y = 0; y < h; y++)
    for (int32_t x = 0; x < w; x++) {
      bool covered = x >= spans[size_t(y)].x0 && x < spans[size_t(y)].x1;
      if (covered) {
        EXPECT_EQ(pixels[size_t(y) * w + x], 0x12345678u) << x << "," << y;
        kept++;
      }
    }
  // Rows whose centres lie 1.5 pixels inside: 9.5 .. 20.5, columns 12 .. 28.
  EXPECT_EQ(kept, 12 * 17);
  EXPECT_EQ(pixels[size_t(15) * w + 5], 0xFFFF0000u);
}

TEST(face_raster, span_merge_and_ellipse_span) {
  struct merge_row {
    raster_span_t row, add, want;
  };
  const merge_row merges[] = {
      {{0, 0}, {3, 7}, {3, 7}},                                  // an empty row takes the span
      {{3, 7}, {7, 9}, {3, 9}},                                  // touching: the union
      {{3, 7}, {5, 12}, {3, 12}},                                // overlapping: the union
      {{3, 7}, {9, 20}, {9, 20}},                                // apart: the longer
      {{3, 13}, {20, 25}, {3, 13}}, {{3, 7}, {10, 14}, {3, 7}},  // apart and as long: the row's
      {{3, 7}, {9, 9}, {3, 7}},                                  // nothing added
  };
  for (const merge_row& m : merges) {
    // A row keeps a single span, so of two with a gap between them one is given up. That costs
    // only drawing that is later painted over, not a wrong pixel.
    raster_span_t got = span_merge(m.row, m.add);
    EXPECT_EQ(got.x0, m.want.x0);
    EXPECT_EQ(got.x1, m.want.x1);
  }
  // The binary search finds the run a plain scan finds.
  struct ellipse_row {
    double cx, cy, rx, ry, threshold;
  };
  // A negative threshold asks for pixels that far inside the edge. The flat third ellipse leaves
  // many rows without such a pixel, where both results must stay 100.
  const ellipse_row ellipses[] = {{20, 15, 18, 12, -0.51}, {10.3, 7.7, 9.1, 3.2, -2.51}, {50, 50, 40, 4, -0.51}};
  for (const ellipse_row& e : ellipses)
    for (int32_t row = 0; row < 100; row++) {
      double v = row + 0.5;
      int32_t first = 100, end = 100;
      ellipse_span(e.cx, e.cy, e.rx, e.ry, v, e.threshold, 0, 100, &first, &end);
      int32_t scan_first = 100, scan_end = 100;
      for (int32_t x = 0; x < 100; x++)
        if (ellipse_distance(x + 0.5, v, e.cx, e.cy, e.rx, e.ry) <= e.threshold) {
          if (scan_first == 100) scan_first = x;
          scan_end = x + 1;
        }
      ASSERT_EQ(first, scan_first) << row;
      ASSERT_EQ(end, scan_end) << row;
    }
}

TEST(face_raster, compact_faces_draw_their_crop_in_tiles) {
  // The items of both faces; each puts its own size and compact lines before them.
  const std::string items =
      "font regular \"f.ttf\"\nbackground #000010\n"
      "rect 0 0 200 150 gradient #303030 #a0a0a0 horizontal texture grain 10 5 3 6\n"
      "ellipse 60 40 100 70 fill #c04000 stroke #ffffff 1.5\n"
      "text 100 75 14 #ffffff center \"tiles\"\n"
      "line 0 150 200 0 2 #00ff00\n"
      "display 30 100 60 40 #304030 #101810\ndigits 2 35 105 20 30\nkey 1 150 100 30 30\n";
  {
    // Without collapses one tile, the crop: inside it the face as it is
    // drawn without compact mode, outside it the background.
    loaded_face f("face 1\nsize 200 150\ncompact 20 10 160 130\n" + items, 320, 260, true);
    ASSERT_NE(f.face, nullptr);
    face_state_t st = face_default_state(&f.layout);
    const face_px_rect_t crop = f.layout.crop;
    ASSERT_EQ(crop.w, 320);
    face_layout_t whole = f.layout;
    whole.compact_on = 0;
    std::vector<uint32_t> tiled = f.picture(st), plain = f.region(st, 0, 0, 320, 260, &whole);
    EXPECT_EQ(tiled, plain);
    // The region starts 10 pixels up and left of the picture, so its row 10, column 10 is the
    // picture's own corner.
    std::vector<uint32_t> beyond = f.region(st, -10, -10, 340, 280);
    EXPECT_EQ(beyond[0], 0xFF000010u);
    EXPECT_EQ(beyond[size_t(10) * 340 + 10], plain[0]);
  }
  {
    // Collapses at x 100 (40 wide) and y 70 (30 high) at scale 2: the tiles
    // right of x 200 show the face from 80 pixels further right, those below
    // y 140 from 60 pixels further down.
    loaded_face f(
        "face 1\nsize 200 150\ncompact 0 0 200 150\ncompact-collapse x 100 40\n"
        "compact-collapse y 70 30\n" +
            items,
        320, 240, true);
    ASSERT_NE(f.face, nullptr);
    ASSERT_EQ(f.layout.collapse_x_start, 200);
    ASSERT_EQ(f.layout.collapse_y_start, 140);
    face_state_t st = face_default_state(&f.layout);
    face_layout_t whole = f.layout;
    whole.compact_on = 0;
    // The uncollapsed face is 400 by 300: the 80 columns and 60 rows cut out are still there.
    std::vector<uint32_t> tiled = f.picture(st), plain = f.region(st, 0, 0, 400, 300, &whole);
    for (int32_t y = 0; y < 240; y++)
      for (int32_t x = 0; x < 320; x++) {
        // Column 199 is itself, column 200 shows 280; in the same way row 140 shows 200.
        int32_t sx = x < 200 ? x : x + 80, sy = y < 140 ? y : y + 60;
        ASSERT_EQ(tiled[size_t(y) * 320 + x], plain[size_t(sy) * 400 + sx]) << x << "," << y;
      }
    // A part of the picture across both splits is the same part of the whole.
    std::vector<uint32_t> part = f.region(st, 150, 100, 100, 80);
    for (int32_t y = 0; y < 80; y++)
      for (int32_t x = 0; x < 100; x++) ASSERT_EQ(part[size_t(y) * 100 + x], tiled[size_t(y + 100) * 320 + x + 150]);
  }
}

// The small rect between the printhead lines is the head's artwork. The one after them is the lip
// that lies over the paper.
const char* kPaper =
    "face 1\nsize 200 150\nfont regular \"f.ttf\"\nbackground #202020\n"
    "rect 0 0 200 150 fill #404040\npaper 20 10 130 50\n"
    "printhead 30 62 26 58 14 10 100 64\nstretch-anchor 30 62\nrect 27 59 12 8 fill #c0c0c0\n"
    "stretch-anchor none\nprinthead end\nrect 15 55 140 4 fill #806040\n"
    "display 10 100 60 40 #304030 #101810\ndigits 2 15 105 20 30\nkey 1 150 100 30 30\n";

TEST(face_raster, paper_area_layers) {
  loaded_face f(kPaper);
  ASSERT_NE(f.face, nullptr);
  face_paper_layers_t layers;
  ASSERT_TRUE(face_render_paper_area(f.face, &f.layout, &layers));
  ASSERT_TRUE(layers.present);
  // At scale 2: the paper from x 60 over the head's travel of 200 pixels,
  // leaving the printer at the ink line, 200 / 168 pixels per dot row.
  EXPECT_EQ(layers.paper_x, 60);
  EXPECT_EQ(layers.paper_width, 200);
  EXPECT_DOUBLE_EQ(layers.exit_y, 128);
  EXPECT_DOUBLE_EQ(layers.row_height, 200.0 / 168);
  const face_px_rect_t s = layers.strip, h = layers.head;
  EXPECT_EQ(s.x, 40);  // the paper's left edge (the head's rest lies right of it)
  EXPECT_EQ(s.y, 20);
  EXPECT_EQ(s.x + s.w, 300);  // the paper's right edge
  EXPECT_EQ(s.y + s.h, 136);  // the bottom of the head's cover
  // The head's cover, 26 58 14 10 in units, doubled.
  EXPECT_EQ(h.x, 52);
  EXPECT_EQ(h.y, 116);
  EXPECT_EQ(h.w, 28);
  EXPECT_EQ(h.h, 20);
  std::vector<uint32_t> image = f.image();
  // Under and over together give the face, except where the head rests.
  int over_pixels = 0;
  for (int32_t y = 0; y < s.h; y++)
    for (int32_t x = 0; x < s.w; x++) {
      int32_t px = s.x + x, py = s.y + y;
      uint32_t under = layers.under[size_t(y) * s.w + x], over = layers.over[size_t(y) * s.w + x];
      EXPECT_EQ(under >> 24, 0xFFu);
      // The image shows the head at rest here, while the layers hold it apart in head_layer.
      if (px >= h.x && px < h.x + h.w && py >= h.y && py < h.y + h.h) continue;
      uint32_t want = image[size_t(py) * 400 + px];
      // A zero pixel of the upper layer lets the lower one show; otherwise the upper pixel is the
      // final colour.
      if (over == 0) {
        ASSERT_EQ(under, want) << px << "," << py;
      } else {
        ASSERT_EQ(over, want) << px << "," << py;
        over_pixels++;
      }
    }
  // The lip runs over pixels 30 to 310; the strip from 40 to 300 leaves 260, in 8 rows from 110.
  // The head begins at row 116 and takes 28 columns of the last 2 rows.
  EXPECT_EQ(over_pixels, 260 * 8 - 28 * 2);  // the lip, cut at the strip, less where the head rests
  // Picture position (100, 110) lies on the lip, yet the lower layer shows the body's fill.
  EXPECT_EQ(layers.under[size_t(110 - s.y) * s.w + 100 - s.x], 0xFF404040u);  // no lip beneath
  // The head's rect starts 2 pixels inside its cover, so the middle is filled and the corner is
  // empty.
  EXPECT_EQ(layers.head_layer[size_t(10) * h.w + 14], 0xFFC0C0C0u);
  EXPECT_EQ(layers.head_layer[0], 0u);
  face_paper_layers_free(&layers);
  EXPECT_EQ(layers.under, nullptr);
}

TEST(face_raster, paper_area_checks) {
  loaded_face f(kPaper);
  ASSERT_NE(f.face, nullptr);
  struct row_t {
    const char* name;
    void (*edit)(face_layout_t*);
    // ok is the call's result, present whether there are layers: a face without paper is a success
    // without layers.
    bool ok, present;
  };
  // The unedited paper covers pixel columns 40 to 299 and rows 20 to 119. Several edits put one
  // edge just on a limit or one pixel past it; the last ones lay a key, a button or a switch on
  // the paper.
  const row_t rows[] = {
      {"as laid out", [](face_layout_t*) {}, true, true},
      {"no paper", [](face_layout_t* L) { L->paper_present = 0; }, true, false},
      {"paper without a print head", [](face_layout_t* L) { L->head_first = L->head_end = 0; }, true, false},
      {"an empty paper", [](face_layout_t* L) { L->paper.h = 0; }, false, false},
      {"paper left of the picture", [](face_layout_t* L) { L->paper.x = -1; }, false, false},
      {"paper at the picture's right edge", [](face_layout_t* L) { L->paper.x = 400 - L->paper.w; }, true, true},
      {"paper past it", [](face_layout_t* L) { L->paper.x = 401 - L->paper.w; }, false, false},
      {"an empty head cover", [](face_layout_t* L) { L->head_cover.w = 0; }, false, false},
      {"a head level with the paper's top", [](face_layout_t* L) { L->head_cover.y = L->paper.y; }, true, true},
      {"a head above it", [](face_layout_t* L) { L->head_cover.y = L->paper.y - 1; }, false, false},
      {"the display just below the paper", [](face_layout_t* L) { L->display.y = L->paper.y + L->paper.h; }, true,
       true},
      {"the display one row into it", [](face_layout_t* L) { L->display.y = L->paper.y + L->paper.h - 1; }, false,
       false},
      {"a key on the paper",
       [](face_layout_t* L) {
         L->keys[0] = {100, 50, 10, 10};
       },
       false, false},
      {"the paper button on it",
       [](face_layout_t* L) {
         L->paperbutton_present = 1;
         L->paperbutton = {50, 30, 10, 10};
       },
       false, false},
      {"a switch area on it",
       [](face_layout_t* L) {
         L->switch_count = 1;
         L->switch_area[0] = {50, 30, 10, 10};
       },
       false, false},
  };
  for (const row_t& r : rows) {
    face_layout_t copy = f.layout;
    r.edit(&copy);
    face_paper_layers_t layers;
    EXPECT_EQ(face_render_paper_area(f.face, &copy, &layers), r.ok) << r.name;
    EXPECT_EQ(layers.present, r.present) << r.name;
    // Reached after failed cases too, so the call has to leave layers fit to read and free in
    // either case.
    face_paper_layers_free(&layers);
  }
}

TEST(face_raster, measured_text_boxes) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  face_fonts_t fonts;
  ASSERT_TRUE(face_fonts_open(f.face, &fonts));
  const font_info_t& font = fonts.slot[0];
  // Pixels for one font unit at size 40, and the cap height in the same measure.
  const double size = 40, f40 = size / font.units_per_em, cap = font.cap_height * f40;
  int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
  // H stands on the baseline and reaches the cap height, so its edges can be worked out from the
  // font's numbers.
  stbtt_GetGlyphBox(&font.tt, stbtt_FindGlyphIndex(&font.tt, 'H'), &hx0, &hy0, &hx1, &hy1);
  auto text = [&](const char* t, double x, double y, int32_t align, int32_t baseline, double yscale) {
    face_layout_item_t it{};
    it.kind = FACE_ITEM_TEXT, it.text = t, it.x = x, it.y = y, it.text_size = size, it.align = align;
    it.baseline = baseline, it.text_yscale = yscale, it.fill = 0xFFFFFFFFu;
    return it;
  };
  // No text, so its box is only its point, not its 50 by 50 area.
  face_layout_item_t rect{};
  rect.kind = FACE_ITEM_RECT, rect.x = 3, rect.y = 4, rect.w = 50, rect.h = 50;
  const face_layout_item_t items[] = {
      text("H", 100, 50, 0, 0, 0),  // y is the middle of the cap height
      text("H", 100, 50, 0, 1, 0),  // y is the baseline
      text("H", 100, 50, 0, 0, 2),  // twice as high
      text("H", 100, 50, 2, 0, 0),  // right-aligned: the advance ends at x
      text("", 7, 8, 0, 0, 0),      // no glyphs: the point
      text("   ", 9, 10, 1, 0, 0),  // only spaces: the point
      rect,
  };
  const int64_t n = int64_t(sizeof items / sizeof items[0]);
  std::vector<face_text_box_t> boxes(static_cast<size_t>(n));
  ASSERT_TRUE(face_measure_text(f.face, items, n, boxes.data()));
  const double left = 100 + hx0 * f40, right = 100 + hx1 * f40;
  // Half a pixel is allowed, as the measure works in quarter pixels and counts only half-lit ones.
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.5; };
  EXPECT_TRUE(near(boxes[0].x0, left) && near(boxes[0].x1, right)) << boxes[0].x0 << " " << boxes[0].x1;
  EXPECT_TRUE(near(boxes[0].y0, 50 - cap / 2) && near(boxes[0].y1, 50 + cap / 2)) << boxes[0].y0 << " " << boxes[0].y1;
  EXPECT_TRUE(near(boxes[1].y0, 50 - cap) && near(boxes[1].y1, 50)) << boxes[1].y0 << " " << boxes[1].y1;
  // With a y scale of 2 the capitals are 2 * cap high, so half of that is cap on either side of
  // 50.
  EXPECT_TRUE(near(boxes[2].y0, 50 - cap) && near(boxes[2].y1, 50 + cap)) << boxes[2].y0 << " " << boxes[2].y1;
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&font.tt, stbtt_FindGlyphIndex(&font.tt, 'H'), &advance, &bearing);
  // The whole advance ends at 100, so the ink ends earlier by the space to the right of the H.
  EXPECT_TRUE(near(boxes[3].x1, 100 - advance * f40 + hx1 * f40)) << boxes[3].x1;
  // Exact, since nothing is drawn for the empty text, the spaces and the rect.
  for (int i = 4; i < 7; i++) {
    EXPECT_DOUBLE_EQ(boxes[i].x0, items[i].x) << i;
    EXPECT_DOUBLE_EQ(boxes[i].x1, items[i].x) << i;
    EXPECT_DOUBLE_EQ(boxes[i].y0, items[i].y) << i;
    EXPECT_DOUBLE_EQ(boxes[i].y1, items[i].y) << i;
  }
  // Too large to draw at four times its size: the glyph box itself.
  face_layout_item_t huge = text("H", 0, 0, 0, 1, 0);
  // The margin is 752 a side, so the bitmap would be over 2 * 752 * 4 = 6016 pixels each way, more
  // than 36 million against the limit of 16 million.
  huge.text_size = 3000;
  face_text_box_t box;
  ASSERT_TRUE(face_measure_text(f.face, &huge, 1, &box));
  EXPECT_DOUBLE_EQ(box.y0, -font.cap_height * 3000 / font.units_per_em);
  EXPECT_DOUBLE_EQ(box.x1, hx1 * 3000.0 / font.units_per_em);
}

TEST(face_raster, annunciator_ink_and_fitting) {
  // "WIDE LABEL" in a rectangle 8 units wide: the layout widens it to its ink.
  std::string text = std::string(kEveryKind) +
                     "annunciator 1 60 44 8 5 5 \"WIDE LABEL\"\n"
                     "annunciator 2 90 44 8 5 5 \" \"\n";
  loaded_face f(text);
  ASSERT_NE(f.face, nullptr);
  ASSERT_EQ(f.layout.ann_count, 3);
  face_px_rect_t ink, over;
  ASSERT_TRUE(face_text_bounds(f.face, &f.layout, 1, &ink));
  ASSERT_TRUE(face_text_overhang_bounds(f.face, &f.layout, 1, &over));
  const face_px_rect_t& r = f.layout.ann_rect[1];
  // The ink boxes come in picture coordinates, the rectangles in display coordinates.
  const int32_t rx = f.layout.display.x + r.x, ry = f.layout.display.y + r.y;
  // The label was given 8 units, 16 pixels; ink over 22 wide shows that it did not fit.
  ASSERT_GT(ink.w, 16 * 14 / 10);
  EXPECT_GE(ink.x, rx);
  EXPECT_LE(ink.x + ink.w, rx + r.w);
  EXPECT_GE(ink.y, ry);
  EXPECT_LE(ink.y + ink.h, ry + r.h);
  // The rectangle holds its ink, so the overhang finds the same box.
  EXPECT_EQ(over.x, ink.x);
  EXPECT_EQ(over.w, ink.w);
  EXPECT_EQ(over.y, ink.y);
  EXPECT_EQ(over.h, ink.h);
  // A label without ink: all zero; its rectangle only grows vertically.
  face_px_rect_t none{1, 2, 3, 4};
  ASSERT_TRUE(face_text_bounds(f.face, &f.layout, 2, &none));
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0);
  EXPECT_FALSE(face_text_bounds(f.face, &f.layout, 3, &none));
  EXPECT_EQ(f.layout.ann_rect[2].h, f.layout.ann_rect[1].h);
  // A dot-matrix face measures the ink over three times the label's
  // rectangle, also beyond the display: this text fills all of it, so its
  // label grows from 16 to 48 pixels, and more of it shows around that.
  loaded_face m(
      "face 1\nsize 200 150\nfont regular \"f.ttf\"\ndisplay 10 10 100 40 #304030 #101810\n"
      "matrix 50 20\nannunciator 1 2 44 8 5 5 \"WIDE LABEL\"\nkey 1 150 100 30 30\n");
  ASSERT_NE(m.face, nullptr);
  EXPECT_EQ(m.layout.ann_rect[0].w, 48);
  ASSERT_TRUE(face_text_overhang_bounds(m.face, &m.layout, 0, &over));
  // Ink left of the display is counted here, which face_text_bounds, looking at the display alone,
  // could not find.
  EXPECT_LT(over.x, m.layout.display.x);
  EXPECT_GT(over.w, 48);
}

TEST(face_raster, texts_in_their_own_font) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  face_layout_item_t it{};
  it.kind = FACE_ITEM_TEXT, it.text = "Rg", it.x = 40, it.y = 30, it.text_size = 30, it.fill = 0xFFFFFFFFu;
  face_layout_t one = f.layout;
  // The layout points at the local item, so the changes to it below show in the next draw.
  one.items = &it;
  one.item_count = 1;
  face_fonts_t fonts;
  ASSERT_TRUE(face_fonts_open(f.face, &fonts));
  face_state_t st = face_default_state(&one);
  // Draws the item on a fresh black bitmap, so the results can be compared whole.
  auto draw = [&](bool* ok) {
    std::vector<uint32_t> pixels(size_t(100) * 60, 0xFF000000u);
    face_target_t target{pixels.data(), 0, 0, 100, 100, 60, nullptr};
    *ok = face_render_items(&fonts, f.face, &one, &st, &target, 0, 0);
    return pixels;
  };
  bool ok = false;
  std::vector<uint32_t> regular = draw(&ok);
  ASSERT_TRUE(ok);
  font_ref_t bold = builtin_font_bytes(builtin_font_heros_bold);
  // The face itself names only a regular font; own_font goes before the weight slots.
  it.own_font = bold.data, it.own_font_size = bold.length;
  std::vector<uint32_t> own = draw(&ok);
  ASSERT_TRUE(ok);
  EXPECT_NE(own, regular);
  // 64 zero bytes are no font: the draw must fail rather than fall back to the regular one.
  const uint8_t junk[64] = {};
  it.own_font = junk, it.own_font_size = sizeof junk;
  draw(&ok);
  EXPECT_FALSE(ok);
}

TEST(face_raster, glyph_outlines_as_paths) {
  loaded_face f(kEveryKind);
  ASSERT_NE(f.face, nullptr);
  std::vector<face_path_cmd_t> cmds(256);
  double width = 0;
  // "H": straight lines only, from the baseline up to the cap height, which
  // becomes the size.
  int32_t n = face_glyph_to_path(f.face, 0, "Hx", 30, 10, 50, cmds.data(), 256, &width);
  ASSERT_GT(n, 4);
  EXPECT_GT(width, 10);
  double top = 1e9, bottom = -1e9, left = 1e9, right = -1e9;
  for (int32_t i = 0; i < n; i++) {
    EXPECT_TRUE(cmds[size_t(i)].kind == FACE_PATH_MOVE || cmds[size_t(i)].kind == FACE_PATH_LINE) << i;
    top = std::min(top, cmds[size_t(i)].y), bottom = std::max(bottom, cmds[size_t(i)].y);
    left = std::min(left, cmds[size_t(i)].x), right = std::max(right, cmds[size_t(i)].x);
  }
  // The capital is 30 high and stands on y 50, so it ends at 20.
  EXPECT_NEAR(top, 20, 1e-9);
  EXPECT_NEAR(bottom, 50, 1e-9);
  EXPECT_NEAR(left, 10, 1e-9);
  // The width is that of the outline from its left edge, which is moved to x 10.
  EXPECT_NEAR(right, 10 + width, 1e-9);
  EXPECT_EQ(cmds[0].kind, FACE_PATH_MOVE);
  // "O" has curves, which keep their kind with their control points.
  int32_t m = face_glyph_to_path(f.face, 1, "O", 30, 0, 0, cmds.data(), 256, &width);
  bool curved = false;
  for (int32_t i = 0; i < m; i++) curved = curved || cmds[size_t(i)].kind == FACE_PATH_QUAD;
  EXPECT_TRUE(curved);
  // With room for 3 commands the outline is cut off there and the count says 3.
  EXPECT_EQ(face_glyph_to_path(f.face, 0, "H", 30, 10, 50, cmds.data(), 3, &width), 3);
  // Here and below, an empty text, a weight that does not exist, a space and a character without a
  // glyph each give 0 commands.
  EXPECT_EQ(face_glyph_to_path(f.face, 0, "", 30, 10, 50, cmds.data(), 256, &width), 0);
  EXPECT_EQ(face_glyph_to_path(f.face, 4, "H", 30, 10, 50, cmds.data(), 256, &width), 0);
  EXPECT_EQ(face_glyph_to_path(f.face, 3, "H", 30, 10, 50, cmds.data(), 256, &width), n);  // book: regular
  EXPECT_EQ(face_glyph_to_path(f.face, 0, " ", 30, 10, 50, cmds.data(), 256, &width), 0);
  EXPECT_EQ(face_glyph_to_path(f.face, 0, "\xe2\x98\x83", 30, 10, 50, cmds.data(), 256, &width), 0);
  EXPECT_EQ(width, 0);
}

}  // namespace
