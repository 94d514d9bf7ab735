// The X-Memory walk over the extended functions memory and the extended
// memory modules its region headers chain to.
#include <gtest/gtest.h>

#include <vector>

#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "peripherals/modules/xmem_walk.h"

namespace {

struct XmemWalk : ::testing::Test {
  sim_t* sim = nut_test_sim(PLATFORM_COCONUT);
  void SetUp() override {
    ASSERT_TRUE(sim_create_ram(sim, 64, 128));
    ASSERT_TRUE(sim_create_ram(sim, 513, 239));
    ASSERT_TRUE(sim_create_ram(sim, 769, 239));
  }
  void TearDown() override { sim_quit(sim); }
  void header(int reg, unsigned low, unsigned high) {
    uint64_t v = (uint64_t)high << 12 | low;
    ASSERT_TRUE(sim_write_ram_logged(sim, reg, &v));
  }
  // The addresses of the walk, and its last result.
  std::vector<int> walk(int* last) {
    xmem_iter_t w;
    xmem_iter_start(&w, sim);
    std::vector<int> addresses;
    uint64_t v;
    int a;
    while ((*last = xmem_iter_next(&w, &v, &a)) == 1) addresses.push_back(a);
    return addresses;
  }
};

TEST_F(XmemWalk, FollowsTheChainFromTheTopOfEachRegion) {
  header(64, 0, 0x201);    // to the region whose low link is 201
  header(513, 0x201, 0x301);
  header(769, 0x301, 0);
  int last = 0;
  std::vector<int> a = walk(&last);
  EXPECT_EQ(last, 0);
  // The header registers (64, 513, 769) are not walked.
  ASSERT_EQ(a.size(), 127u + 238u + 238u);
  EXPECT_EQ(a[0], 191);
  EXPECT_EQ(a[126], 65);
  EXPECT_EQ(a[127], 751);
  EXPECT_EQ(a[127 + 237], 514);
  EXPECT_EQ(a[127 + 238], 1007);
  EXPECT_EQ(a.back(), 770);
}

TEST_F(XmemWalk, AForkOrALoopIsAnError) {
  header(64, 0, 0x201);
  header(513, 0x201, 0x201);  // both regions claim the link
  header(769, 0x201, 0);
  int last = 0;
  EXPECT_EQ(walk(&last).size(), 127u);
  EXPECT_EQ(last, -1);
  header(769, 0x301, 0x201);  // 513 links to itself: a loop
  walk(&last);
  EXPECT_EQ(last, -1);
}

TEST(XmemRegionMask, RegionBits) {
  const struct {
    int address;
    uint32_t mask;
  } cases[] = {{63, 0}, {64, 1u << 4}, {191, 1u << 4}, {192, 0}, {256, 1}, {319, 1}, {320, 2}, {511, 8},
               {512, 0}, {513, 1u << 5}, {751, 1u << 5}, {752, 0}, {769, 1u << 6}, {1007, 1u << 6}, {1008, 0}};
  for (const auto& c : cases) EXPECT_EQ(xmem_region_mask(c.address), c.mask) << c.address;
}

}  // namespace
