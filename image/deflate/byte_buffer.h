// Growable byte buffer shared by the DEFLATE and PNG code, and the general
// growth rule of their other growable vectors.
#pragma once
#include <cstddef>
#include <cstdint>

// No codec buffer grows beyond this.
constexpr size_t PNG_BUFFER_MAX = size_t(256) << 20;

struct png_bytes_t {
  uint8_t* data;
  size_t size;
  size_t capacity;
};

void png_bytes_init(png_bytes_t* b);
void png_bytes_free(png_bytes_t* b);
// Ensures room for `capacity` bytes. A growth asks for the needed size plus
// half the old capacity. False when the allocation fails or the size would
// pass PNG_BUFFER_MAX; the buffer is then unchanged.
bool png_bytes_reserve(png_bytes_t* b, size_t capacity);
// Sets the size, growing as above; new bytes are not cleared.
bool png_bytes_resize(png_bytes_t* b, size_t size);
bool png_bytes_append(png_bytes_t* b, const uint8_t* data, size_t n);
bool png_bytes_push(png_bytes_t* b, uint8_t byte);
// Hands the data to the caller (who frees it with png_free) and empties the buffer.
uint8_t* png_bytes_release(png_bytes_t* b);

// Grows any malloc'd block of `*capacity` bytes to hold `needed` bytes by the
// rule above. Returns false (block unchanged) on failure.
bool png_grow_block(void** data, size_t* capacity, size_t needed);

// Frees a buffer returned by the DEFLATE or PNG code.
void png_free(void* p);
