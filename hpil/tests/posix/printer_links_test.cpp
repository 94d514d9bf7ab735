// The printer links: the serial thermal printer on a pseudo-terminal (and
// on a port that takes nothing), and the UDP link against a loopback
// receiver counting one-byte datagrams.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/nut/helios_printer.h"
#include "hpil/posix/link_io_posix.h"
#include "hpil/printer_link.h"
#include "hpil/testsupport/link_test_support.h"
#include "hpil/udp_link.h"
#include "peripherals/printer/printer_kind.h"

namespace {

// The full device name behind the short COM5 that the tests pass to the link. The serial map has
// to use this form for the link to reach the pseudo-terminal.
const char* const DEVICE = "\\\\.\\COM5";

// The test keeps the master end and plays the printer, while the link opens the other end under
// the mapped COM name. It has to exist before the link is opened.
struct pty_t {
  int master = -1;
  pty_t() {
    // Without O_NONBLOCK the last read in take() would wait for more bytes instead of ending the
    // loop. O_NOCTTY keeps the terminal from becoming the controlling terminal of the test
    // process.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) link_posix_map_serial(DEVICE, ptsname(master));
  }
  ~pty_t() {
    link_posix_map_serial(DEVICE, nullptr);
    if (master >= 0) close(master);
  }
  std::string take() {
    std::string got;
    char b[512];
    ssize_t n;
    while ((n = read(master, b, sizeof b)) > 0) got.append(b, (size_t)n);
    return got;
  }
};

// The bytes only enter the link's queue; nothing reaches the port until printer_link_poll runs.
void print(printer_link_t* link, const std::string& bytes) {
  for (char c : bytes) printer_link_byte(link, (uint8_t)c);
}

TEST(SerialPrinterLink, BytesReachThePrinter) {
  link_test_clock_t clock;
  pty_t pty;
  link_test_hp41_t hp41;
  ASSERT_GE(pty.master, 0);
  for (uint32_t baud : {14400u, 300u, 230400u}) EXPECT_EQ(printer_link_open(hp41.printer, "COM5", baud), nullptr);
  EXPECT_EQ(printer_link_open(hp41.hpil, "COM5", 9600), nullptr);
  printer_link_t* link = printer_link_open(hp41.printer, "COM5", 0);  // 9600
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(printer_link_status(link)), "Connected to thermal printer; sent 0 bytes; queued 0");
  // One sink on the printer chip.
  EXPECT_EQ(printer_link_open(hp41.printer, "COM5", 9600), nullptr);
  EXPECT_EQ(udp_printer_link_open(hp41.printer, "127.0.0.1", 5025), nullptr);
  print(link, "HELLO\n");
  EXPECT_EQ(std::string(printer_link_status(link)), "Connected to thermal printer; sent 0 bytes; queued 6");
  printer_link_poll(link);
  EXPECT_EQ(pty.take(), "HELLO\n");
  EXPECT_EQ(std::string(printer_link_status(link)), "Connected to thermal printer; sent 6 bytes; queued 0");
  // Another transport took the sink.
  printer_set_helios_sink(hp41.printer, nullptr, nullptr);
  // The link learns that it lost the sink only when polled. The count of 6 bytes already sent
  // survives the disconnect.
  printer_link_poll(link);
  EXPECT_EQ(std::string(printer_link_status(link)), "Transport replaced; disconnected; sent 6 bytes; queued 0");
  printer_link_close(link);
  EXPECT_STREQ(printer_link_status(nullptr), "Disconnected");
}

// A port that never takes a byte.
int take_nothing(link_serial_t*, const uint8_t*, int) { return 0; }

