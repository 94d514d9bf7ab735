// Adler-32 check value of zlib streams.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t adler32_compute(const uint8_t* data, size_t length);
// Continues a running Adler-32 (1 for no data) over more bytes.
uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length);
