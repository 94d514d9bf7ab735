/*
 * Encodes small pixel buffers and checks the resulting header bytes, chunks and line filters,
 * often decoding the file again to compare pixels. Most buffers go through encode_png, which turns
 * the encoder's output into a vector; chunks_of splits that vector into chunks, and filter_types
 * builds on chunks_of to inflate the joined IDAT data. Settings travel in a png_state_t that a
 * test initialises, changes before a call and cleans up afterwards. Failure cases compare numeric
 * error codes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/deflate/zlib_stream.h"
#include "image/png/png_chunk.h"
#include "image/png/png_encode.h"
#include "image/png/png_scanline.h"
#include "image/tests/png_test_util.h"

using namespace codec_test;

namespace {

struct encoded_png_t {
  unsigned error;
  bytes_t file;
};

// The output is copied before png_free releases it, so callers have nothing to free. The state
// remains the caller's to clean up, which lets one state serve several encodes.
encoded_png_t encode_png(const bytes_t& pixels, uint32_t w, uint32_t h, png_state_t* s) {
  uint8_t* out = nullptr;
  size_t n = 0;
  unsigned error = png_encode(&out, &n, pixels.data(), w, h, s);
  encoded_png_t r{error, bytes_t(out, out + n)};
  png_free(out);
  return r;
}

// The chunks of a file as (type, data).
std::vector<std::pair<std::string, bytes_t>> chunks_of(const bytes_t& file) {
  std::vector<std::pair<std::string, bytes_t>> out;
  const uint8_t* end = file.data() + file.size();
  // The first chunk follows the 8-byte signature, and a null from png_chunk_next ends the walk.
  for (const uint8_t* c = file.data() + 8; c; c = png_chunk_next(c, end)) {
    char type[5];
    png_chunk_type(type, c);
    out.emplace_back(type, bytes_t(png_chunk_data(c), png_chunk_data(c) + png_chunk_length(c)));
  }
  return out;
}

// Filter type bytes of a non-interlaced file's lines.
bytes_t filter_types(const bytes_t& file, uint32_t h, size_t line_bytes) {
  // IDAT bodies are pieces of one zlib stream, so they are joined in file order before inflating.
  bytes_t z;
  for (auto& [type, data] : chunks_of(file)) {
    if (type == "IDAT") z.insert(z.end(), data.begin(), data.end());
  }
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  png_bytes_t lines;
  png_bytes_init(&lines);
  EXPECT_EQ(zlib_stream_decode(&lines, z.data(), z.size(), &s), 0u);
  bytes_t types;
  for (uint32_t y = 0; y < h && (y + 1) * (line_bytes + 1) <= lines.size; y++) types.push_back(lines.data[y * (line_bytes + 1)]);
  png_bytes_free(&lines);
  return types;
}

// Words are 0xAARRGGBB, the result is R, G, B, A bytes: 0x00ABCDEF becomes AB CD EF 00.
bytes_t rgba_of(std::initializer_list<uint32_t> argb) {
  bytes_t v(argb.size() * 4);
  size_t at = 0;
  for (uint32_t p : argb) {
    v[at++] = uint8_t(p >> 16);
    v[at++] = uint8_t(p >> 8);
    v[at++] = uint8_t(p);
    v[at++] = uint8_t(p >> 24);
  }
  return v;
}

// A 168-pixel paper picture, depth 1, ink 0 on paper 1.
bytes_t paper_bits(uint32_t rows, bool with_ink) {
  // 168 pixels at one bit fill exactly 21 bytes, so rows need no padding bits.
  bytes_t bits(21 * rows, 0xFF);
  if (with_ink) {
    // One byte per row holds four ink and four paper pixels, moving a byte to the right with each
    // row and starting again at the left after 21 rows.
    for (uint32_t y = 0; y < rows; y++) bits[y * 21 + y % 21] = 0x0F;
  }
  return bits;
}

}  // namespace

TEST(PngEncode, AutomaticLayoutChoices) {
  png_state_t s;
  png_state_init(&s);
  // Red, green, blue and one transparent pixel: too few pixels for a palette of
  // four or for a key, so an alpha channel.
  encoded_png_t e = encode_png(rgba_of({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000}), 2, 2, &s);
  ASSERT_EQ(e.error, 0u);
  // IHDR has fixed offsets: 8 signature bytes, 8 for length and type, and 4 each for width and
  // height put the depth at 24 and the colour type at 25.
  EXPECT_EQ(e.file[25], PNG_COLOR_RGBA);
  EXPECT_EQ(e.file[24], 8);
  for (auto& c : chunks_of(e.file)) EXPECT_NE(c.first, "tRNS");

  // More than 256 colours and one transparent colour on more than 16 pixels: RGB with a key.
  bytes_t many(20 * 20 * 4);
  // Pixels 7 and 300 are the transparent ones. The multiplier is odd, so the other 398 products
  // differ in their low 24 bits, and none of them is ABCDEF, which would rule out a key. From i =
  // 255 the product runs into the alpha byte, where the OR hides it.
  for (uint32_t i = 0; i < 400; i++) {
    uint32_t v = i == 7 || i == 300 ? 0x00ABCDEF : 0xFF000000 | (i * 0x010203);
    std::memcpy(&many[i * 4], rgba_of({v}).data(), 4);
  }
  e = encode_png(many, 20, 20, &s);
  ASSERT_EQ(e.error, 0u);
  EXPECT_EQ(e.file[25], PNG_COLOR_RGB);
  bool key_written = false;
  for (auto& [type, data] : chunks_of(e.file)) {
    // An RGB key is three 16-bit big-endian values, so the 8-bit AB is stored as 00 AB.
    if (type == "tRNS") key_written = data == bytes_t{0, 0xAB, 0, 0xCD, 0, 0xEF};
  }
  EXPECT_TRUE(key_written);
  decoded_t d = decode_png(e.file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, many);

  // Grey levels that are multiples of 17 need four bits.
  bytes_t grey(64 * 4);
  // A 4-bit sample v stands for level v * 17, so level 51 is sample 3; two bits would reach only
  // 0, 85, 170 and 255.
  for (int i = 0; i < 64; i++) std::memcpy(&grey[i * 4], rgba_of({0xFF000000u | ((i % 16) * 17u) * 0x010101u}).data(), 4);
  e = encode_png(grey, 8, 8, &s);
  ASSERT_EQ(e.error, 0u);
  EXPECT_EQ(e.file[25], PNG_COLOR_GREY);
  EXPECT_EQ(e.file[24], 4);
  png_state_cleanup(&s);
}

TEST(PngEncode, PaperExports) {
  const uint32_t rows = 16;
  // Grey depth 1 as given: filter 0 on every line.
  uint8_t* out = nullptr;
  size_t n = 0;
  bytes_t bits = paper_bits(rows, true);
  ASSERT_EQ(png_encode_memory(&out, &n, bits.data(), 168, rows, PNG_COLOR_GREY, 1), 0u);
  bytes_t file(out, out + n);
  png_free(out);
  EXPECT_EQ(file[25], PNG_COLOR_GREY);
  EXPECT_EQ(file[24], 1);
  EXPECT_EQ(filter_types(file, rows, 21), bytes_t(rows, 0));
  decoded_t d = decode_png(file, 0, 0);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, bits);

  // The two-entry palette: ink and paper as given, no tRNS.
  auto palette_export = [&](bool with_ink) {
    png_state_t s;
    png_state_init(&s);
    // Only the raw side is set to a palette. The file's layout is left to the automatic choice, so
    // inked and blank paper can get different colour types.
    s.raw = png_color_mode_make(PNG_COLOR_PALETTE, 1);
    // Entry order gives the bits their meaning: 0 is ink, 1 is white paper.
    png_palette_add(&s.raw, 0, 0, 128, 255);
    png_palette_add(&s.raw, 255, 255, 255, 255);
    bytes_t pixels = paper_bits(rows, with_ink);
    encoded_png_t e = encode_png(pixels, 168, rows, &s);
    png_state_cleanup(&s);
    return e;
  };
  encoded_png_t e = palette_export(true);
  ASSERT_EQ(e.error, 0u);
  EXPECT_EQ(e.file[25], PNG_COLOR_PALETTE);
  EXPECT_EQ(e.file[24], 1);
  bool palette_in_order = false;
  for (auto& [type, data] : chunks_of(e.file)) {
    EXPECT_NE(type, "tRNS");
    if (type == "PLTE") palette_in_order = data == bytes_t{0, 0, 128, 255, 255, 255};
  }
  EXPECT_TRUE(palette_in_order);
  EXPECT_EQ(filter_types(e.file, rows, 21), bytes_t(rows, 0));
  // Blank paper: one colour, written as grey depth 1.
  e = palette_export(false);
  ASSERT_EQ(e.error, 0u);
  EXPECT_EQ(e.file[25], PNG_COLOR_GREY);
  EXPECT_EQ(e.file[24], 1);
  d = decode_png(e.file);
  ASSERT_EQ(d.error, 0u);
  EXPECT_EQ(d.pixels, bytes_t(168 * rows * 4, 255));
}

TEST(PngEncode, RoundTripsEveryLayout) {
  struct layout_t {
    uint32_t type, depth;
  };
  const layout_t layouts[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                              {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const layout_t& l : layouts) {
    for (uint32_t interlace = 0; interlace <= 1; interlace++) {
      const uint32_t w = 13, h = 7;
      png_color_mode_t mode = png_color_mode_make(l.type, l.depth);
      bytes_t pixels = random_bytes(png_raw_size(w, h, &mode), l.type * 100 + l.depth + interlace);
      size_t bits = (size_t)w * h * png_bits_per_pixel(&mode);
      // Raw rows are packed without padding, so only the last byte can have spare bits. At depth
      // 1, 13 x 7 = 91 bits leave 3 there, and 0xFF00 >> 3 cut to a byte is the mask 0xE0. Random
      // spare bits are not pixel data and would upset the comparison.
      if (bits % 8) pixels.back() &= (uint8_t)(0xFF00 >> (bits % 8));
      png_state_t s;
      png_state_init(&s);
      // With the automatic choice off, s.info.color decides the file's layout, so the listed one
      // is really tested.
      s.encoder.auto_color = 0;
      s.info.interlace_method = interlace;
      for (png_color_mode_t* m : {&s.raw, &s.info.color}) {
        m->color_type = l.type;
        m->bit_depth = l.depth;
        // A random 8-bit index can reach 255, so the palette gets 256 entries. For other colour
        // types the loop condition fails at once.
        for (unsigned i = 0; l.type == 3 && i < 256; i++) png_palette_add(m, (uint8_t)i, 0, (uint8_t)~i, 255);
      }
      encoded_png_t e = encode_png(pixels, w, h, &s);
      // Cleaned up before the assertions, which leave the function on failure.
      png_state_cleanup(&s);
      ASSERT_EQ(e.error, 0u) << l.type << "/" << l.depth;
      decoded_t d = decode_png(e.file, 0, 0);
      ASSERT_EQ(d.error, 0u) << l.type << "/" << l.depth;
      EXPECT_EQ(d.pixels, pixels) << l.type << "/" << l.depth << " interlace " << interlace;
    }
  }
}

TEST(PngEncode, FilterChoices) {
  const uint32_t w = 16, h = 6;
  bytes_t rgb = random_bytes(w * h * 3, 77);
  png_state_t s;
  png_state_init(&s);
  s.raw = png_color_mode_make(PNG_COLOR_RGB, 8);
  // Keeping the file at RGB 8 fixes a line at 48 bytes, the w * 3 that filter_types is given.
  s.encoder.auto_color = 0;
  s.info.color = png_color_mode_make(PNG_COLOR_RGB, 8);
  // Choice 8 takes one filter type per line from this array, so it needs h entries and must
  // outlive the encode.
  const uint8_t fixed[h] = {4, 3, 2, 1, 0, 4};
  s.encoder.filter_choice = 8;
  s.encoder.fixed_filters = fixed;
  encoded_png_t e = encode_png(rgb, w, h, &s);
  ASSERT_EQ(e.error, 0u);
  EXPECT_EQ(filter_types(e.file, h, w * 3), bytes_t(fixed, fixed + h));
  for (uint32_t choice = 0; choice <= 7; choice++) {
    s.encoder.filter_choice = choice;
    e = encode_png(rgb, w, h, &s);
    ASSERT_EQ(e.error, 0u) << choice;
    // Choices 0 to 4 put the filter type of the same number on every line; 5 to 7 are checked by
    // the round trip alone.
    if (choice <= 4) {
      EXPECT_EQ(filter_types(e.file, h, w * 3), bytes_t(h, (uint8_t)choice));
    }
    decoded_t d = decode_png(e.file, PNG_COLOR_RGB, 8);
    EXPECT_EQ(d.pixels, rgb) << choice;
  }
  s.encoder.filter_choice = 9;
  EXPECT_EQ(encode_png(rgb, w, h, &s).error, 88u);
  s.encoder.filter_choice = 8;
  s.encoder.fixed_filters = nullptr;
  EXPECT_EQ(encode_png(rgb, w, h, &s).error, 88u);
  const uint8_t bad[h] = {0, 0, 5, 0, 0, 0};
  s.encoder.fixed_filters = bad;
  EXPECT_EQ(encode_png(rgb, w, h, &s).error, 88u);
  png_state_cleanup(&s);
}

TEST(PngEncode, Errors) {
  // Sixteen bytes hold a 2 x 2 picture in RGBA 8, the largest layout tried here.
  const bytes_t px(16, 0);
  uint8_t* out = nullptr;
  size_t n = 0;
  EXPECT_EQ(png_encode_memory(&out, &n, px.data(), 2, 2, PNG_COLOR_PALETTE, 8), 68u);
  png_free(out);
  EXPECT_EQ(png_encode_memory(&out, &n, px.data(), 2, 2, 5, 8), 31u);
  png_free(out);
  EXPECT_EQ(png_encode_memory(&out, &n, px.data(), 2, 2, PNG_COLOR_RGB, 4), 37u);
  png_free(out);
  EXPECT_EQ(png_encode_memory(&out, &n, px.data(), 0, 2, PNG_COLOR_GREY, 8), 93u);
  png_free(out);

  png_state_t s;
  png_state_init(&s);
  // From here one setting is spoiled at a time and restored before the next, so each code has a
  // single cause. Deflate defines block types 0 to 2.
  s.encoder.zlib.block_type = 3;
  EXPECT_EQ(encode_png(px, 2, 2, &s).error, 61u);
  s.encoder.zlib.block_type = 2;
  s.info.interlace_method = 2;
  EXPECT_EQ(encode_png(px, 2, 2, &s).error, 71u);
  s.info.interlace_method = 0;
  s.encoder.write_palette_for_truecolor = 1;
  EXPECT_EQ(encode_png(px, 2, 2, &s).error, 68u);
  s.encoder.write_palette_for_truecolor = 0;
  // A palette file without the raw pixels' colour.
  s.encoder.auto_color = 0;
  s.info.color = png_color_mode_make(PNG_COLOR_PALETTE, 8);
  // The pixels are transparent black and the only entry is opaque 1, 2, 3, so no index fits them.
  png_palette_add(&s.info.color, 1, 2, 3, 255);
  EXPECT_EQ(encode_png(px, 2, 2, &s).error, 82u);
  png_state_cleanup(&s);

  png_color_mode_t m = png_color_mode_make(PNG_COLOR_PALETTE, 8);
  // Repeated colours are accepted; the limit is the count of 256, and the next add fails.
  for (int i = 0; i < 256; i++) ASSERT_EQ(png_palette_add(&m, 0, 0, 0, 0), 0u);
  EXPECT_EQ(png_palette_add(&m, 0, 0, 0, 0), 108u);
  png_color_mode_cleanup(&m);
}

TEST(PngEncode, LongDataSpansConsecutiveIdatChunks) {
  png_bytes_t out;
  png_bytes_init(&out);
  const bytes_t data = random_bytes(10, 9);
  // Ten bytes in pieces of at most 4 give bodies of 4, 4 and 2.
  ASSERT_EQ(png_write_idat_chunks(&out, data.data(), data.size(), 4), 0u);
  // chunks_of skips 8 bytes, so a signature goes in front; the walk needs neither IHDR nor IEND.
  bytes_t file = {137, 80, 78, 71, 13, 10, 26, 10};
  file.insert(file.end(), out.data, out.data + out.size);
  png_bytes_free(&out);
  auto chunks = chunks_of(file);
  ASSERT_EQ(chunks.size(), 3u);
  bytes_t joined;
  for (auto& [type, body] : chunks) {
    EXPECT_EQ(type, "IDAT");
    EXPECT_LE(body.size(), 4u);
    joined.insert(joined.end(), body.begin(), body.end());
  }
  EXPECT_EQ(joined, data);
}
