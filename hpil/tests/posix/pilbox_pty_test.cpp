// The PIL-Box link against a fake box on the other end of a
// pseudo-terminal: the handshake, frames in both modes, the time-outs on a
// clock the test moves, the frames the calculator may not send, and the
// goodbye at close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/hpil/hpil_port.h"
#include "core/nut/hpil_controller.h"
#include "hpil/pilbox_link.h"
#include "hpil/posix/link_io_posix.h"
#include "hpil/testsupport/link_test_support.h"

namespace {

const char* const DEVICE = "\\\\.\\COM7";

struct fake_box_t {
  int master = -1;
  fake_box_t() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    link_posix_map_serial(DEVICE, ptsname(master));
  }
  ~fake_box_t() {
    link_posix_map_serial(DEVICE, nullptr);
    if (master >= 0) close(master);
  }
  std::vector<uint8_t> take() {
    std::vector<uint8_t> got;
    uint8_t b[256];
    ssize_t n;
    while ((n = read(master, b, sizeof b)) > 0) got.insert(got.end(), b, b + n);
    return got;
  }
  void say(std::vector<uint8_t> bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
};

using bytes_t = std::vector<uint8_t>;

struct PilBox : ::testing::Test {
  link_test_clock_t clock;
  fake_box_t box;
  link_test_hp41_t hp41;
  pilbox_link_t* link = nullptr;
  void TearDown() override { pilbox_close(link); }

