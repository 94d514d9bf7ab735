// SHA-256 (FIPS 180-4) of byte streams.
#pragma once
#include <cstddef>
#include <cstdint>

struct sha256_t {
  uint8_t* out;        // the caller's 32-byte digest buffer
  uint32_t state[8];   // chaining words
  uint8_t block[64];
  uint32_t fill;       // bytes in the block buffer
  uint32_t free_count; // 64 - fill
  uint64_t total;      // bytes fed
};

void sha256_init(sha256_t* ctx, uint8_t* out);
void sha256_update(sha256_t* ctx, const void* data, size_t len);
// Pads, writes the digest big-endian into out and returns out.
uint8_t* sha256_final(sha256_t* ctx);
uint8_t* sha256_digest(uint8_t* out, const void* data, size_t len);
// 64 lower-case hexadecimal digits and a NUL into text (65 bytes).
void sha256_hex(const uint8_t* digest, char* text);
