/*
 * Reads, walks and builds PNG chunks directly in a byte buffer. A chunk pointer addresses the
 * length field, with the type at offset 4, the data at 8 and the CRC right after the data; the
 * recurring 12 is the size of those three fields without data. The CRC functions read as far as
 * the length field says, so png_chunk_fits has to hold before they are called.
 */
#include "image/png/png_chunk.h"

#include <cstring>

#include "image/png/png_crc.h"

uint32_t png_read_u32(const uint8_t* p) {
  return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3];
}

void png_write_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v >> 24);
  p[1] = (uint8_t)(v >> 16);
  p[2] = (uint8_t)(v >> 8);
  p[3] = (uint8_t)v;
}

uint32_t png_chunk_length(const uint8_t* chunk) { return png_read_u32(chunk); }

void png_chunk_type(char type[5], const uint8_t* chunk) {
  std::memcpy(type, chunk + 4, 4);
  type[4] = 0;
}

bool png_chunk_type_equals(const uint8_t* chunk, const char* type) {
  return std::strlen(type) == 4 && std::memcmp(chunk + 4, type, 4) == 0;
}

// 32 is the bit that separates ASCII cases: 'A' is 65 and 'a' is 97.
bool png_chunk_ancillary(const uint8_t* chunk) { return (chunk[4] & 32) != 0; }
bool png_chunk_private(const uint8_t* chunk) { return (chunk[5] & 32) != 0; }
bool png_chunk_safe_to_copy(const uint8_t* chunk) { return (chunk[7] & 32) != 0; }

unsigned png_chunk_check_type(const uint8_t* type) {
  for (int i = 0; i < 4; i++) {
    uint8_t c = type[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return 121;
  }
  if (type[2] & 32) return 122;
  return 0;
}

const uint8_t* png_chunk_data(const uint8_t* chunk) { return chunk + 8; }

bool png_chunk_fits(const uint8_t* chunk, const uint8_t* end) {
  // The test against 12 comes first, because the subtraction in the next line would otherwise wrap
  // around.
  if (end < chunk || (size_t)(end - chunk) < 12) return false;
  return png_chunk_length(chunk) <= (size_t)(end - chunk) - 12;
}

const uint8_t* png_chunk_next(const uint8_t* chunk, const uint8_t* end) {
  if (!png_chunk_fits(chunk, end)) return nullptr;
  const uint8_t* next = chunk + 12 + png_chunk_length(chunk);
  // Fewer than 12 bytes left, including none at all, end the walk.
  if ((size_t)(end - next) < 12) return nullptr;
  return next;
}

const uint8_t* png_chunk_find(const uint8_t* chunk, const uint8_t* end, const char* type) {
  while (chunk && png_chunk_fits(chunk, end)) {
    if (png_chunk_type_equals(chunk, type)) return chunk;
    chunk = png_chunk_next(chunk, end);
  }
  return nullptr;
}

// The CRC leaves out the length field but includes the type, hence the start at 4 and the 4 extra
// bytes.
uint32_t png_chunk_compute_crc(const uint8_t* chunk) { return png_crc32(chunk + 4, png_chunk_length(chunk) + 4); }

bool png_chunk_crc_matches(const uint8_t* chunk) {
  uint32_t length = png_chunk_length(chunk);
  return png_read_u32(chunk + 8 + length) == png_chunk_compute_crc(chunk);
}

void png_chunk_write_crc(uint8_t* chunk) {
  png_write_u32(chunk + 8 + png_chunk_length(chunk), png_chunk_compute_crc(chunk));
}

unsigned png_chunk_append(png_bytes_t* out, const uint8_t* chunk, size_t available) {
  if (available < 12) return 77;
  uint32_t length = png_chunk_length(chunk);
  if (length > PNG_CHUNK_MAX_LENGTH || length > available - 12) return 77;
  unsigned error = png_chunk_check_type(chunk + 4);
  if (error) return error;
  size_t total = (size_t)length + 12;
  // Comparing with the room left, instead of adding the sizes, keeps the test itself from
  // overflowing.
  if (total > PNG_BUFFER_MAX - out->size) return 77;
  return png_bytes_append(out, chunk, total) ? 0 : 83;
}

unsigned png_chunk_create(png_bytes_t* out, uint32_t length, const char* type, const uint8_t* data) {
  if (length > PNG_CHUNK_MAX_LENGTH || std::strlen(type) != 4) return 77;
  unsigned error = png_chunk_check_type(reinterpret_cast<const uint8_t*>(type));
  if (error) return error;
  size_t total = (size_t)length + 12;
  if (total > PNG_BUFFER_MAX - out->size) return 77;
  size_t start = out->size;
  if (!png_bytes_resize(out, start + total)) return 83;
  // Formed only after the resize, since growing a buffer can move it.
  uint8_t* chunk = out->data + start;
  png_write_u32(chunk, length);
  std::memcpy(chunk + 4, type, 4);
  if (length) std::memcpy(chunk + 8, data, length);
  // Must come last, as it reads the length, type and data just written.
  png_chunk_write_crc(chunk);
  return 0;
}
