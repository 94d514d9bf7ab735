// The maps without digit keys: their common keys come from the skin's own
// bindings, and no other key of the skin is consulted.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "instance/calc_keymap.h"
#include "instance/testsupport/counting_family.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"

namespace {

TEST(CalcKeymapSkin, WhichMapsLeaveTheirCommonKeysToTheSkin) {
  std::set<std::string> ids;
  for (const keymap_t& map : keymap_builtin)
    if (keymap_common_keys_from_skin(&map)) ids.insert(map.id);
  EXPECT_EQ(ids, (std::set<std::string>{"classic-70", "kiss-10", "hp01", "topcat-95c"}));
  EXPECT_FALSE(keymap_common_keys_from_skin(nullptr));
}

TEST(CalcKeymapSkin, CommonKeysFromTheSkinsBindings) {
  // An HP-70 skin: 7 on button 52, ENTER on 41, CLx on 44; its blocks for q
  // and for Delete would press STO.
  counting_family_scope_t scope;
  test_definition_t def(counting_definition("classic", "classic", "70", 200000, 4));
  calc_t* calc = counting_calc_open(def);
  ASSERT_NE(calc, nullptr);
  std::string skin = "global model \"70\" end\n";
  for (int code : {33, 41, 44, 52}) skin += "button " + std::to_string(code) + " offset 0 0 size 4 4 end\n";
  skin += "scancode 55 map 55 52 end\nscancode 65293 map 65293 41 end\nscancode 65288 map 65288 44 end\n"
          "scancode 113 map 113 33 end\nscancode 109 map 109 41 end\n";
  calc->skin = kml_load_memory(skin.data(), skin.size());
  ASSERT_NE(calc->skin, nullptr);
  keymap_mode_set(KEYMAP_SEMANTIC);
  const struct {
    int32_t pc_code;
    std::vector<int32_t> codes;
  } cases[] = {
      {'7', {52}},                 // a common key: the skin's block
      {13, {41}},                  // Enter through the block numbered 65293
      {8, {44}},                   // Backspace through the block numbered 65288
      {'8', {}},                   // a common key the skin does not bind
      {'m', {33}},                 // STO from the map
      {'q', {}},                   // not a common key: the skin's block is passed over
  };
  for (const auto& c : cases) {
    int32_t out[KEYMAP_CODES_MAX];
    int count = -1;
    ASSERT_TRUE(keymap_pc_key_codes(calc, c.pc_code, out, &count)) << c.pc_code;
    EXPECT_EQ(std::vector<int32_t>(out, out + count), c.codes) << c.pc_code;
  }
  int32_t keys[8];
  ASSERT_EQ(keymap_pc_keys_for(calc, 52, keys, 8), 1);
  EXPECT_EQ(keys[0], '7') << "the hint names the skin's binding";
  ASSERT_EQ(keymap_pc_keys_for(calc, 41, keys, 8), 1);
  EXPECT_EQ(keys[0], 13) << "m is STO's, not the block's";
  calc_free(calc);
}

}  // namespace
