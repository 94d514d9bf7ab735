// HP-IL over TCP on loopback sockets: two links back to back passing frames,
// the byte pairs on the wire against a peer the test plays itself, the
// address check on the incoming connection, the port the system chooses,
// and the run paced by a frame that never comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/hpil/hpil_port.h"
#include "core/nut/hpil_controller.h"
#include "core/sim/sim.h"
#include "hpil/hpil_tcp_link.h"
#include "hpil/testsupport/link_test_support.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001;

using bytes_t = std::vector<uint8_t>;

// The test's own end of a link: a listener the link connects to, and a
// connection to the link's incoming port.
struct raw_peer_t {
  const link_io_t* io = link_io_platform();
  link_socket_t listener = LINK_NO_SOCKET, from_link = LINK_NO_SOCKET, to_link = LINK_NO_SOCKET;
  uint16_t port = 0;
  explicit raw_peer_t(uint32_t address = LOOPBACK) {
    io->net_start();
    listener = io->tcp_listen(address, 0, &port);
  }
  ~raw_peer_t() {
    for (link_socket_t s : {listener, from_link, to_link}) io->close_socket(s);
    io->net_stop();
  }
  bool accept_link() {
    uint32_t from = 0;
    for (int i = 0; i < 200 && from_link == LINK_NO_SOCKET; i++) {
      from_link = io->tcp_accept(listener, &from);
      if (from_link == LINK_NO_SOCKET) io->wait_readable(listener, 5000);
    }
    return from_link != LINK_NO_SOCKET;
  }
  bool connect_to(uint32_t port_of_link) {
    return io->tcp_connect(LOOPBACK, (uint16_t)port_of_link, &to_link) != LINK_CONNECT_FAILED;
  }
  bytes_t take(size_t count) {
    bytes_t got;
    uint8_t b[64];
    for (int i = 0; i < 200 && got.size() < count; i++) {
      int n = io->tcp_receive(from_link, b, sizeof b);
      if (n > 0) got.insert(got.end(), b, b + n);
      else io->wait_readable(from_link, 5000);
    }
    return got;
  }
  void say(bytes_t bytes) { ASSERT_EQ(io->tcp_send(to_link, bytes.data(), (int)bytes.size()), (int)bytes.size()); }
};

