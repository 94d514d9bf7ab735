#include <gtest/gtest.h>

#include <algorithm>

#include "image/png/png_crc.h"
#include "image/png/png_decode.h"
#include "image/png/png_scanline.h"
#include "image/tests/png_test_util.h"

using namespace codec_test;

namespace {

// A 2 x 2 RGB 8 image.
bytes_t small_rgb() {
  return png_builder_t()
      .ihdr(2, 2, 8, 2)
      .idat({0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12})
      .iend()
      .file;
}

// Replaces the IHDR fields at their byte offsets and fixes its CRC.
bytes_t with_ihdr_byte(bytes_t f, size_t offset, uint8_t v) {
  f[offset] = v;
  uint32_t crc = png_crc32(f.data() + 12, 17);
  png_write_u32(f.data() + 29, crc);
  return f;
}

}  // namespace

TEST(PngCrc, KnownValues) {
  EXPECT_EQ(png_crc32(reinterpret_cast<const uint8_t*>("IEND"), 4), 0xAE426082u);
  EXPECT_EQ(png_crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(png_crc32(nullptr, 0), 0u);
  // Every length around the eight-byte steps, against a bit-at-a-time CRC.
  const bytes_t data = random_bytes(40, 3);
  for (size_t n = 0; n <= data.size(); n++) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
      c ^= data[i];
      for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    EXPECT_EQ(png_crc32(data.data(), n), ~c) << n;
  }
}

// Every form this processor runs gives the table form's CRC, over every
// length up to 4096 (the folding forms start at 16 bytes: below 64 the odd
// bytes go in an overlapping last block, above it up to 15 are left
// to the tables) and from odd addresses.
TEST(PngCrc, FormsAgreeWithTheTables) {
  ASSERT_GE(png_crc32_form_count(), 1u);
  const unsigned table = png_crc32_form_count() - 1;
  ASSERT_STREQ(png_crc32_form_name(table), "table");
  EXPECT_EQ(png_crc32_form_name(png_crc32_form_count()), nullptr);
  const bytes_t data = random_bytes(4096 + 7, 11);
  for (unsigned form = 0; form < png_crc32_form_count(); form++) {
    for (size_t offset : {0, 1, 3, 7}) {
      for (size_t n = 0; n <= 4096; n++) {
        const uint8_t* p = data.data() + offset;
        ASSERT_EQ(png_crc32_form(form, p, n), png_crc32_form(table, p, n))
            << png_crc32_form_name(form) << " length " << n << " at offset " << offset;
      }
    }
  }
  // All ones and all zeros over several folding blocks.
  const bytes_t ones(1000, 0xFF), zeros(1000, 0);
  for (unsigned form = 0; form < png_crc32_form_count(); form++) {
    EXPECT_EQ(png_crc32_form(form, ones.data(), ones.size()), png_crc32_form(table, ones.data(), ones.size()));
    EXPECT_EQ(png_crc32_form(form, zeros.data(), zeros.size()), png_crc32_form(table, zeros.data(), zeros.size()));
  }
  EXPECT_EQ(png_crc32(ones.data(), ones.size()), png_crc32_form(0, ones.data(), ones.size()));
}

TEST(PngDecode, HeaderErrors) {
  const bytes_t good = small_rgb();
  struct case_t {
    const char* what;
    bytes_t file;
    unsigned error;
  };
  bytes_t wrong_sig = good;
  wrong_sig[1] = 'Q';
  bytes_t not_ihdr = good;
  not_ihdr[12] = 'X';
  bytes_t long_ihdr = good;
  long_ihdr[11] = 14;
  bytes_t bad_crc = good;
  bad_crc[30] ^= 1;
  const case_t cases[] = {
      {"32 bytes", bytes_t(good.begin(), good.begin() + 32), 27},
      {"signature and IHDR only", bytes_t(good.begin(), good.begin() + 33), 30},
      {"signature", wrong_sig, 28},
      {"IHDR length", long_ihdr, 94},
      {"first chunk type", not_ihdr, 29},
      {"width 0", with_ihdr_byte(good, 19, 0), 93},
      {"colour type 1", with_ihdr_byte(good, 25, 1), 31},
      {"colour type 7", with_ihdr_byte(good, 25, 7), 31},
      {"RGB depth 4", with_ihdr_byte(good, 24, 4), 37},
      {"palette depth 16", with_ihdr_byte(with_ihdr_byte(good, 25, 3), 24, 16), 37},
      {"compression method", with_ihdr_byte(good, 26, 1), 32},
      {"filter method", with_ihdr_byte(good, 27, 1), 33},
      {"interlace method", with_ihdr_byte(good, 28, 2), 34},
      {"IHDR CRC", bad_crc, 57},
  };
  for (const case_t& c : cases) EXPECT_EQ(decode_png(c.file).error, c.error) << c.what;

  png_state_t s;
  png_state_init(&s);
  EXPECT_EQ(s.error, 1u);
  uint32_t w, h;
  EXPECT_EQ(png_inspect(&w, &h, &s, nullptr, 0), 48u);
  EXPECT_EQ(s.error, 48u);
  EXPECT_EQ(png_inspect(&w, &h, &s, good.data(), good.size()), 0u);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(s.info.color.color_type, 2u);
  // Decoding hands out the size that inspection read, also when a check fails.
  uint8_t* px = nullptr;
  EXPECT_EQ(png_decode(&px, &w, &h, &s, bad_crc.data(), bad_crc.size()), 57u);
  EXPECT_EQ(px, nullptr);
  EXPECT_EQ(w, 2u);
  EXPECT_EQ(h, 2u);
  png_state_cleanup(&s);
}

