// Both ways of reading a PNG file refuse a FIFO at once, as a file that
// cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "core/testsupport/posix/fifo_fixture.h"
#include "image/deflate/byte_buffer.h"
#include "image/png/png_file.h"

namespace {

TEST(PngFifoRefusal, FileAndBesideReadersRefuseAFifo) {
  fifo_fixture_t fx;
  std::string fifo = fx.fifo("picture.png");
  ASSERT_TRUE(fx.made());
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    uint8_t* pixels = nullptr;
    uint32_t width = 1, height = 1;
    EXPECT_EQ(png_decode_file(&pixels, &width, &height, fifo.c_str(), 6, 8), 78u);  // cannot open
    EXPECT_EQ(pixels, nullptr);
    png_free(pixels);
  }));
  EXPECT_TRUE(fx.returns_within_a_second([&] {
    uint32_t width = 1, height = 1;
    std::string skin = fx.folder() + "/skin.kml";
    EXPECT_EQ(png_load_beside(skin.c_str(), "picture.png", &width, &height), nullptr);
    EXPECT_EQ(width, 0u);
  }));
}

}  // namespace
