// Adler-32 check value of zlib streams.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t adler32_compute(const uint8_t* data, size_t length);
