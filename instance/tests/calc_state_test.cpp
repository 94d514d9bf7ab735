// Saving and loading a window's state: RAM and the card in the slot come
// back, and a refused file leaves the window's simulator as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/testsupport/card_calculators.h"
#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"
#include "instance/calc_state.h"
#include "instance/testsupport/counting_family.h"

namespace {

TEST(CalcState, SaveAndLoadBringBackRamAndTheCardInTheSlot) {
  test_definition_t def(hp67_card_definition());
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  std::string dir = (std::filesystem::temp_directory_path() / ("vl-calc-state-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  std::string path = dir + "/s.vst";

  uint64_t value = 0x123456789, out = 0;
  ASSERT_TRUE(sim_write_unchecked_ram(calc->sim, 5, &value));
  card_image_t* card = card_image_new();
  card->words[0] = 0x4000000;
  card->words[9] = 0xabcdef;
  card->write_protect = 1;
  card_slot_take(&calc->card_slot, card);
  ASSERT_TRUE(state_save(calc, path.c_str()));

  value = 7;
  sim_write_unchecked_ram(calc->sim, 5, &value);
  card_slot_clear(&calc->card_slot);
  state_load_result_t why;
  ASSERT_TRUE(state_load(calc, path.c_str(), &why)) << why.message;
  ASSERT_TRUE(sim_read_unchecked_ram(calc->sim, 5, &out));
  EXPECT_EQ(out, 0x123456789u);
  ASSERT_NE(calc->card_slot.card, nullptr);
  EXPECT_EQ(calc->card_slot.card->words[9], 0xabcdefu);
  EXPECT_EQ(calc->card_slot.card->write_protect, 1);

  // A refused file: the same simulator runs on with its RAM.
  sim_t* running = calc->sim;
  value = 9;
  sim_write_unchecked_ram(calc->sim, 5, &value);
  std::ofstream(dir + "/bad.vst") << "<state version=\"1.0\" vcd=\"x.vcd\"/>";
  state_load_result_t refused;
  EXPECT_FALSE(state_load(calc, (dir + "/bad.vst").c_str(), &refused));
  EXPECT_NE(std::string(refused.message).find("another calculator"), std::string::npos) << refused.message;
  EXPECT_EQ(calc->sim, running);
  ASSERT_TRUE(sim_read_unchecked_ram(calc->sim, 5, &out));
  EXPECT_EQ(out, 9u);
  ASSERT_NE(calc->card_slot.card, nullptr);
  // A later load fills its own record (cleared on success) and leaves the
  // refusal where it was.
  std::snprintf(why.message, sizeof why.message, "stale");
  ASSERT_TRUE(state_load(calc, path.c_str(), &why)) << why.message;
  EXPECT_STREQ(why.message, "");
  EXPECT_NE(std::string(refused.message).find("another calculator"), std::string::npos) << refused.message;
  EXPECT_FALSE(state_save(nullptr, path.c_str()));
  EXPECT_FALSE(state_save(calc, ""));
  calc_free(calc);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
