/*
 * Tests the zlib encoder by its error codes, its stream framing and round trips through the
 * decoder, and the Huffman length builder on its own. Streams come from encode, which takes the
 * library's output into a vector and frees the original; round_trip decodes that again with
 * default settings. Encoder tests start from defaults() and overwrite the fields under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "image/deflate/huffman_lengths.h"
#include "image/deflate/zlib_stream.h"
#include "image/tests/codec_test_util.h"

using namespace codec_test;

namespace {

struct encoded_t {
  unsigned error;
  bytes_t z;
};

encoded_t encode(const bytes_t& in, const zlib_compress_settings_t& s) {
  uint8_t* out = nullptr;
  size_t n = 0;
  unsigned error = zlib_stream_encode(&out, &n, in.data(), in.size(), &s);
  encoded_t r{error, bytes_t(out, out + n)};
  png_free(out);
  return r;
}

zlib_compress_settings_t defaults() {
  zlib_compress_settings_t s;
  zlib_compress_settings_init(&s);
  return s;
}

// `error` is the encoder's code if that fails, and then nothing is decoded; otherwise it is the
// decoder's. An empty result alone does not tell a failure, since empty input gives it too.
bytes_t round_trip(const bytes_t& in, const zlib_compress_settings_t& s, unsigned* error) {
  encoded_t e = encode(in, s);
  *error = e.error;
  if (e.error) return {};
  zlib_decompress_settings_t d;
  zlib_decompress_settings_init(&d);
  png_bytes_t out;
  png_bytes_init(&out);
  *error = zlib_stream_decode(&out, e.z.data(), e.z.size(), &d);
  bytes_t v = to_vector(out);
  png_bytes_free(&out);
  return v;
}

}  // namespace

TEST(Deflate, SettingErrors) {
  const bytes_t in = text_bytes(1000, 1);
  zlib_compress_settings_t s = defaults();
  // 3000 is within range but no power of two. 65536 is a power of two but exceeds DEFLATE's 32768,
  // and gets the same error as 0.
  s.window_size = 3000;
  EXPECT_EQ(encode(in, s).error, 90u);
  s.window_size = 65536;
  EXPECT_EQ(encode(in, s).error, 60u);
  s.window_size = 0;
  EXPECT_EQ(encode(in, s).error, 60u);
  // Back to a valid window, whose error could otherwise hide that of the block type.
  s = defaults();
  s.block_type = 3;
  EXPECT_EQ(encode(in, s).error, 61u);
}

TEST(Deflate, StreamFraming) {
  const bytes_t in = text_bytes(5000, 2);
  for (uint32_t type = 0; type <= 2; type++) {
    zlib_compress_settings_t s = defaults();
    s.block_type = type;
    encoded_t e = encode(in, s);
    ASSERT_EQ(e.error, 0u);
    // Two header bytes and four of checksum; the indexing from the end below relies on them.
    ASSERT_GE(e.z.size(), 6u);
    EXPECT_EQ(e.z[0], 0x78);
    EXPECT_EQ(e.z[1], 0x01);
    // Adler-32 of the plain input, stored most significant byte first.
    uint32_t a = adler32_compute(in.data(), in.size());
    size_t n = e.z.size();
    EXPECT_EQ(e.z[n - 4], uint8_t(a >> 24));
    EXPECT_EQ(e.z[n - 3], uint8_t(a >> 16));
    EXPECT_EQ(e.z[n - 2], uint8_t(a >> 8));
    EXPECT_EQ(e.z[n - 1], uint8_t(a));
  }
}

TEST(Deflate, RoundTripsOverSettingsAndData) {
  struct data_case_t {
    const char* name;
    bytes_t data;
  };
  // 65536 bytes are one more than a stored block can hold, so type 0 needs a second block.
  const data_case_t data[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"stored block boundary", random_bytes(65536, 3)},
      {"text", text_bytes(40000, 4)},
      {"sparse, several dynamic blocks", sparse_bytes(150000, 5)},
      {"zeros", bytes_t(100000, 0)},
      {"random", random_bytes(20000, 6)},
  };
  struct setting_case_t {
    uint32_t block_type, find_matches, window, lazy, min_match, target;
    size_t max_size;  // the long chains of the big windows make large inputs slow
  };
  const size_t any = SIZE_MAX;
  const setting_case_t settings[] = {
      {2, 1, 2048, 1, 3, 128, any},    {2, 1, 32768, 1, 3, 258, 70000}, {2, 1, 1, 1, 3, 128, any},
      {2, 0, 2048, 1, 3, 128, any},    {2, 1, 8192, 0, 6, 300, 70000},  {1, 1, 2048, 1, 3, 128, any},
      {1, 0, 2048, 1, 3, 128, any},    {0, 0, 2048, 0, 3, 128, any},
  };
  for (const auto& d : data) {
    for (const auto& c : settings) {
      // Leaves the inputs of 150000 and 100000 bytes to the settings without a size cap.
      if (d.data.size() > c.max_size) continue;
      zlib_compress_settings_t s = defaults();
      s.block_type = c.block_type;
      s.find_matches = c.find_matches;
      s.window_size = c.window;
      s.lazy_matching = c.lazy;
      s.min_match = c.min_match;
      s.target_match = c.target;
      unsigned error = 0;
      bytes_t back = round_trip(d.data, s, &error);
      EXPECT_EQ(error, 0u) << d.name << " type " << c.block_type << " window " << c.window;
      EXPECT_TRUE(back == d.data) << d.name << " type " << c.block_type << " window " << c.window;
    }
  }
}

TEST(Deflate, CompressesRedundantData) {
  const bytes_t zeros(100000, 0);
  encoded_t e = encode(zeros, defaults());
  ASSERT_EQ(e.error, 0u);
  EXPECT_LT(e.z.size(), 1000u);
}

TEST(HuffmanLengths, LimitsAndCompleteness) {
  // Fibonacci frequencies would want codes as deep as the symbol count.
  uint32_t freq[30];
  // Without a limit the rarest of these 30 symbols would get 29 bits, so both limits take effect.
  freq[0] = freq[1] = 1;
  for (int i = 2; i < 30; i++) freq[i] = freq[i - 1] + freq[i - 2];
  for (unsigned max_bits : {7u, 15u}) {
    uint32_t len[30];
    ASSERT_EQ(huffman_code_lengths(len, freq, 30, max_bits), 0u);
    double kraft = 0;
    for (int i = 0; i < 30; i++) {
      EXPECT_GE(len[i], 1u);
      EXPECT_LE(len[i], max_bits);
      // A sum of 2^-len equal to 1 means that the code space is neither left partly unused nor
      // over-assigned; these powers of two add exactly in a double.
      kraft += 1.0 / (1u << len[i]);
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << max_bits;
  }
  // Unlimited depth gives the plain Huffman lengths: 1, 2, 3, 3 here.
  const uint32_t four[4] = {1, 1, 2, 4};
  uint32_t len4[4];
  ASSERT_EQ(huffman_code_lengths(len4, four, 4, 15), 0u);
  EXPECT_EQ(len4[0], 3u);
  EXPECT_EQ(len4[1], 3u);
  EXPECT_EQ(len4[2], 2u);
  EXPECT_EQ(len4[3], 1u);
}

TEST(HuffmanLengths, FewSymbolsAndErrors) {
  uint32_t len[19];
  uint32_t freq[19] = {0};
  // Even without any used symbol two of them get 1-bit codes, which makes the code complete.
  ASSERT_EQ(huffman_code_lengths(len, freq, 19, 7), 0u);
  EXPECT_EQ(len[0], 1u);
  EXPECT_EQ(len[1], 1u);
  EXPECT_EQ(len[2], 0u);
  freq[0] = 5;
  ASSERT_EQ(huffman_code_lengths(len, freq, 19, 7), 0u);
  EXPECT_EQ(len[0], 1u);
  EXPECT_EQ(len[1], 1u);
  freq[0] = 0;
  // The partner given to a lone symbol is the lowest other one: 1 beside 0 above, 0 beside 7 here.
  freq[7] = 5;
  ASSERT_EQ(huffman_code_lengths(len, freq, 19, 7), 0u);
  EXPECT_EQ(len[7], 1u);
  EXPECT_EQ(len[0], 1u);
  EXPECT_EQ(len[1], 0u);
  EXPECT_EQ(huffman_code_lengths(len, freq, 0, 7), 80u);
  EXPECT_EQ(huffman_code_lengths(len, freq, 19, 4), 80u);  // 19 symbols need 5 bits
}
