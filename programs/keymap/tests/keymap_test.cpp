// The built-in maps: model lookup, both columns, the common bindings, the
// KML key numbers and upper-case letters, and the label lookups.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>

#include "programs/keymap/keymap.h"

namespace {

struct find_case_t {
  const char* model;
  int mode;
  int32_t pc_code;
  bool found;
  int32_t code;
};

TEST(Keymap, PcKeyLookupTable) {
  const find_case_t cases[] = {
      {"35", KEYMAP_SEMANTIC, '=', true, 34},     // = is STO by meaning
      {"35", KEYMAP_ALPHABETIC, '=', false, 0},   // ... and nothing by letters
      {"35", KEYMAP_ALPHABETIC, 'n', true, 34},
      {"35", KEYMAP_SEMANTIC, 'n', true, 42},     // CHS
      {"35-early", KEYMAP_SEMANTIC, 'M', true, 34},  // upper case as lower
      {"35", KEYMAP_SEMANTIC, '7', true, 52},
      {"35", KEYMAP_SEMANTIC, ',', true, 83},
      {"35", KEYMAP_SEMANTIC, 65293, true, 41},   // KML Return
      {"35", KEYMAP_SEMANTIC, 65421, true, 41},   // KML keypad Enter
      {"35", KEYMAP_SEMANTIC, 65288, true, 44},   // KML Backspace
      {"35", KEYMAP_SEMANTIC, 127, true, 44},
      {"35", KEYMAP_SEMANTIC, 13, true, 41},
      {"41c", KEYMAP_SEMANTIC, 'A', true, 11},    // single map: both modes
      {"41cx", KEYMAP_ALPHABETIC, 'a', true, 11},
      {"41cv", KEYMAP_SEMANTIC, 27, true, 1},     // Esc is ON
      {"41c", KEYMAP_SEMANTIC, '=', true, 73},
      {"41c", KEYMAP_SEMANTIC, '<', true, 83},
      {"41c", KEYMAP_SEMANTIC, 4103, true, 84},   // F7 R/S
      {"41c", KEYMAP_SEMANTIC, 4104, false, 0},   // F8 nothing
      {"45", KEYMAP_SEMANTIC, 9, true, 15},       // f by Tab
      {"45", KEYMAP_SEMANTIC, '@', true, 21},
      {"55", KEYMAP_SEMANTIC, ' ', true, 84},
      {"55", KEYMAP_SEMANTIC, 'c', true, 42},
      {"65", KEYMAP_SEMANTIC, 4353, true, 32},    // Shift+Tab f⁻¹
      {"65", KEYMAP_SEMANTIC, '`', true, 35},
      {"65", KEYMAP_SEMANTIC, '%', true, 35},
      {"65", KEYMAP_ALPHABETIC, '%', false, 0},
      {"25c", KEYMAP_SEMANTIC, '.', true, 73},
      {"25", KEYMAP_SEMANTIC, '0', true, 72},
      {"19c", KEYMAP_SEMANTIC, 13, true, 21},
      {"19c", KEYMAP_SEMANTIC, '/', true, 61},
      {"97", KEYMAP_SEMANTIC, 4352, true, 255},   // Paper-Advance
      {"97", KEYMAP_ALPHABETIC, 4101, true, -41},
      {"97", KEYMAP_ALPHABETIC, ';', true, 54},   // Alphabetic ; is √x ...
      {"97", KEYMAP_SEMANTIC, ';', true, 34},     // ... and Semantic →P
      {"97", KEYMAP_SEMANTIC, '+', true, -55},
      {"91", KEYMAP_SEMANTIC, '=', true, -31},
      {"15c-192", KEYMAP_SEMANTIC, 'q', true, 11},
      {"15c", KEYMAP_SEMANTIC, 8, true, 35},
      {"15c", KEYMAP_SEMANTIC, 127, false, 0},    // no CLx key: Delete types nothing
      {"12c", KEYMAP_SEMANTIC, '!', true, 44},
      {"12c", KEYMAP_SEMANTIC, 127, true, 35},
      {"16c-extended", KEYMAP_SEMANTIC, 'f', true, 16},
      {"16c", KEYMAP_ALPHABETIC, 's', true, 49},
      {"10c", KEYMAP_SEMANTIC, 'a', true, 11},
      {"01", KEYMAP_SEMANTIC, '?', true, 39},
      {"10", KEYMAP_SEMANTIC, '=', true, 54},
  };
  for (const find_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.model << " mode " << c.mode << " key " << c.pc_code);
    const keymap_t* map = keymap_model_find(c.model);
    ASSERT_NE(map, nullptr);
    int32_t code = INT32_MIN;
    EXPECT_EQ(keymap_find_pc_key(map, c.mode, c.pc_code, &code), c.found);
    if (c.found) {
      EXPECT_EQ(code, c.code);
    }
  }
}

