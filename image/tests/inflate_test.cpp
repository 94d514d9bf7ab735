#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

#include "image/deflate/huffman_table.h"
#include "image/deflate/inflate.h"
#include "image/deflate/zlib_stream.h"
#include "image/tests/codec_test_util.h"

using namespace codec_test;

namespace {

struct decode_result_t {
  unsigned error;
  bytes_t out;
};

decode_result_t decode_zlib(const bytes_t& in, const zlib_decompress_settings_t* settings = nullptr) {
  zlib_decompress_settings_t defaults;
  zlib_decompress_settings_init(&defaults);
  png_bytes_t out;
  png_bytes_init(&out);
  unsigned error = zlib_stream_decode(&out, in.data(), in.size(), settings ? settings : &defaults);
  decode_result_t r{error, to_vector(out)};
  png_bytes_free(&out);
  return r;
}

unsigned decode_raw(const bytes_t& in, bytes_t* result = nullptr) {
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  png_bytes_t out;
  png_bytes_init(&out);
  unsigned error = deflate_decode(&out, in.data(), in.size(), &s);
  if (result) *result = to_vector(out);
  png_bytes_free(&out);
  return error;
}

// One fixed-code block: the literal 'a', then matches (length symbols without
// extra bits) at distance 1.
bytes_t fixed_runs(const std::vector<unsigned>& length_symbols) {
  bit_stream_t b;
  b.put(1, 1);
  b.put(1, 2);
  b.fixed('a');
  for (size_t i = 0; i < length_symbols.size(); i++) {
    b.fixed(length_symbols[i]);
    b.code(0, 5);  // distance 1
  }
  b.fixed(256);
  return b.data;
}

// A dynamic block with literal/length lengths {97: 2, 256: 2, 257: 1} and a
// single distance code (symbol 0, length 1). `data` writes the block's symbols.
template <typename F>
bytes_t single_distance_block(F data) {
  bit_stream_t b;
  b.put(1, 1);
  b.put(2, 2);
  b.put(1, 5);   // HLIT 258
  b.put(0, 5);   // HDIST 1
  b.put(14, 4);  // HCLEN 18: up to the length of code-length symbol 1
  // Code-length code: 18 -> '0', 1 -> '10', 2 -> '11'.
  const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  unsigned cl[19] = {0};
  cl[18] = 1;
  cl[1] = 2;
  cl[2] = 2;
  for (unsigned i = 0; i < 18; i++) b.put(cl[order[i]], 3);
  auto zeros = [&](unsigned n) {
    b.code(0, 1);
    b.put(n - 11, 7);
  };
  zeros(97);
  b.code(3, 2);  // 97: 2
  zeros(138);
  zeros(20);
  b.code(3, 2);  // 256: 2
  b.code(2, 2);  // 257: 1
  b.code(2, 2);  // distance 0: 1
  data(b);
  return b.data;
}

}  // namespace

TEST(Inflate, EmptyStoredBlockWithAdlerOfNothing) {
  decode_result_t r = decode_zlib({0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01});
  EXPECT_EQ(r.error, 0u);
  EXPECT_TRUE(r.out.empty());
}

TEST(Inflate, RawStreamMayEndRightAfterStoredHeader) {
  // A final empty stored block fills the raw input exactly.
  EXPECT_EQ(decode_raw({0x01, 0x00, 0x00, 0xFF, 0xFF}), 0u);
  EXPECT_EQ(decode_raw({0x01, 0x00, 0x00, 0xFF}), 52u);
}

TEST(Inflate, MatchOf258AtDistanceOneRepeatsPreviousByte) {
  bytes_t plain(1 + 258 * 2, 'a');
  decode_result_t r = decode_zlib(zlib_wrap(fixed_runs({285, 285}), plain));
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.out, plain);
}

