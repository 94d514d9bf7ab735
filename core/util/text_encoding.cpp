/*
 * Converts between UTF-8, Latin-1 and wide text. UTF-8 to wide goes to the platform layer, while
 * decoding and Latin-1 conversion are done here byte by byte. utf8_valid steps through a text by
 * the lengths utf8_decode_one returns, and both Latin-1 converters store their characters through
 * put_latin1.
 */
#include "core/util/text_encoding.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/util/platform_file.h"

int utf8_to_wide(const char* src, wchar_t* dst, int cap) { return platform_utf8_to_utf16(src, dst, cap); }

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
  // Smallest value allowed for each count of extra bytes; C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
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

// One Latin-1 byte as UTF-8 at out; the count of bytes stored.
static size_t put_latin1(unsigned char c, char* out) {
  if (c < 0x80) {
    out[0] = (char)c;
    return 1;
  }
  // Codes from 0x80 split into two bytes: E9 becomes C3 A9.
  out[0] = (char)(0xc0 | (c >> 6));
  out[1] = (char)(0x80 | (c & 0x3f));
  return 2;
}

void latin1_to_utf8(const char* src, char* dst, size_t cap) {
  if (!cap) return;
  size_t out = 0;
  // The reserve of 4 covers the two bytes a character may take and the terminator, so a cap below
  // 4 gives an empty text.
  for (const unsigned char* p = (const unsigned char*)src; *p && cap - out >= 4; p++) out += put_latin1(*p, dst + out);
  dst[out] = 0;
}

char* latin1_to_utf8_alloc(const char* s) {
  size_t len = strlen(s);
  // Three bytes for each source byte is the worst case, reached when every one is replaced by
  // U+FFFD.
  char* r = (char*)malloc(3 * len + 1);
  if (!r) return nullptr;
  size_t out = 0;
  for (const unsigned char* p = (const unsigned char*)s; *p; p++) {
    if (*p >= 32 || *p == '\t' || *p == '\n' || *p == '\r') {
      out += put_latin1(*p, r + out);
    } else {
      memcpy(r + out, "\xef\xbf\xbd", 3);
      out += 3;
    }
  }
  r[out] = 0;
  return r;
}

int swformat(wchar_t* dst, size_t count, const wchar_t* format, ...) {
  if (!dst || !count) return -1;
  va_list ap;
  va_start(ap, format);
  int n = vswprintf(dst, count, format, ap);
  va_end(ap);
  // A cut text is reported as a negative value or as a length of at least count, depending on the
  // library; both become -1.
  if (n < 0 || (size_t)n >= count) {
    // Some C libraries leave a cut text unterminated.
    dst[count - 1] = 0;
    return -1;
  }
  return n;
}
