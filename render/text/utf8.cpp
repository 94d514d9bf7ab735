/*
 * Decodes NUL-terminated UTF-8 through a cursor that the caller passes back in for the next
 * character. The loops need the closing NUL, and callers must stop there themselves, because each
 * function steps over the byte it starts on.
 */
#include "render/text/utf8.h"

namespace {

bool utf8_is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

uint32_t utf8_next(const char** cursor) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    *cursor += 1;
    return lead;
  }
  int more = 0;
  uint32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else {
    *cursor += 1;
    return utf8_replacement;
  }
  const unsigned char* q = p + 1;
  for (int i = 0; i < more; ++i, ++q) {
    // The closing NUL is not a continuation byte, so a sequence cut short stops here.
    if (!utf8_is_continuation(*q)) {
      *cursor = reinterpret_cast<const char*>(q);
      return utf8_replacement;
    }
    // Each continuation byte adds six bits: E2 89 B7 goes 0x2, 0x89, 0x2277.
    cp = cp << 6 | (*q & 0x3F);
  }
  *cursor = reinterpret_cast<const char*>(q);
  return cp;
}

size_t utf8_skip(const char* text, size_t pos) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  ++pos;
  while (utf8_is_continuation(p[pos])) ++pos;
  return pos;
}

uint32_t utf8_next_lenient(const char** cursor) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  const unsigned char lead = p[0];
  int more = 0;
  uint32_t cp = lead;
  if (lead >= 0xF0) {
    more = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    more = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    more = 1;
    cp = lead & 0x1F;
  }
  size_t n = 1;
  // Stopping at NUL keeps n on the terminator at most.
  for (int i = 0; i < more && p[n] != 0; ++i, ++n) cp = cp << 6 | (p[n] & 0x3F);
  *cursor += n;
  return cp;
}
