// Keyboard-mapping hints on a hand-made layout: which keys get plates, the
// plates' sizes and colours, the paper button's hint and the dimmed legends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/face_keys/face_keys.h"
#include "render/fonts/builtin_fonts.h"
#include "render/text/text_measure.h"

namespace {

// Keys of 60 x 40 in a row; each key gets a legend text at its centre.
struct hint_layout_t {
  face_layout_t layout{};
  std::vector<face_layout_item_t> legends;
  explicit hint_layout_t(std::vector<int32_t> codes) {
    layout.key_count = int32_t(codes.size());
    for (size_t k = 0; k < codes.size(); k++) {
      layout.key_codes[k] = codes[k];
      // Key k spans x from 10 + 80k to 70 + 80k and y from 100 to 140, so its centre, where the
      // legend goes, is (40 + 80k, 120).
      layout.keys[k] = {int32_t(10 + 80 * k), 100, 60, 40};
      face_layout_item_t text{};
      text.kind = FACE_ITEM_TEXT;
      text.x = 40 + 80.0 * k;
      text.y = 120;
      text.text_size = 12;
      text.fill = 0xFFF0F0F0u;
      text.text = "K";
      legends.push_back(text);
    }
    layout.item_count = legends.size();
    // The array must come from malloc because face_layout_key_hints releases it with free when it
    // puts a new one in place.
    layout.items = static_cast<face_layout_item_t*>(malloc(sizeof(face_layout_item_t) * legends.size()));
    std::copy(legends.begin(), legends.end(), layout.items);
  }
  ~hint_layout_t() { face_drop_layout_data(&layout); }
};

// Entries keep the order given, and a repeated code stays as two entries, which the row with an
// empty first label needs. The struct starts zeroed and strncpy copies at most KEY_HINT_LABEL - 1
// characters, so a label that is cut still ends in a zero.
key_hints_t hints_of(std::vector<std::pair<int32_t, std::pair<const char*, const char*>>> entries) {
  key_hints_t h{};
  const font_ref_t font = builtin_font_bytes(builtin_font_legend);
  h.font = font.data;
  h.font_size = font.length;
  for (const auto& [code, labels] : entries) {
    h.codes[h.count] = code;
    strncpy(h.labels[h.count][0], labels.first, KEY_HINT_LABEL - 1);
    strncpy(h.labels[h.count][1], labels.second, KEY_HINT_LABEL - 1);
    h.count++;
  }
  return h;
}

// The texts of the plates after the original items.
std::vector<std::string> plate_texts(const face_layout_t& L, uint64_t from) {
  // Starting at the number of original items leaves out the legends; the kind test leaves out the
  // shadows and plates.
  std::vector<std::string> out;
  for (uint64_t i = from; i < L.item_count; i++)
    if (L.items[i].kind == FACE_ITEM_TEXT) out.push_back(L.items[i].text);
  return out;
}

TEST(KeyHints, WhichKeysGetPlates) {
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, std::pair<const char*, const char*>>> hints;
    std::vector<std::string> plates;
  } rows[] = {
      {"one label per key in key order", {{2, {"B", ""}}, {1, {"A", ""}}}, {"A", "B"}},
      {"an entry with an empty first label is passed over", {{1, {"", "X"}}, {1, {"Q", ""}}}, {"Q"}},
      {"codes no key has", {{7, {"Z", ""}}}, {}},
      {"two labels", {{3, {"Tab", "F3"}}}, {"Tab", "F3"}},
  };
  // Each row needs a new layout, since the call replaces its items. The first row lists code 2
  // before code 1 and still expects A before B, because plates follow the order of the keys and
  // not of the hints.
  for (const auto& r : rows) {
    hint_layout_t t({1, 2, 3});
    const key_hints_t h = hints_of(r.hints);
    ASSERT_TRUE(face_layout_key_hints(&h, &t.layout)) << r.name;
    EXPECT_EQ(plate_texts(t.layout, 3), r.plates) << r.name;
    EXPECT_EQ(t.layout.item_count, 3 + 3 * r.plates.size()) << r.name;
  }
}

TEST(KeyHints, AKeyWithoutSizeGetsNone) {
  hint_layout_t t({1, 2});
  // The key keeps its legend item, so there are still two original items and the plates start at
  // index 2.
  t.layout.keys[0].w = 0;
  const key_hints_t h = hints_of({{1, {"A", ""}}, {2, {"B", ""}}});
  ASSERT_TRUE(face_layout_key_hints(&h, &t.layout));
  EXPECT_EQ(plate_texts(t.layout, 2), std::vector<std::string>{"B"});
}

