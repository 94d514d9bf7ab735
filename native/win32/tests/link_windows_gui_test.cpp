// The link windows on the window manager: each opens once from its menu
// command with its controls, and the Virtual HP-IL window connects a TCP
// link on loopback when its Connect button is clicked.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "core/chips/chip.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/sim/arch.h"
#include "hpil/hpil_tcp_link.h"
#include "hpil/link_io.h"
#include "hpil/win32/link_windows_win32.h"
#include "instance/calc.h"
#include "native/main_window_state.h"
#include "native/win32/link_commands_win32.h"

namespace {

// Opens the link windows by their menu commands, finds them again by kind and variant, and then
// works the Virtual HP-IL window against a listening socket on the same machine. The test sends
// clicks and timer messages straight to the windows, so each result can be read as soon as the
// call returns. The calculator behind them needs its HP-IL chip created and bound before the
// windows open, and it must outlive them. The owner's class is registered here together with the
// window classes the commands use.
const wchar_t* owner_class() {
  static bool registered = false;
  // Keeps a second call from registering the same class names again, which Windows would refuse.
  if (!registered) {
    struct row_t {
      const wchar_t* name;
      WNDPROC proc;
    } rows[] = {{L"VantrelLinkTestOwner", DefWindowProcW},
                {L"VantrelHpil", hpil_tcp_wndproc},
                {L"VantrelSerial", serial_link_wndproc},
                {L"VantrelInfrared", udp_printer_wndproc}};
    for (const row_t& r : rows) {
      WNDCLASSW wc = {};
      wc.lpfnWndProc = r.proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      // A class background may be a system colour index plus one in place of a brush handle; the
      // one keeps colour 0 from reading as no brush.
      wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
      wc.lpszClassName = r.name;
      RegisterClassW(&wc);
    }
    registered = true;
  }
  return L"VantrelLinkTestOwner";
}

std::wstring text_of(HWND window) {
  wchar_t t[512] = L"";
  GetWindowTextW(window, t, 512);
  return t;
}

TEST(LinkWindowsGui, EachWindowOpensAndVirtualHpilConnectsOnLoopback) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  calc_t* calc = calc_alloc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_NE(hpil_chip_create(calc->sim, nullptr, CHIP_KIND_HPIL, 0, 0), nullptr);
  // Binding comes after the chip is created, since it is what fills calc->hpil_chip from the
  // simulator.
  calc_bind_chips(calc);
  ASSERT_NE(calc->hpil_chip, nullptr);
  main_window_state.calc = calc;

  // Kind and variant together name a window: 155 opens kind 1, variant 1, which is a separate
  // window from 154's kind 1, variant 0.
  struct window_row_t {
    int command, kind, variant;
    const wchar_t* title;
    const wchar_t* first_label;
  } rows[] = {
      {124, 0, 0, L"Virtual HP-IL", L"Peer IPv4 address"},
      {154, 1, 0, L"PIL-Box Serial Connection", L"PIL-Box serial device"},
      {155, 1, 1, L"82143A Serial Connection", L"Printer serial device"},
      {127, 2, 0, L"Infrared Printer UDP", L"Printer IPv4 address"},
      {153, 2, 1, L"82143A Printer UDP", L"Printer IPv4 address"},
  };
  for (const window_row_t& r : rows) {
    ASSERT_TRUE(link_command(owner, r.command));
    HWND w = link_window_handle(r.kind, r.variant);
    ASSERT_NE(w, nullptr) << r.command;
    ASSERT_TRUE(link_command(owner, r.command));
    EXPECT_EQ(link_window_handle(r.kind, r.variant), w);  // made once
    EXPECT_EQ(text_of(w), r.title);
    EXPECT_TRUE(IsWindowVisible(w));
    // With no child to start after, the search returns the first static control in the window's Z
    // order.
    HWND label = FindWindowExW(w, nullptr, L"STATIC", nullptr);
    EXPECT_EQ(text_of(label), r.first_label);
  }
  HWND serial = link_window_handle(1, 0);
  EXPECT_EQ(text_of(GetDlgItem(serial, 2)), L"115200");

  // Virtual HP-IL: a peer listening on loopback, incoming port 0.
  const link_io_t* io = link_io_platform();
  ASSERT_TRUE(io->net_start());
  uint16_t peer_port = 0;
  // 0x7F000001 is 127.0.0.1. Port 0 lets the system pick a free port, returned in peer_port, so
  // the test cannot collide with a port already in use.
  link_socket_t peer = io->tcp_listen(0x7F000001, 0, &peer_port);
  ASSERT_NE(peer, LINK_NO_SOCKET);
  HWND tcp = link_window_handle(0, 0);
  EXPECT_EQ(text_of(GetDlgItem(tcp, 6)), L"Load the HP-IL module before connecting.");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(tcp, 7)));
  SetWindowTextW(GetDlgItem(tcp, 2), std::to_wstring(peer_port).c_str());
  SetWindowTextW(GetDlgItem(tcp, 3), L"0");
  // BM_CLICK is sent, so the button's command has been handled by the time it returns and the link
  // can be checked at once.
  SendMessageW(GetDlgItem(tcp, 4), BM_CLICK, 0, 0);
  ASSERT_NE(calc->tcp_link, nullptr);
  // The window was given incoming port 0, so the port really bound has to be asked from the link.
  uint32_t bound = hpil_tcp_incoming_port(calc->tcp_link);
  EXPECT_NE(bound, 0u);
  // Sending the timer message by hand refreshes the status without waiting for a real tick.
  SendMessageW(tcp, WM_TIMER, 1, 0);
  std::wstring status = text_of(GetDlgItem(tcp, 6));
  // rfind with position 0 tests for a prefix: with port 50123 the status must begin "Incoming port
  // 50123. ". The rest depends on how far the connection has come, so it is left open.
  EXPECT_EQ(status.rfind(L"Incoming port " + std::to_wstring(bound) + L". ", 0), 0u) << status.c_str();
  // The automatic IDY box works the chip.
  SendMessageW(GetDlgItem(tcp, 7), BM_CLICK, 0, 0);
  // Read from the chip rather than the box, so the click must have reached the emulated
  // controller.
  EXPECT_EQ(hpil_chip_of(calc->hpil_chip)->auto_idy, 0);
  // Disconnecting must clear the calculator's link pointer, and the next refresh then reports port
  // 0 and the closed loop.
  SendMessageW(GetDlgItem(tcp, 5), BM_CLICK, 0, 0);
  EXPECT_EQ(calc->tcp_link, nullptr);
  SendMessageW(tcp, WM_TIMER, 1, 0);
  EXPECT_EQ(text_of(GetDlgItem(tcp, 6)), L"Incoming port 0. Disconnected (local closed loop)");
  // The listening socket is closed while the network layer is still started.
  io->close_socket(peer);
  io->net_stop();

  for (const window_row_t& r : rows) DestroyWindow(link_window_handle(r.kind, r.variant));
  EXPECT_EQ(link_window_handle(0, 0), nullptr);
  // The windows are gone and this pointer is cleared before calc_free, so nothing can reach the
  // freed calculator through it.
  main_window_state.calc = nullptr;
  calc_free(calc);
  DestroyWindow(owner);
}

}  // namespace