  // Opened and acknowledged with `answer`.
  void connect(uint8_t answer = 0x96) {
    ASSERT_GE(box.master, 0);
    link = pilbox_open(hp41.sim, hp41.hpil, "COM7", 115200);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(pilbox_status_text(link), "Waiting for PIL-Box controller acknowledgement; sent 0, received 0; queued 0");
    pilbox_poll(link);
    EXPECT_EQ(box.take(), (bytes_t{0x32, 0x96}));
    box.say({answer});
    pilbox_poll(link);
  }
  // A frame from the calculator, and what the box sees of it.
  bytes_t send(hpil_frame_t frame) {
    hpil_chip_send(hp41.sim, hp41.hpil, frame);
    pilbox_poll(link);
    return box.take();
  }
  std::string status() { return pilbox_status_text(link); }
};

TEST_F(PilBox, HandshakeAnswers) {
  for (uint8_t answer : {0x96, 0x56}) {
    connect(answer);
    EXPECT_TRUE(pilbox_live(link)) << std::hex << answer;
    EXPECT_TRUE(hpil_port_attached(hp41.hpil, pilbox_frame, link));
    EXPECT_EQ(status(), "Connected to PIL-Box (controller); sent 0, received 0; queued 0");
    pilbox_close(link);
    link = nullptr;
    EXPECT_EQ(box.take(), (bytes_t{0x32, 0x94}));
    EXPECT_EQ(hpil_chip_of(hp41.hpil)->callback, nullptr);
  }
  connect(0x97);
  EXPECT_FALSE(pilbox_live(link));
  EXPECT_EQ(status(), "Invalid PIL-Box handshake; disconnected; sent 0, received 0; queued 0");
}

TEST_F(PilBox, FramesInEightAndSevenBitMode) {
  connect();
  hpil_chip_t* chip = hpil_chip_of(hp41.hpil);
  EXPECT_EQ(send(0x141), (bytes_t{0x24, 0xC1}));
  EXPECT_TRUE(hpil_port_busy(hp41.hpil));
  EXPECT_TRUE(pilbox_busy(link));
  // C1 alone completes 141 again, with the high byte of the frame written.
  box.say({0xC1});
  pilbox_poll(link);
  EXPECT_FALSE(hpil_port_busy(hp41.hpil));
  EXPECT_EQ(chip->reg[2], 0x41);
  EXPECT_EQ(link->frames_received, 1u);
  // A reply in seven-bit mode switches the mode for the next frame.
  EXPECT_EQ(send(0x141), (bytes_t{0x24, 0xC1}));
  box.say({0x0D, 0x41});
  pilbox_poll(link);
  EXPECT_EQ(link->eight_bit, 0);
  EXPECT_EQ(send(0x023), (bytes_t{0x20, 0x63}));
  box.say({0x20, 0x63});
  pilbox_poll(link);
  EXPECT_EQ(status(), "Connected to PIL-Box (controller); sent 3, received 3; queued 0");
  // Busy for 500 ms after the last activity.
  clock.now += 499;
  EXPECT_TRUE(pilbox_busy(link));
  clock.now += 1;
  EXPECT_FALSE(pilbox_busy(link));
}

TEST_F(PilBox, TimeOuts) {
  ASSERT_GE(box.master, 0);
  link = pilbox_open(hp41.sim, hp41.hpil, "COM7", 230400);
  ASSERT_NE(link, nullptr);
  pilbox_poll(link);
  clock.now += PILBOX_HANDSHAKE_MS;
  pilbox_poll(link);
  EXPECT_FALSE(link->closed);
  clock.now += 1;
  pilbox_poll(link);
  EXPECT_EQ(status(), "PIL-Box handshake timed out; disconnected; sent 0, received 0; queued 0");
  pilbox_close(link);
  link = nullptr;
  box.take();

  // A command frame unanswered for 3 s.
  connect();
  EXPECT_EQ(send(0x420), (bytes_t{0x30, 0xA0}));
  clock.now += 3000;
  pilbox_poll(link);
  EXPECT_TRUE(pilbox_live(link));
  clock.now += 1;
  pilbox_poll(link);
  EXPECT_FALSE(pilbox_live(link));
  EXPECT_EQ(status(), "PIL-Box frame timed out; disconnected; sent 1, received 0; queued 0");
  // The chip has its loop back: the next frame comes straight back.
  EXPECT_FALSE(hpil_port_attached(hp41.hpil, pilbox_frame, link));
}

TEST_F(PilBox, FramesTheCalculatorMayNotSend) {
  connect();
  hpil_chip_send(hp41.sim, hp41.hpil, 0x495);
  EXPECT_EQ(status(), "Reserved PIL-Box command; disconnected; sent 0, received 0; queued 0");
  EXPECT_EQ(hpil_chip_of(hp41.hpil)->reg[2], 0x95);  // looped back by the chip itself
  pilbox_close(link);
  link = nullptr;
  EXPECT_EQ(box.take(), bytes_t{});  // a dead link says no goodbye

  connect();
  box.say({0x07});
  pilbox_poll(link);
  EXPECT_EQ(status(), "Invalid PIL-Box control byte; disconnected; sent 0, received 0; queued 0");
}

TEST_F(PilBox, TransportReplaced) {
  connect();
  hpil_port_attach(hp41.hpil, nullptr, nullptr);
  pilbox_poll(link);
  EXPECT_EQ(status(), "Transport replaced; disconnected; sent 0, received 0; queued 0");
}

TEST_F(PilBox, OpenRefusals) {
  ASSERT_GE(box.master, 0);
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.hpil, "COM7", 9600), nullptr);
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.hpil, "COM7", 0), nullptr);
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.hpil, "", 115200), nullptr);
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.hpil, "TTY7", 115200), nullptr);
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.printer, "COM7", 115200), nullptr);
  EXPECT_EQ(pilbox_open(nullptr, hp41.hpil, "COM7", 115200), nullptr);
  link_posix_map_serial("\\\\.\\COM8", "/nonexistent/tty");
  EXPECT_EQ(pilbox_open(hp41.sim, hp41.hpil, "COM8", 115200), nullptr);  // no such device
  link_posix_map_serial("\\\\.\\COM8", nullptr);
  EXPECT_STREQ(pilbox_status_text(nullptr), "Disconnected (local closed loop)");
  EXPECT_FALSE(pilbox_busy(nullptr));
  link = pilbox_open(hp41.sim, hp41.hpil, "\\\\.\\com7", 230400);
  EXPECT_NE(link, nullptr);
}

}  // namespace
