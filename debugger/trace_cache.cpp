// A direct-mapped table of traced lines by address and context.
#include "debugger/trace_cache.h"

#include <cstring>

namespace {

// The two places of a key: two bytes of a multiplicative hash.
void places(uint32_t address, uint64_t context, uint32_t* a, uint32_t* b) {
  uint64_t h = ((uint64_t)address * 0x9E3779B97F4A7C15ull ^ context) * 0xBF58476D1CE4E5B9ull;
  static_assert(TRACE_CACHE_ENTRIES == 256, "one byte of the hash per place");
  *a = (uint32_t)(h >> 56);
  *b = (uint32_t)(h >> 48) & 0xFF;
  if (*b == *a) *b = (*a + 1) % TRACE_CACHE_ENTRIES;
}

bool keeps(const trace_cached_line_t* line, uint32_t address, uint64_t context) {
  return line->used && line->address == address && line->context == context;
}

}  // namespace

trace_cached_line_t* trace_cache_find(trace_cache_t* cache, uint32_t address, uint64_t context) {
  uint32_t a, b;
  places(address, context, &a, &b);
  if (keeps(&cache->lines[a], address, context)) return &cache->lines[a];
  if (keeps(&cache->lines[b], address, context)) return &cache->lines[b];
  return nullptr;
}

bool trace_cache_hit(const trace_cached_line_t* line, const uint16_t* code, uint32_t length) {
  if (!line->used || line->length != length) return false;
  for (uint32_t i = 0; i < length; i++)
    if (line->code[i] != code[i]) return false;
  return true;
}

trace_cached_line_t* trace_cache_place(trace_cache_t* cache, uint32_t address, uint64_t context) {
  uint32_t a, b;
  places(address, context, &a, &b);
  uint32_t i = keeps(&cache->lines[a], address, context) || !cache->lines[a].used ? a
               : keeps(&cache->lines[b], address, context) || !cache->lines[b].used ? b
               : cache->filled[a] <= cache->filled[b]                               ? a
                                                                                    : b;
  cache->filled[i] = ++cache->fills;
  return &cache->lines[i];
}

void trace_cache_store(trace_cached_line_t* line, uint32_t address, uint64_t context, const uint16_t* code,
                       uint32_t length, uint32_t next, const char* text, size_t size) {
  line->used = false;
  if (size > TRACE_CACHE_TEXT || length > TRACE_CACHE_CODE) return;
  line->address = address;
  line->context = context;
  line->length = length;
  memcpy(line->code, code, length * sizeof code[0]);
  line->next = next;
  line->size = (uint32_t)size;
  memcpy(line->text, text, size);
  line->used = true;
}

size_t decimal_text(uint64_t v, char* out) {
  static const char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char digits[20];
  size_t n = sizeof digits;
  while (v >= 100) {
    n -= 2;
    memcpy(digits + n, pairs + (v % 100) * 2, 2);
    v /= 100;
  }
  if (v >= 10) {
    n -= 2;
    memcpy(digits + n, pairs + v * 2, 2);
  } else {
    digits[--n] = (char)('0' + v);
  }
  memcpy(out, digits + n, sizeof digits - n);
  return sizeof digits - n;
}