TEST(PngDecode, ChunkHandling) {
  const bytes_t lines = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
  auto with_chunk = [&](const char* type, bool good_crc) {
    return png_builder_t().ihdr(2, 2, 8, 2).raw_chunk(type, {1, 2, 3}, good_crc).idat(lines).iend().file;
  };
  EXPECT_EQ(decode_png(with_chunk("abcd", true)).error, 122u);
  EXPECT_EQ(decode_png(with_chunk("ABCD", true)).error, 69u);
  EXPECT_EQ(decode_png(with_chunk("ABCD", true), PNG_COLOR_RGBA, 8,
                       [](png_state_t* s) { s->decoder.allow_unknown_critical = 1; })
                .error,
            0u);
  EXPECT_EQ(decode_png(with_chunk("ab1d", true)).error, 121u);
  EXPECT_EQ(decode_png(with_chunk("abCd", false)).error, 0u);  // ancillary: skipped unchecked

  // Split IDAT data joins; a wrong IDAT CRC fails unless CRCs are skipped.
  zlib_compress_settings_t zs;
  zlib_compress_settings_init(&zs);
  uint8_t* z = nullptr;
  size_t zn = 0;
  zlib_stream_encode(&z, &zn, lines.data(), lines.size(), &zs);
  bytes_t zb(z, z + zn);
  png_free(z);
  png_builder_t split;
  split.ihdr(2, 2, 8, 2)
      .chunk("IDAT", bytes_t(zb.begin(), zb.begin() + 5))
      .chunk("IDAT", bytes_t(zb.begin() + 5, zb.end()))
      .iend();
  decoded_t d = decode_png(split.file, PNG_COLOR_RGB, 8);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  bytes_t bad = split.file;
  bad[33 + 8 + 5 + 1] ^= 1;  // CRC of the first IDAT
  EXPECT_EQ(decode_png(bad).error, 57u);
  EXPECT_EQ(decode_png(bad, PNG_COLOR_RGBA, 8, [](png_state_t* s) { s->decoder.skip_crc = 1; }).error, 0u);

  // Without IEND the walk runs out of data, unless a missing end is allowed.
  bytes_t no_end = png_builder_t().ihdr(2, 2, 8, 2).idat(lines).file;
  EXPECT_EQ(decode_png(no_end).error, 30u);
  EXPECT_EQ(decode_png(no_end, PNG_COLOR_RGBA, 8, [](png_state_t* s) { s->decoder.allow_missing_end = 1; }).error, 0u);
  bytes_t truncated = no_end;
  truncated.resize(truncated.size() - 3);
  EXPECT_EQ(decode_png(truncated).error, 64u);
  bytes_t huge = png_builder_t().ihdr(2, 2, 8, 2).file;
  huge.insert(huge.end(), {0x80, 0, 0, 0, 'I', 'D', 'A', 'T', 0, 0, 0, 0});
  EXPECT_EQ(decode_png(huge).error, 63u);
}

