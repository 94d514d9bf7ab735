// The printer paper on the window manager: an HP-41 test machine prints
// through its printer chip; the paper shows in the calculator's picture and
// in the paper window, which scrolls under the mouse wheel and exports.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "instance/calc.h"
#include "instance/frame/frame_compose.h"
#include "instance/testsupport/calc_scene.h"
#include "native/main_window_state.h"
#include "native/tool_window_kind.h"
#include "native/win32/paper_window_win32.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_export.h"
#include "peripherals/printer/paper_face.h"
#include "render/deflate/byte_buffer.h"
#include "render/png/png_file.h"

namespace {

const wchar_t* owner_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VantrelPaperTestOwner";
    RegisterClassW(&wc);
    WNDCLASSW paper = {};
    paper.lpfnWndProc = paper_wndproc;
    paper.hInstance = GetModuleHandleW(nullptr);
    paper.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    paper.lpszClassName = L"VantrelPaper";
    RegisterClassW(&paper);
    registered = true;
  }
  return L"VantrelPaperTestOwner";
}

void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// Ink in the window's client area (a pixel darker than mid grey).
int dark_pixels(HWND window) {
  RECT c;
  GetClientRect(window, &c);
  HDC dc = GetDC(window);
  int dark = 0;
  for (int y = 0; y < c.bottom; y += 1)
    for (int x = 0; x < c.right; x += 1) {
      COLORREF p = GetPixel(dc, x, y);
      if (p != CLR_INVALID && GetRValue(p) + GetGValue(p) + GetBValue(p) < 384) dark++;
    }
  ReleaseDC(window, dc);
  return dark;
}

TEST(PaperWindowGui, PrintedPaperInTheFaceTheWindowAndTheExports) {
  HWND owner = CreateWindowExW(0, owner_class(), L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  if (!owner && !getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ASSERT_NE(owner, nullptr);
  // A 200 x 200 HP-41 picture with a paper rectangle of 168 x 100 at (16, 10).
  calc_scene scene("global model \"41cx\" end\npaper offset 16 10 size 168 100 end\n", 200, 200, 0xFF406080);
  ASSERT_TRUE(scene.ok()) << scene.error();
  calc_t* calc = scene.calc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  ASSERT_NE(helios_create(calc->sim, nullptr, CHIP_KIND_HELIOS, 0, 0), nullptr);
  calc_bind_chips(calc);
  ASSERT_NE(calc->printer_chip, nullptr);
  for (int i = 0; i < 60; i++) ASSERT_TRUE(nut_test_print(calc->sim, "HELLO\xE0"));
  ASSERT_EQ(calc->paper.row_count, 60);

  // The face: the newest line's dots at the bottom of the paper rectangle.
  calc->repaint = 1;
  ASSERT_TRUE(render_compose_frame(calc));
  int ink = 0, paper = 0;
  for (int y = 10; y < 110; y++)
    for (int x = 16; x < 184; x++) {
      ink += scene.pixel(x, y) == PAPER_FACE_INK;
      paper += scene.pixel(x, y) == PAPER_FACE_PAPER;
    }
  EXPECT_GT(ink, 0);
  EXPECT_GT(paper, ink);
  EXPECT_EQ(scene.pixel(5, 5), 0xFF406080u);

  // The paper window: made once, showing the print, following the bottom.
  main_window_state.calc = calc;
  paper_window_show(owner);
  HWND window = paper_window_handle();
  ASSERT_NE(window, nullptr);
  paper_window_show(owner);
  EXPECT_EQ(paper_window_handle(), window);
  wchar_t title[64];
  GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Printer Paper");
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  EXPECT_GT(dark_pixels(window), 0);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(window, SB_VERT, &info));
  const int bottom = info.nPos;
  EXPECT_GT(bottom, 0);
  EXPECT_EQ(bottom, info.nMax + 1 - int(info.nPage));
  // One notch of the wheel up scrolls 40 pixels.
  SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  GetScrollInfo(window, SB_VERT, &info);
  EXPECT_EQ(info.nPos, bottom - 40);

  // The exports of what was printed.
  const std::string png = (std::filesystem::temp_directory_path() / "vl-paper-gui.png").string();
  ASSERT_TRUE(paper_export_png(&calc->paper, png.c_str(), false));
  uint8_t* pixels = nullptr;
  uint32_t w = 0, h = 0;
  EXPECT_EQ(png_decode_file(&pixels, &w, &h, png.c_str(), 6, 8), 0u);
  EXPECT_EQ(w, 168u);
  EXPECT_EQ(h, 610u);
  png_free(pixels);
  std::filesystem::remove(png);

  // Torn off, the window turns white at its next refresh.
  paper_clear(&calc->paper);
  SendMessageW(window, WM_TIMER, 1, 0);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  EXPECT_EQ(dark_pixels(window), 0);
  main_window_state.calc = nullptr;
  DestroyWindow(window);
  EXPECT_EQ(paper_window_handle(), nullptr);
  DestroyWindow(owner);
}

}  // namespace
