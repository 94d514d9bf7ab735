// The keys of another model laid onto a face: legends replaced key by key,
// keys without a counterpart left alone, the model's name below the keys,
// the top-row letters of a model whose keys sit one row lower, and the
// picture drawn from the rewritten layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/sha256.h"
#include "render/face/face_raster.h"
#include "render/face_keys/face_item_geometry.h"
#include "render/face_keys/face_keys.h"
#include "render/fonts/builtin_fonts.h"

namespace {

// Two keys (codes 11 and 12) and a third (13) that the model lacks, with
// their legends, and a frame below the keyboard that leaves room for a name.
const char kCurrent[] =
    "face 1\nsize 200 300\nfont regular \"f.ttf\"\nbackground #202020\n"
    "rect 0 0 200 300 fill #303034\n"
    "display 20 20 160 40 #300a08 #ff3020\ndigits 4 30 25 30 30\n"
    "key 11 20 120 50 40\nrect 20 120 50 40 fill #505058\ntext 45 140 16 #f0f0f0 center \"7\"\n"
    "key 12 80 120 50 40\nrect 80 120 50 40 fill #505058\ntext 105 140 16 #f0f0f0 center \"8\"\n"
    "key 13 140 120 40 40\nrect 140 120 40 40 fill #505058\ntext 160 140 16 #f0f0f0 center \"9\"\n"
    "tag frame\nrect 0 250 200 50 fill #101010\ntag none\n";

// The model: the same codes, smaller keys elsewhere, other legends.
const char kModel[] =
    "face 1\nsize 200 300\nfont regular \"f.ttf\"\nbackground #202020\n"
    "display 20 20 160 40 #000000 #ffffff\ndigits 4 30 25 30 30\n"
    "key 11 10 200 40 20\nrect 10 200 40 20 fill #806020\ntext 30 210 10 #ffffff center \"SIN\"\n"
    "key 12 60 200 40 20\nrect 60 200 40 20 fill #806020\ntext 80 210 10 #ffffff center \"COS\"\n";

// A model whose keys sit one row lower (codes 21, 22 for the face's 11, 12),
// with a letter printed under its extra top-row key 11.
const char kShifted[] =
    "face 1\nsize 200 300\nfont regular \"f.ttf\"\nbackground #202020\n"
    "display 20 20 160 40 #000000 #ffffff\ndigits 4 30 25 30 30\n"
    "key 11 10 100 40 20\nrect 10 100 40 20 fill #404040\ntext 30 124 6 #ffd000 center \"a\"\n"
    "key 21 10 200 40 20 cover 8 198 44 24\nwhen key 21 0 rect 10 200 40 20 fill #806020\ntext 30 210 10 #ffffff center \"x\"\n"
    "key 22 60 200 40 20\nrect 60 200 40 20 fill #806020\ntext 80 210 10 #ffffff center \"y\"\n";

class ModelKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    face_raster_install();
    dir = std::filesystem::temp_directory_path() / ("model_keys_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const font_ref_t font = builtin_font_bytes(builtin_font_heros_regular);
    std::ofstream(dir / "f.ttf", std::ios::binary).write(reinterpret_cast<const char*>(font.data), font.length);
  }
  void TearDown() override {
    for (face_t* f : faces) face_destroy(f);
    face_drop_layout_data(&layout);
    std::filesystem::remove_all(dir);
  }
  face_t* load(const char* text) {
    std::string name = std::to_string(faces.size());
    name += ".face";
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    char error[512] = "";
    face_t* f = face_load(path.c_str(), error, sizeof error);
    EXPECT_NE(f, nullptr) << error;
    faces.push_back(f);
    return f;
  }
  model_keys_t keys_of(const face_t* model, int32_t shift = 0, const char* letters = nullptr) {
    model_keys_t k{};
    k.face = model;
    snprintf(k.name, sizeof k.name, "Panamatik 33E");
    const font_ref_t font = builtin_font_bytes(builtin_font_legend);
    k.font = font.data;
    k.font_size = font.length;
    k.row_shift = shift;
    k.letters = letters;
    return k;
  }
  // The texts of the layout with their anchors.
  struct text_t {
    std::string text;
    double x, y, size;
  };
  std::vector<text_t> texts() const {
    std::vector<text_t> out;
    for (uint64_t i = 0; i < layout.item_count; i++)
      if (layout.items[i].kind == FACE_ITEM_TEXT)
        out.push_back({layout.items[i].text, layout.items[i].x, layout.items[i].y, layout.items[i].text_size});
    return out;
  }
  const text_t* find(const std::vector<text_t>& all, const std::string& t) const {
    for (const text_t& x : all)
      if (x.text == t) return &x;
    return nullptr;
  }

