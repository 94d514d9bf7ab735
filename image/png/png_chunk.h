// PNG chunks: 4-byte big-endian length, 4-byte type, data, CRC-32 of type and data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/byte_buffer.h"

constexpr uint32_t PNG_CHUNK_MAX_LENGTH = 0x7FFFFFFFu;

uint32_t png_read_u32(const uint8_t* p);
void png_write_u32(uint8_t* p, uint32_t v);

uint32_t png_chunk_length(const uint8_t* chunk);
// The four type bytes as a text.
void png_chunk_type(char type[5], const uint8_t* chunk);
bool png_chunk_type_equals(const uint8_t* chunk, const char* type);
bool png_chunk_ancillary(const uint8_t* chunk);     // lower-case first letter
bool png_chunk_private(const uint8_t* chunk);       // lower-case second letter
bool png_chunk_safe_to_copy(const uint8_t* chunk);  // lower-case fourth letter
// 0, or 121 (a type byte that is not an ASCII letter), 122 (reserved bit: third letter lower case).
unsigned png_chunk_check_type(const uint8_t* type);
const uint8_t* png_chunk_data(const uint8_t* chunk);

// The chunk after `chunk` when its whole header lies before `end`, else null.
// `chunk` itself must lie wholly before `end`.
const uint8_t* png_chunk_next(const uint8_t* chunk, const uint8_t* end);
// The first chunk of that type from `chunk` on (chunk included), or null.
const uint8_t* png_chunk_find(const uint8_t* chunk, const uint8_t* end, const char* type);
// True when the chunk spans whole within [chunk, end).
bool png_chunk_fits(const uint8_t* chunk, const uint8_t* end);

uint32_t png_chunk_compute_crc(const uint8_t* chunk);
bool png_chunk_crc_matches(const uint8_t* chunk);
void png_chunk_write_crc(uint8_t* chunk);

// Appends a copy of a whole chunk that lies within `available` bytes.
unsigned png_chunk_append(png_bytes_t* out, const uint8_t* chunk, size_t available);
// Appends a new chunk of that type and data with its CRC.
unsigned png_chunk_create(png_bytes_t* out, uint32_t length, const char* type, const uint8_t* data);
