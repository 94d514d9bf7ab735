/*
 * Checks the icon functions from the bytes of a single image up to whole icon files and adaptive
 * squares. Synthetic pictures from body pass through icon_fit_image, icon_write_dib,
 * icon_file_build or icon_adaptive_square, and the results are compared with sizes, offsets and
 * bytes worked out by hand. Larger outputs are also held to a SHA-256 digest. Those digests depend
 * on the exact pixels of body, so changing it changes every expected digest.
 */
#include "render/icons/window_icon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/util/sha256.h"

namespace {

using picture = std::vector<uint32_t>;

// Reads little-endian bytes one at a time, so alignment does not matter; the cast keeps the top
// byte from being shifted into the sign bit of an int.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint32_t u16(const uint8_t* p) { return p[0] | p[1] << 8; }

std::string digest(const void* data, size_t size) {
  uint8_t d[32];
  char text[65];
  sha256_hex(sha256_digest(d, data, size), text);
  return text;
}

// A calculator-like picture: a dark body with a lighter display band and a
// grid of keys, twice as wide as high.
picture body(int w, int h) {
  picture p((size_t)w * h, 0xFF303030u);
  for (int y = h / 8; y < h / 4; y++)
    for (int x = w / 10; x < w - w / 10; x++) p[(size_t)y * w + x] = 0xFF9DB38Au;
  for (int y = h / 3; y < h - 4; y++)
    for (int x = 4; x < w - 4; x++)
      if ((x / 8) % 2 && (y / 6) % 2) p[(size_t)y * w + x] = 0xFFE0C060u + (uint32_t)(x % 16);
  return p;
}

TEST(window_icon, image_sizes_follow_the_padded_mask_rows) {
  EXPECT_EQ(icon_dib_size(1), 48u);
  // The header takes 40 bytes, the colours 32 * 32 * 4 = 4096 and the mask 32 rows of 4 bytes.
  EXPECT_EQ(icon_dib_size(32), 40u + 4096 + 128);
  // A mask row of 33 bits needs 5 bytes and is padded to 8, since rows end on a multiple of 4.
  EXPECT_EQ(icon_dib_size(33), 40u + 33 * 33 * 4 + 8 * 33);
  EXPECT_EQ(icon_dib_size(256), 270376u);
  EXPECT_EQ(icon_dib_size(0), 0u);
  EXPECT_EQ(icon_dib_size(257), 0u);
  picture one = {0x80112233u};
  uint8_t small[47];
  EXPECT_EQ(icon_write_dib(one.data(), 1, small, sizeof small), 0u);  // capacity below the size
  // A null buffer asks for the size only; a null picture gives 0 even then.
  EXPECT_EQ(icon_write_dib(one.data(), 1, nullptr, 0), 48u);
  EXPECT_EQ(icon_write_dib(nullptr, 1, nullptr, 0), 0u);
}

TEST(window_icon, one_pixel_image_bytes) {
  picture one = {0x80112233u};
  uint8_t b[48];
  ASSERT_EQ(icon_write_dib(one.data(), 1, b, sizeof b), 48u);
  // The height field is 2 for a picture 1 high because it counts the colour and mask rows
  // together; the image size 8 is one pixel plus one padded mask row.
  const uint8_t header[40] = {40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0, 0, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_EQ(memcmp(b, header, 40), 0);
  const uint8_t rest[8] = {0x33, 0x22, 0x11, 0x80, 0, 0, 0, 0};  // B G R A, then a clear mask row
  EXPECT_EQ(memcmp(b + 40, rest, 8), 0);
  // The colour stays and only the alpha becomes 0, so the mask bit must come from the alpha.
  picture clear = {0x00112233u};
  ASSERT_EQ(icon_write_dib(clear.data(), 1, b, sizeof b), 48u);
  EXPECT_EQ(b[44], 0x80);  // transparent: the mask bit is set
}

TEST(window_icon, rows_are_bottom_up) {
  picture p = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
  uint8_t b[64];
  ASSERT_EQ(icon_write_dib(p.data(), 2, b, sizeof b), 40u + 16 + 8);
  EXPECT_EQ(u32(b + 40), 0xFF000003u);  // the picture's last row comes first
  EXPECT_EQ(u32(b + 44), 0xFF000004u);
  EXPECT_EQ(u32(b + 48), 0xFF000001u);
}

TEST(window_icon, a_wide_picture_leaves_transparent_rows_with_mask_bits) {
  // Fitted to 32 wide, the picture is 16 high, which leaves 8 clear rows above and below: rows 8
  // to 23 are filled.
  picture src = body(64, 32);
  picture icon(32 * 32);
  ASSERT_TRUE(icon_fit_image(src.data(), 64, 32, 32, icon.data()));
  for (int y = 0; y < 32; y++) {
    bool inside = y >= 8 && y <= 23;
    for (int x = 0; x < 32; x++) EXPECT_EQ(icon[(size_t)y * 32 + x] >> 24, inside ? 0xFFu : 0u) << x << "," << y;
  }
  std::vector<uint8_t> b(icon_dib_size(32));
  ASSERT_EQ(icon_write_dib(icon.data(), 32, b.data(), b.size()), b.size());
  const uint8_t* mask = b.data() + 40 + 4096;
  for (int row = 0; row < 32; row++) {  // mask row r is picture row 31 - r
    int y = 31 - row;
    // A row is either all set or all clear, so the byte order of the word does not affect the
    // check.
    uint32_t bits = u32(mask + 4 * row);
    EXPECT_EQ(bits, (y >= 8 && y <= 23) ? 0u : 0xFFFFFFFFu) << "row " << y;
  }
  EXPECT_EQ(digest(icon.data(), icon.size() * 4), "1a0d0210dacd820bf10c78f22b47789315cf411fcf7ea5c52c0f90c5bde71897");
}

TEST(window_icon, fit_refuses_bad_arguments) {
  // The canvas has room for the largest accepted size, which the last call writes.
  picture src = body(20, 10), canvas(256 * 256);
  EXPECT_FALSE(icon_fit_image(src.data(), 20, 10, 0, canvas.data()));
  EXPECT_FALSE(icon_fit_image(src.data(), 20, 10, 257, canvas.data()));
  EXPECT_FALSE(icon_fit_image(nullptr, 20, 10, 16, canvas.data()));
  EXPECT_FALSE(icon_fit_image(src.data(), 0, 10, 16, canvas.data()));
  EXPECT_TRUE(icon_fit_image(src.data(), 20, 10, 1, canvas.data()));
  EXPECT_TRUE(icon_fit_image(src.data(), 20, 10, 256, canvas.data()));
}

TEST(window_icon, ico_file_directory_and_images) {
  picture src = body(64, 32);
  // The sizes are out of order on purpose of the checks below: the directory must follow the order
  // given, and 256 does not fit its one-byte field.
  const int32_t sizes[] = {16, 256, 1};
  size_t size = 0;
  uint8_t* file = icon_file_build(src.data(), 64, 32, sizes, 3, &size);
  ASSERT_NE(file, nullptr);
  size_t expected = 6 + 16 * 3 + icon_dib_size(16) + 270376 + 48;
  ASSERT_EQ(size, expected);
  EXPECT_EQ(u16(file), 0u);
  EXPECT_EQ(u16(file + 2), 1u);
  EXPECT_EQ(u16(file + 4), 3u);
  size_t offset = 6 + 48;
  for (int i = 0; i < 3; i++) {
    const uint8_t* e = file + 6 + 16 * i;
    // The byte for 256 is stored as 0.
    EXPECT_EQ(e[0], sizes[i] == 256 ? 0 : sizes[i]);
    EXPECT_EQ(e[1], e[0]);
    EXPECT_EQ(e[2], 0);
    EXPECT_EQ(e[3], 0);
    EXPECT_EQ(u16(e + 4), 1u);
    EXPECT_EQ(u16(e + 6), 32u);
    EXPECT_EQ(u32(e + 8), icon_dib_size(sizes[i]));
    // The images follow the directory in order without gaps; the running offset must therefore end
    // at the file size.
    EXPECT_EQ(u32(e + 12), offset);
    EXPECT_EQ(u32(file + offset), 40u);                 // each image starts with its header
    EXPECT_EQ(u32(file + offset + 4), (uint32_t)sizes[i]);
    offset += icon_dib_size(sizes[i]);
  }
  EXPECT_EQ(offset, size);
  EXPECT_EQ(digest(file, size), "be13117ceb164a9ac47ec1bbd63dcc12ba911f4dc65972ba49543ef6ce5bffba");
  // The caller owns the returned file and releases it with free.
  free(file);
  // One size out of range refuses the whole file, even though 16 is valid.
  const int32_t bad[] = {16, 300};
  EXPECT_EQ(icon_file_build(src.data(), 64, 32, bad, 2, &size), nullptr);
  EXPECT_EQ(icon_file_build(src.data(), 64, 32, sizes, 0, &size), nullptr);
  // Seventeen entries are refused although each size is valid, so the count itself is limited.
  std::vector<int32_t> many(17, 16);
  EXPECT_EQ(icon_file_build(src.data(), 64, 32, many.data(), 17, &size), nullptr);
}

TEST(window_icon, adaptive_square_fits_the_safe_circle) {
  picture src = body(64, 32);
  picture canvas(108 * 108);
  ASSERT_TRUE(icon_adaptive_square(src.data(), 64, 32, 108, canvas.data()));
  // diagonal 2 * (33 - 1) = 64: 57 x 29 centred
  int x0 = 108, x1 = -1, y0 = 108, y1 = -1;
  // The box starts inverted, so a canvas left empty would give a negative width and fail below.
  for (int y = 0; y < 108; y++)
    for (int x = 0; x < 108; x++)
      if (canvas[(size_t)y * 108 + x] >> 24) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // The source diagonal is about 71.55, so the scale is 64 / 71.55 = 0.894, giving 57.2 x 28.6
  // before rounding.
  EXPECT_EQ(x1 - x0 + 1, 57);
  EXPECT_EQ(y1 - y0 + 1, 29);
  // The margins are odd, 51 and 79, so the box starts at 25 and 39 with the spare pixel to the
  // right and below.
  EXPECT_EQ(x0, (108 - 57) / 2);
  EXPECT_EQ(y0, (108 - 29) / 2);
  EXPECT_EQ(digest(canvas.data(), canvas.size() * 4), "eca8742cac07b14143f6dfb735b0a818a0c274c84b5b376ba7649c55f2179f04");
  // Sized for 432, the largest side accepted; 107 and 433 lie just outside the range.
  picture big(432 * 432);
  EXPECT_TRUE(icon_adaptive_square(src.data(), 64, 32, 432, big.data()));
  EXPECT_FALSE(icon_adaptive_square(src.data(), 64, 32, 107, big.data()));
  EXPECT_FALSE(icon_adaptive_square(src.data(), 64, 32, 433, big.data()));
  picture thin = body(1, 1000);  // the fitted width would round to 0
  EXPECT_FALSE(icon_adaptive_square(thin.data(), 1, 1000, 108, canvas.data()));
}

}  // namespace