// Fixed-code matches with their extra bits (RFC 1951 3.2.5), and the plain
// bytes they stand for.
struct match_stream_t {
  bit_stream_t b;
  bytes_t plain;
  match_stream_t() {
    b.put(1, 1);
    b.put(1, 2);
  }
  void literal(uint8_t v) {
    b.fixed(v);
    plain.push_back(v);
  }
  void match(unsigned length, unsigned distance) {
    static const unsigned length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                               33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    unsigned ls = 28;
    while (length_base[ls] > length) ls--;
    b.fixed(257 + ls);
    const unsigned length_extra = ls < 8 || ls == 28 ? 0 : (ls - 4) / 4;
    b.put(length - length_base[ls], length_extra);
    unsigned ds = 29;
    while (distance_base[ds] > distance) ds--;
    b.code(ds, 5);
    b.put(distance - distance_base[ds], ds < 4 ? 0 : (ds - 2) / 2);
    for (unsigned i = 0; i < length; i++) plain.push_back(plain[plain.size() - distance]);
  }
  bytes_t finish() {
    b.fixed(256);
    return b.data;
  }
};

TEST(Inflate, MatchCopiesAtShortAndWordDistances) {
  const unsigned distances[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 23, 24, 31, 32, 33, 39, 40, 41, 47, 48, 300};
  const unsigned lengths[] = {3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 39, 40, 41, 47, 48, 49, 100, 257, 258};
  // All of them in one long stream (mostly decoded by the fast loop), and
  // each on its own (decoded near the end of the input).
  match_stream_t all;
  uint32_t seed = 7;
  for (int i = 0; i < 300; i++) all.literal((uint8_t)next_random(&seed));
  for (unsigned d : distances) {
    for (unsigned len : lengths) {
      all.match(len, d);
      all.literal((uint8_t)next_random(&seed));
      all.match(3, 1 + next_random(&seed) % 200);  // reads what the copy wrote past its end
      match_stream_t one;
      for (int i = 0; i < 300; i++) one.literal((uint8_t)(i * 7 + d));
      one.match(len, d);
      one.match(3, 1);
      bytes_t out;
      ASSERT_EQ(decode_raw(one.finish(), &out), 0u) << d << " " << len;
      EXPECT_EQ(out, one.plain) << "distance " << d << ", length " << len;
    }
  }
  bytes_t out;
  ASSERT_EQ(decode_raw(all.finish(), &out), 0u);
  EXPECT_EQ(out, all.plain);
}

// Long runs of literals whose codes all take 11 bits, the longest that the
// first table level holds: literals 0 to 8 get lengths 1 to 9 and leave
// room for four codes of 11 bits (65, 66, 67 and the end code). Each fast
// step then takes several such literals back to back with the fewest bits
// left for the look-up after them; a step that took five without a refill
// would look the sixth up with too few bits and decode this wrong.
namespace {

// Literal/length code lengths of one dynamic block: literals 0 to 8 of 1 to
// 9 bits, 'A' to 'C' and the end code of 11 (a complete code).
struct mixed_literal_code_t {
  unsigned lengths[257] = {0};
  uint32_t codes[257] = {0};  // canonical, shortest first, then by symbol
  mixed_literal_code_t() {
    for (unsigned s = 0; s <= 8; s++) lengths[s] = s + 1;
    lengths[65] = lengths[66] = lengths[67] = lengths[256] = 11;
    uint32_t next = 0;
    for (unsigned len = 1; len <= 15; len++, next <<= 1) {
      for (unsigned s = 0; s < 257; s++) {
        if (lengths[s] == len) codes[s] = next++;
      }
    }
  }
};

// A block of that code writing `symbols`, with one distance code.
bytes_t mixed_literal_block(const std::vector<uint8_t>& symbols) {
  const mixed_literal_code_t c;
  dynamic_stream_t d;
  d.header(257, 1, {{18, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {11, 4}});
  for (unsigned s = 0; s <= 8; s++) d.length(s + 1);
  d.zeros(56);  // 9 to 64
  for (int i = 0; i < 3; i++) d.length(11);
  d.zeros(138);  // 68 to 205
  d.zeros(50);   // 206 to 255
  d.length(11);  // the end code
  d.length(1);   // the one distance code
  for (uint8_t sym : symbols) d.b.code(c.codes[sym], c.lengths[sym]);
  d.b.code(c.codes[256], 11);
  return d.b.data;
}

// `n` symbols drawn from `alphabet`.
std::vector<uint8_t> random_symbols(size_t n, const std::vector<uint8_t>& alphabet, uint32_t seed) {
  std::vector<uint8_t> v;
  for (size_t i = 0; i < n; i++) v.push_back(alphabet[next_random(&seed) % alphabet.size()]);
  return v;
}

uint32_t literal_payload(unsigned s) {
  return s < 256 ? zlib_huffman_payload(ZLIB_HUFFMAN_LITERAL, s, 0)
                 : s == 256 ? zlib_huffman_payload(ZLIB_HUFFMAN_END, 0, 0) : zlib_huffman_payload(0, 3, 0);
}

}  // namespace

TEST(Inflate, RunsOfElevenBitLiteralsDecodeExactly) {
  ASSERT_EQ(mixed_literal_code_t().codes[256], (1u << 11) - 1);  // the last code of a complete set
  const std::vector<uint8_t> plain = random_symbols(3000, {65, 66, 67}, 3);
  const decode_result_t r = decode_zlib(zlib_wrap(mixed_literal_block(plain), plain));
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.out, plain);
}

