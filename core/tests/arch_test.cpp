/*
 * Checks what each calculator family's tables report: cycles per word and name by architecture
 * number, the lookup that turns such a number into a processor, and traits read from a family's
 * operations table. No simulator is created, so no test depends on state left by another.
 */
#include <gtest/gtest.h>

#include "core/debug/disasm_style.h"
#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

TEST(Arch, CyclesPerWordTable) {
  // Indexed by architecture number, and the loop is bounded by ARCH_COUNT, not by this array, so a
  // new architecture needs its entry here at its own position.
  const int expected[] = {0, 56, 56, 48, 56, 8, 4};
  for (uint32_t a = 0; a < ARCH_COUNT; a++) EXPECT_EQ(get_arch_info(a)->cycles_per_word, expected[a]) << a;
  EXPECT_STREQ(get_arch_info(ARCH_SATURN)->name, "saturn");
}

TEST(Arch, SaturnAndUnknownHaveNoProcessor) {
  EXPECT_EQ(sim_lookup_processor(ARCH_UNKNOWN), nullptr);
  EXPECT_EQ(sim_lookup_processor(ARCH_SATURN), nullptr);
  EXPECT_EQ(sim_lookup_processor(99), nullptr);
}

namespace {

// Facts that other code asks of a family through its table, not by number.
TEST(FamilyFacts, ReturnLevelsDialectsAndSwitchBits) {
  struct row_t {
    const processor_ops_t* ops;
    int32_t levels;
    bool hp, mcode, zencode;
    int32_t switch_bit;
  } rows[] = {
      {classic_processor_ops(), 1, true, false, false, 2},
      {woodstock_processor_ops(), 2, true, false, false, 17},
      {nut_processor_ops(), 4, true, true, true, -1},
  };
  for (const row_t& r : rows) {
    EXPECT_EQ(r.ops->return_stack_levels, r.levels);
    EXPECT_TRUE(mnemonic_style_supported(r.ops, MNEMONIC_VANTREL));
    EXPECT_EQ(mnemonic_style_supported(r.ops, MNEMONIC_HP), r.hp);
    EXPECT_EQ(mnemonic_style_supported(r.ops, MNEMONIC_MCODE), r.mcode);
    EXPECT_EQ(mnemonic_style_supported(r.ops, MNEMONIC_ZENCODE), r.zencode);
    // MNEMONIC_STYLE_COUNT is one past the last style, so this checks the upper bound.
    EXPECT_FALSE(mnemonic_style_supported(r.ops, MNEMONIC_STYLE_COUNT));
    EXPECT_EQ(r.ops->switch_ext_flag_bit, r.switch_bit);
  }
  EXPECT_TRUE(mnemonic_style_supported(nullptr, MNEMONIC_VANTREL));
  EXPECT_FALSE(mnemonic_style_supported(nullptr, MNEMONIC_HP));
}

}  // namespace
