// The Woodstock CRC card reader inside an instance: the card restored with a
// state, the card that leaves the reader and the one put back, each with
// exactly one owner through rebuilds and the end of the instance.
#include <gtest/gtest.h>

#include <cstring>

#include "core/calcdef/testsupport/vcd_builder.h"
#include "instance/calc.h"
#include "instance/testsupport/counting_family.h"

namespace {

std::string crc_definition() {
  vcd_builder_t b;
  vcd_begin(&b, "woodstock", "topcat", "67", 200000);
  vcd_chip(&b, "woodstock_act", "act");
  const uint16_t idle[] = {0};
  vcd_rom(&b, 0, 1024, idle, 1);
  vcd_ram(&b, 0, 16);
  vcd_chip(&b, "woodstock_crc", "crc");
  return vcd_text(&b);
}

bool write_named(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t value) {
  int reg = sim_find_chip_register(sim, chip, name);
  return reg >= 0 && sim_write_register(sim, chip, reg, element, &value);
}

// Fill callback: the new machine's reader holds the card of a state file.
bool restore_card(sim_t* sim, void*) {
  chip_t* crc = sim_find_chip(sim, "CRC");
  if (!crc || !write_named(sim, crc, "inserted", 0, 1) || !write_named(sim, crc, "write_protect", 0, 1)) return false;
  for (int i = 0; i < CARD_TRACK_WORDS; i++)
    if (!write_named(sim, crc, "word", i, 0x0ABC000u + (uint64_t)i)) return false;
  sim_event(sim, crc, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  return true;
}

bool keep(sim_t*, void*) { return true; }

TEST(CalcCrc, CardHasOneOwnerThroughRestoreEjectInsertAndRebuild) {
  test_definition_t def(crc_definition());
  calc_t* calc = calc_open_definition(def.path.c_str());
  ASSERT_NE(calc, nullptr) << calc_open_error();
  ASSERT_NE(calc->card_reader_chip, nullptr);

  ASSERT_TRUE(calc_rebuild_sim(calc, restore_card, nullptr));
  ASSERT_NE(calc->card_copy, nullptr);
  EXPECT_EQ(calc->card_copy->words[7], 0x0ABC007u);
  EXPECT_EQ(calc->card_copy->write_protect, 1);
  EXPECT_EQ(calc->card_slot.card_copy, 1);

  sim_reset(calc->sim);  // the reader hands the card out
  ASSERT_NE(calc->card_slot.card, nullptr);
  EXPECT_EQ(calc->card_slot.card->words[33], 0x0ABC021u);
  EXPECT_EQ(calc->card_slot.output_count, 1u);
  EXPECT_EQ(calc->card_slot.card_copy, 0);
  EXPECT_EQ(calc->card_copy, nullptr);

  // The slot puts a copy of its card back; the reader owns that one.
  card_image_t* again = card_image_copy(calc->card_slot.card);
  ASSERT_EQ(sim_event(calc->sim, calc->card_reader_chip, EVENT_CARD_INSERTED, 0, 0, again), 0);
  ASSERT_TRUE(calc_rebuild_sim(calc, keep, nullptr));  // the old machine frees it
  EXPECT_EQ(calc->card_copy, nullptr);

  ASSERT_TRUE(calc_rebuild_sim(calc, restore_card, nullptr));
  calc_free(calc);  // the sanitizer build reports a card freed twice or left behind
}

}  // namespace
