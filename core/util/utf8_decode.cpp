// Strict decoding of UTF-8 text.
#include "core/util/utf8_decode.h"

// The lead byte gives the count of continuation bytes and the top bits, and each continuation byte
// adds six more. E2 82 AC builds 0x2, 0x82, then 0x20AC. *cp is written only on success.
int utf8_decode_one(const unsigned char* p, size_t n, uint32_t* cp) {
  if (n == 0) return 0;
  uint32_t value;
  int extra;
  if (*p < 0x80) value = *p, extra = 0;
  else if ((*p & 0xe0) == 0xc0) value = *p & 0x1f, extra = 1;
  else if ((*p & 0xf0) == 0xe0) value = *p & 0x0f, extra = 2;
  else if ((*p & 0xf8) == 0xf0) value = *p & 0x07, extra = 3;
  else return 0;
  // A character cut off by the end of the input is malformed, and no byte past n is read.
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
  // A NUL decodes as a valid character of length 1, so the loop must refuse it separately.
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

bool utf16_block_to_utf8(const uint16_t* units, size_t available, size_t max_units, char* out, size_t size,
                         size_t* length) {
  if (length) *length = 0;
  if (!out || !size) return false;
  out[0] = 0;
  if (!units) return false;
  // One unit beyond max_units is allowed for the zero, so a text of exactly max_units still
  // passes.
  size_t limit = available < max_units + 1 ? available : max_units + 1, end = 0;
  while (end < limit && units[end]) end++;
  if (end == limit) return false;
  size_t n = 0;
  for (size_t i = 0; i < end; i++) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= end || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return out[0] = 0, false;
      // Joins the pair and skips its low half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00u);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return out[0] = 0, false;
    }
    size_t k = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    // Equality is refused too, since the terminator needs a byte. Clearing out[0] drops the part
    // already converted.
    if (n + k >= size) return out[0] = 0, false;
    static const unsigned char lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    out[n] = (char)(k == 1 ? c : lead[k] | (c >> (6 * (k - 1))));
    for (size_t j = 1; j < k; j++) out[n + j] = (char)(0x80 | ((c >> (6 * (k - 1 - j))) & 0x3F));
    n += k;
  }
  out[n] = 0;
  if (length) *length = n;
  return true;
}
