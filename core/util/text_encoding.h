// Text encoding conversions.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/util/utf8_decode.h"

// UTF-8 to UTF-16 into cap wide characters; dst empty on failure. Returns
// the count written.
int utf8_to_wide(const char* src, wchar_t* dst, int cap);
// Latin-1 to UTF-8 while at least 4 bytes of dst remain free; always terminated.
void latin1_to_utf8(const char* src, char* dst, size_t cap);
// A new buffer: TAB, LF, CR and codes 32 to 255 converted, every other
// control code replaced by U+FFFD; none when memory is short.
char* latin1_to_utf8_alloc(const char* s);
// Bounded formatted print into a wide (UTF-16 on Windows) buffer of count
// characters: never writes past it and always terminates when count > 0.
// The characters written, or -1 when the text did not fit (it is then cut)
// or count is 0. Wide formats take narrow strings as %hs and wide as %ls.
int swformat(wchar_t* dst, size_t count, const wchar_t* format, ...);
