// The HEPAX chip: where its four ROM banks sit, moving them (ROMBLK, the
// rom_page register, the module code's save and restore), the RAM page parked
// under the moving ROM, the return home on reset and deep sleep, and WPTOG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/chips/chip.h"
#include "core/nut/hepax.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"
#include "core/modules/plugged_module.h"

namespace {

enum { ROM_PAGE = 8, HOME_PAGE = 9 };

class Hepax : public ::testing::Test {
 protected:
  // The HEPAX module: four ROM banks at page 8 and a RAM page at page 9
  // (ordinal 5) with another at page 10 (ordinal 6); a second module's RAM
  // page of hardware type 7 at page 11.
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
    module = new_module(0);
    other = new_module(HEPAX_RAM_HARDWARE);
    for (int bank = 0; bank < 4; bank++) ASSERT_TRUE(nut_create_page(sim, bank, ROM_PAGE, false, module));
    ASSERT_TRUE(nut_create_page(sim, 0, HOME_PAGE, true, module));
    cpu->pages[0][HOME_PAGE]->ordinal = 5;
    ASSERT_TRUE(nut_create_page(sim, 0, 10, true, module));
    cpu->pages[0][10]->ordinal = 6;
    ASSERT_TRUE(nut_create_page(sim, 0, 11, true, other));
    chip = hepax_create(sim, module, CHIP_KIND_HEPAX, 1, 0);
    ASSERT_NE(chip, nullptr);
    hx = (hepax_t*)chip->data;
  }
  void TearDown() override { sim_quit(sim); }
  plugged_module_t* new_module(int hardware) {
    plugged_module_t* m = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
    m->header.hardware = (uint8_t)hardware;
    sim_append_module(sim, m);
    return m;
  }
  bool rom_at(int page) {
    for (int bank = 0; bank < 4; bank++) {
      const nut_page_t* r = cpu->pages[bank][page];
      if (!r || r->ram || r->module != module) return false;
    }
    return true;
  }
  // ROMBLK with C[0] = page, as the literal word 0x030.
  void romblk(int page) {
    char text[64];
    snprintf(text, sizeof text, "nop; ldi %d; .word 0x030", page);
    ASSERT_TRUE(nut_test_load(sim, text));
    nut_test_run(sim, 3);
  }

  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
  plugged_module_t* module = nullptr;
  plugged_module_t* other = nullptr;
  chip_t* chip = nullptr;
  hepax_t* hx = nullptr;
};

TEST_F(Hepax, CreationFindsTheRomAndTheHomePage) {
  EXPECT_EQ(hx->rom_page, ROM_PAGE);
  EXPECT_EQ(hx->home_page, HOME_PAGE);
  // Without a module: instance n starts at page n x 2 + 6.
  chip_t* plain = hepax_create(sim, nullptr, CHIP_KIND_HEPAX, 2, 0);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(((hepax_t*)plain->data)->rom_page, 10);
  EXPECT_EQ(((hepax_t*)plain->data)->home_page, 10);
  // A module without ROM pages makes no chip.
  EXPECT_EQ(hepax_create(sim, other, CHIP_KIND_HEPAX, 0, 0), nullptr);
}

TEST_F(Hepax, MovingOntoTheHomePageParksItsRam) {
  nut_page_t* ram = cpu->pages[0][HOME_PAGE];
  romblk(HOME_PAGE);
  EXPECT_EQ(hx->rom_page, HOME_PAGE);
  EXPECT_TRUE(rom_at(HOME_PAGE));
  EXPECT_EQ(cpu->pages[HEPAX_PARK_BANK][HOME_PAGE], ram);
  for (int bank = 0; bank < NUT_BANKS; bank++) EXPECT_EQ(cpu->pages[bank][ROM_PAGE], nullptr);
  // Away again: the RAM is back in bank 0.
  romblk(12);
  EXPECT_TRUE(rom_at(12));
  EXPECT_EQ(cpu->pages[0][HOME_PAGE], ram);
  EXPECT_EQ(cpu->pages[HEPAX_PARK_BANK][HOME_PAGE], nullptr);
  // Onto a RAM page that is not home: the ROM stacks over it and nothing parks.
  nut_page_t* ram10 = cpu->pages[0][10];
  EXPECT_TRUE(hepax_move(sim, 10));
  EXPECT_EQ(cpu->pages[0][10]->below, ram10);
  EXPECT_EQ(cpu->pages[HEPAX_PARK_BANK][10], nullptr);
}