  // The current face laid out at w x h with the model's keys on it.
  void show(const char* model_text, int32_t w, int32_t h) {
    current = load(kCurrent);
    face_t* model = load(model_text);
    ASSERT_TRUE(current && model);
    ASSERT_TRUE(face_layout(current, w, h, &layout));
    const model_keys_t keys = keys_of(model);
    ASSERT_TRUE(face_show_model_keys(&keys, &layout));
  }

  std::filesystem::path dir;
  std::vector<face_t*> faces;
  face_t* current = nullptr;
  face_layout_t layout{};
};

TEST_F(ModelKeys, LegendsOfMappedKeysAreTheModelsAndTheNameGoesBelowTheKeys) {
  ASSERT_NO_FATAL_FAILURE(show(kModel, 200, 300));
  const std::vector<text_t> t = texts();
  EXPECT_EQ(find(t, "7"), nullptr);
  EXPECT_EQ(find(t, "8"), nullptr);
  ASSERT_NE(find(t, "9"), nullptr);  // key 13 has no counterpart: its legend stays
  // Each model legend sits at the same place of the face's key as it sat on
  // the model's key: the centres of the keys, the text scaled by the keys'
  // smaller ratio (50 / 40 across, 40 / 20 down: 1.25).
  const text_t* sin = find(t, "SIN");
  const text_t* cos = find(t, "COS");
  ASSERT_TRUE(sin && cos);
  EXPECT_DOUBLE_EQ(sin->x, 45);
  EXPECT_DOUBLE_EQ(sin->y, 140);
  EXPECT_DOUBLE_EQ(sin->size, 12.5);
  EXPECT_DOUBLE_EQ(cos->x, 105);
  // The name is the last item, centred under the keyboard between the keys'
  // bottom (160) and the frame's top (250).
  const face_layout_item_t& last = layout.items[layout.item_count - 1];
  ASSERT_EQ(last.kind, FACE_ITEM_TEXT);
  EXPECT_STREQ(last.text, "Panamatik 33E");
  EXPECT_DOUBLE_EQ(last.x, 100);
  EXPECT_GT(last.y, 160);
  EXPECT_LT(last.y, 250);
  EXPECT_EQ(last.fill, 0xFFD5D0C8u);  // nothing was dropped for it: the default colour
}

TEST_F(ModelKeys, WithoutAModelFaceOnlyTheNameIsAdded) {
  current = load(kCurrent);
  ASSERT_NE(current, nullptr);
  ASSERT_TRUE(face_layout(current, 200, 300, &layout));
  const uint64_t before = layout.item_count;
  const model_keys_t keys = keys_of(nullptr);
  ASSERT_TRUE(face_show_model_keys(&keys, &layout));
  const std::vector<text_t> t = texts();
  EXPECT_NE(find(t, "7"), nullptr);
  EXPECT_NE(find(t, "8"), nullptr);
  EXPECT_EQ(layout.item_count, before + 1);
  EXPECT_STREQ(layout.items[layout.item_count - 1].text, "Panamatik 33E");
}

