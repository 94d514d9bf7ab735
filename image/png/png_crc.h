// CRC-32 of PNG chunks (reflected polynomial 0xEDB88320, initial all ones,
// final complement). Two forms: eight table look-ups per eight bytes on
// every processor, and carry-less-multiply folding where the processor has
// PCLMULQDQ and SSE4.1 (chosen at run time).
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t png_crc32(const uint8_t* data, size_t length);

// The forms this processor runs, fastest first (png_crc32 uses the first):
// their count, names ("pclmul" or "table") and a CRC through one of them (an
// unknown number means the first).
unsigned png_crc32_form_count();
const char* png_crc32_form_name(unsigned form);
uint32_t png_crc32_form(unsigned form, const uint8_t* data, size_t length);
