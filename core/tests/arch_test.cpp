#include <gtest/gtest.h>

#include "core/sim/arch.h"
#include "core/sim/processor_ops.h"

TEST(Arch, CyclesPerWordTable) {
  const int expected[] = {0, 56, 56, 48, 56, 8, 4};
  for (uint32_t a = 0; a < ARCH_COUNT; a++) EXPECT_EQ(get_arch_info(a)->cycles_per_word, expected[a]) << a;
  EXPECT_STREQ(get_arch_info(ARCH_SATURN)->name, "saturn");
}

TEST(Arch, SaturnAndUnknownHaveNoProcessor) {
  EXPECT_EQ(sim_lookup_processor(ARCH_UNKNOWN), nullptr);
  EXPECT_EQ(sim_lookup_processor(ARCH_SATURN), nullptr);
  EXPECT_EQ(sim_lookup_processor(99), nullptr);
}