// Covers the two ways a stalled port ends a link: the queue overflows, or the oldest wait grows
// too long. A write that returns 0 is no failure in itself, so the bytes stay queued.
TEST(SerialPrinterLink, AFullQueueAndAPrinterThatTakesNothing) {
  link_test_clock_t clock;
  // The clock installed a pointer to its own io table, so an entry changed here takes effect for
  // links opened afterwards.
  clock.io.serial_write = take_nothing;
  pty_t pty;
  link_test_hp41_t hp41;
  ASSERT_GE(pty.master, 0);
  printer_link_t* link = printer_link_open(hp41.printer, "COM5", 115200);
  ASSERT_NE(link, nullptr);
  print(link, std::string(4096, 'x'));
  // 4,096 bytes fill the queue exactly and are still accepted; the next one closes the link and
  // empties the queue.
  EXPECT_FALSE(link->closed);
  printer_link_byte(link, 'y');  // the 4,097th
  EXPECT_TRUE(link->closed);
  EXPECT_EQ(std::string(printer_link_status(link)), "Output queue full; disconnected; sent 0 bytes; queued 0");
  // The sink is released at the moment of failure, before printer_link_close, which is what leaves
  // the chip free for another transport.
  EXPECT_TRUE(printer_helios_sink_is(hp41.printer, nullptr, nullptr));
  printer_link_close(link);

  link = printer_link_open(hp41.printer, "COM5", 115200);
  ASSERT_NE(link, nullptr);
  print(link, "A");
  clock.now += PRINTER_LINK_TIMEOUT_MS;
  printer_link_poll(link);
  // A wait of exactly PRINTER_LINK_TIMEOUT_MS is still allowed; one millisecond more ends the
  // link.
  EXPECT_FALSE(link->closed);
  clock.now += 1;
  printer_link_poll(link);
  EXPECT_EQ(std::string(printer_link_status(link)), "Serial write timed out; disconnected; sent 0 bytes; queued 0");
  printer_link_close(link);
}

TEST(UdpPrinterLink, OneDatagramPerByte) {
  int receiver = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(receiver, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  // The port in the address is still 0, so the system picks a free one, and getsockname then reads
  // it back for the link to send to.
  ASSERT_EQ(bind(receiver, (sockaddr*)&a, sizeof a), 0);
  ASSERT_EQ(getsockname(receiver, (sockaddr*)&a, &length), 0);
  uint16_t port = ntohs(a.sin_port);

  link_test_hp41_t hp41;
  EXPECT_EQ(udp_printer_link_open(hp41.printer, "127.0.0.1", 0), nullptr);
  EXPECT_EQ(udp_printer_link_open(hp41.printer, "127.0.0.1", 65536), nullptr);
  EXPECT_EQ(udp_printer_link_open(hp41.printer, "127.1", port), nullptr);
  EXPECT_EQ(udp_printer_link_open(hp41.hpil, "127.0.0.1", port), nullptr);
  EXPECT_EQ(udp_ir_link_open(hp41.printer, "127.0.0.1", port), nullptr);
  udp_link_t* link = udp_printer_link_open(hp41.printer, "127.0.0.1", port);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(udp_link_status(link)), "UDP active; sent 0 bytes, 0 send failures");
  const std::string text = "PRINT\x0A";
  // Each call sends at once, so unlike the serial link there is no poll.
  for (char c : text) udp_link_byte(link, (uint8_t)c);
  std::string got;
  int datagrams = 0;
  // At most 100 waits of 20 ms, about 2 seconds, so a lost datagram fails the test instead of
  // hanging it.
  for (int i = 0; i < 100 && datagrams < (int)text.size(); i++) {
    pollfd p{receiver, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char b[16];
    ssize_t n = recv(receiver, b, sizeof b, 0);
    // The buffer has room for 16 bytes, so a datagram carrying several characters would show up as
    // a larger count.
    ASSERT_EQ(n, 1);
    got += b[0];
    datagrams++;
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(std::string(udp_link_status(link)), "UDP active; sent 6 bytes, 0 send failures");
  udp_link_close(link);
  EXPECT_TRUE(printer_helios_sink_is(hp41.printer, nullptr, nullptr));
  EXPECT_STREQ(udp_link_status(nullptr), "Disconnected");
  close(receiver);
}

// A send that fails is counted and the link stays open.
int refuse(link_socket_t, uint32_t, uint16_t, const uint8_t*, int) { return LINK_FAILED; }

TEST(UdpPrinterLink, FailedSendsAreCounted) {
  link_test_clock_t clock;
  clock.io.udp_send = refuse;
  link_test_hp41_t hp41;
  udp_link_t* link = udp_printer_link_open(hp41.printer, "127.0.0.1", 5025);
  ASSERT_NE(link, nullptr);
  udp_link_byte(link, 'A');
  udp_link_byte(link, 'B');
  EXPECT_EQ(std::string(udp_link_status(link)), "UDP active; sent 0 bytes, 2 send failures");
  // Two failed sends have not detached the link; later bytes would still be tried.
  EXPECT_TRUE(printer_helios_sink_is(hp41.printer, udp_link_byte, link));
  udp_link_close(link);
}

}  // namespace