TEST(PngDecode, DataErrors) {
  struct case_t {
    const char* what;
    bytes_t file;
    unsigned error;
  };
  const bytes_t lines = {0, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12};
  const case_t cases[] = {
      {"filter type 5", png_builder_t().ihdr(2, 2, 8, 2).idat({5, 1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}).iend().file,
       36},
      {"too little data", png_builder_t().ihdr(2, 2, 8, 2).idat({0, 1, 2, 3, 4, 5, 6}).iend().file, 91},
      {"too much data", png_builder_t().ihdr(2, 1, 8, 2).idat(lines).iend().file, 91},
      {"broken zlib stream", png_builder_t().ihdr(2, 2, 8, 2).chunk("IDAT", {0x78, 0x9D}).iend().file, 24},
      {"palette image without PLTE", png_builder_t().ihdr(1, 1, 8, 3).idat({0, 0}).iend().file, 106},
      {"empty PLTE", png_builder_t().ihdr(1, 1, 8, 3).chunk("PLTE", {}).idat({0, 0}).iend().file, 38},
      {"257-entry PLTE", png_builder_t().ihdr(1, 1, 8, 3).chunk("PLTE", bytes_t(771, 0)).idat({0, 0}).iend().file, 38},
      {"tRNS longer than PLTE",
       png_builder_t().ihdr(1, 1, 8, 3).chunk("PLTE", bytes_t(6, 0)).chunk("tRNS", {1, 2, 3}).idat({0, 0}).iend().file,
       39},
      {"grey tRNS of 3 bytes", png_builder_t().ihdr(1, 1, 8, 0).chunk("tRNS", {0, 0, 0}).idat({0, 0}).iend().file, 30},
      {"RGB tRNS of 2 bytes", png_builder_t().ihdr(1, 1, 8, 2).chunk("tRNS", {0, 0}).idat({0, 0, 0, 0}).iend().file, 41},
      {"tRNS with alpha channel",
       png_builder_t().ihdr(1, 1, 8, 6).chunk("tRNS", {0, 0}).idat({0, 0, 0, 0, 0}).iend().file, 42},
  };
  for (const case_t& c : cases) EXPECT_EQ(decode_png(c.file).error, c.error) << c.what;
  // Grey 16 is not a layout the decoder converts into.
  EXPECT_EQ(decode_png(png_builder_t().ihdr(2, 2, 8, 2).idat(lines).iend().file, PNG_COLOR_GREY, 16).error, 56u);
}

TEST(PngDecode, PaletteIndexPastTheEndIsOpaqueBlack) {
  bytes_t plte;
  for (int i = 0; i < 16; i++) plte.insert(plte.end(), {uint8_t(i * 16), uint8_t(255 - i), 7});
  bytes_t file = png_builder_t()
                     .ihdr(3, 1, 8, 3)
                     .chunk("PLTE", plte)
                     .chunk("tRNS", {10})
                     .idat({0, 0, 5, 200})
                     .iend()
                     .file;
  decoded_t d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{0, 255, 7, 10, 80, 250, 7, 255, 0, 0, 0, 255}));
}

TEST(PngDecode, SampleScaling) {
  // 16-bit RGBA to RGBA 8 takes the high bytes.
  bytes_t file = png_builder_t().ihdr(1, 1, 16, 6).idat({0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}).iend().file;
  decoded_t d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{0x12, 0x56, 0x9A, 0xDE}));
  // Grey 2-bit levels 3, 1, 0, 2 become 255, 85, 0, 170.
  file = png_builder_t().ihdr(4, 1, 2, 0).idat({0, 0xD2}).iend().file;
  d = decode_png(file, PNG_COLOR_RGB, 8);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{255, 255, 255, 85, 85, 85, 0, 0, 0, 170, 170, 170}));
  // A grey key gives alpha 0 to the pixels equal to it (compared at the file's depth).
  file = png_builder_t().ihdr(3, 1, 4, 0).chunk("tRNS", {0, 9}).idat({0, 0x9F, 0x90}).iend().file;
  d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{153, 153, 153, 0, 255, 255, 255, 255, 153, 153, 153, 0}));
  // Grey 8 with a key: only the equal sample is clear, on either side of it
  // opaque; RGB output has no alpha to take it; a key past 255 (whose low
  // byte equals a sample) matches nothing.
  file = png_builder_t().ihdr(3, 1, 8, 0).chunk("tRNS", {0, 0x80}).idat({0, 0x7F, 0x80, 0x81}).iend().file;
  d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{0x7F, 0x7F, 0x7F, 255, 0x80, 0x80, 0x80, 0, 0x81, 0x81, 0x81, 255}));
  d = decode_png(file, PNG_COLOR_RGB, 8);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{0x7F, 0x7F, 0x7F, 0x80, 0x80, 0x80, 0x81, 0x81, 0x81}));
  file = png_builder_t().ihdr(1, 1, 8, 0).chunk("tRNS", {1, 0x80}).idat({0, 0x80}).iend().file;
  d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{0x80, 0x80, 0x80, 255}));
  // An RGB key.
  file = png_builder_t().ihdr(2, 1, 8, 2).chunk("tRNS", {0, 1, 0, 2, 0, 3}).idat({0, 1, 2, 3, 1, 2, 4}).iend().file;
  d = decode_png(file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{1, 2, 3, 0, 1, 2, 4, 255}));
}

