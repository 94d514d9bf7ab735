// Strict decoding of UTF-8 text.
#include "core/util/utf8_decode.h"

int utf8_decode_one(const unsigned char* p, size_t n, uint32_t* cp) {
  if (n == 0) return 0;
  uint32_t value;
  int extra;
  if (*p < 0x80) value = *p, extra = 0;
  else if ((*p & 0xe0) == 0xc0) value = *p & 0x1f, extra = 1;
  else if ((*p & 0xf0) == 0xe0) value = *p & 0x0f, extra = 2;
  else if ((*p & 0xf8) == 0xf0) value = *p & 0x07, extra = 3;
  else return 0;
  if ((size_t)extra >= n) return 0;
  for (int i = 1; i <= extra; i++) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    value = value << 6 | (p[i] & 0x3f);
  }
  static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (value < least[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0;
  *cp = value;
  return extra + 1;
}

bool utf8_valid(const char* text, size_t n) {
  const unsigned char* p = (const unsigned char*)text;
  size_t at = 0;
  while (at < n) {
    uint32_t cp = 0;
    int len = utf8_decode_one(p + at, n - at, &cp);
    if (len == 0 || cp == 0) return false;
    at += (size_t)len;
  }
  return true;
}
