/*
 * Shortens UTF-8 text by counting character starts, choosing a byte offset to cut at, and leaving
 * the bounded copy to one helper. The character limit is applied first and the buffer's byte limit
 * second, so a small buffer can shorten the text again.
 */
#include "peripherals/modules/text_ellipsize.h"

#include <cstring>

namespace {

const char ELLIPSIS[] = "\xE2\x80\xA6";
const size_t ELLIPSIS_BYTES = sizeof ELLIPSIS - 1;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The end of a prefix of at most `room` bytes that ends on a character boundary.
size_t whole_characters(const char* text, size_t end, size_t room) {
  if (end > room) end = room;
  while (end > 0 && continuation((unsigned char)text[end])) end--;
  return end;
}

size_t store(char* buffer, size_t cap, const char* text, size_t length, bool ellipsis) {
  // With cap 8 and length 10 the sum 14 is too large, so at most 8 - 1 - 3 = 4 text bytes stay
  // before the ellipsis.
  if (ellipsis && length + ELLIPSIS_BYTES + 1 > cap) {
    if (cap < ELLIPSIS_BYTES + 1) {
      ellipsis = false;
    } else {
      length = whole_characters(text, length, cap - 1 - ELLIPSIS_BYTES);
    }
  }
  if (!ellipsis) length = whole_characters(text, length, cap - 1);
  memcpy(buffer, text, length);
  if (ellipsis) memcpy(buffer + length, ELLIPSIS, ELLIPSIS_BYTES);
  const size_t total = length + (ellipsis ? ELLIPSIS_BYTES : 0);
  buffer[total] = 0;
  return total;
}

}  // namespace

size_t text_ellipsize(const char* text, size_t n, char* buffer, size_t cap) {
  if (!buffer || !cap) return 0;
  if (!text) text = "";
  const size_t bytes = strlen(text);
  size_t characters = 0, cut = 0;
  for (size_t i = 0; i < bytes; i++) {
    if (continuation((unsigned char)text[i])) continue;
    if (n > 0 && characters == n - 1) cut = i;
    characters++;
  }
  if (characters <= n) return store(buffer, cap, text, bytes, false);
  // For ASCII text and n = 10, cut is 9 and offsets 9 to 7 are tried.
  for (size_t i = cut; i > cut * 2 / 3; i--)
    if (text[i] == ' ') {
      cut = i;
      break;
    }
  while (cut > 0 && strchr(" ,:;", text[cut - 1])) cut--;
  return store(buffer, cap, text, cut, true);
}