// Short literal codes share a table entry when both fit in its 11 bits: the
// first level is indexed by the two codes' bits, the first code lowest.
TEST(HuffmanTable, ShortLiteralCodesArePairedWhereBothFit) {
  // A complete code: 'A' 0, 'B' 10, 'C' 110, the end code 1110, 257 1111.
  uint32_t lengths[258] = {0}, payload[258];
  lengths['A'] = 1;
  lengths['B'] = 2;
  lengths['C'] = 3;
  lengths[256] = lengths[257] = 4;
  for (unsigned s = 0; s < 258; s++) payload[s] = literal_payload(s);
  auto t = std::make_unique<zlib_huffman_t>();
  ASSERT_EQ(zlib_huffman_build(t.get(), lengths, 258, 15, ZLIB_HUFFMAN_LITLEN_BITS, payload), 0u);
  EXPECT_EQ(t->table[0x002], 0x00418101u);  // before pairing: 'A' alone
  zlib_huffman_pair_literals(t.get());
  struct row_t {
    uint32_t index, entry;
    const char* what;
  };
  const row_t rows[] = {
      {0x000, 0x41419102u, "A A: two bits"},
      {0x002, 0x42419103u, "A B"},
      {0x00D, 0x43429205u, "B C: five bits"},
      {0x01B, 0x43439306u, "C C"},
      {0x00E, 0x00418101u, "A, then the end code: not paired"},
      {0x007, 0x00001404u, "the end code itself"},
      {0x7FC, 0x41419102u, "A A with any later bits"},
      {0x7FE, 0x00418101u, "A, then a length code: not paired"},
  };
  for (const row_t& r : rows) EXPECT_EQ(t->table[r.index], r.entry) << r.what;
}

