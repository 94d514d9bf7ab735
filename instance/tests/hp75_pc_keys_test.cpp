// The HP-75's PC keyboard: the characters that reach the key buffer, the
// rows of keys the face shows held, and SHIFT and CTL from the PC's
// modifier keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/capricorn/capricorn.h"
#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "hp75/hp75_keys.h"
#include "instance/calc.h"
#include "instance/calc_keymap.h"
#include "instance/calc_keymap_help.h"
#include "instance/testsupport/counting_family.h"
#include "programs/keymap/hp75_keys.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"

namespace {

// A firmware that only idles: the typed keys stay in the buffer.
const char* const idle_firmware = R"(
      .org 0
      .word start
      .org 0x100
start: LDM R6,=9000H
idle: JMP idle
)";

struct hp75_keys_t {
  std::filesystem::path dir;
  calc_t* calc = nullptr;
  hp75_machine_t* m = nullptr;
  hp75_keys_t() {
    dir = std::filesystem::temp_directory_path() /
          ("vl_hp75_pc_keys_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    std::vector<uint8_t> image;
    EXPECT_TRUE(hp75_test_rom(idle_firmware, &image));
    std::ofstream(dir / "SYSROM_D.BIN", std::ios::binary).write((const char*)image.data(), (std::streamsize)image.size());
    std::ofstream(dir / "75c.vcd") << counting_definition("capricorn", "kangaroo", "75c", 614400);
    calc = calc_open_definition((dir / "75c.vcd").string().c_str());
    if (!calc) return;
    m = capricorn_machine(calc->sim);
    const std::string skin = "global model \"75c\" end\n";
    calc->skin = kml_load_memory(skin.data(), skin.size());
  }
  ~hp75_keys_t() {
    if (calc) calc_free(calc);
    std::filesystem::remove_all(dir);
  }
  std::vector<uint32_t> typed() {
    std::vector<uint32_t> out;
    for (uint32_t i = m->fifo_head; i != m->fifo_tail; i = (i + 1) % HP75_KEY_FIFO) out.push_back(m->fifo[i]);
    m->fifo_head = m->fifo_tail = 0;
    return out;
  }
  // The rows as (key, second key) pairs.
  std::vector<std::pair<int32_t, int32_t>> rows() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int i = 0; i < calc->hp75_held_count; i++) out.push_back({calc->hp75_held[i].key, calc->hp75_held[i].second});
    return out;
  }
};

using rows_t = std::vector<std::pair<int32_t, int32_t>>;
const int32_t ID = PC_KEY_ID_BASE + 0x1E;

