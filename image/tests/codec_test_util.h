// Helpers of the DEFLATE and PNG tests: hand-made bit streams and sample data.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/deflate/adler32.h"
#include "image/deflate/byte_buffer.h"

namespace codec_test {

using bytes_t = std::vector<uint8_t>;

// Builds DEFLATE bit streams: plain values least significant bit first,
// Huffman codes most significant bit first.
struct bit_stream_t {
  bytes_t data;
  unsigned bit = 0;
  void put(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; i++) {
      if (bit % 8 == 0) data.push_back(0);
      if ((value >> i) & 1) data.back() |= (uint8_t)(1u << (bit % 8));
      bit++;
    }
  }
  void code(uint32_t code, unsigned n) {
    for (unsigned i = n; i-- > 0;) put((code >> i) & 1, 1);
  }
  // Fixed-code literal/length symbol.
  void fixed(unsigned sym) {
    if (sym <= 143) code(0x30 + sym, 8);
    else if (sym <= 255) code(0x190 + sym - 144, 9);
    else if (sym <= 279) code(sym - 256, 7);
    else code(0xC0 + sym - 280, 8);
  }
};

// Wraps raw DEFLATE data as a zlib stream with the Adler-32 of `plain`.
inline bytes_t zlib_wrap(const bytes_t& deflated, const bytes_t& plain) {
  bytes_t z(2 + deflated.size());
  z[0] = 0x78;
  z[1] = 0x01;
  std::copy(deflated.begin(), deflated.end(), z.begin() + 2);
  uint32_t a = adler32_compute(plain.data(), plain.size());
  for (int s = 24; s >= 0; s -= 8) z.push_back((uint8_t)(a >> s));
  return z;
}

inline uint32_t next_random(uint32_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 17;
  *state ^= *state << 5;
  return *state;
}

inline bytes_t random_bytes(size_t n, uint32_t seed) {
  bytes_t v(n);
  for (auto& b : v) b = (uint8_t)next_random(&seed);
  return v;
}

// Words from a small vocabulary: long matches at many distances.
inline bytes_t text_bytes(size_t n, uint32_t seed) {
  static const char* words[] = {"calculator ", "register ", "nibble ", "carry ", "display ", "segment ",
                                "keyboard ", "ROM ", "woodstock ", "classic\n", "the ", "a ", "0x7F ", "of "};
  bytes_t v;
  while (v.size() < n) {
    const char* w = words[next_random(&seed) % 14];
    while (*w && v.size() < n) v.push_back((uint8_t)*w++);
  }
  return v;
}

// Filtered-scanline-like data: mostly zeros with short bursts.
inline bytes_t sparse_bytes(size_t n, uint32_t seed) {
  bytes_t v(n, 0);
  for (size_t i = 0; i < n; i++) {
    uint32_t r = next_random(&seed);
    if (r % 16 == 0) v[i] = (uint8_t)(r >> 8);
  }
  return v;
}

inline bytes_t to_vector(const png_bytes_t& b) { return bytes_t(b.data, b.data + b.size); }

}  // namespace codec_test

namespace codec_test {

// Writes dynamic-block headers with a chosen code-length code.
struct dynamic_stream_t {
  bit_stream_t b;
  unsigned cl_length[19] = {0};
  uint32_t cl_code[19] = {0};

  // cl: pairs of (code-length symbol, its length); all others are 0.
  void header(unsigned hlit, unsigned hdist, std::initializer_list<std::pair<unsigned, unsigned>> cl,
              unsigned hclen = 19) {
    for (auto& [sym, len] : cl) cl_length[sym] = len;
    // Canonical codes, shortest first, then by symbol.
    uint32_t code = 0;
    for (unsigned len = 1; len <= 7; len++) {
      for (unsigned s = 0; s < 19; s++) {
        if (cl_length[s] == len) cl_code[s] = code++;
      }
      code <<= 1;
    }
    b.put(1, 1);
    b.put(2, 2);
    b.put(hlit - 257, 5);
    b.put(hdist - 1, 5);
    b.put(hclen - 4, 4);
    const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (unsigned i = 0; i < hclen; i++) b.put(cl_length[order[i]], 3);
  }
  void length(unsigned sym, unsigned extra = 0) {
    b.code(cl_code[sym], cl_length[sym]);
    if (sym == 16) b.put(extra, 2);
    if (sym == 17) b.put(extra, 3);
    if (sym == 18) b.put(extra, 7);
  }
  void zeros(unsigned n) {  // 11 to 138 zeros
    length(18, n - 11);
  }
};

}  // namespace codec_test
