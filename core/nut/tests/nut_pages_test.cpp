// Nut ROM pages and banks: the page interface, bank groups, the bank-select
// instructions, writable pages and power-off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/sim.h"

namespace {

// Makes, stacks, removes and switches ROM pages on a simulated Nut processor and checks which bank
// each slot then shows. SetUp builds a new machine for each test, and write stores one word in a
// bank, which also makes the page if the slot is empty. Bank switches come from nut_select_bank,
// from enbank instructions run at a chosen pc, or from setting active_bank directly. Pages are
// laid out before a switch, because selecting a bank without a page changes nothing.
class NutPages : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = nut_test_sim(PLATFORM_COCONUT);
    cpu = nut_cpu_of_sim(sim);
  }
  void TearDown() override { sim_quit(sim); }
  // The ASSERT macros return without a value when they fail, so this helper has to return void.
  void write(int bank, uint32_t address, rom_word_t word) { ASSERT_TRUE(sim->ops->write_rom(sim, (uint8_t)bank, address, &word)); }
  sim_t* sim = nullptr;
  nut_cpu_t* cpu = nullptr;
};

TEST_F(NutPages, PageOperationsRejectBankFiveAndPageSixteen) {
  rom_word_t w = 1;
  // Banks run from 0 to 4 and pages from 0 to 15, so 5 and 16 are the first values out of range.
  // Address 0x10000 belongs to page 16, since 16 * 4096 = 65536.
  EXPECT_FALSE(sim->ops->write_rom(sim, 5, 0, &w));
  EXPECT_FALSE(sim->ops->write_rom(sim, 0, 0x10000, &w));
  EXPECT_FALSE(sim->ops->create_page(sim, 5, 0, false, nullptr));
  EXPECT_FALSE(sim->ops->create_page(sim, 0, 16, false, nullptr));
  EXPECT_FALSE(sim->ops->destroy_page(sim, 0, 16));
  EXPECT_FALSE(sim->ops->get_page_info(sim, 5, 0, nullptr, nullptr, nullptr));
  EXPECT_FALSE(sim->ops->read_rom(sim, 0, 0x1000, &w));  // empty slot
  EXPECT_EQ(sim->ops->get_max_rom_bank(sim), 5);
  EXPECT_EQ(sim->ops->get_rom_page_size(sim), 4096);
  EXPECT_EQ(sim->ops->get_max_rom_addr(sim), 0x10000);
  EXPECT_EQ(sim->ops->get_max_ram_addr(sim), 1024);
}

TEST_F(NutPages, WriteRomMakesAPageAndCreatingOverItFails) {
  // The top hex digit of the address is the page: 0x3005 is word 5 of page 3.
  write(2, 0x3005, 0x2AB);
  rom_word_t w = 0;
  ASSERT_TRUE(sim->ops->read_rom(sim, 2, 0x3005, &w));
  EXPECT_EQ(w, 0x2AB);
  // The flags start as true and the module pointer as non-null, so the false and null results
  // below can only come from get_page_info.
  bool ram = true, we = true;
  plugged_module_t* module = (plugged_module_t*)1;
  ASSERT_TRUE(sim->ops->get_page_info(sim, 2, 3, &module, &ram, &we));
  EXPECT_EQ(module, nullptr);
  EXPECT_FALSE(ram);
  EXPECT_FALSE(we);
  testing::internal::CaptureStderr();
  // The page in this slot belongs to no module, so it cannot be covered; a page of a type-8 module
  // can, as a later test shows.
  EXPECT_FALSE(sim->ops->create_page(sim, 2, 3, true, nullptr));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "create bank 2 page 3 failed\n");
}