TEST(PngDecode, FileLayoutAndFilters) {
  // Grey 1-bit, 3 x 3: rows packed without padding in the file layout.
  bytes_t file = png_builder_t().ihdr(3, 3, 1, 0).idat({0, 0xA0, 0, 0x40, 0, 0xE0}).iend().file;
  decoded_t d = decode_png(file, 0, 0);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.file_mode.color_type, 0u);
  EXPECT_EQ(d.file_mode.bit_depth, 1u);
  EXPECT_EQ(d.pixels, (bytes_t{0xAB, 0x80}));  // 101 010 111, then zero bits

  // Every filter type on the rows of `plain`, filtered by the encoder's
  // filter and decoded back.
  auto check_filters = [](const bytes_t& plain, uint32_t w, uint32_t h, unsigned color_type, unsigned raw,
                          size_t bytewidth) {
    const size_t line = plain.size() / h;
    for (unsigned type = 0; type <= 4; type++) {
      bytes_t lines;
      for (uint32_t y = 0; y < h; y++) {
        lines.push_back((uint8_t)type);
        bytes_t out(line);
        png_filter_line(out.data(), plain.data() + y * line, y ? plain.data() + (y - 1) * line : nullptr, bytewidth,
                        type, line);
        lines.insert(lines.end(), out.begin(), out.end());
      }
      decoded_t r = decode_png(png_builder_t().ihdr(w, h, 8, color_type).idat(lines).iend().file, raw, 8);
      ASSERT_EQ(r.error, 0u);
      EXPECT_EQ(r.pixels, plain) << "filter " << type << ", " << bytewidth << " bytes a pixel";
    }
  };
  // A 2-pixel RGB image of three rows.
  check_filters({10, 20, 30, 40, 50, 60, 15, 25, 35, 45, 55, 65, 200, 100, 50, 25, 12, 6}, 2, 3, 2, PNG_COLOR_RGB, 3);
  // RGBA, 6 x 5, with values at both ends of the byte range and many equal
  // neighbours, so that Paeth's ties and wrap-arounds occur in each channel.
  bytes_t rgba(6 * 5 * 4);
  uint32_t seed = 5;
  for (auto& v : rgba) {
    seed = seed * 1103515245u + 12345u;
    static const uint8_t picks[8] = {0, 255, 1, 254, 128, 127, 64, 0};
    v = (seed >> 28) < 8 ? picks[(seed >> 25) & 7] : (uint8_t)(seed >> 17);
  }
  // Upper left 100, above 99, left 102: above and upper left are equally
  // near, and above wins; upper left 100, above 98, left 101: left wins.
  auto set = [&](int x, int y, uint8_t v) { std::fill_n(rgba.begin() + (y * 6 + x) * 4, 4, v); };
  set(0, 0, 100), set(1, 0, 99), set(0, 1, 102);
  set(2, 2, 100), set(3, 2, 98), set(2, 3, 101);
  check_filters(rgba, 6, 5, 6, PNG_COLOR_RGBA, 4);
  // Paeth ties go to the left, then to the line above (a, b, c = left, above, upper left).
  EXPECT_EQ(png_paeth(6, 12, 10), 6);   // left and upper left equally near
  EXPECT_EQ(png_paeth(12, 6, 10), 6);   // above and upper left equally near
  EXPECT_EQ(png_paeth(3, 5, 4), 4);     // upper left nearest
}

namespace {

// A replacement decoder that notes the limit it was given and inflates as usual.
uint64_t limit_seen = 0;
unsigned noting_decompress(png_bytes_t* out, const uint8_t* in, size_t size, const zlib_decompress_settings_t* s) {
  limit_seen = s->output_limit;
  zlib_decompress_settings_t plain = *s;
  plain.custom_decompress = nullptr;
  return zlib_stream_decode(out, in, size, &plain);
}

}  // namespace

TEST(PngDecode, InflationIsBoundedByTheHeaderSize) {
  // 1 x 1 grey 8: two bytes of filtered data. 4 MiB of zeros behind it stop
  // at the bound and give the wrong-size error.
  const bytes_t file = png_builder_t().ihdr(1, 1, 8, 0).idat(bytes_t(4u << 20, 0)).iend().file;
  EXPECT_EQ(decode_png(file).error, 91u);
  // The bound is what the decoder passes down, unless the caller's is smaller.
  struct row_t {
    uint64_t caller_limit, passed, error;
  };
  const row_t rows[] = {{0, 2, 91}, {1000, 2, 91}, {3, 2, 91}, {2, 2, 109}, {1, 1, 109}};
  for (const row_t& r : rows) {
    static uint64_t caller_limit;
    caller_limit = r.caller_limit;
    limit_seen = 0;
    decoded_t d = decode_png(file, PNG_COLOR_RGBA, 8, [](png_state_t* s) {
      s->decoder.zlib.output_limit = caller_limit;
      s->decoder.zlib.custom_decompress = noting_decompress;
    });
    EXPECT_EQ(limit_seen, r.passed) << r.caller_limit;
    EXPECT_EQ(d.error, r.error) << r.caller_limit;
  }
  // Exactly the expected size decodes.
  decoded_t d = decode_png(png_builder_t().ihdr(1, 1, 8, 0).idat({0, 77}).iend().file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, (bytes_t{77, 77, 77, 255}));
}
