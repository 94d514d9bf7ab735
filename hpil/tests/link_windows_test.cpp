// What the link windows decide: their status lines with and without a
// calculator, the texts their Connect buttons check, and one loop link at a
// time.
#include <gtest/gtest.h>

#include <string>

#include "core/nut/hpil_controller.h"
#include "hpil/hpil_links.h"
#include "hpil/link_windows.h"
#include "hpil/testsupport/link_test_support.h"

namespace {

// The link pointers are the slots in which the windows store the links they open. Links hold on to
// chips of hp41, so they have to be closed before this struct is destroyed.
struct view_t {
  link_test_hp41_t hp41;
  hpil_tcp_link_t* tcp = nullptr;
  pilbox_link_t* pilbox = nullptr;
  printer_link_t* serial_printer = nullptr;
  udp_link_t* udp_printer = nullptr;
  udp_link_t* udp_ir = nullptr;
};
// Null stands for no calculator loaded; a test that needs one points this at its fixture's view.
view_t* current = nullptr;

// Hands out the addresses of the link pointers, not their values, so a connect or disconnect in a
// window shows up in view. On false, out is left untouched.
bool source(link_window_calc_t* out) {
  if (!current) return false;
  *out = {current->hp41.sim, current->hp41.hpil, current->hp41.printer, nullptr, false, &current->tcp,
          &current->pilbox, &current->serial_printer, &current->udp_printer, &current->udp_ir};
  return true;
}

struct LinkWindows : ::testing::Test {
  view_t view;
  void SetUp() override { link_windows_set_calc_source(source); }
  // Closing comes first because closing a link detaches it from its chip, and the chips go away
  // with view.hp41 after this method. The source is reset last, so that no window can ask for a
  // view that no longer exists.
  void TearDown() override {
    hpil_tcp_close(view.tcp);
    udp_link_close(view.udp_printer);
    current = nullptr;
    link_windows_set_calc_source(nullptr);
  }
  std::string status(int kind, int variant = 0) {
    char text[LINK_STATUS_TEXT_MAX];
    link_window_status(kind, variant, text, sizeof text);
    return text;
  }
  // A null message text means success and becomes an empty string here. The serial and UDP windows
  // are tested with two texts, so the third defaults to empty.
  std::string connect(int kind, int variant, const char* a, const char* b, const char* c = "") {
    const char* const texts[3] = {a, b, c};
    link_message_t m = link_window_connect(kind, variant, texts);
    return m.text ? m.text : "";
  }
};

TEST_F(LinkWindows, WithoutACalculator) {
  EXPECT_EQ(status(LINK_WINDOW_TCP), "No calculator");
  EXPECT_EQ(status(LINK_WINDOW_SERIAL, 1), "No calculator");
  EXPECT_EQ(connect(LINK_WINDOW_TCP, 0, "127.0.0.1", "60001", "60000"), "Load an HP-41 and its HP-IL module first.");
  // Starts as true so that the last check proves the call cleared it.
  bool checked = true;
  EXPECT_FALSE(link_window_auto_idy_enabled(&checked));
  EXPECT_FALSE(checked);
}

TEST_F(LinkWindows, ThePortsTheVirtualHpilWindowAccepts) {
  current = &view;
  const std::string ports = "Enter valid TCP ports from 1 to 65535 (incoming 0 chooses a free port).";
  // Zero is refused as an outgoing port but allowed as an incoming one. 65536 is the first value
  // past the range, and 6000a shows that a number followed by a letter is not cut down to 6000.
  struct row_t {
    const char *outgoing, *incoming;
    bool accepted;
  } rows[] = {{"0", "0", false}, {"70000", "0", false}, {"65536", "0", false}, {"", "0", false},
              {"60001", "", false}, {"60001", "65536", false}, {"6000a", "0", false}, {"-1", "0", false}};
  for (const row_t& r : rows) EXPECT_EQ(connect(LINK_WINDOW_TCP, 0, "127.0.0.1", r.outgoing, r.incoming), ports) << r.outgoing;
  // Both ports are in range, so the refusal comes from a later step: a host name is no dotted IPv4
  // address, and the message differs from the port message.
  EXPECT_EQ(connect(LINK_WINDOW_TCP, 0, "localhost", "60001", "0"),
            "Cannot connect. Check the IPv4 address, peer, and incoming port availability.");
  // Incoming 0: the status names the port the system chose.
  EXPECT_EQ(connect(LINK_WINDOW_TCP, 0, "127.0.0.1", "65535", "0"), "");
  ASSERT_NE(view.tcp, nullptr);
  std::string expected = "Incoming port " + std::to_string(hpil_tcp_incoming_port(view.tcp)) + ". ";
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test; the rest of the status depends on the state of the connection.
  EXPECT_EQ(status(LINK_WINDOW_TCP).rfind(expected, 0), 0u) << status(LINK_WINDOW_TCP);
  EXPECT_NE(hpil_tcp_incoming_port(view.tcp), 0u);
  link_window_disconnect(LINK_WINDOW_TCP, 0);
  EXPECT_EQ(view.tcp, nullptr);
  EXPECT_EQ(status(LINK_WINDOW_TCP), "Incoming port 0. Disconnected (local closed loop)");
}

TEST_F(LinkWindows, SerialAndPrinterChecks) {
  current = &view;
  const std::string serial = "Load the matching module and enter a serial device and supported baud rate.";
  EXPECT_EQ(connect(LINK_WINDOW_SERIAL, 0, "COM3", "9600"), serial);
  EXPECT_EQ(connect(LINK_WINDOW_SERIAL, 0, "", "115200"), serial);
  EXPECT_EQ(connect(LINK_WINDOW_SERIAL, 1, "COM3", "14400"), serial);
  EXPECT_EQ(connect(LINK_WINDOW_SERIAL, 1, "COM3", ""), serial);
  // 230400 is accepted for variant 0, so the text check passes and the failure comes from opening
  // the device.
  EXPECT_EQ(connect(LINK_WINDOW_SERIAL, 0, "LPT1", "230400"),
            "Cannot open serial device. Check its name, baud rate and availability.");
  const std::string udp = "Load the matching printer module and enter a valid UDP port (1-65535).";
  EXPECT_EQ(connect(LINK_WINDOW_UDP, 0, "127.0.0.1", "5025"), udp);  // no infrared chip
  EXPECT_EQ(connect(LINK_WINDOW_UDP, 1, "127.0.0.1", "0"), udp);
  EXPECT_EQ(connect(LINK_WINDOW_UDP, 1, "127.0.0.1", "65536"), udp);
  // No receiver is needed, since opening a UDP link sends nothing.
  EXPECT_EQ(connect(LINK_WINDOW_UDP, 1, "127.0.0.1", "5025"), "");
  EXPECT_EQ(status(LINK_WINDOW_UDP, 1), "UDP active; sent 0 bytes, 0 send failures");
  EXPECT_EQ(status(LINK_WINDOW_UDP, 0), "Disconnected");
}

TEST_F(LinkWindows, OneLoopLinkAtATime) {
  current = &view;
  ASSERT_EQ(connect(LINK_WINDOW_TCP, 0, "127.0.0.1", "65535", "0"), "");
  ASSERT_NE(view.tcp, nullptr);
  // The PIL-Box's Connect closes the TCP link first, even when its own open fails.
  connect(LINK_WINDOW_SERIAL, 0, "COM250", "115200");
  EXPECT_EQ(view.tcp, nullptr);
  // The closed TCP link has left the chip, and the failed open has put nothing in its place.
  EXPECT_EQ(hpil_chip_of(view.hp41.hpil)->callback, nullptr);
  bool checked = false;
  EXPECT_TRUE(link_window_auto_idy_enabled(&checked));
  EXPECT_TRUE(checked);
  link_window_set_auto_idy(false);
  // The return value says whether the setting is available and stays true; only checked follows
  // the setting.
  EXPECT_TRUE(link_window_auto_idy_enabled(&checked));
  EXPECT_FALSE(checked);
}

}  // namespace