// The pair's boundary: the second code fits when the two lengths add up to
// 11, not 12; decoded, the bytes are the same either way.
TEST(Inflate, PairedLiteralsAtTheElevenBitBoundary) {
  const mixed_literal_code_t c;
  uint32_t lengths[257], payload[257];
  for (unsigned s = 0; s < 257; s++) {
    lengths[s] = c.lengths[s];
    payload[s] = literal_payload(s);
  }
  auto t = std::make_unique<zlib_huffman_t>();
  ASSERT_EQ(zlib_huffman_build(t.get(), lengths, 257, 15, ZLIB_HUFFMAN_LITLEN_BITS, payload), 0u);
  zlib_huffman_pair_literals(t.get());
  auto reversed = [](uint32_t code, unsigned len) {
    uint32_t r = 0;
    for (unsigned i = 0; i < len; i++) r |= ((code >> (len - 1 - i)) & 1) << i;
    return r;
  };
  auto entry_of = [&](unsigned first, unsigned second) {
    const uint32_t index =
        reversed(c.codes[first], c.lengths[first]) | reversed(c.codes[second], c.lengths[second]) << c.lengths[first];
    return t->table[index & 0x7FF];
  };
  EXPECT_EQ(entry_of(0, 8), 0x0800910Au);         // 1 + 9 bits: paired
  EXPECT_EQ(entry_of(1, 8), 0x0801920Bu);         // 2 + 9: paired, all 11 bits
  EXPECT_EQ(entry_of(2, 8), 0x00028303u);         // 3 + 9: the first alone
  EXPECT_EQ(entry_of(0, 65), 0x00008101u);        // an 11-bit second code: alone
  EXPECT_EQ(entry_of(8, 0), 0x0008990Au);         // 9 + 1: paired, the second byte 0

  // Over a block long enough to pair its literals, the bytes and the output
  // limit's exact byte are as with single literals.
  const std::vector<uint8_t> plain = random_symbols(20000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 65, 66, 67}, 7);
  const bytes_t stream = zlib_wrap(mixed_literal_block(plain), plain);
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  s.output_limit = plain.size();
  const decode_result_t r = decode_zlib(stream, &s);
  ASSERT_EQ(r.error, 0u);
  EXPECT_EQ(r.out, plain);
  for (size_t limit : {plain.size() - 1, plain.size() - 2, (size_t)300}) {
    s.output_limit = limit;
    EXPECT_EQ(decode_zlib(stream, &s).error, 109u) << limit;
  }
}

TEST(Inflate, DynamicCountsBeyondTheAlphabetsAreRefused) {
  // HLIT 286 and HDIST 30 are the largest allowed; 287, 288, 31 and 32 announce
  // the unused codes and are refused at once, before any length is read.
  struct row_t {
    unsigned hlit, hdist, error;
  };
  const row_t rows[] = {{287, 1, 16}, {288, 1, 16}, {257, 31, 18}, {257, 32, 18}, {288, 32, 16}};
  for (const row_t& r : rows) {
    bit_stream_t b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(r.hlit - 257, 5);
    b.put(r.hdist - 1, 5);
    b.put(0, 4);
    for (int i = 0; i < 8; i++) b.put(0, 8);
    EXPECT_EQ(decode_raw(b.data), r.error) << r.hlit << " " << r.hdist;
  }
  // The largest allowed counts, as literal bytes: BFINAL 1, BTYPE 2, HLIT 29
  // (286), HDIST 29 (30), HCLEN 0 (4 lengths: 16, 17, 18, 0 all zero) gives
  // an empty code-length code, whose first symbol is invalid.
  EXPECT_EQ(decode_raw({0xED, 0x1D, 0x00, 0x00, 0x00}), 16u);
}

TEST(Inflate, SingleDistanceCodeDecodesAndUnassignedOneFails) {
  bytes_t good = single_distance_block([](bit_stream_t& b) {
    b.code(2, 2);  // 'a'
    b.code(0, 1);  // length 3
    b.code(0, 1);  // distance 1
    b.code(3, 2);  // end
  });
  bytes_t out;
  ASSERT_EQ(decode_raw(good, &out), 0u);
  EXPECT_EQ(out, bytes_t(4, 'a'));

  bytes_t bad = single_distance_block([](bit_stream_t& b) {
    b.code(2, 2);
    b.code(0, 1);
    b.code(1, 1);  // the unassigned distance code
    b.code(3, 2);
  });
  EXPECT_EQ(decode_raw(bad), 16u);
}

