// The Card Library's reading of cards on an HP-41 with the 82104A card
// reader: the read codes, the preview text a background translation leaves,
// the translated code in it, and the key that tells when the calculator's
// reader or memory changed.
#pragma once
#include <cstddef>
#include <cstdint>

enum card_read_code_t : int {
  CARD_READ_READY = 82,
  CARD_READ_INCOMPATIBLE = 73,
  CARD_READ_BLOCKED = 66,  // something the user can fix: SIZE, the reader, a preview still needed
};

enum {
  CARD_DIGEST_DIGITS = 64,
  CARD_PREVIEW_HEADER = 2 * CARD_DIGEST_DIGITS,
  CARD_PREVIEW_TEXT_MAX = 16512,
  CARD_PREVIEW_CODE_DIGITS_MAX = 16363,
};

// The translated code of a preview text made for this card and reader: 82
// with *code_hex at the code's digits. A text that begins with LF gives 73,
// CR 66, with the message after that character; any other text (another
// card's, another reader's) 66 with "Validate this card on the current
// calculator first.".
int hp41_preview_text_code(const char* text, const char* card_digest, const char* reader_digest,
                           const char** code_hex, char* message, size_t size);
// Hexadecimal code (an even, non-zero number of digits, at most
// CARD_PREVIEW_CODE_DIGITS_MAX) as bytes; 0 when it cannot be read or does
// not fit.
size_t hp41_preview_code_bytes(const char* hex, uint8_t* out, size_t capacity);
// The preview text of a finished translation: the two digests and "%02x" per byte.
bool hp41_preview_text_format(const char* card_digest, const char* reader_digest, const uint8_t* code, size_t length,
                              char* out, size_t size);
// The context key from the simulator's identity, the reader module's digest,
// the SIZE and the free program bytes (wrapping 64-bit arithmetic).
uint64_t hp41_reader_context_value(uint64_t identity, const char* reader_digest, int32_t size, int32_t free_bytes);
