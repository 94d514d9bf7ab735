// Setting the HP-41's clock A from the computer's clock.
#include <gtest/gtest.h>

#include "instance/calc.h"
#include "instance/calc_run.h"
#include "core/chips/chip.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/testsupport/nut_test_sim.h"

namespace {

bool noon_1970(local_time_t* out) {
  *out = local_time_t{1970, 1, 2, 12, 0, 0, 500000};
  return true;
}
bool no_time(local_time_t* out) { return false; }

TEST(CalcPhineas, SetFromHostWritesClockAAndStartsIt) {
  calc_t* calc = calc_alloc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  host_local_time_fn old = host_time_set_source(noon_1970);
  EXPECT_FALSE(phineas_set_from_host(calc));  // no clock yet
  chip_t* chip = phineas_create(calc->sim, nullptr, CHIP_KIND_PHINEAS, 0, 0);
  ASSERT_NE(chip, nullptr);
  phineas_t* ph = (phineas_t*)chip->data;
  EXPECT_TRUE(phineas_set_from_host(calc));
  // 25568 days run from 1 January 1900 to 2 January 1970, and noon adds 12 x 3600 seconds. The
  // clock counts hundredths of a second, so 500000 microseconds come out as 50.
  EXPECT_EQ(bcd_value(ph->clock[0], PHINEAS_DIGITS), (25568ull * 86400 + 12 * 3600) * 100 + 50);
  // The status is held in four-bit digits: the bit number divided by 4 picks the digit, the
  // remainder the bit in it.
  EXPECT_EQ((ph->status[PHINEAS_RUN_A / 4] >> (PHINEAS_RUN_A % 4)) & 1, 1);
  EXPECT_EQ(bcd_value(ph->clock[1], PHINEAS_DIGITS), 0u);
  host_time_set_source(no_time);
  EXPECT_FALSE(phineas_set_from_host(calc));
  // The source is set without a calculator, so it would outlast this one.
  host_time_set_source(old);
  calc_free(calc);
}

}  // namespace
