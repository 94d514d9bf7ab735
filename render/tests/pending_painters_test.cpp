// Painters that are not built yet never report a whole picture.
#include <gtest/gtest.h>

#include <cstdint>

#include "render/dm/dm_display.h"

namespace {

TEST(PendingPainters, ReportThatTheyPaintedNothing) {
  uint32_t frame[16 * 8] = {};
  EXPECT_FALSE(dm_paint(nullptr, frame, 16, 8, 0, 0, 16, 8, 0xFF000000, 0xFFFFFFFF));
}

}  // namespace
