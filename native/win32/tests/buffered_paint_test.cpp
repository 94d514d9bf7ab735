/*
 * Checks that buffered painting refuses an empty or negative size and that a picture drawn in its
 * memory context reaches the target context unchanged.
 */
#include "native/win32/buffered_paint.h"

#include <gtest/gtest.h>

namespace {

TEST(BufferedPaint, EmptySizeMakesNothing) {
  HDC screen = CreateCompatibleDC(nullptr);
  ASSERT_NE(screen, nullptr);
  // Starts as non-null, so the null checks prove that the call wrote to it.
  HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
  HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(1);
  EXPECT_EQ(begin_buffered_paint(screen, 0, 5, &bitmap, &previous), nullptr);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(begin_buffered_paint(screen, 5, -1, &bitmap, &previous), nullptr);
  DeleteDC(screen);
}

TEST(BufferedPaint, WholePictureReachesTheWindowContext) {
  // The "window" is a 32-bit DIB section so that its pixels can be read back.
  HDC window = CreateCompatibleDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 4;
  // Negative height puts the top row first, so pixel (3, 2) is px[2 * 4 + 3], index 11.
  info.bmiHeader.biHeight = -3;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(target, nullptr);
  HGDIOBJ old = SelectObject(window, target);
  HBITMAP bitmap;
  HGDIOBJ previous;
  HDC memory = begin_buffered_paint(window, 4, 3, &bitmap, &previous);
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(bitmap, nullptr);
  RECT all = {0, 0, 4, 3};
  HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  // The last corner, which a copy one pixel short would miss.
  SetPixel(memory, 3, 2, RGB(0xFF, 0, 0));
  end_buffered_paint(window, memory, 4, 3, bitmap, previous);
  // GDI may batch drawing, so it is flushed before the bits are read directly.
  GdiFlush();
  const uint32_t* px = static_cast<const uint32_t*>(bits);
  // The mask drops the unused top byte.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x204060u);
  EXPECT_EQ(px[2 * 4 + 3] & 0xFFFFFF, 0xFF0000u);
  SelectObject(window, old);
  DeleteObject(target);
  DeleteDC(window);
}

}  // namespace
