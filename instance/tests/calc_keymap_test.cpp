// The PC keyboard on a calculator: the built-in map of the skin's model
// (and never its scancode blocks), the scancode blocks of a KML-only skin,
// their bounds, and the presses and releases that reach the key queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance/calc_keymap.h"
#include "instance/calc_keys.h"
#include "instance/testsupport/counting_family.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"

namespace {

std::string buttons(const std::vector<int>& codes) {
  std::string text;
  for (int code : codes) text += "button " + std::to_string(code) + " offset 0 0 size 4 4 end\n";
  return text;
}

struct keymap_calc_t {
  counting_family_scope_t scope;
  test_definition_t def;
  calc_t* calc;
  keymap_calc_t(const char* model, const std::string& skin_text)
      : def(counting_definition("classic", "classic", model, 200000, 4)), calc(counting_calc_open(def)) {
    if (calc) calc->skin = kml_load_memory(skin_text.data(), skin_text.size());
  }
  ~keymap_calc_t() { calc_free(calc); }
  std::vector<int32_t> codes(int32_t pc_code, bool* ok = nullptr) {
    int32_t out[KEYMAP_CODES_MAX];
    int count = -1;
    const bool result = keymap_pc_key_codes(calc, pc_code, out, &count);
    if (ok) *ok = result;
    return std::vector<int32_t>(out, out + (count > 0 ? count : 0));
  }
};

using codes_t = std::vector<int32_t>;

TEST(CalcKeymap, BuiltInMapOfTheSkinsModel) {
  // The skin's own scancode block for = is never used: the 35 has a map.
  keymap_calc_t k("35", "global model \"35\" end\n" + buttons({34, 41, 52, 44}) +
                            "scancode 61 map 61 52 end\nscancode 113 map 113 41 end\n");
  ASSERT_NE(k.calc, nullptr);
  ASSERT_NE(k.calc->skin, nullptr);
  keymap_mode_set(KEYMAP_SEMANTIC);
  EXPECT_EQ(k.codes('='), codes_t{34});
  EXPECT_EQ(k.codes('M'), codes_t{34});
  EXPECT_EQ(k.codes('7'), codes_t{52});
  EXPECT_EQ(k.codes(PC_KEY_KML_RETURN), codes_t{41});
  EXPECT_EQ(k.codes('q'), codes_t{});  // √x has no button on this skin
  EXPECT_EQ(k.codes('8'), codes_t{});  // nor has 8
  keymap_mode_set(KEYMAP_ALPHABETIC);
  EXPECT_EQ(k.codes('='), codes_t{});
  EXPECT_EQ(k.codes('n'), codes_t{34});
  keymap_mode_set(KEYMAP_SEMANTIC);
  EXPECT_TRUE(keymap_has_key_for(k.calc, '='));
  EXPECT_FALSE(keymap_has_key_for(k.calc, 'q'));
  // Paper-Advance only on a Topcat.
  keymap_calc_t p("97", "global model \"97\" end\n" + buttons({255}));
  EXPECT_EQ(p.codes(PC_KEY_PAGE_DOWN), codes_t{});
}

TEST(CalcKeymap, ScancodeBlocksOfAKmlOnlySkin) {
  keymap_calc_t k("sample", "global model \"sample\" end\n" + buttons({11, 12, 41}) +
                                "scancode 65293 map 65293 41 end\n"
                                "scancode 113 map 113 11 end\n"
                                "scancode 81 map 81 12 end\n"
                                "scancode 55 map 0 11 map 55 99 map 7 12 end\n"
                                "scancode 56 ifpressed 56 map 0 11 else map 0 12 end end\n");
  ASSERT_NE(k.calc->skin, nullptr);
  EXPECT_EQ(k.codes(13), codes_t{41});   // Enter matches 65293
  EXPECT_EQ(k.codes('q'), codes_t{11});
  EXPECT_EQ(k.codes('Q'), codes_t{12});  // Q has a block of its own
  EXPECT_EQ(k.codes('7'), codes_t{11});  // 99 has no button, map 7 is another key's
  EXPECT_EQ(k.codes('8'), codes_t{11});  // the pressed branch only
  bool ok = false;
  EXPECT_EQ(k.codes('x', &ok), codes_t{});
  EXPECT_TRUE(ok);
}

TEST(CalcKeymap, ScancodeSearchBounds) {
  // 256 key codes in all pass; 257 fail, and the key-down releases all keys.
  for (int extra = 0; extra < 2; extra++) {
    SCOPED_TRACE(extra);
    std::string blocks;
    const int total = 256 + extra;
    for (int i = 0; i < total; i += 128) {
      blocks += "scancode 97";
      for (int j = i; j < total && j < i + 128; j++) blocks += " map 0 11";
      blocks += " end\n";
    }
    keymap_calc_t k("sample", "global model \"sample\" end\n" + buttons({11, 12}) + blocks);
    ASSERT_NE(k.calc->skin, nullptr);
    bool ok = true;
    const codes_t codes = k.codes('a', &ok);
    EXPECT_EQ(ok, extra == 0);
    if (extra == 0) {
      EXPECT_EQ(codes.size(), 256u);
    }
    keys_press(k.calc, 1000, 12);
    ASSERT_EQ(k.calc->key_queue_length, 1);
    keymap_pc_key_event(k.calc, PC_KEY_ID_BASE + 0x1E, 'a', true);
    // 256 keys do not fit the queue beside the held one: none is pressed.
    EXPECT_EQ(k.calc->key_queue_length, extra == 0 ? 1 : 0);
  }
}

TEST(CalcKeymap, PressAndReleaseThroughTheQueue) {
  keymap_calc_t k("35", "global model \"35\" end\n" + buttons({34, 52}));
  ASSERT_NE(k.calc->skin, nullptr);
  keymap_mode_set(KEYMAP_SEMANTIC);
  const int32_t id = PC_KEY_ID_BASE + 0x0D;
  keymap_pc_key_event(k.calc, id, '=', true);
  ASSERT_EQ(k.calc->key_queue_length, 1);
  EXPECT_EQ(k.calc->key_queue[0].code, 34);
  keymap_pc_key_event(k.calc, id, '=', true);  // auto-repeat
  EXPECT_EQ(k.calc->key_queue_length, 1);
  keymap_pc_key_event(k.calc, id, 0, false);
  EXPECT_EQ(k.calc->key_queue_length, 0);
}

}  // namespace

