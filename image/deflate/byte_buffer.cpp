/*
 * Keeps a byte array's pointer, size and capacity in step: growth goes through one realloc routine
 * that changes the caller's pointer and capacity only on success, so a failed reserve, resize,
 * append or push leaves the old contents usable.
 */
#include "image/deflate/byte_buffer.h"

#include <cstdlib>
#include <cstring>

bool png_grow_block(void** data, size_t* capacity, size_t needed) {
  if (needed <= *capacity) return true;
  if (needed > PNG_BUFFER_MAX) return false;
  // A full 100-byte block asked for 101 bytes becomes 151, so repeated pushes seldom reallocate.
  size_t grown = needed + *capacity / 2;
  if (grown > PNG_BUFFER_MAX) grown = PNG_BUFFER_MAX;
  void* p = std::realloc(*data, grown);
  if (!p) return false;
  *data = p;
  *capacity = grown;
  return true;
}

void png_bytes_init(png_bytes_t* b) {
  b->data = nullptr;
  b->size = 0;
  b->capacity = 0;
}

void png_bytes_free(png_bytes_t* b) {
  std::free(b->data);
  png_bytes_init(b);
}

bool png_bytes_reserve(png_bytes_t* b, size_t capacity) {
  void* p = b->data;
  if (!png_grow_block(&p, &b->capacity, capacity)) return false;
  b->data = static_cast<uint8_t*>(p);
  return true;
}

bool png_bytes_resize(png_bytes_t* b, size_t size) {
  if (!png_bytes_reserve(b, size)) return false;
  b->size = size;
  return true;
}

bool png_bytes_append(png_bytes_t* b, const uint8_t* data, size_t n) {
  // Subtracting from the limit avoids overflow for a huge n; it relies on size not exceeding
  // PNG_BUFFER_MAX.
  if (n > PNG_BUFFER_MAX - b->size) return false;
  if (!png_bytes_reserve(b, b->size + n)) return false;
  if (n) std::memcpy(b->data + b->size, data, n);
  b->size += n;
  return true;
}

bool png_bytes_push(png_bytes_t* b, uint8_t byte) {
  if (b->size == b->capacity && !png_bytes_reserve(b, b->size + 1)) return false;
  b->data[b->size++] = byte;
  return true;
}

uint8_t* png_bytes_release(png_bytes_t* b) {
  uint8_t* p = b->data;
  png_bytes_init(b);
  return p;
}

void png_free(void* p) { std::free(p); }