TEST(Inflate, ZlibHeaders) {
  const bytes_t body = {0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
  struct {
    uint8_t cmf, flg;
    unsigned error;
  } cases[] = {{0x78, 0x9C, 0}, {0x78, 0xDA, 0}, {0x08, 0x1D, 0}, {0x78, 0x9D, 24},
               {0x77, 0x09, 25}, {0x88, 0x1C, 25}, {0x78, 0x20, 26}};
  for (const auto& c : cases) {
    bytes_t in = {c.cmf, c.flg};
    in.insert(in.end(), body.begin(), body.end());
    EXPECT_EQ(decode_zlib(in).error, c.error) << std::hex << int(c.cmf) << " " << int(c.flg);
  }
  EXPECT_EQ(decode_zlib({0x78}).error, 53u);
}

TEST(Inflate, OutputLimit) {
  // 'a' then a 100-byte match at distance 1: length symbol 279 (base 99, extra 1).
  bit_stream_t b;
  b.put(1, 1);
  b.put(1, 2);
  b.fixed('a');
  b.fixed(279);
  b.put(1, 2);
  b.code(0, 5);
  b.fixed(256);
  bytes_t stream = zlib_wrap(b.data, bytes_t(101, 'a'));
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  s.output_limit = 101;
  EXPECT_EQ(decode_zlib(stream, &s).error, 0u);
  s.output_limit = 100;
  EXPECT_EQ(decode_zlib(stream, &s).error, 109u);
}

// Stored blocks of the given sizes, the last one final, with their plain
// bytes (a counting pattern).
bytes_t stored_blocks(const std::vector<unsigned>& sizes, bytes_t* plain) {
  bytes_t d;
  for (size_t i = 0; i < sizes.size(); i++) {
    const unsigned n = sizes[i];
    d.push_back(i + 1 == sizes.size() ? 0x01 : 0x00);
    d.insert(d.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    for (unsigned k = 0; k < n; k++) {
      plain->push_back(uint8_t(plain->size() * 7));
      d.push_back(plain->back());
    }
  }
  return d;
}

// The limit holds at the exact byte whichever way the bytes are written: a
// stream whose output is just the limit decodes, one byte less gives 109;
// runs of one byte (filled in blocks in the fast loop and byte by byte near
// the end) and stored blocks (copied whole).
TEST(Inflate, OutputLimitStopsAtTheExactByte) {
  struct case_t {
    const char* name;
    bytes_t deflated, plain;
  };
  std::vector<case_t> cases;
  for (unsigned runs : {1u, 3u, 400u}) {
    case_t c{"runs of one byte", fixed_runs(std::vector<unsigned>(runs, 285)), bytes_t(1 + 258 * runs, 'a')};
    cases.push_back(c);
  }
  {
    // 'z', then a run of 98: length symbol 278 (83..98) with extra bits 15.
    bit_stream_t b;
    b.put(1, 1);
    b.put(1, 2);
    b.fixed('z');
    b.fixed(278);
    b.put(15, 4);
    b.code(0, 5);  // distance 1
    b.fixed(256);
    cases.push_back({"one run of 98 after a literal", b.data, bytes_t(99, 'z')});
  }
  for (const std::vector<unsigned>& sizes : std::vector<std::vector<unsigned>>{{0}, {1}, {65535}, {300, 0, 70000 - 65535, 65535}}) {
    bytes_t plain;
    bytes_t d = stored_blocks(sizes, &plain);
    cases.push_back({"stored blocks", d, plain});
  }
  // A stored block written as literal words: LEN 3, NLEN ~3.
  cases.push_back({"stored block of 3, literal", {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}, {'a', 'b', 'c'}});
  for (const case_t& c : cases) {
    const bytes_t stream = zlib_wrap(c.deflated, c.plain);
    zlib_decompress_settings_t s;
    zlib_decompress_settings_init(&s);
    s.output_limit = c.plain.size();
    const decode_result_t at = decode_zlib(stream, &s);
    EXPECT_EQ(at.error, 0u) << c.name << " " << c.plain.size();
    EXPECT_EQ(at.out, c.plain) << c.name << " " << c.plain.size();
    if (c.plain.size() < 2) continue;  // a limit of 0 means none
    s.output_limit = c.plain.size() - 1;
    EXPECT_EQ(decode_zlib(stream, &s).error, 109u) << c.name << " " << c.plain.size();
  }
}

TEST(Inflate, MalformedStreams) {
  auto fixed_header = [](bit_stream_t& b) {
    b.put(1, 1);
    b.put(1, 2);
  };
  struct case_t {
    const char* what;
    bytes_t raw;
    unsigned error;
  };
  std::vector<case_t> cases;
  cases.push_back({"empty input", {}, 52});
  {
    bit_stream_t b;
    b.put(1, 1);
    b.put(3, 2);
    cases.push_back({"block type 3", b.data, 20});
  }
  cases.push_back({"NLEN not the complement", {0x01, 0x01, 0x00, 0x00, 0x00, 'a'}, 21});
  cases.push_back({"stored data past the input", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}, 23});
  {
    bit_stream_t b;
    fixed_header(b);
    b.fixed('a');
    b.fixed(257);
    b.code(1, 5);  // distance 2 with one byte of output
    b.fixed(256);
    cases.push_back({"distance beyond the output", b.data, 52});
  }
  for (unsigned dsym : {30u, 31u}) {
    bit_stream_t b;
    fixed_header(b);
    b.fixed('a');
    b.fixed(257);
    b.code(dsym, 5);
    b.fixed(256);
    cases.push_back({"distance symbol 30/31", b.data, 18});
  }
  for (unsigned sym : {286u, 287u}) {
    bit_stream_t b;
    fixed_header(b);
    b.fixed(sym);
    cases.push_back({"literal/length 286/287", b.data, 16});
  }
  {
    bit_stream_t b;  // ends after the literal; the zero bits past the end read as the end code
    fixed_header(b);
    b.fixed('a');
    cases.push_back({"symbols past the input", b.data, 51});
  }
  {
    bit_stream_t b;
    b.put(0, 1);
    b.put(1, 2);
    b.fixed(256);  // not final: the next block header lies past the input
    cases.push_back({"missing final block", b.data, 52});
  }
  {
    bit_stream_t b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    cases.push_back({"dynamic counts past the input", b.data, 49});
  }
  {
    bit_stream_t b;
    b.put(1, 1);
    b.put(2, 2);
    b.put(0, 5);
    b.put(0, 5);
    b.put(15, 4);  // 19 code-length lengths announced, none present
    cases.push_back({"code-length lengths past the input", b.data, 50});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{18, 1}, {0, 1}});
    d.zeros(138);  // and nothing more
    cases.push_back({"code lengths past the input", d.b.data, 50});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{16, 1}, {0, 1}});
    d.length(16, 0);
    cases.push_back({"repeat as the first length", d.b.data, 54});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{18, 1}, {8, 2}, {16, 2}});
    d.zeros(138);
    d.zeros(118);
    d.length(8);
    d.length(16, 0);
    cases.push_back({"repeat 16 past the lengths", d.b.data, 13});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{18, 1}, {17, 1}});
    d.zeros(138);
    d.zeros(119);
    d.length(17, 0);
    cases.push_back({"repeat 17 past the lengths", d.b.data, 14});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{18, 1}, {0, 1}});
    d.zeros(138);
    d.zeros(138);
    cases.push_back({"repeat 18 past the lengths", d.b.data, 15});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{0, 1}});
    d.b.code(1, 1);  // the only code is '0'
    cases.push_back({"unassigned code-length code", d.b.data, 16});
  }
  {
    dynamic_stream_t d;
    d.header(257, 1, {{18, 1}, {0, 2}, {1, 2}});
    d.zeros(138);
    d.zeros(118);
    d.length(0);  // end code
    d.length(1);  // distance 0
    cases.push_back({"end code without a length", d.b.data, 64});
  }
  {
    dynamic_stream_t d;
    std::initializer_list<std::pair<unsigned, unsigned>> all_one = {
        {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1},
        {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}};
    d.header(257, 1, all_one);
    cases.push_back({"over-subscribed code-length code", d.b.data, 55});
  }
  {
    dynamic_stream_t d;  // literal/length code of three 1-bit codes
    d.header(257, 1, {{18, 1}, {1, 2}, {0, 2}});
    d.length(1);
    d.length(1);
    d.length(1);
    d.zeros(138);
    d.zeros(115);
    d.length(1);
    d.length(1);
    cases.push_back({"over-subscribed literal/length code", d.b.data, 55});
  }
  {
    dynamic_stream_t d;  // two 2-bit literal codes: incomplete
    d.header(257, 1, {{18, 1}, {2, 2}, {0, 2}});
    d.length(2);
    d.length(2);
    d.zeros(138);
    d.zeros(116);
    d.length(2);
    d.length(0);
    cases.push_back({"incomplete literal/length code", d.b.data, 55});
  }
  for (const case_t& c : cases) EXPECT_EQ(decode_raw(c.raw), c.error) << c.what;
}

