// The trace's memory of the lines it wrote: a line of code that runs again
// with the same code units in the same context is copied instead of being
// disassembled and formatted again (a loop is most of a trace).
#pragma once
#include <cstddef>
#include <cstdint>

enum { TRACE_CACHE_ENTRIES = 1024, TRACE_CACHE_CODE = 9, TRACE_CACHE_TEXT = 400 };

struct trace_cached_line_t {
  bool used;
  uint32_t address;
  uint64_t context;  // what else the text depends on
  uint32_t length;   // code units that made the text
  uint16_t code[TRACE_CACHE_CODE];
  uint32_t next;  // the address after the instruction
  uint32_t size;  // bytes of text
  char text[TRACE_CACHE_TEXT];
};

// Direct-mapped on the address: each address has one place, which holds
// the line of the address and context filled there last.
struct trace_cache_t {
  trace_cached_line_t lines[TRACE_CACHE_ENTRIES];
};

// The place of an address: a multiplicative hash, so that neighbouring
// addresses and addresses a page apart take different places.
inline trace_cached_line_t* trace_cache_slot(trace_cache_t* cache, uint32_t address) {
  static_assert(TRACE_CACHE_ENTRIES == 1024, "ten bits of the hash");
  return &cache->lines[(address * 0x9E3779B1u) >> 22];
}

// Whether the place holds a line of (address, context), whose text stands
// when its code also matches what the caller reads there now.
inline bool trace_cache_keeps(const trace_cached_line_t* line, uint32_t address, uint64_t context) {
  return line->used && line->address == address && line->context == context;
}

inline bool trace_cache_code_matches(const trace_cached_line_t* line, const uint16_t* code, uint32_t length) {
  if (line->length != length) return false;
  for (uint32_t i = 0; i < length; i++)
    if (line->code[i] != code[i]) return false;
  return true;
}

// Fills the place; a text too long for it leaves the place unused.
void trace_cache_store(trace_cached_line_t* line, uint32_t address, uint64_t context, const uint16_t* code,
                       uint32_t length, uint32_t next, const char* text, size_t size);
// The decimal digits of v; returns their count (at most 20).
size_t decimal_text(uint64_t v, char* out);
