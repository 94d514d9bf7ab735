// LZ77 match search of the DEFLATE encoder.
//
// The symbol stream is a vector of u32: a literal is one entry (0-255), a
// match four entries: length symbol (257-285), its extra-bit value, distance
// symbol (0-29), its extra-bit value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "image/deflate/zlib_settings.h"

struct zlib_symbols_t {
  uint32_t* data;
  size_t size;
  size_t capacity;  // in bytes
};

void zlib_symbols_init(zlib_symbols_t* v);
void zlib_symbols_free(zlib_symbols_t* v);
bool zlib_symbols_push(zlib_symbols_t* v, uint32_t value);

// Hash chains over a window of positions (input position modulo the window
// size), with separate chains by the length of the run of zeros that starts
// at a position.
struct zlib_lz77_hash_t {
  int32_t* head;        // 65,536 entries by hash value, -1 = empty
  int32_t* hash_at;     // by window position: its hash
  uint16_t* prev;       // by window position: previous position of that hash; itself ends the chain
  uint16_t* zero_run;   // by window position: zeros starting there, at most 258
  int32_t* zero_head;   // 259 entries by zero-run length
  uint16_t* zero_prev;  // by window position: previous position with that zero run
  uint32_t window_size;
};

// Checks the window size (60: 0 or above 32,768; 90: not a power of two) and
// allocates the chains (83).
unsigned zlib_lz77_hash_init(zlib_lz77_hash_t* hash, uint32_t window_size);
void zlib_lz77_hash_free(zlib_lz77_hash_t* hash);

// Appends the symbols of in[start, end) to `out`; matches may reach back
// before `start` (the hash keeps the earlier positions) but not past `end`.
unsigned zlib_lz77_encode(zlib_symbols_t* out, zlib_lz77_hash_t* hash, const uint8_t* in, size_t start, size_t end,
                          const zlib_compress_settings_t* settings);

// Appends a length/distance pair as its four entries.
bool zlib_symbols_push_match(zlib_symbols_t* out, unsigned length, unsigned distance);
