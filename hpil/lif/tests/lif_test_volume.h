// Small LIF volumes for the tests, built byte by byte.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

struct lif_test_volume_t {
  std::vector<uint8_t> bytes;
  uint32_t blocks() const { return (uint32_t)(bytes.size() / 256); }
  uint8_t* at(size_t offset) { return bytes.data() + offset; }
};

inline void lif_test_put32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24), p[1] = (uint8_t)(v >> 16), p[2] = (uint8_t)(v >> 8), p[3] = (uint8_t)v;
}

// A volume of `blocks` blocks, directory at block 2 of `directory` blocks,
// geometry 0 (taken from the size), version 1, end marker first.
inline lif_test_volume_t lif_test_volume(uint32_t blocks, uint32_t directory = 2) {
  lif_test_volume_t v;
  v.bytes.assign((size_t)blocks * 256, 0xFF);
  memset(v.at(0), 0, 512);
  v.bytes[0] = 0x80;
  memcpy(v.at(2), "TEST  ", 6);
  lif_test_put32(v.at(8), 2);
  lif_test_put32(v.at(16), directory);
  v.bytes[21] = 1;
  return v;
}

// Writes directory entry `index` of a volume whose directory starts at block 2.
inline void lif_test_entry(lif_test_volume_t& v, int index, const char* name, uint16_t type, uint32_t start,
                           uint32_t length) {
  uint8_t* e = v.at(512 + (size_t)index * 32);
  memset(e, 0, 32);
  memset(e, ' ', 10);
  memcpy(e, name, strlen(name));
  e[10] = (uint8_t)(type >> 8), e[11] = (uint8_t)type;
  lif_test_put32(e + 12, start);
  lif_test_put32(e + 16, length);
  e[26] = 0x80, e[27] = 0x01;
}
