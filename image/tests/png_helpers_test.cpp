/*
 * Exercises the pieces beneath whole-file encoding and decoding: walking, classifying and building
 * chunks, reading one chunk into a state, converting colours, and the replaceable compressors of
 * the zlib stream. The chunk tests build a small file with png_builder_t and then address its
 * chunks by pointer or byte offset. Those offsets follow from the chunk sizes, so a change to a
 * built file moves the positions used after it.
 */
#include <gtest/gtest.h>

#include "image/deflate/zlib_stream.h"
#include "image/png/png_chunk.h"
#include "image/png/png_convert.h"
#include "image/png/png_decode.h"
#include "image/tests/png_test_util.h"

using namespace codec_test;

TEST(PngChunks, PropertiesWalkAndAppend) {
  bytes_t file = png_builder_t().ihdr(1, 1, 8, 0).raw_chunk("tEXt", {1}, true).raw_chunk("prVt", {}, true).iend().file;
  const uint8_t* end = file.data() + file.size();
  const uint8_t* text = png_chunk_find(file.data() + 8, end, "tEXt");
  ASSERT_NE(text, nullptr);
  // The case of the letters carries the properties: a lower-case first letter means ancillary,
  // second private, fourth safe to copy. In tEXt the second is upper case, so it is public; in
  // prVt it is lower case.
  EXPECT_TRUE(png_chunk_ancillary(text));
  EXPECT_FALSE(png_chunk_private(text));
  EXPECT_TRUE(png_chunk_safe_to_copy(text));
  EXPECT_TRUE(png_chunk_crc_matches(text));
  const uint8_t* priv = png_chunk_next(text, end);
  ASSERT_NE(priv, nullptr);
  EXPECT_TRUE(png_chunk_private(priv));
  EXPECT_TRUE(png_chunk_safe_to_copy(priv));
  EXPECT_EQ(png_chunk_find(file.data() + 8, end, "IDAT"), nullptr);
  const uint8_t* iend = png_chunk_find(file.data() + 8, end, "IEND");
  ASSERT_NE(iend, nullptr);
  EXPECT_FALSE(png_chunk_ancillary(iend));
  EXPECT_FALSE(png_chunk_safe_to_copy(iend));
  EXPECT_EQ(png_chunk_next(iend, end), nullptr);

  png_bytes_t out;
  png_bytes_init(&out);
  EXPECT_EQ(png_chunk_append(&out, text, (size_t)(end - text)), 0u);
  // A chunk is 12 bytes plus its data: 4 of length, 4 of type, 1 data byte and 4 of CRC make 13.
  // The next call offers only 12, one too few.
  EXPECT_EQ(out.size, 13u);
  EXPECT_EQ(png_chunk_append(&out, text, 12), 77u);  // runs past what is available
  // Three refusals by cause: a digit in the type, a lower-case third letter, which PNG reserves,
  // and a length one above the format's limit of 0x7FFFFFFF.
  EXPECT_EQ(png_chunk_create(&out, 0, "ab1d", nullptr), 121u);
  EXPECT_EQ(png_chunk_create(&out, 0, "abcd", nullptr), 122u);
  EXPECT_EQ(png_chunk_create(&out, 0x80000000u, "abCd", nullptr), 77u);
  png_bytes_free(&out);
}

TEST(PngChunks, ReadColourChunkAtPosition) {
  bytes_t file = png_builder_t().ihdr(1, 1, 8, 3).chunk("PLTE", {9, 8, 7, 6, 5, 4}).chunk("tRNS", {100}).iend().file;
  png_state_t s;
  png_state_init(&s);
  uint32_t w, h;
  // Reading the header first gives the state its palette colour type, which the meaning of tRNS
  // depends on.
  ASSERT_EQ(png_inspect(&w, &h, &s, file.data(), file.size()), 0u);
  // The signature takes 8 bytes and IHDR 25, so PLTE starts at 33. With 6 data bytes it is 18
  // long, which puts tRNS at 51.
  ASSERT_EQ(png_read_chunk_at(&s, file.data(), file.size(), 33), 0u);
  EXPECT_EQ(s.info.color.palette_count, 2u);
  ASSERT_EQ(png_read_chunk_at(&s, file.data(), file.size(), 33 + 18), 0u);
  // Palette entries are four bytes, R, G, B, A. tRNS gives one alpha, so entry 0 gets 100 and
  // entry 1 stays opaque.
  EXPECT_EQ(s.info.color.palette[3], 100);
  EXPECT_EQ(s.info.color.palette[7], 255);
  // Five bytes cannot hold even an empty chunk, which takes 12.
  EXPECT_EQ(png_read_chunk_at(&s, file.data(), file.size(), file.size() - 5), 30u);
  EXPECT_EQ(png_read_chunk_at(&s, file.data(), 33 + 15, 33), 30u);  // data past the end
  // Flipping a bit in the first data byte leaves the stored CRC wrong.
  file[33 + 8] ^= 1;
  EXPECT_EQ(png_read_chunk_at(&s, file.data(), file.size(), 33), 57u);

  png_state_t copy;
  png_state_init(&copy);
  ASSERT_EQ(png_state_copy(&copy, &s), 0u);
  // The copy has its own palette memory, so both states are cleaned up.
  EXPECT_NE(copy.info.color.palette, s.info.color.palette);
  EXPECT_TRUE(png_color_mode_equal(&copy.info.color, &s.info.color));
  png_state_cleanup(&copy);
  png_state_cleanup(&s);
}

