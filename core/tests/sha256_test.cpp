/*
 * Checks the SHA-256 code against known digests and against itself. The same input is hashed in
 * one call and in pieces through init, update and final, which must agree wherever the pieces fall
 * relative to the 64-byte blocks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/sha256.h"

namespace {

std::string hex(const uint8_t* d) {
  // 32 bytes give 64 hex digits, plus the terminator.
  char t[65];
  sha256_hex(d, t);
  return t;
}

TEST(Sha256, PublishedDigests) {
  uint8_t d[32];
  EXPECT_EQ(hex(sha256_digest(d, "", 0)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex(sha256_digest(d, "abc", 3)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const char* two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // 56 bytes leave no room in the first block for the marker byte and the 8-byte length, so the
  // padding fills a second block.
  EXPECT_EQ(hex(sha256_digest(d, two_blocks, 56)), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Sha256, MillionAInPiecesOfAnySize) {
  const std::string million(1000000, 'a');
  const std::string want = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  uint8_t d[32];
  EXPECT_EQ(hex(sha256_digest(d, million.data(), million.size())), want);
  // Single bytes, then one below, exactly at and one above the block size.
  for (size_t piece : {1, 63, 64, 65}) {
    sha256_t ctx;
    sha256_init(&ctx, d);
    for (size_t at = 0; at < million.size(); at += piece)
      sha256_update(&ctx, million.data() + at, std::min(piece, million.size() - at));
    EXPECT_EQ(hex(sha256_final(&ctx)), want) << piece;
  }
  // Mixed pieces that cross block edges in every way.
  sha256_t ctx;
  sha256_init(&ctx, d);
  // 3 + 61 fills a block exactly, 127 and 129 straddle one, and 0 checks that an empty update
  // changes nothing.
  size_t at = 0, sizes[] = {3, 61, 64, 1, 127, 129, 0, 55};
  for (int i = 0; at < million.size(); i++) {
    size_t n = std::min(sizes[i % 8], million.size() - at);
    sha256_update(&ctx, million.data() + at, n);
    at += n;
  }
  EXPECT_EQ(hex(sha256_final(&ctx)), want);
}

TEST(Sha256, PaddingEdgesAgreeBetweenOneCallAndBytewise) {
  // Lengths around the 56-byte padding limit and the block size.
  for (size_t len : {55, 56, 57, 63, 64, 65, 119, 120}) {
    std::vector<uint8_t> data(len);
    for (size_t i = 0; i < len; i++) data[i] = (uint8_t)(i * 7 + 1);
    uint8_t one[32], bytewise[32];
    sha256_digest(one, data.data(), len);
    sha256_t ctx;
    sha256_init(&ctx, bytewise);
    for (size_t i = 0; i < len; i++) sha256_update(&ctx, &data[i], 1);
    sha256_final(&ctx);
    EXPECT_EQ(hex(one), hex(bytewise)) << len;
  }
  uint8_t d[32];
  std::string s55(55, 'a');
  EXPECT_EQ(hex(sha256_digest(d, s55.data(), 55)), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
  std::string s64(64, 'a');
  EXPECT_EQ(hex(sha256_digest(d, s64.data(), 64)), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}

}  // namespace
