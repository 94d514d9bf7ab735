// CRC-32 of PNG chunks (reflected polynomial 0xEDB88320, initial all ones,
// final complement), eight bytes at a time.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t png_crc32(const uint8_t* data, size_t length);