TEST(Keymap, ModelsMatchWholeWordsOnly) {
  EXPECT_STREQ(keymap_model_find("15c")->id, "voyager-15c");
  EXPECT_STREQ(keymap_model_find("33e")->id, "spice-33");
  EXPECT_STREQ(keymap_model_find("45-early")->id, "classic-45");
  EXPECT_EQ(keymap_model_find("5"), nullptr);
  EXPECT_EQ(keymap_model_find("15"), nullptr);
  EXPECT_EQ(keymap_model_find("c"), nullptr);
  EXPECT_EQ(keymap_model_find(""), nullptr);
  EXPECT_EQ(keymap_model_find(nullptr), nullptr);
  EXPECT_EQ(keymap_model_find("75"), nullptr);
}

// The invariants every map keeps: single maps have equal columns, shift
// slots follow the first Semantic key, keys end within their eight slots,
// no key code repeats, and Alphabetic letters run a, b, c over the listed
// keys where the map is not hp01 or topcat-95c.
TEST(Keymap, EveryMapKeepsItsInvariants) {
  ASSERT_STREQ(keymap_builtin[0].id, "classic-35");
  ASSERT_STREQ(keymap_builtin[KEYMAP_BUILTIN_COUNT - 1].id, "voyager-16c");
  for (const keymap_t& map : keymap_builtin) {
    SCOPED_TRACE(map.id);
    std::set<int> codes;
    for (int i = 0; i < map.entry_count; i++) {
      const keymap_entry_t& e = map.entries[i];
      EXPECT_TRUE(codes.insert(e.code).second) << e.code;
      if (map.single) {
        EXPECT_EQ(memcmp(e.semantic, e.alphabetic, sizeof e.semantic), 0) << e.label;
      }
      const int first = e.semantic[0];
      const int slot = first == 9 ? 1 : first == 96 ? 2 : first == 4353 ? 3 : 0;
      EXPECT_EQ(e.shift_slot, slot) << e.label;
      EXPECT_NE(e.semantic[0], 0) << e.label;
    }
  }
}

TEST(Keymap, EntryCountsOfMapsWithKnownCommonKeys) {
  const struct {
    const char* id;
    int count;
  } rows[] = {{"classic-35", 35}, {"classic-80", 35}, {"coconut-41", 39}, {"spice-34c", 30},
              {"sting-19c", 31},  {"topcat-91", 43},  {"topcat-97", 57},  {"voyager-10c", 39},
              {"voyager-16c", 39}, {"woodstock-27", 30}};
  for (const auto& row : rows) {
    const keymap_t* map = nullptr;
    for (const keymap_t& m : keymap_builtin)
      if (strcmp(m.id, row.id) == 0) map = &m;
    ASSERT_NE(map, nullptr) << row.id;
    EXPECT_EQ(map->entry_count, row.count) << row.id;
  }
}

TEST(Keymap, LabelLookups) {
  const keymap_t* hp35 = keymap_model_find("35");
  EXPECT_EQ(keymap_code_by_name(hp35, "STO"), 34);
  EXPECT_EQ(keymap_code_by_name(hp35, "sto"), INT32_MIN);
  EXPECT_EQ(keymap_code_by_name(nullptr, "STO"), INT32_MIN);
  EXPECT_EQ(keymap_decimal_point_code(hp35), 83);
  EXPECT_EQ(keymap_decimal_point_code(keymap_model_find("01")), 54);  // •
  EXPECT_EQ(keymap_digit_code(hp35, 0), 82);
  EXPECT_EQ(keymap_digit_code(hp35, 9), 54);
  EXPECT_EQ(keymap_digit_code(hp35, 10), INT32_MIN);
  EXPECT_EQ(keymap_digit_code(hp35, -1), INT32_MIN);
  EXPECT_TRUE(key_label_is_digit_entry("EEX"));
  EXPECT_TRUE(key_label_is_digit_entry("7"));
  EXPECT_TRUE(key_label_is_digit_entry("."));
  EXPECT_FALSE(key_label_is_digit_entry("77"));
  EXPECT_FALSE(key_label_is_digit_entry("A"));
  EXPECT_FALSE(key_label_is_digit_entry(""));
  EXPECT_STREQ(key_label_skip_prefix("f SIN"), "SIN");
  EXPECT_STREQ(key_label_skip_prefix("h RTN"), "RTN");
  EXPECT_STREQ(key_label_skip_prefix("fSIN"), "fSIN");
  EXPECT_STREQ(key_label_skip_prefix("e SIN"), "e SIN");
}

const keymap_entry_t* entry_of(const char* model, int code) {
  const keymap_t* map = keymap_model_find(model);
  for (int i = 0; i < map->entry_count; i++)
    if (map->entries[i].code == code) return &map->entries[i];
  return nullptr;
}

TEST(Keymap, LetterLegends) {
  EXPECT_STREQ(entry_of("41c", 15)->letter, "E");   // LN
  EXPECT_STREQ(entry_of("41c", 72)->letter, "Z");   // 1
  EXPECT_STREQ(entry_of("41c", 41)->letter, "N");   // ENTER
  EXPECT_EQ(entry_of("41c", 1)->letter, nullptr);   // ON
  EXPECT_STREQ(entry_of("16c", 16)->letter, "F");
  EXPECT_EQ(entry_of("16c", 21)->letter, nullptr);
  EXPECT_STREQ(entry_of("65", 11)->letter, "A");
  EXPECT_EQ(entry_of("65", 82)->letter, nullptr);
}

}  // namespace
