// The traced lines kept by address and context, and the decimal digits of
// the cycle counts.
#include "debugger/trace_cache.h"

#include <cstring>

void trace_cache_store(trace_cached_line_t* line, uint32_t address, uint64_t context, const uint16_t* code,
                       uint32_t length, uint32_t next, const char* text, size_t size) {
  // Cleared first, so a line too long to keep leaves the place empty, not holding its former line;
  // it is set again only after the other fields are filled.
  line->used = false;
  if (size > TRACE_CACHE_TEXT || length > TRACE_CACHE_CODE) return;
  line->address = address;
  line->context = context;
  line->length = length;
  if (length) memcpy(line->code, code, length * sizeof code[0]);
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
  // Twenty digits hold the largest 64-bit value, 18446744073709551615. They are filled from the
  // end, two per division: 12345 gives 45, then 23, and the remaining 1 takes the single-digit
  // branch, as does 0.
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
  // No terminating null is written; the caller must use the returned count.
  memcpy(out, digits + n, sizeof digits - n);
  return sizeof digits - n;
}