TEST(Inflate, ChecksAndTheirSwitches) {
  bytes_t stream = {0x78, 0x01, 0x01, 0x01, 0x00, 0xFE, 0xFF, 'a', 0x00, 0x62, 0x00, 0x62};
  EXPECT_EQ(decode_zlib(stream).error, 0u);
  stream.back() ^= 1;
  EXPECT_EQ(decode_zlib(stream).error, 58u);
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  s.skip_checksum = 1;
  EXPECT_EQ(decode_zlib(stream, &s).error, 0u);
  stream[5] ^= 1;  // NLEN
  EXPECT_EQ(decode_zlib(stream, &s).error, 21u);
  s.skip_length_check = 1;
  decode_result_t r = decode_zlib(stream, &s);
  EXPECT_EQ(r.error, 0u);
  EXPECT_EQ(r.out, bytes_t{'a'});
}

namespace {
unsigned inflate_nothing(png_bytes_t*, const uint8_t*, size_t, const zlib_decompress_settings_t*) { return 0; }
unsigned inflate_fails(png_bytes_t* out, const uint8_t*, size_t, const zlib_decompress_settings_t*) {
  png_bytes_resize(out, 10);
  return 1;
}
}  // namespace

TEST(Inflate, ShortInputHasNoTrailerToRead) {
  // Inputs too short to hold header and trailer never read before their start.
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  s.custom_inflate = inflate_nothing;
  for (size_t n = 2; n < 6; n++) {
    uint8_t* in = new uint8_t[n]{0x78, 0x01};  // exact-size allocation so a sanitizer sees any stray read
    png_bytes_t out;
    png_bytes_init(&out);
    EXPECT_EQ(zlib_stream_decode(&out, in, n, &s), 58u) << n;
    png_bytes_free(&out);
    delete[] in;
  }
  // The end code read from the zero bits past a 3-byte stream is an over-run.
  EXPECT_EQ(decode_zlib({0x78, 0x01, 0x03}).error, 51u);
  EXPECT_EQ(decode_zlib({0x78, 0x01, 0x03, 0x00}).error, 58u);
}