TEST_F(Hepax, RomblkFailsQuietlyWhenTheRomIsBroken) {
  // Another module's page takes bank 1 of the ROM page.
  nut_page_t* bank1 = cpu->pages[1][ROM_PAGE];
  cpu->pages[1][ROM_PAGE] = bank1->below;
  free(bank1);
  ASSERT_TRUE(nut_create_page(sim, 1, ROM_PAGE, false, other));
  EXPECT_FALSE(hepax_page_intact(sim, 12));
  EXPECT_TRUE(hepax_page_intact(sim, ROM_PAGE));
  romblk(12);
  EXPECT_EQ(hx->rom_page, ROM_PAGE);
  EXPECT_EQ(cpu->pages[0][12], nullptr);
  EXPECT_FALSE(hepax_page_intact(sim, 16));
}

TEST_F(Hepax, RomPageRegisterMovesAndRefusesPagesAbove15) {
  int reg = sim_find_chip_register(sim, chip, "rom_page");
  EXPECT_FALSE(chip_register_set(sim, chip, reg, 0, 16));
  EXPECT_EQ(hx->rom_page, ROM_PAGE);
  EXPECT_TRUE(chip_register_set(sim, chip, reg, 0, 15));
  EXPECT_TRUE(rom_at(15));
  uint64_t value = 0;
  EXPECT_TRUE(chip_register_get(sim, chip, reg, 0, &value));
  EXPECT_EQ(value, 15u);
}

TEST_F(Hepax, ResetAndDeepSleepGoHomeLightSleepStays) {
  struct {
    int event;
    bool display_on;
    bool home;
  } cases[] = {
      {EVENT_RESET, true, true},
      {EVENT_SLEEP, false, true},
      {EVENT_WAKE, false, true},
      {EVENT_SLEEP, true, false},
      {EVENT_WAKE, true, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(hepax_move(sim, 13));
    cpu->display_on = c.display_on;
    chip_event(sim, chip, c.event, 0, 0, nullptr);
    EXPECT_EQ(hx->rom_page, c.home ? HOME_PAGE : 13) << c.event << " display " << c.display_on;
  }
}

TEST_F(Hepax, PlaceFreeTakesTheFirstEmptyPageFromFive) {
  EXPECT_TRUE(hepax_place_free(sim, true));
  EXPECT_EQ(hx->rom_page, ROM_PAGE);
  ASSERT_TRUE(nut_create_page(sim, 0, 5, false, nullptr));
  EXPECT_TRUE(hepax_place_free(sim, false));
  EXPECT_EQ(hx->rom_page, 6);
}

TEST_F(Hepax, TakeAndRestorePages) {
  ASSERT_TRUE(hepax_move(sim, HOME_PAGE));
  hepax_saved_pages_t saved{};
  ASSERT_TRUE(hepax_take_pages(sim, &saved));
  EXPECT_EQ(saved.page, HOME_PAGE);
  // The parked RAM came back to bank 0 and the ROM banks are gone.
  ASSERT_NE(cpu->pages[0][HOME_PAGE], nullptr);
  EXPECT_TRUE(cpu->pages[0][HOME_PAGE]->ram);
  EXPECT_EQ(cpu->pages[1][HOME_PAGE], nullptr);
  hepax_saved_pages_t full = saved;
  EXPECT_FALSE(hepax_take_pages(sim, &full));  // the save record is not empty
  ASSERT_TRUE(hepax_restore_pages(sim, &saved));
  EXPECT_TRUE(rom_at(HOME_PAGE));
  EXPECT_TRUE(cpu->pages[HEPAX_PARK_BANK][HOME_PAGE]->ram);
  EXPECT_EQ(saved.pages[0], nullptr);
  EXPECT_FALSE(hepax_restore_pages(sim, &saved));  // nothing to restore
}

TEST_F(Hepax, WptogTogglesTheRamPage) {
  struct {
    int page;
    bool toggles;
  } cases[] = {{HOME_PAGE, true}, {11, true}, {ROM_PAGE, false}};
  for (const auto& c : cases) {
    nut_page_t* r = cpu->pages[0][c.page];
    bool before = r->write_enable;
    char text[64];
    snprintf(text, sizeof text, "nop; ldi %d; .word 0x1F0", c.page);
    ASSERT_TRUE(nut_test_load(sim, text));
    nut_test_run(sim, 3);
    EXPECT_EQ(r->write_enable != before, c.toggles) << c.page;
  }
  // The parked RAM page is found in bank 4.
  ASSERT_TRUE(hepax_move(sim, HOME_PAGE));
  nut_page_t* parked = cpu->pages[HEPAX_PARK_BANK][HOME_PAGE];
  bool before = parked->write_enable;
  ASSERT_TRUE(nut_test_load(sim, "nop; ldi 9; wptog"));
  nut_test_run(sim, 3);
  EXPECT_NE(parked->write_enable, before);
}

}  // namespace