TEST_F(ModelKeys, RowShiftBringsTheTopRowLetters) {
  current = load(kCurrent);
  face_t* model = load(kShifted);
  ASSERT_TRUE(current && model);
  ASSERT_TRUE(face_layout(current, 200, 300, &layout));
  const model_keys_t keys = keys_of(model, 1, "ABCDE");
  ASSERT_TRUE(face_show_model_keys(&keys, &layout));
  const std::vector<text_t> t = texts();
  EXPECT_NE(find(t, "x"), nullptr);  // from model key 21 onto key 11
  EXPECT_NE(find(t, "y"), nullptr);
  // The letters in the template's style over the mapped top-row keys 11 and
  // 12 (columns 1 and 2); key 13 is not mapped and gets none.
  const text_t* a = find(t, "A");
  const text_t* b = find(t, "B");
  ASSERT_TRUE(a && b);
  EXPECT_DOUBLE_EQ(a->x, 45);
  EXPECT_DOUBLE_EQ(b->x, 105);
  EXPECT_DOUBLE_EQ(a->size, 6 * 1.25);
  EXPECT_EQ(find(t, "C"), nullptr);
  // The model's "a", found under its key 11 which no key of the face maps
  // to, is left out.
  EXPECT_EQ(find(t, "a"), nullptr);
  // The model's artwork of key 21 going up now follows the face's key 11.
  bool follows = false;
  for (uint64_t i = 0; i < layout.item_count; i++)
    follows |= layout.items[i].when_key && layout.items[i].key_code == 11 && layout.items[i].fill == 0xFF806020u;
  EXPECT_TRUE(follows);
}

TEST_F(ModelKeys, RefusesALayoutWithoutKeys) {
  const model_keys_t keys = keys_of(nullptr);
  face_layout_t empty{};
  EXPECT_FALSE(face_show_model_keys(&keys, &empty));
  EXPECT_FALSE(face_show_model_keys(nullptr, &layout));
}

std::string sha256_hex(const std::vector<uint32_t>& pixels) {
  uint8_t digest[32];
  sha256_digest(digest, reinterpret_cast<const uint8_t*>(pixels.data()), pixels.size() * 4);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) out += {hex[b >> 4], hex[b & 15]};
  return out;
}

TEST_F(ModelKeys, FacePictureWithTheModelsKeys) {
  ASSERT_NO_FATAL_FAILURE(show(kModel, 400, 600));
  std::vector<uint32_t> pixels(size_t(layout.width) * size_t(layout.height));
  ASSERT_TRUE(face_render_image(current, &layout, pixels.data()));
  if (const char* out = getenv("VL_MODEL_KEYS_PICTURE")) {
    std::ofstream f(out, std::ios::binary);
    f << "P6\n" << layout.width << " " << layout.height << "\n255\n";
    for (uint32_t p : pixels) f << char(p >> 16) << char(p >> 8) << char(p);
  }
  EXPECT_EQ(sha256_hex(pixels), "e71add1d0d03531ecc960804326c22c6ca3ba1a95582d49f7a946a55db5b9cc4");
}

// Texts that share a uniform anchor vote for their key: one outside every
// key takes the key of its partner inside one, unless their conditions
// differ.
TEST(FaceItemKeyGrouped, UniformTextsShareTheirKey) {
  face_layout_t L{};
  L.key_count = 1;
  L.key_codes[0] = 11;
  L.keys[0] = {0, 0, 50, 40};
  face_layout_item_t items[3]{};
  for (face_layout_item_t& it : items) {
    it.kind = FACE_ITEM_TEXT;
    it.text_size = 8;
    it.text_uniform = 1;
    it.uniform_ax = 5, it.uniform_ay = 5;
  }
  items[0].x = 25, items[0].y = 100;  // far below the key: no key of its own
  items[1].x = 25, items[1].y = 20;   // on the key
  items[2] = items[0];
  items[2].switch_cond = 1;  // another condition: no vote
  L.items = items;
  L.item_count = 3;
  const face_px_rect_t keyboard = face_layout_keyboard_box(&L);
  EXPECT_EQ(face_layout_item_key(&L, keyboard, &items[0]), -1);
  EXPECT_EQ(face_layout_item_key_grouped(&L, keyboard, 0), 0);
  EXPECT_EQ(face_layout_item_key_grouped(&L, keyboard, 1), 0);
  EXPECT_EQ(face_layout_item_key_grouped(&L, keyboard, 2), -1);
  items[0].text_uniform = 0;  // without a uniform anchor it stands alone
  EXPECT_EQ(face_layout_item_key_grouped(&L, keyboard, 0), -1);
}

}  // namespace
