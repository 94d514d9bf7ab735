/*
 * Packs a translation into one string and reads it back: card digest, reader digest, then the code
 * as hex digits. A leading LF or CR marks a failure message instead, which cannot be confused with
 * a digest's hex digit. The context value is separate and only condenses the calculator's state
 * into a number to compare.
 */
#include "peripherals/cards/hp41_card_preview.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const VALIDATE_FIRST = "Validate this card on the current calculator first.";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int hp41_preview_text_code(const char* text, const char* card_digest, const char* reader_digest,
                           const char** code_hex, char* message, size_t size) {
  *code_hex = nullptr;
  if (!text) {
    snprintf(message, size, "%s", VALIDATE_FIRST);
    return CARD_READ_BLOCKED;
  }
  // The length test comes first so that both comparisons stay inside the text; it also demands at
  // least one code digit after the 128 digest digits.
  if (strlen(text) > CARD_PREVIEW_HEADER && strlen(card_digest) == CARD_DIGEST_DIGITS &&
      strlen(reader_digest) == CARD_DIGEST_DIGITS && memcmp(text, card_digest, CARD_DIGEST_DIGITS) == 0 &&
      memcmp(text + CARD_DIGEST_DIGITS, reader_digest, CARD_DIGEST_DIGITS) == 0) {
    *code_hex = text + CARD_PREVIEW_HEADER;
    return CARD_READ_READY;
  }
  if (text[0] == '\n' || text[0] == '\r') {
    snprintf(message, size, "%s", text + 1);
    return text[0] == '\n' ? CARD_READ_INCOMPATIBLE : CARD_READ_BLOCKED;
  }
  snprintf(message, size, "%s", VALIDATE_FIRST);
  return CARD_READ_BLOCKED;
}

size_t hp41_preview_code_bytes(const char* hex, uint8_t* out, size_t capacity) {
  size_t digits = hex ? strlen(hex) : 0;
  // The digit limit is odd, so the longest code accepted has 16362 digits, or 8181 bytes.
  if (digits == 0 || digits % 2 != 0 || digits > CARD_PREVIEW_CODE_DIGITS_MAX || digits / 2 > capacity) return 0;
  for (size_t i = 0; i < digits; i += 2) {
    int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
    if (high < 0 || low < 0) return 0;
    out[i / 2] = (uint8_t)(high * 16 + low);
  }
  return digits / 2;
}

bool hp41_preview_text_format(const char* card_digest, const char* reader_digest, const uint8_t* code, size_t length,
                              char* out, size_t size) {
  // One byte of code needs 128 + 2 + 1 = 131 bytes of room, terminator included.
  if (strlen(card_digest) != CARD_DIGEST_DIGITS || strlen(reader_digest) != CARD_DIGEST_DIGITS ||
      CARD_PREVIEW_HEADER + 2 * length + 1 > size)
    return false;
  memcpy(out, card_digest, CARD_DIGEST_DIGITS);
  memcpy(out + CARD_DIGEST_DIGITS, reader_digest, CARD_DIGEST_DIGITS);
  char* p = out + CARD_PREVIEW_HEADER;
  for (size_t i = 0; i < length; i++, p += 2) snprintf(p, 3, "%02x", code[i]);
  *p = 0;
  return true;
}

uint64_t hp41_reader_context_value(uint64_t identity, const char* reader_digest, int32_t size, int32_t free_bytes) {
  uint64_t key = identity;
  for (const char* p = reader_digest ? reader_digest : ""; *p; p++) key = key * 31u + (uint8_t)*p;
  key *= 31u;
  key += (uint64_t)(int64_t)size;
  // Free bytes from 0 to 8191 keep the low 13 bits to themselves: identity 1, no digest, size 100
  // and 50 free give (31 + 100) * 8192 + 50 = 1073202.
  key *= 8192u;
  key += (uint64_t)(int64_t)free_bytes;
  return key;
}