TEST(PngColor, ModesAndSingleValues) {
  EXPECT_EQ(png_check_color(0, 16), 0u);
  EXPECT_EQ(png_check_color(3, 16), 37u);
  EXPECT_EQ(png_check_color(5, 8), 31u);
  png_color_mode_t grey4 = png_color_mode_make(PNG_COLOR_GREY, 4);
  png_color_mode_t rgb16 = png_color_mode_make(PNG_COLOR_RGB, 16);
  png_color_mode_t pal = png_color_mode_make(PNG_COLOR_PALETTE, 8);
  png_palette_add(&pal, 17, 34, 51, 255);
  png_palette_add(&pal, 255, 255, 255, 255);
  EXPECT_EQ(png_bits_per_pixel(&rgb16), 48u);
  // Nine 4-bit pixels are 36 bits, rounded up to 5 bytes once for the picture and not per row.
  EXPECT_EQ(png_raw_size(3, 3, &grey4), 5u);
  // Both entries have alpha 255, so this palette counts as opaque.
  EXPECT_FALSE(png_can_have_alpha(&pal));
  uint32_t r, g, b;
  ASSERT_EQ(png_convert_rgb(&r, &g, &b, 15, 0, 0, &rgb16, &grey4), 0u);
  EXPECT_EQ(r, 65535u);
  // 0x1111 is 17 * 257, the 16-bit form of 17, so the colour matches entry 0 and r receives that
  // index. 0x1112 has no exact 8-bit form and finds no entry.
  ASSERT_EQ(png_convert_rgb(&r, &g, &b, 0x1111, 0x2222, 0x3333, &pal, &rgb16), 0u);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(png_convert_rgb(&r, &g, &b, 0x1112, 0x2222, 0x3333, &pal, &rgb16), 82u);
  // Index 2 lies past a palette of two entries.
  EXPECT_EQ(png_convert_rgb(&r, &g, &b, 2, 0, 0, &rgb16, &pal), 82u);
  png_color_mode_t rgba = png_color_mode_make(PNG_COLOR_RGBA, 8);
  // Alpha types carry their grey level or RGB triple; results keep the top bits.
  const png_color_mode_t grey_alpha16 = png_color_mode_make(PNG_COLOR_GREY_ALPHA, 16);
  const png_color_mode_t grey8 = png_color_mode_make(PNG_COLOR_GREY, 8);
  const png_color_mode_t grey2 = png_color_mode_make(PNG_COLOR_GREY, 2);
  const png_color_mode_t rgb8 = png_color_mode_make(PNG_COLOR_RGB, 8);
  const png_color_mode_t unknown = png_color_mode_make(5, 8);
  struct value_case_t {
    uint32_t r, g, b;
    const png_color_mode_t *to, *from;
    unsigned error;
    uint32_t r_out, g_out, b_out;
  };
  // Widening repeats the byte, 0x12 to 0x1212; narrowing drops low bits without rounding, 0x12FF
  // to 0x12 and 0x40 to 1 at two bits. Grey results appear in all three outputs.
  const value_case_t values[] = {
      {0x12, 0x34, 0x56, &rgb16, &rgba, 0, 0x1212, 0x3434, 0x5656},
      {0x1300, 0, 0, &grey8, &grey_alpha16, 0, 0x13, 0x13, 0x13},
      {0x1300, 0x12FF, 0xFFFF, &rgb8, &rgb16, 0, 0x13, 0x12, 0xFF},
      {0x40, 0, 0, &grey2, &grey8, 0, 1, 1, 1},
      {0, 0, 0, &rgb16, &unknown, 31, 0, 0, 0},
      {0, 0, 0, &unknown, &rgb8, 31, 0, 0, 0},
  };
  for (const value_case_t& c : values) {
    r = g = b = 0;
    EXPECT_EQ(png_convert_rgb(&r, &g, &b, c.r, c.g, c.b, c.to, c.from), c.error) << c.r;
    if (c.error) continue;
    EXPECT_EQ(r, c.r_out) << c.r;
    EXPECT_EQ(g, c.g_out) << c.r;
    EXPECT_EQ(b, c.b_out) << c.r;
  }

  // Pixels: to a palette through the lookup tree, and a missing colour.
  const bytes_t px = {255, 255, 255, 255, 17, 34, 51, 255};
  bytes_t out(2, 0);
  // White is entry 1 and 17, 34, 51 is entry 0, hence the indices 1, 0.
  EXPECT_EQ(png_convert(out.data(), px.data(), &pal, &rgba, 2, 1), 0u);
  EXPECT_EQ(out, (bytes_t{1, 0}));
  const bytes_t other = {1, 2, 3, 255};
  EXPECT_EQ(png_convert(out.data(), other.data(), &pal, &rgba, 1, 1), 82u);
  png_color_mode_t bare = png_color_mode_make(PNG_COLOR_PALETTE, 8);
  // A palette source without entries is a different error from a colour that was not found.
  EXPECT_EQ(png_convert(out.data(), out.data(), &rgba, &bare, 1, 1), 107u);
  png_color_mode_cleanup(&pal);
}

namespace {
// One function fits both hooks. It touches no output and reports failure with a nonzero result.
unsigned compress_fails(png_bytes_t*, const uint8_t*, size_t, const zlib_compress_settings_t*) { return 1; }
}  // namespace

TEST(ZlibStream, ReplacementCompressorFailure) {
  zlib_compress_settings_t s;
  zlib_compress_settings_init(&s);
  s.custom_compress = compress_fails;
  uint8_t* out = nullptr;
  size_t n = 0;
  const uint8_t in[1] = {0};
  // The hook's own code 1 is not passed on; the caller sees 111, whether the whole zlib step or
  // just deflate was replaced.
  EXPECT_EQ(zlib_stream_encode(&out, &n, in, 1, &s), 111u);
  png_free(out);
  s.custom_compress = nullptr;
  s.custom_deflate = compress_fails;
  EXPECT_EQ(zlib_stream_encode(&out, &n, in, 1, &s), 111u);
  png_free(out);
}