TEST(Inflate, ReplacementFunctionFailures) {
  zlib_decompress_settings_t s;
  zlib_decompress_settings_init(&s);
  const bytes_t in = {0x78, 0x01, 0x03, 0x00, 0, 0, 0, 1};
  s.custom_inflate = inflate_fails;
  EXPECT_EQ(decode_zlib(in, &s).error, 110u);
  s.output_limit = 9;
  EXPECT_EQ(decode_zlib(in, &s).error, 109u);
  s.custom_inflate = nullptr;
  s.custom_decompress = inflate_fails;
  EXPECT_EQ(decode_zlib(in, &s).error, 109u);
  s.output_limit = 0;
  EXPECT_EQ(decode_zlib(in, &s).error, 110u);
}

TEST(Adler32, KnownValuesAndRunBoundaries) {
  const char* text = "Wikipedia";
  EXPECT_EQ(adler32_compute(reinterpret_cast<const uint8_t*>(text), 9), 0x11E60398u);
  EXPECT_EQ(adler32_compute(nullptr, 0), 1u);
  // All 0xFF bytes drive both sums hardest; pieces must agree with the whole.
  const bytes_t ff(5552 * 3 + 17, 0xFF);
  uint32_t whole = adler32_compute(ff.data(), ff.size());
  uint32_t pieces = 1;
  for (size_t pos = 0, step = 1; pos < ff.size(); pos += step, step = step * 3 + 1) {
    size_t n = std::min(step, ff.size() - pos);
    pieces = adler32_update(pieces, ff.data() + pos, n);
  }
  EXPECT_EQ(pieces, whole);
  // Byte by byte, as the definition reads.
  uint32_t a = 1, b = 0;
  for (uint8_t v : ff) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(whole, (b << 16) | a);
}