TEST(Hp75PcKeys, TypedCharactersAndTheKeysShownHeld) {
  hp75_keys_t k;
  ASSERT_TRUE(k.calc && k.m && k.m->up && k.calc->skin);
  const struct {
    int32_t pc_code;
    std::vector<uint32_t> typed;
    rows_t rows;
  } cases[] = {
      {1, {}, {}},                     // Ctrl+A types nothing and shows nothing
      {'A', {'A'}, {{67, -1}}},        // SHIFT A, but a letter shows alone
      {'a', {'a'}, {{67, -1}}},
      {'!', {'!'}, {{104, 128}}},      // SHIFT 1
      {'\\', {'\\'}, {{3, 129}}},      // CTL /
      {PC_KEY_F1, {128}, {{112, -1}}}, // ATTN
      {PC_KEY_F12, {4}, {{71, 129}}},  // CTL D
      {PC_KEY_PAGE_DOWN, {165}, {{127, 128}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pc_code);
    keymap_pc_key_event(k.calc, ID, c.pc_code, true);
    EXPECT_EQ(k.typed(), c.typed);
    EXPECT_EQ(k.rows(), c.rows);
    for (const auto& row : c.rows) EXPECT_TRUE(hp75_pc_key_held(k.calc, row.first));
    keymap_pc_key_event(k.calc, ID, 0, false);
    EXPECT_TRUE(k.rows().empty()) << "the key-up drops the row";
    EXPECT_TRUE(k.typed().empty()) << "nothing is typed on release";
  }
}

TEST(Hp75PcKeys, ModifiersAndTheRowLimit) {
  hp75_keys_t k;
  ASSERT_TRUE(k.calc && k.m && k.m->up && k.calc->skin);
  keymap_pc_key_event(k.calc, 1, PC_KEY_SHIFT, true);
  keymap_pc_key_event(k.calc, 1, PC_KEY_SHIFT, true);  // auto-repeat adds nothing
  keymap_pc_key_event(k.calc, 2, PC_KEY_CTRL, true);
  EXPECT_EQ(k.rows(), (rows_t{{128, 131}, {129, -1}}));
  EXPECT_TRUE(k.m->shift_held);
  EXPECT_TRUE(k.m->ctl_held);
  EXPECT_TRUE(k.typed().empty());
  keymap_pc_key_event(k.calc, 1, 0, false);
  EXPECT_FALSE(k.m->shift_held);
  EXPECT_TRUE(k.m->ctl_held);
  keymap_pc_key_event(k.calc, 2, 0, false);
  EXPECT_FALSE(k.m->ctl_held);

  // Caps Lock on presses LOCK with SHIFT, off without.
  keymap_pc_key_event(k.calc, 3, PC_KEY_CAPS_ON, true);
  EXPECT_EQ(k.rows(), (rows_t{{72, 128}}));
  EXPECT_EQ(k.typed(), (std::vector<uint32_t>{HP75_KEY_MATRIX | HP75_KEY_SHIFT | 72}));
  EXPECT_FALSE(k.m->shift_held) << "the Caps Lock row is no SHIFT";
  keymap_pc_key_event(k.calc, 3, 0, false);
  keymap_pc_key_event(k.calc, 3, PC_KEY_CAPS_OFF, true);
  EXPECT_EQ(k.typed(), (std::vector<uint32_t>{HP75_KEY_MATRIX | 72}));
  keymap_pc_key_event(k.calc, 3, 0, false);

  // Eight rows at most; a ninth key still types.
  for (int i = 0; i < 9; i++) keymap_pc_key_event(k.calc, 10 + i, 'a' + i, true);
  EXPECT_EQ(k.calc->hp75_held_count, 8);
  EXPECT_EQ(k.typed().size(), 9u);
  EXPECT_FALSE(hp75_pc_key_held(k.calc, 85)) << "i has no row";
  EXPECT_TRUE(hp75_pc_key_held(k.calc, 73)) << "h has";
  keymap_pc_key_event(k.calc, 20, PC_KEY_SHIFT, true);
  EXPECT_FALSE(k.m->shift_held) << "no room for the Shift row";

  calc_release_all_keys(k.calc);
  EXPECT_EQ(k.calc->hp75_held_count, 0);
  keymap_pc_key_event(k.calc, 20, PC_KEY_SHIFT, true);
  EXPECT_TRUE(k.m->shift_held);
  calc_release_all_keys(k.calc);
  EXPECT_FALSE(k.m->shift_held);
}

TEST(Hp75PcKeys, TheKeyboardMessageIsTheHp75s) {
  hp75_keys_t k;
  ASSERT_TRUE(k.calc && k.calc->skin);
  char text[4096];
  keymap_mapping_text(k.calc, KEYMAP_SEMANTIC, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("The HP-75 takes what you type", 0), 0u) << text;
  keymap_keyboard_help(k.calc, KEYMAP_SEMANTIC, text, sizeof text);
  EXPECT_EQ(std::string(text).rfind("SHIFT\tShift\nCTL\tCtrl\nLOCK\tCaps\u00A0Lock\n", 0), 0u) << text;
}

// The PC keys the face keys show as hints: the modifiers for SHIFT, CTL and
// LOCK, then the keys that type the key's characters without SHIFT or CTL,
// then those with one; none for the face's second SHIFT key.
TEST(Hp75PcKeys, ThePcKeysOfAFaceKey) {
  hp75_keys_t k;
  ASSERT_TRUE(k.calc && k.calc->skin);
  const struct {
    int32_t code;
    int capacity;
    std::vector<int32_t> keys;
  } cases[] = {
      {128, 8, {PC_KEY_SHIFT}},
      {129, 8, {PC_KEY_CTRL}},
      {72, 8, {PC_KEY_CAPS_ON}},  // never Caps Lock off
      {131, 8, {}},
      {0, 8, {}},
      {67, 8, {'a', 4105, 'A'}},  // A: a, F9 (CTL A), Shift+a
      {67, 3, {'a', 4105, 'A'}},
      {67, 2, {'a', 4105}},
      {67, 1, {'a'}},
      {67, 0, {}},
      {104, 8, {'1', '!'}},
      {27, 8, {'=', '|'}},
      {127, 8, {PC_KEY_DOWN, PC_KEY_PAGE_DOWN}},
  };
  for (const auto& c : cases) {
    int32_t keys[8] = {};
    const int n = keymap_pc_keys_for(k.calc, c.code, keys, c.capacity);
    EXPECT_EQ(std::vector<int32_t>(keys, keys + (n > 0 ? n : 0)), c.keys) << c.code << " room " << c.capacity;
  }
  char hints[32];
  ASSERT_EQ(keymap_key_hints(k.calc, 67, hints), 2);
  EXPECT_STREQ(hints, "A");
  EXPECT_STREQ(hints + 16, "F9");
}

// Letting go of every key also drops SHIFT and CTL that the HP-75 latched.
TEST(Hp75PcKeys, ReleasingAllKeysDropsTheLatches) {
  hp75_keys_t k;
  ASSERT_TRUE(k.calc && k.m && k.m->up);
  k.m->shift_latched = k.m->ctl_latched = true;
  EXPECT_TRUE(capricorn_modifier_active(k.calc->sim, 128));
  calc_release_all_keys(k.calc);
  EXPECT_FALSE(k.m->shift_latched);
  EXPECT_FALSE(k.m->ctl_latched);
  EXPECT_FALSE(capricorn_modifier_active(k.calc->sim, 128));
  EXPECT_FALSE(capricorn_modifier_active(k.calc->sim, 129));
}

}  // namespace
