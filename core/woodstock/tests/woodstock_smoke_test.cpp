/*
 * Steps one word of a tiny program: the constant lands in digit 0 of C and P wraps to 13.
 */
#include <gtest/gtest.h>

#include "core/woodstock/testsupport/woodstock_fixture.h"

TEST(WoodstockSmoke, Runs) {
  woodstock_fixture_t fx;
  ASSERT_TRUE(woodstock_open(&fx, "load constant 5\nnop\n"));
  woodstock_run(&fx, 1);
  EXPECT_EQ(fx.st->c[0], 5);
  EXPECT_EQ(fx.st->p, 13);
  woodstock_close(&fx);
}
