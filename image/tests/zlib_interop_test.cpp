// Streams of the system's zlib inflate here and ours inflate with zlib.
#ifdef VL_HAVE_REFERENCE_CODECS
#include <gtest/gtest.h>
#include <zlib.h>

#include "image/deflate/zlib_stream.h"
#include "image/tests/codec_test_util.h"

using namespace codec_test;

namespace {

// Both tests run over these inputs, which range from no bytes at all to long runs and
// incompressible data. The 140000-byte ones exceed both DEFLATE's 32768-byte window and the 65535
// bytes a stored block can hold. "mixed" joins text, random bytes and 70000 zeros, so that the
// data changes character within one stream.
std::vector<std::pair<const char*, bytes_t>> samples() {
  bytes_t mixed = text_bytes(40000, 11);
  bytes_t r = random_bytes(40000, 12);
  mixed.insert(mixed.end(), r.begin(), r.end());
  bytes_t z(70000, 0);
  mixed.insert(mixed.end(), z.begin(), z.end());
  return {{"empty", {}},
          {"one byte", {7}},
          {"text", text_bytes(50000, 13)},
          {"random", random_bytes(100000, 14)},
          {"sparse, several blocks", sparse_bytes(140000, 15)},
          {"zeros", bytes_t(140000, 0)},
          {"mixed", mixed}};
}

bytes_t zlib_compress(const bytes_t& in, int level, int window_bits, int mem_level, int strategy) {
  z_stream zs = {};
  EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, window_bits, mem_level, strategy), Z_OK);
  // The bound depends on the parameters given to deflateInit2, so it is asked for after that call.
  // The single Z_FINISH call below can only reach Z_STREAM_END if the whole stream fits.
  bytes_t out(deflateBound(&zs, in.size()) + 16);
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = (uInt)in.size();
  zs.next_out = out.data();
  zs.avail_out = (uInt)out.size();
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The spare byte gives an empty result a real buffer and lets a stream that is one byte too long
// show up as a wrong size. uncompress takes the capacity in n and leaves the real length there.
// True only means that zlib accepted the stream, so the caller compares the bytes.
bool zlib_uncompress(const bytes_t& in, size_t expected_size, bytes_t* out) {
  out->assign(expected_size + 1, 0);
  uLongf n = (uLongf)out->size();
  int rc = uncompress(out->data(), &n, in.data(), (uLong)in.size());
  out->resize(n);
  return rc == Z_OK;
}

}  // namespace

TEST(ZlibInterop, ZlibStreamsInflateIdentically) {
  struct variant_t {
    int level, window_bits, mem_level, strategy;
  };
  std::vector<variant_t> variants;
  // Ten levels, four strategies and two small-memory settings make 16 variants, each run on every
  // sample. Window bits 9 and 12 mean windows of 512 and 4096 bytes.
  for (int level = 0; level <= 9; level++) variants.push_back({level, 15, 8, Z_DEFAULT_STRATEGY});
  for (int strategy : {Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) variants.push_back({6, 15, 8, strategy});
  variants.push_back({9, 9, 1, Z_DEFAULT_STRATEGY});
  variants.push_back({1, 12, 9, Z_DEFAULT_STRATEGY});
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  for (const auto& [name, data] : samples()) {
    for (const variant_t& v : variants) {
      bytes_t z = zlib_compress(data, v.level, v.window_bits, v.mem_level, v.strategy);
      png_bytes_t out;
      png_bytes_init(&out);
      EXPECT_EQ(zlib_stream_decode(&out, z.data(), z.size(), &s), 0u) << name << " level " << v.level;
      EXPECT_TRUE(to_vector(out) == data) << name << " level " << v.level << " strategy " << v.strategy;
      png_bytes_free(&out);
    }
  }
}

TEST(ZlibInterop, OurStreamsInflateWithZlib) {
  struct setting_t {
    uint32_t block_type, window, lazy;
  };
  // Type 2 runs at three window sizes, with lazy matching off only at 512; types 1 and 0 run once
  // each at 2048.
  const setting_t settings[] = {{2, 2048, 1}, {2, 32768, 1}, {2, 512, 0}, {1, 2048, 1}, {0, 2048, 1}};
  for (const auto& [name, data] : samples()) {
    for (const setting_t& c : settings) {
      zlib_compress_settings_t s;
      zlib_compress_settings_init(&s);
      s.block_type = c.block_type;
      s.window_size = c.window;
      s.lazy_matching = c.lazy;
      uint8_t* z = nullptr;
      size_t n = 0;
      // A failed encode ends the test here, before z and n are used.
      ASSERT_EQ(zlib_stream_encode(&z, &n, data.data(), data.size(), &s), 0u);
      bytes_t back;
      EXPECT_TRUE(zlib_uncompress(bytes_t(z, z + n), data.size(), &back)) << name << " type " << c.block_type;
      EXPECT_TRUE(back == data) << name << " type " << c.block_type << " window " << c.window;
      png_free(z);
    }
  }
}
#endif