// Polls until the condition holds, at most about a second.
template <typename F>
bool poll_until(hpil_tcp_link_t* link, F done) {
  for (int i = 0; i < 200; i++) {
    hpil_tcp_poll(link);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A link of a test HP-41 fully connected to the test's peer.
struct TcpLink : ::testing::Test {
  link_test_hp41_t hp41;
  raw_peer_t peer;
  hpil_tcp_link_t* link = nullptr;
  void TearDown() override { hpil_tcp_close(link); }
  void connect() {
    ASSERT_NE(peer.listener, LINK_NO_SOCKET);
    link = hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.1", peer.port, 0);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(peer.accept_link());
    ASSERT_NE(hpil_tcp_incoming_port(link), 0u);
    ASSERT_TRUE(peer.connect_to(hpil_tcp_incoming_port(link)));
    ASSERT_TRUE(poll_until(link, [&] { return link->accepted != LINK_NO_SOCKET; }));
    EXPECT_EQ(std::string(hpil_tcp_status_text(link)), "Connected; sent 0, received 0");
    EXPECT_FALSE(hpil_tcp_busy(link));
  }
};

TEST_F(TcpLink, BytePairsOnTheWire) {
  connect();
  hpil_chip_send(hp41.sim, hp41.hpil, 0x4A3);
  EXPECT_TRUE(hpil_tcp_busy(link));
  hpil_tcp_poll(link);
  EXPECT_EQ(peer.take(2), (bytes_t{0x04, 0xA3}));
  EXPECT_TRUE(hpil_port_busy(hp41.hpil));
  // 05, then 40 in a later receive: one frame 540.
  peer.say({0x05});
  EXPECT_FALSE(poll_until(link, [&] { return link->frames_received > 0; }));
  peer.say({0x40});
  ASSERT_TRUE(poll_until(link, [&] { return link->frames_received > 0; }));
  EXPECT_FALSE(hpil_port_busy(hp41.hpil));
  EXPECT_EQ(hpil_chip_of(hp41.hpil)->reg[2], 0x40);
  EXPECT_EQ(std::string(hpil_tcp_status_text(link)), "Connected; sent 1, received 1");
}

TEST_F(TcpLink, FramesTheLinkRefuses) {
  connect();
  peer.say({0x08, 0x00});
  ASSERT_TRUE(poll_until(link, [&] { return link->accepted == LINK_NO_SOCKET; }));
  EXPECT_EQ(std::string(hpil_tcp_status_text(link)), "Invalid HP-IL frame; reconnect; sent 0, received 0");
  // Reset, the link still holds the port and sends every frame back.
  EXPECT_TRUE(hpil_port_attached(hp41.hpil, hpil_tcp_frame, link));
  hpil_chip_send(hp41.sim, hp41.hpil, 0x141);
  EXPECT_FALSE(hpil_port_busy(hp41.hpil));
  EXPECT_EQ(hpil_chip_of(hp41.hpil)->reg[2], 0x41);
}

TEST_F(TcpLink, AConnectionFromAnotherAddressIsClosed) {
  // The peer is 127.0.0.2; the connection comes from 127.0.0.1.
  raw_peer_t other(0x7F000002);
  ASSERT_NE(other.listener, LINK_NO_SOCKET);
  link = hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.2", other.port, 0);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(other.accept_link());
  ASSERT_TRUE(other.connect_to(hpil_tcp_incoming_port(link)));
  for (int i = 0; i < 20; i++) {
    hpil_tcp_poll(link);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(link->accepted, LINK_NO_SOCKET);
  EXPECT_TRUE(hpil_tcp_busy(link));  // still waiting for the peer's connection
  uint8_t b[4];
  int n = LINK_WOULD_BLOCK;
  for (int i = 0; i < 200 && n == LINK_WOULD_BLOCK; i++) {
    n = other.io->tcp_receive(other.to_link, b, 4);
    if (n == LINK_WOULD_BLOCK) other.io->wait_readable(other.to_link, 5000);
  }
  EXPECT_LE(n, 0);  // closed by the link: end of stream or reset
  EXPECT_NE(n, LINK_WOULD_BLOCK);
}

TEST(TcpLinkOpen, Refusals) {
  link_test_hp41_t hp41;
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.1", 0, 0), nullptr);
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.1", 65536, 0), nullptr);
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.1", 60001, 65536), nullptr);
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, "localhost", 60001, 0), nullptr);
  EXPECT_EQ(hpil_tcp_open(hp41.sim, nullptr, "127.0.0.1", 60001, 0), nullptr);
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, nullptr, 60001, 0), nullptr);
  EXPECT_STREQ(hpil_tcp_status_text(nullptr), "Disconnected (local closed loop)");
  EXPECT_EQ(hpil_tcp_incoming_port(nullptr), 0u);
  // A port another socket listens on cannot be bound.
  raw_peer_t peer;
  EXPECT_EQ(hpil_tcp_open(hp41.sim, hp41.hpil, "127.0.0.1", 60001, peer.port), nullptr);
}

// Two links back to back: B starts between A's listen and A's connect, as a
// second emulator already waiting would.
struct back_to_back_t {
  static link_io_t io;
  static const link_io_t* real;
  static void (*between)();
  static link_connect_t connect(uint32_t address, uint16_t port, link_socket_t* out) {
    if (void (*hook)() = between) {
      between = nullptr;
      hook();
    }
    return real->tcp_connect(address, port, out);
  }
};
link_io_t back_to_back_t::io;
const link_io_t* back_to_back_t::real;
void (*back_to_back_t::between)();

link_test_hp41_t* second;
hpil_tcp_link_t* second_link;
uint32_t first_port;
uint16_t second_port;

