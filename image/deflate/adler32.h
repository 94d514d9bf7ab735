// Adler-32 check value of zlib streams.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t adler32_compute(const uint8_t* data, size_t length);
// Continues a running Adler-32 (1 for no data) over more bytes.
uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length);
// The same while copying the bytes from src to dst (which do not overlap).
uint32_t adler32_copy(uint32_t adler, uint8_t* dst, const uint8_t* src, size_t length);

// The vector forms this processor runs, widest first (adler32_update uses
// the first): their count, names ("avx512-vnni", "avx2", "sse2" or "plain")
// and an update through one of them (an unknown number means the first).
unsigned adler32_form_count();
const char* adler32_form_name(unsigned form);
uint32_t adler32_update_form(unsigned form, uint32_t adler, const uint8_t* data, size_t length);
uint32_t adler32_copy_form(unsigned form, uint32_t adler, uint8_t* dst, const uint8_t* src, size_t length);
