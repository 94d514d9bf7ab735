// The video interface on the loop: its answers, its device clear and its
// saved form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hpil/video_device.h"

namespace {

class VideoDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    video_device_create(&d, 80, 22);
    EXPECT_EQ(frame(0x581), 0x582);  // AAD 1: it takes address 1
  }
  hpil_frame_t frame(hpil_frame_t f) { return video_device_frame(&d, f); }
  void send(const std::string& bytes) {
    frame(0x421);  // LAD 1
    for (char c : bytes) EXPECT_EQ(frame((uint8_t)c), (uint8_t)c);
    frame(0x43F);  // UNL
  }
  // What the talker sends after a ready frame, each byte coming back to it.
  std::vector<hpil_frame_t> talk(hpil_frame_t ready) {
    frame(0x441);  // TAD 1
    std::vector<hpil_frame_t> out;
    hpil_frame_t f = frame(ready);
    for (int k = 0; k < 20 && f < 0x400; k++) {
      out.push_back(f);
      f = frame(f);
    }
    out.push_back(f);
    frame(0x45F);  // UNT
    return out;
  }
  static inline video_terminal_t d;
};

TEST_F(VideoDevice, StatusIsTwoBytesThenEto) {
  EXPECT_EQ(talk(0x561), (std::vector<hpil_frame_t>{0x080, 0x000, 0x540}));
  send("\x1BQ");  // insert mode on an 80-column screen
  EXPECT_EQ(talk(0x561), (std::vector<hpil_frame_t>{0x080, 0x010, 0x540}));
  send("\x1B]\x1Bj\x1B=\x1B<");  // 40 columns, eight bit, "=", cursor off
  EXPECT_EQ(talk(0x561), (std::vector<hpil_frame_t>{0x080, 0x01F, 0x540}));
}

TEST_F(VideoDevice, IdentifiesItself) {
  std::vector<hpil_frame_t> want;
  for (char c : std::string("MC00701A\r\n")) want.push_back((uint8_t)c);
  want.push_back(0x540);
  EXPECT_EQ(talk(0x562), want);
  frame(0x441);
  EXPECT_EQ(frame(0x563), 0x032);  // SAI
  frame(0x45F);
  frame(0x441);
  EXPECT_EQ(frame(0x560), 0x560);  // SDA passes: it has no data
}

TEST_F(VideoDevice, ListenerBytesReachTheScreen) {
  send("HI");
  EXPECT_EQ(terminal_char(&d.screen, 0, 0), 'H');
  EXPECT_EQ(terminal_char(&d.screen, 0, 1), 'I');
  frame('X');  // not addressed: passes and is not shown
  EXPECT_EQ(terminal_char(&d.screen, 0, 2), ' ');
}

TEST_F(VideoDevice, DeviceClearTakesBackTheConfiguredSizeAndModes) {
  send("abc\x1B]\x1BN\x1Bj");
  EXPECT_EQ(d.screen.columns, 40);
  EXPECT_EQ(frame(0x414), 0x414);  // DCL
  EXPECT_EQ(d.screen.columns, 80);
  EXPECT_EQ(d.screen.rows, 22);
  EXPECT_FALSE(d.screen.wrap_insert || d.screen.eight_bit);
  EXPECT_EQ(terminal_char(&d.screen, 0, 0), ' ');

  send("\x1B]");
  frame(0x421);
  frame(0x404);  // SDC to the listener
  EXPECT_EQ(d.screen.columns, 80);
  frame(0x43F);
  send("\x1B]");
  frame(0x404);  // SDC while not listener: nothing
  EXPECT_EQ(d.screen.columns, 40);
}

TEST_F(VideoDevice, ResizeMovesTheConfiguredSize) {
  video_device_resize(&d, 40, 24);
  EXPECT_EQ(d.columns, 40);
  EXPECT_EQ(d.rows, 24);
  video_device_resize(&d, 0, 24);  // refused by the screen: the size stays
  EXPECT_EQ(d.columns, 40);
}

TEST_F(VideoDevice, SavedDeviceRoundTrips) {
  send("saved");
  std::vector<uint8_t> bytes(VIDEO_SAVE_MAX);
  size_t n = video_device_save(&d, bytes.data(), bytes.size());
  ASSERT_EQ(n, 16 + 68 + 48u * 81u);
  EXPECT_EQ(video_device_save(&d, bytes.data(), n - 1), 0u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[1], 0x81);  // the address it took
  EXPECT_EQ(bytes[10], 80);
  EXPECT_EQ(bytes[11], 22);

  static video_terminal_t other;
  video_device_create(&other, 80, 24);
  ASSERT_TRUE(video_device_restore(&other, bytes.data(), n));
  EXPECT_EQ(other.hpil.primary, 0x81);
  EXPECT_EQ(other.rows, 22);
  EXPECT_EQ(terminal_char(&other.screen, 0, 4), 'd');
}

TEST_F(VideoDevice, RestoreRefusesWhatIsOutOfRange) {
  std::vector<uint8_t> good(VIDEO_SAVE_MAX);
  good.resize(video_device_save(&d, good.data(), good.size()));
  struct row_t {
    int offset;
    uint8_t value;
    bool accepted;
  };
  const row_t rows[] = {{0, 2, false},   {4, 11, false}, {4, 10, true},   {10, 0, false}, {10, 133, false},
                        {10, 132, true}, {11, 0, false}, {11, 67, false}, {11, 66, true}, {11, 1, true}};
  for (const row_t& r : rows) {
    std::vector<uint8_t> bytes = good;
    bytes[(size_t)r.offset] = r.value;
    static video_terminal_t t;
    video_device_create(&t, 20, 5);
    EXPECT_EQ(video_device_restore(&t, bytes.data(), bytes.size()), r.accepted) << r.offset << " " << +r.value;
    if (!r.accepted) {
      EXPECT_EQ(t.columns, 20) << r.offset;
    }
  }
  static video_terminal_t t;
  video_device_create(&t, 20, 5);
  EXPECT_FALSE(video_device_restore(&t, good.data(), 15));
  EXPECT_FALSE(video_device_restore(&t, good.data(), good.size() - 1));  // the screen one byte short
  EXPECT_EQ(t.screen.columns, 20);
}

}  // namespace