namespace {

std::vector<std::string> hints(calc_t* calc, int32_t code) {
  char out[32];
  const int n = keymap_key_hints(calc, code, out);
  std::vector<std::string> names;
  for (int i = 0; i < n; i++) names.push_back(out + 16 * i);
  return names;
}

using names_t = std::vector<std::string>;

TEST(CalcKeymapHints, HintsRunTheLookupBackwards) {
  keymap_calc_t k("35", "global model \"35\" end\n" + buttons({34, 44, 41, 52, 83}));
  ASSERT_NE(k.calc->skin, nullptr);
  keymap_mode_set(KEYMAP_SEMANTIC);
  EXPECT_EQ(hints(k.calc, 34), (names_t{"M", "="}));
  EXPECT_EQ(hints(k.calc, 44), (names_t{"Del", "Bksp"}));
  EXPECT_EQ(hints(k.calc, 83), (names_t{".", ","}));
  EXPECT_EQ(hints(k.calc, 21), names_t{});  // no button: nothing types it
  EXPECT_EQ(hints(k.calc, 99), names_t{});
  keymap_mode_set(KEYMAP_ALPHABETIC);
  EXPECT_EQ(hints(k.calc, 34), names_t{"N"});
  keymap_mode_set(KEYMAP_SEMANTIC);
  int32_t keys[4];
  ASSERT_EQ(keymap_pc_keys_for(k.calc, 34, keys, 4), 2);
  EXPECT_EQ(keys[0], 'm');
  EXPECT_EQ(keys[1], '=');
  EXPECT_EQ(keymap_pc_keys_for(k.calc, 34, keys, 1), 1);
}

TEST(CalcKeymapHints, KeysWithoutShortNamesGiveNoHint) {
  // A scancode block numbered 200 (named #200) types key 12.
  keymap_calc_t k("sample", "global model \"sample\" end\n" + buttons({11, 12}) +
                                "scancode 200 map 200 12 end\nscancode 65293 map 65293 11 end\n");
  ASSERT_NE(k.calc->skin, nullptr);
  EXPECT_EQ(hints(k.calc, 12), names_t{});
  EXPECT_EQ(hints(k.calc, 11), names_t{"Enter"});
}

}  // namespace