TEST(TcpBackToBack, TwoLinksPassFrames) {
  link_test_hp41_t a, b;
  hpil_chip_write(b.sim, b.hpil, 0, 0);  // B passes data frames on
  second = &b;
  raw_peer_t probe;  // a port free for B's incoming connection
  second_port = probe.port;
  probe.io->close_socket(probe.listener);
  probe.listener = LINK_NO_SOCKET;
  back_to_back_t::real = link_io_platform();
  back_to_back_t::io = *link_io_platform();
  back_to_back_t::io.tcp_listen = [](uint32_t address, uint16_t port, uint16_t* bound) {
    link_socket_t s = back_to_back_t::real->tcp_listen(address, port, bound);
    first_port = *bound;
    return s;
  };
  back_to_back_t::io.tcp_connect = back_to_back_t::connect;
  back_to_back_t::between = [] {
    back_to_back_t::io.tcp_listen = back_to_back_t::real->tcp_listen;
    second_link = hpil_tcp_open(second->sim, second->hpil, "127.0.0.1", first_port, second_port);
  };
  const link_io_t* previous = link_io_use(&back_to_back_t::io);
  hpil_tcp_link_t* first = hpil_tcp_open(a.sim, a.hpil, "127.0.0.1", second_port, 0);
  link_io_use(previous == link_io_platform() ? nullptr : previous);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second_link, nullptr);
  for (int i = 0; i < 200 && (first->accepted == LINK_NO_SOCKET || second_link->accepted == LINK_NO_SOCKET); i++) {
    hpil_tcp_poll(first);
    hpil_tcp_poll(second_link);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(first->accepted, LINK_NO_SOCKET);
  ASSERT_NE(second_link->accepted, LINK_NO_SOCKET);
  // A's frame reaches B's chip as a frame from its loop; B passes it on and
  // it comes back to A.
  hpil_chip_send(a.sim, a.hpil, 0x2C1);
  EXPECT_TRUE(hpil_port_busy(a.hpil));
  for (int i = 0; i < 200 && hpil_port_busy(a.hpil); i++) {
    hpil_tcp_poll(first);
    hpil_tcp_poll(second_link);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(hpil_port_busy(a.hpil));
  EXPECT_EQ(hpil_chip_of(a.hpil)->reg[2], 0xC1);
  EXPECT_EQ(second_link->frames_received, 1u);
  EXPECT_EQ(first->frames_received, 1u);
  hpil_tcp_close(first);
  hpil_tcp_close(second_link);
  EXPECT_EQ(hpil_chip_of(a.hpil)->callback, nullptr);
}

uint64_t fake_us;
uint64_t fake_clock(void*) { return fake_us += 500; }
int64_t advanced;
uint64_t first_advance_at;
void count_advance(sim_t*, int64_t n) {
  if (advanced == 0) first_advance_at = fake_us;
  advanced += n;
}

TEST_F(TcpLink, TheRunWaitsAtMost12msATickAndRunsOnAfter10s) {
  connect();
  hp41.sim->run_flag = 1;
  hpil_paced_target_t target{hp41.sim, hp41.hpil, link, fake_clock, nullptr, count_advance};
  advanced = 0;
  // Nothing out: the instructions run in slices.
  hpil_tcp_run_paced(&target, 1000);
  EXPECT_EQ(advanced, 1000);
  // A frame out and never answered: each tick gives up after 12 ms.
  hpil_chip_send(hp41.sim, hp41.hpil, 0x4A3);
  advanced = 0;
  for (int tick = 0; tick < 3; tick++) {
    uint64_t start = fake_us;
    hpil_tcp_run_paced(&target, 1000);
    EXPECT_LE(fake_us - start, 12000u + 1000u);
    EXPECT_GE(fake_us - start, 12000u);
  }
  EXPECT_EQ(advanced, 0);
  // 10 s after the stall began the run goes on regardless: the first clock
  // reading past 9,999,999 us lets it go (each reading adds 500 us here).
  ASSERT_TRUE(link->stalled);
  fake_us = link->stall_start + 9999999 - 1000;
  hpil_tcp_run_paced(&target, 1000);
  EXPECT_EQ(advanced, 1000);
  EXPECT_EQ(first_advance_at, link->stall_start + 9999999 + 500);
  // A stopped simulator runs nothing.
  hp41.sim->run_flag = 0;
  advanced = 0;
  hpil_tcp_run_paced(&target, 1000);
  EXPECT_EQ(advanced, 0);
}

}  // namespace
