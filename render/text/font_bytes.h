// Big-endian reads from font data, and the range test every read of the
// validator goes through first.
#pragma once
#include <cstddef>
#include <cstdint>

inline uint32_t font_u8(const uint8_t* p) { return p[0]; }
inline uint32_t font_u16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
inline int32_t font_s16(const uint8_t* p) { return int16_t(font_u16(p)); }
inline uint32_t font_u32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// True when [offset, offset + length) lies inside a block of size bytes.
inline bool font_range_ok(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// A bounded view of one table (or a part of it).
struct font_span_t {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  bool has(uint64_t offset, uint64_t length) const { return font_range_ok(offset, length, size); }
  uint32_t u8(uint32_t at) const { return font_u8(data + at); }
  uint32_t u16(uint32_t at) const { return font_u16(data + at); }
  int32_t s16(uint32_t at) const { return font_s16(data + at); }
  uint32_t u32(uint32_t at) const { return font_u32(data + at); }
};