TEST_F(NutPages, WriteEnableOnlyForRamPagesAndWrromStoresThere) {
  write(0, 0x0000, 0);  // page 0 for the program below
  ASSERT_TRUE(sim->ops->create_page(sim, 0, 4, true, nullptr));
  // A page that comes into being through write is ROM, so write-enabling it is refused, unlike
  // page 4, which was created as RAM.
  write(0, 0x1000, 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(sim->ops->set_rom_write_enable(sim, 0, 0x1000, true));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "attempting to write enable ROM in page 1 bank 0");
  // C = address 0x4012 in digits 6..3 and the word 0x155 in digits 2..0.
  ASSERT_TRUE(nut_test_load(sim, "nop; pt= 6; lc 4; lc 0; lc 1; lc 2; lc 1; lc 5; lc 5; wrrom; wrrom"));
  // Ten instructions are the nop, the pt, seven lc and the first wrrom. The second wrrom is left
  // for after the page is write-enabled.
  nut_test_run(sim, 10);
  rom_word_t w = 0;
  ASSERT_TRUE(sim->ops->read_rom(sim, 0, 0x4012, &w));
  EXPECT_EQ(w, 0);  // not write-enabled yet
  ASSERT_TRUE(sim->ops->set_rom_write_enable(sim, 0, 0x4000, true));
  nut_test_run(sim, 1);
  ASSERT_TRUE(sim->ops->read_rom(sim, 0, 0x4012, &w));
  EXPECT_EQ(w, 0x155);
}

TEST_F(NutPages, RemovingTheActiveBankFallsBackToBankZero) {
  write(0, 0x2000, 0x100);
  write(1, 0x2000, 0x111);
  ASSERT_TRUE(sim->ops->set_bank_group(sim, 7, 0x2000));
  // The address has to be the first one of a page.
  EXPECT_FALSE(sim->ops->set_bank_group(sim, 7, 0x2001));
  // The arguments are page 2, then bank 1; destroy_page below takes the bank first.
  nut_select_bank(cpu, 2, 1);
  EXPECT_EQ(nut_fetch(cpu, 0x2000), 0x111);
  EXPECT_EQ(cpu->bank_group[2], 7u);
  ASSERT_TRUE(sim->ops->destroy_page(sim, 1, 2));
  EXPECT_EQ(cpu->active_bank[2], 0);
  EXPECT_EQ(nut_fetch(cpu, 0x2000), 0x100);
  EXPECT_FALSE(sim->ops->destroy_page(sim, 1, 2));
}

TEST_F(NutPages, SelectingANonexistentBankChangesNothing) {
  write(0, 0x5000, 1);
  testing::internal::CaptureStderr();
  nut_select_bank(cpu, 5, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "bank 3 select for page 5: nonexistent!\n");
  EXPECT_EQ(cpu->active_bank[5], 0);
}

TEST_F(NutPages, EnbankSwitchesEveryPageOfTheBankGroup) {
  // Pages 8 and 9 form one group with banks 0 and 1; page 10 has banks of its own.
  for (int page : {8, 9, 10}) {
    // Each word tells its page and bank, so page 8 holds 0x80 in bank 0 and 0x81 in bank 1.
    write(0, page * 0x1000u, (rom_word_t)(page << 4));
    write(1, page * 0x1000u, (rom_word_t)(page << 4 | 1));
  }
  sim->ops->set_bank_group(sim, 3, 0x8000);
  sim->ops->set_bank_group(sim, 3, 0x9000);
  sim->ops->set_bank_group(sim, 4, 0xA000);
  // enbank 2 at 0x8001, then enbank 1 at 0x9003.
  write(0, 0x8001, 0x180);
  write(0, 0x8002, 0x3E0);  // never reached in bank 0
  write(1, 0x8002, 0x000);
  // Page 9 is already switched to bank 1 when this word runs, so it has to be stored there.
  write(1, 0x9003, 0x100);
  cpu->pc = 0x8001;
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->active_bank[8], 1);
  EXPECT_EQ(cpu->active_bank[9], 1);
  EXPECT_EQ(cpu->active_bank[10], 0);
  // The switch back is made from page 9 to show that either page of the group moves both.
  cpu->pc = 0x9003;
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->active_bank[8], 0);
  EXPECT_EQ(cpu->active_bank[9], 0);
}