TEST(KeyHints, TwoLabelsOnAKeyOfSixtyByForty) {
  hint_layout_t t({1});
  const key_hints_t h = hints_of({{1, {"Shift", "F1"}}});
  ASSERT_TRUE(face_layout_key_hints(&h, &t.layout));
  // One legend and three items for each of the two labels.
  ASSERT_EQ(t.layout.item_count, 7u);
  // A = min(24.8, 14.4, 25.2), then scaled when the two plates pass 55.2.
  const font_ref_t font{h.font, size_t(h.font_size)};
  // The expected sizes are worked out again from the key's 60 x 40, with 40 also the median height
  // as it is the only key. Only A, J0 and total are scaled below, since the checks after that do
  // not use C or J1.
  double A = 14.4, C = 0.3 * A;
  double J0 = std::max(1.5 * A, 2 * C + font_text_advance(font, "Shift", A));
  double J1 = std::max(1.5 * A, 2 * C + font_text_advance(font, "F1", A));
  double total = J0 + J1 + C;
  if (total > 55.2) A *= 55.2 / total, J0 *= 55.2 / total, total = 55.2;
  // Below this size the second label would be dropped and the layout would hold 4 items instead of
  // 7.
  ASSERT_GE(A, 9.6) << "both labels stay at a size of at least 0.24 x 40";
  // Item 0 is the legend, 1 to 3 are the shadow, plate and text of "Shift", and 4 to 6 those of
  // "F1".
  const face_layout_item_t* shadow = &t.layout.items[1];
  const face_layout_item_t* plate = &t.layout.items[2];
  const face_layout_item_t* text = &t.layout.items[3];
  EXPECT_EQ(shadow->fill, 0x70000000u);
  EXPECT_EQ(plate->fill, 0xFFFFFFFEu);
  EXPECT_EQ(plate->stroke, 0xFF101010u);
  EXPECT_EQ(text->fill, 0xFF101010u);
  EXPECT_EQ(text->tag, FACE_TAG_KEY_LEGEND);
  EXPECT_EQ(text->weight, 1);
  EXPECT_EQ(text->own_font, h.font);
  EXPECT_NEAR(text->text_size, A, 1e-9);
  EXPECT_NEAR(plate->h, 1.5 * A, 1e-9);
  EXPECT_NEAR(plate->w, J0, 1e-9);
  EXPECT_NEAR(plate->x, 10 + (60 - total) / 2, 1e-9);
  // The key's centre is at y = 120 and the plate is 1.5 A high, so its top lies 0.75 A above the
  // centre.
  EXPECT_NEAR(plate->y, 120 - 0.75 * A, 1e-9);
  EXPECT_NEAR(shadow->y - plate->y, std::max(0.08 * 1.5 * A, 1.0), 1e-9);
  EXPECT_NEAR(text->x, plate->x + J0 / 2, 1e-9);
  EXPECT_EQ(std::string(t.layout.items[6].text), "F1");
}

TEST(KeyHints, TheHintedKeysLegendsAreDimmed) {
  hint_layout_t t({1, 2});
  // Only the second key is hinted; the first shows that legends of other keys keep their colour.
  const key_hints_t h = hints_of({{2, {"B", ""}}});
  ASSERT_TRUE(face_layout_key_hints(&h, &t.layout));
  EXPECT_EQ(t.layout.items[0].fill, 0xFFF0F0F0u) << "key 1 has no hint";
  EXPECT_EQ(t.layout.items[1].fill, 0x50F0F0F0u) << "alpha (255 x 80 + 127) / 255";
}

TEST(KeyHints, PaperButtonTakesCode255OnlyWhenItsKeyHasNoHint) {
  const struct {
    int32_t paper_key;  // 1 + key index, 0 none
    // With 0 the button stands apart from the keys and gets its own plate. With 1 it lies on the
    // key of code 1, whose "A" keeps "P" away. With 2 it lies on the key of code 2, which has no
    // hint, so "P" appears there.
    std::vector<std::string> plates;
  } rows[] = {{0, {"A", "P"}}, {1, {"A"}}, {2, {"A", "P"}}};
  for (const auto& r : rows) {
    hint_layout_t t({1, 2});
    t.layout.paperbutton_present = 1;
    t.layout.paperbutton_key = r.paper_key;
    // A button that belongs to a key takes that key's rectangle; otherwise it gets one away from
    // the row, with a size, as a button without a size would get no plate.
    t.layout.paperbutton = r.paper_key ? t.layout.keys[r.paper_key - 1] : face_px_rect_t{300, 10, 40, 20};
    const key_hints_t h = hints_of({{1, {"A", ""}}, {KEY_HINT_PAPER_CODE, {"P", ""}}});
    ASSERT_TRUE(face_layout_key_hints(&h, &t.layout));
    EXPECT_EQ(plate_texts(t.layout, 2), r.plates) << "paper key " << r.paper_key;
  }
}

TEST(KeyHints, NoHintLeavesTheLayout) {
  hint_layout_t t({1});
  face_layout_item_t* before = t.layout.items;
  const key_hints_t h = hints_of({{9, {"A", ""}}});
  EXPECT_TRUE(face_layout_key_hints(&h, &t.layout));
  // The same pointer shows that the array was neither replaced nor copied when no key matched.
  EXPECT_EQ(t.layout.items, before);
  EXPECT_EQ(t.layout.item_count, 1u);
}

}  // namespace
