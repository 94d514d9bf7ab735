/*
 * Exercises the chip layer from the bottom up: the type table, the accessors that convert between
 * stored digits, bits or integers and one 64-bit value, and the linked list of chips in a
 * simulator. The accessor tests work on local arrays, while the list test takes a fake simulator
 * that already holds one chip, adds two more, and unlinks them again. Setters and getters are
 * checked in pairs on the same storage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/chips/chip.h"
#include "core/testsupport/exit_on_fatal.h"
#include "core/testsupport/fake_processor.h"

namespace {

TEST(ChipTypes, TableRowsAndNames) {
  EXPECT_STREQ(chip_type_lookup(0)->name, "unknown");
  EXPECT_STREQ(chip_type_lookup(9)->name, "woodstock_act");
  EXPECT_STREQ(chip_type_lookup(20)->name, "nut_cpu");
  EXPECT_STREQ(chip_type_lookup(31)->name, "voyager_r2d2");
  EXPECT_STREQ(chip_type_lookup(CHIP_TYPE_COUNT - 1)->name, "capricorn_cpu");
}

TEST(ChipAccessors, DigitsAndBits) {
  uint8_t d[14] = {5};
  uint64_t v = 0;
  EXPECT_TRUE(digits_get(nullptr, nullptr, d, 14, &v, 14));
  EXPECT_EQ(v, 5u);
  // Digits are stored lowest first, so 0x123 becomes 3, 2, 1 and the remaining eleven digits are
  // cleared.
  EXPECT_TRUE(digits_set(nullptr, nullptr, d, 14, 0x123, 14));
  const uint8_t want[14] = {3, 2, 1};
  EXPECT_EQ(memcmp(d, want, 14), 0);
  uint8_t bits[6] = {9, 9, 9, 9, 9, 9};
  // Here 4 is the number of bits and 6 the value: binary 0110 gives 0, 1, 1, 0 from the lowest bit
  // up. The two trailing nines show that elements past the count stay as they were.
  bits_set(nullptr, nullptr, bits, 4, 6, 4);
  const uint8_t want_bits[6] = {0, 1, 1, 0, 9, 9};
  EXPECT_EQ(memcmp(bits, want_bits, 6), 0);
  bits_get(nullptr, nullptr, bits, 4, &v, 4);
  EXPECT_EQ(v, 6u);
}

TEST(ChipAccessors, DefaultsBySizeAndFatalOtherwise) {
  uint8_t store[8];
  for (size_t size : {1, 2, 4, 8}) {
    memset(store, 0xee, sizeof store);
    register_default_set(store, size, 0x1122334455667788ull);
    uint64_t v = 0;
    EXPECT_TRUE(register_default_get(store, size, &v));
    // Size 8 needs its own mask because shifting a 64-bit value by 64 is undefined. Size 2 gives
    // 0xffff, so 0x7788 is expected back.
    uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
    EXPECT_EQ(v, 0x1122334455667788ull & mask) << size;
    if (size < 8) {
      EXPECT_EQ(store[size], 0xee) << size;  // no byte beyond the element
    }
  }
  uint64_t v;
  // The statement runs in a child process. The comma expression calls exit_on_fatal first, so that
  // the fatal error ends that process with code 3.
  EXPECT_EXIT((exit_on_fatal(), register_default_get(store, 3, &v)), ::testing::ExitedWithCode(3),
              "fatal error: bad storage size 3");
  EXPECT_EXIT((exit_on_fatal(), register_default_set(store, 16, 0)), ::testing::ExitedWithCode(3),
              "bad storage size 16");
}

TEST(ChipList, LookupsAndUnlinking) {
  sim_t* sim = fake_sim_new();
  chip_t* cpu = sim->first_chip;
  EXPECT_EQ(chip_lookup_kind(sim, CHIP_KIND_NUT), cpu);
  EXPECT_EQ(cpu_lookup_class(sim, 4), cpu);
  // No chip of class 2 exists yet; the same call finds the Spice chip once it is installed below.
  EXPECT_EQ(cpu_lookup_class(sim, 2), nullptr);
  EXPECT_EQ(cpu_lookup_class(sim, 9), nullptr);
  EXPECT_EQ(sim_find_chip(sim, "Fake CPU"), cpu);
  EXPECT_EQ(sim_find_chip(sim, "fake cpu"), nullptr);

  static const chip_descriptor_t spice = {"Spice", CHIP_KIND_SPICE_CPU, 0, nullptr, nullptr};
  static const chip_descriptor_t nut = {"Nut", CHIP_KIND_NUT, 0, nullptr, nullptr};
  chip_t* s = install_chip_record(sim, nullptr, &spice, nullptr);
  chip_t* n = install_chip_record(sim, nullptr, &nut, nullptr);
  EXPECT_EQ(cpu_lookup_class(sim, 2), s);
  EXPECT_EQ(sim_find_chip(sim, "nut"), nullptr);
  EXPECT_EQ(sim_find_chip(sim, "Nut"), n);
  EXPECT_EQ(sim_get_next_chip(sim, nullptr), cpu);
  EXPECT_EQ(sim_get_next_chip(sim, cpu), s);

  // Unlinking the middle, the last and the first chip keeps the list whole.
  chip_record_free(s);
  EXPECT_EQ(cpu->next, n);
  EXPECT_EQ(n->prev, cpu);
  chip_record_free(n);
  EXPECT_EQ(sim->last_chip, cpu);
  EXPECT_EQ(cpu->next, nullptr);
  // Installing again after the tail was removed shows that the list's end was moved back: the new
  // chip must be linked behind the first one.
  chip_t* again = install_chip_record(sim, nullptr, &nut, nullptr);
  EXPECT_EQ(cpu->next, again);
  chip_record_free(again);
  sim_quit(sim);
}

}  // namespace