// Varied bytes, so that a weight given to the wrong position shows; lengths
// on both sides of the vector block sizes and of the reduction run, through
// every vector form this processor runs.
TEST(Adler32, VariedBytesMatchTheDefinitionInEveryForm) {
  bytes_t data(70000);
  uint32_t seed = 99;
  for (auto& v : data) {
    seed = seed * 1103515245u + 12345u;
    v = (uint8_t)(seed >> 23);
  }
  auto definition = [&](size_t from, size_t n) {
    uint32_t a = 1, b = 0;
    for (size_t i = from; i < from + n; i++) {
      a = (a + data[i]) % 65521;
      b = (b + a) % 65521;
    }
    return (b << 16) | a;
  };
  ASSERT_GE(adler32_form_count(), 1u);
  for (unsigned form = 0; form < adler32_form_count(); form++) {
    for (size_t n : {0, 1, 15, 16, 17, 31, 33, 63, 64, 65, 127, 128, 129, 191, 192, 255, 5503, 5504, 5505, 5552, 5553,
                     11008, 69999}) {
      EXPECT_EQ(adler32_update_form(form, 1, data.data(), n), definition(0, n)) << adler32_form_name(form) << " " << n;
      EXPECT_EQ(adler32_update_form(form, 1, data.data() + 1, n), definition(1, n))
          << adler32_form_name(form) << " " << n << " from an odd address";
      // The copying form: the same sum, the bytes in place, none written
      // past them (the target at an odd address too).
      bytes_t copy(n + 3, 0xA5);
      EXPECT_EQ(adler32_copy_form(form, 1, copy.data() + 1, data.data() + 1, n), definition(1, n))
          << adler32_form_name(form) << " " << n << " copied";
      EXPECT_TRUE(std::equal(data.begin() + 1, data.begin() + 1 + (ptrdiff_t)n, copy.begin() + 1))
          << adler32_form_name(form) << " " << n;
      EXPECT_EQ(copy[0], 0xA5);
      EXPECT_EQ(copy[n + 1], 0xA5) << adler32_form_name(form) << " " << n;
    }
    EXPECT_EQ(adler32_copy_form(form, 7, nullptr, nullptr, 0), 7u);
    // All 0xFF bytes drive the sums hardest.
    const bytes_t ff(5504 * 2 + 130, 0xFF);
    EXPECT_EQ(adler32_update_form(form, 1, ff.data(), ff.size()), adler32_compute(ff.data(), ff.size()))
        << adler32_form_name(form);
  }
  EXPECT_EQ(adler32_update(1, data.data(), data.size()), definition(0, data.size()));
}