TEST_F(NutPages, EnbankWithoutAGroupSwitchesItsOwnPageOnly) {
  write(0, 0x3000, 0x1C0);  // enbank 4 (bank index 3)
  write(3, 0x3001, 0x000);
  // Page 4 has a bank 3 too, so its staying at bank 0 shows that it was left alone, not that the
  // bank was absent.
  write(3, 0x4000, 0x000);
  write(0, 0x4000, 0x000);
  cpu->pc = 0x3000;
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->active_bank[3], 3);
  EXPECT_EQ(cpu->active_bank[4], 0);
}

// A module whose pages are of hardware type 8 stacks over others and keeps
// its bank through power-off.
TEST_F(NutPages, Type8ModulesStackAndKeepTheirBankThroughPowerOff) {
  plugged_module_t* module = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  module->header.hardware = 8;
  sim_append_module(sim, module);
  ASSERT_TRUE(sim->ops->create_page(sim, 0, 6, false, module));
  EXPECT_TRUE(page_is_type8(sim, 0, 6));
  ASSERT_TRUE(sim->ops->create_page(sim, 0, 6, false, nullptr));  // over a type-8 page
  EXPECT_FALSE(page_is_type8(sim, 0, 6));  // the top record decides
  write(1, 0x6000, 0);
  // Only the top record goes, which uncovers the type-8 page beneath it.
  ASSERT_TRUE(sim->ops->destroy_page(sim, 0, 6));
  EXPECT_TRUE(page_is_type8(sim, 0, 6));
  EXPECT_FALSE(page_is_type8(sim, 5, 6));
  EXPECT_FALSE(page_is_type8(sim, 0, 16));
  EXPECT_FALSE(page_is_type8(sim, 1, 6));  // an empty slot
  // Pages 6 and 7 both start in bank 1, so the module of page 6 is what makes them differ after
  // the powoff.
  cpu->active_bank[6] = 1;
  write(1, 0x7000, 0);
  cpu->active_bank[7] = 1;
  write(0, 0x0000, 0x060);  // powoff, then a zero word
  write(0, 0x7000, 0);
  cpu->pc = 0;
  nut_test_run(sim, 1);
  EXPECT_EQ(cpu->awake, 0);
  EXPECT_EQ(cpu->active_bank[6], 1);
  EXPECT_EQ(cpu->active_bank[7], 0);
}

TEST_F(NutPages, Type8EnbankFollowsPageParityAndKeepsTheModuleSetting) {
  plugged_module_t* module = (plugged_module_t*)calloc(1, sizeof(plugged_module_t));
  module->header.hardware = 8;
  sim_append_module(sim, module);
  for (int page : {8, 9})
    for (int bank : {0, 1}) {
      ASSERT_TRUE(sim->ops->create_page(sim, (uint8_t)bank, (uint8_t)page, false, module));
      // The group is set in the page records directly, for both banks of both pages.
      cpu->pages[bank][page]->bank_group = 5;
    }
  write(0, 0x8000, 0x180);  // enbank 2
  write(0, 0x8001, 0x140);  // enbank 3
  cpu->pc = 0x8000;
  nut_test_run(sim, 1);
  // enbank 2 moves only the odd page of the group. Page 8 stays in bank 0, so the enbank 3 at
  // 0x8001 is still the next word.
  EXPECT_EQ(cpu->active_bank[8], 0);
  EXPECT_EQ(cpu->active_bank[9], 1);
  EXPECT_EQ(module_bank_setting(module), 1);
  nut_test_run(sim, 1);
  // enbank 3 moves the even page. The module setting goes from 1 to 3, so the 1 left by the first
  // switch is kept.
  EXPECT_EQ(cpu->active_bank[8], 1);
  EXPECT_EQ(module_bank_setting(module), 3);
}

}  // namespace
