/*
 * Checks both sides of the length limit and the empty text.
 */
#include "render/text/win32/gdi_font_cover.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GdiFontCover, LengthLimit) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const std::wstring one(1, L'A'), limit(256, L'A'), over(257, L'A');
  // The answer depends on the font in the device context, so the 256-character text is compared
  // with this result instead of with true.
  const bool covered = gdi_font_covers_text(dc, one.c_str(), 1);
  EXPECT_EQ(gdi_font_covers_text(dc, limit.c_str(), 256), covered);  // 256 characters are still looked up
  EXPECT_FALSE(gdi_font_covers_text(dc, over.c_str(), 257));
  EXPECT_FALSE(gdi_font_covers_text(nullptr, over.c_str(), 257));  // refused without asking GDI
  EXPECT_TRUE(gdi_font_covers_text(dc, L"", 0));
  DeleteDC(dc);
}

}  // namespace
