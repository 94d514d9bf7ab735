// HP-IL frames: the bound of what a frame can hold and the classes by the
// control bits, on both sides of each class boundary; and what is no chip is
// no port.
#include <gtest/gtest.h>

#include "core/hpil/hpil_frame.h"
#include "core/hpil/hpil_port.h"

TEST(HpilFrame, ValuesAndClasses) {
  struct row_t {
    uint32_t value;
    bool valid;
    hpil_frame_class_t cls;
  } rows[] = {
      {0x000, true, HPIL_DATA},     {0x3FF, true, HPIL_DATA},     {0x400, true, HPIL_COMMAND},
      {0x4FF, true, HPIL_COMMAND},  {0x500, true, HPIL_READY},    {0x5FF, true, HPIL_READY},
      {0x600, true, HPIL_IDENTIFY}, {0x6C0, true, HPIL_IDENTIFY}, {0x7FF, true, HPIL_IDENTIFY},
      {0x800, false, HPIL_DATA},    {0xFFFF, false, HPIL_DATA},
  };
  for (const row_t& r : rows) {
    EXPECT_EQ(hpil_frame_valid(r.value), r.valid) << std::hex << r.value;
    if (r.valid) {
      EXPECT_EQ(hpil_frame_class((hpil_frame_t)r.value), r.cls) << std::hex << r.value;
    }
  }
}

namespace {
bool take_frame(void*, hpil_frame_t) { return true; }
}  // namespace

TEST(HpilPort, NoChipIsNoPort) {
  int context = 0;
  EXPECT_FALSE(hpil_port_attach(nullptr, take_frame, &context));
  EXPECT_FALSE(hpil_port_attached(nullptr, take_frame, &context));
  EXPECT_FALSE(hpil_port_busy(nullptr));
  hpil_port_set_auto_idy(nullptr, true);
  EXPECT_FALSE(hpil_port_auto_idy(nullptr));
}
