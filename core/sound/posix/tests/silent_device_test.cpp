// The native build's silent sound device keeps the pace of a real one.
#include <gtest/gtest.h>

#include "core/sound/beeper.h"
#include "core/sound/sound_device.h"

namespace {

TEST(SilentDevice, BuffersComeBackAtThePaceTheyPlay) {
  const sound_device_ops_t* dev = sound_device_platform();
  ASSERT_TRUE(dev->open(BEEPER_RATE, BEEPER_BUFFERS, BEEPER_BUFFER_SAMPLES));
  for (int i = 0; i < BEEPER_BUFFERS; i++) {
    ASSERT_NE(dev->free_buffer(i), nullptr);
    EXPECT_TRUE(dev->queue(i));
  }
  EXPECT_EQ(dev->free_buffer(0), nullptr);  // 21 ms to play each
  EXPECT_EQ(dev->free_buffer(2), nullptr);
  dev->reset();
  EXPECT_NE(dev->free_buffer(0), nullptr);
  EXPECT_FALSE(dev->queue(BEEPER_BUFFERS));
  dev->close();
  EXPECT_EQ(dev->free_buffer(0), nullptr);
  EXPECT_FALSE(dev->open(BEEPER_RATE, 99, BEEPER_BUFFER_SAMPLES));
}

}  // namespace
