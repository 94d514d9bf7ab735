// The trace's memory of the lines it wrote: a line of code that runs again
// with the same bytes in the same context is copied instead of being
// disassembled and formatted again (a loop is most of a trace).
#pragma once
#include <cstddef>
#include <cstdint>

enum { TRACE_CACHE_ENTRIES = 256, TRACE_CACHE_CODE = 9, TRACE_CACHE_TEXT = 400 };

struct trace_cached_line_t {
  bool used;
  uint32_t address;
  uint64_t context;  // what else the text depends on
  uint32_t length;   // code units that made the text
  uint16_t code[TRACE_CACHE_CODE];
  uint32_t next;     // the address after the instruction
  uint32_t size;     // bytes of text
  char text[TRACE_CACHE_TEXT];
};

struct trace_cache_t {
  trace_cached_line_t lines[TRACE_CACHE_ENTRIES];
  uint64_t fills;
  uint64_t filled[TRACE_CACHE_ENTRIES];  // fill number of each entry
};

// The entry kept for (address, context), or none; its text stands when its
// code matches what the caller reads there now (trace_cache_hit).
trace_cached_line_t* trace_cache_find(trace_cache_t* cache, uint32_t address, uint64_t context);
bool trace_cache_hit(const trace_cached_line_t* line, const uint16_t* code, uint32_t length);
// The entry a new line of (address, context) goes into: one of two places,
// the free one or else the one filled less recently.
trace_cached_line_t* trace_cache_place(trace_cache_t* cache, uint32_t address, uint64_t context);
// Fills the entry; a text too long for it leaves the entry unused.
void trace_cache_store(trace_cached_line_t* line, uint32_t address, uint64_t context, const uint16_t* code,
                       uint32_t length, uint32_t next, const char* text, size_t size);
// The decimal digits of v; returns their count (at most 20).
size_t decimal_text(uint64_t v, char* out);
