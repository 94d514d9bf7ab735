// The length of an HP-41 instruction and the byte scanner.
#include "programs/hp41/hp41_usercode.h"

// Finds the length from the first byte and, where that is not enough, from the length nibble of a
// text byte. It returns 0 for a cut-off instruction, so callers must test for 0 before advancing.
// A digit counts as one byte here; hp41_step_length joins a whole run of them.
size_t hp41_instruction_length(const uint8_t* bytes, size_t pos, size_t len) {
  if (!bytes || pos >= len) return 0;
  uint8_t b = bytes[pos];
  size_t n = 1;
  if (b >= 0x1D && b <= 0x1F) {
    // The opcode and the text byte add 2 to the character count. Without a text byte the opcode
    // stands alone.
    if (pos + 1 < len && bytes[pos + 1] >= 0xF0) n = (size_t)(bytes[pos + 1] & 15) + 2;
  } else if (b >= 0x90 && b <= 0xBF) {
    n = 2;
  } else if (hp41_is_chain_byte(b)) {
    if (pos + 2 >= len) return 0;
    uint8_t third = bytes[pos + 2];
    // The nibble covers the key and the name: C0 00 F4 is 3 + 4 = 7 bytes long.
    n = third < 0xF0 ? 3 : (size_t)(third & 15) + 3;
  } else if (b == 0xCE || b == 0xCF) {
    n = 2;
  } else if (b >= 0xD0 && b <= 0xEF) {
    n = 3;
  } else if (b >= 0xF0) {
    n = 1 + (size_t)(b & 15);
  }
  return pos + n <= len ? n : 0;
}

size_t hp41_step_length(const uint8_t* bytes, size_t pos, size_t len) {
  if (!bytes || pos >= len) return 0;
  if (!hp41_is_digit_byte(bytes[pos])) return hp41_instruction_length(bytes, pos, len);
  size_t end = pos;
  while (end < len && hp41_is_digit_byte(bytes[end])) end++;
  return end - pos;
}

// False for leftover bytes as well as for a cut-off instruction.
bool hp41_is_single_step(const uint8_t* bytes, size_t len) {
  if (!bytes || len == 0) return false;
  return hp41_step_length(bytes, 0, len) == len;
}

static uint32_t start_instruction(hp41_scan_state_t* s, uint8_t b) {
  // 0xB0 is a plain two-byte instruction; the short jumps start at 0xB1.
  if ((b >= 0x90 && b <= 0xB0) || b == 0xCE || b == 0xCF) return HP41_CLASS_TWO_FIRST;
  if (b >= 0xB1 && b <= 0xBF) return HP41_CLASS_SHORT_FIRST;
  if (b >= 0xD0 && b <= 0xEF) return HP41_CLASS_LONG_FIRST;
  if (b >= 0xF0) {
    s->pending = b & 15;
    return HP41_CLASS_TEXT;
  }
  if (b >= 0x1D && b <= 0x1F) return HP41_CLASS_ALPHA_JUMP;
  if (hp41_is_chain_byte(b)) return HP41_CLASS_CHAIN_FIRST;
  return HP41_CLASS_ONE_BYTE;
}

// The class of the previous byte settles the role of this one. Leaving the switch means the last
// instruction is complete and b starts a new one.
static uint32_t classify(hp41_scan_state_t* s, uint8_t b) {
  switch (s->prev_class) {
    case HP41_CLASS_TWO_FIRST:
      return HP41_CLASS_TWO_SECOND;
    case HP41_CLASS_LONG_FIRST:
      return HP41_CLASS_LONG_SECOND;
    case HP41_CLASS_LONG_SECOND:
      return HP41_CLASS_LONG_THIRD;
    case HP41_CLASS_CHAIN_FIRST:
      return HP41_CLASS_CHAIN_SECOND;
    case HP41_CLASS_SHORT_FIRST:
      return HP41_CLASS_SHORT_SECOND;
    case HP41_CLASS_CHAIN_SECOND:
      if (b <= 0xEF) return HP41_CLASS_END_DONE;
      // Counts the key byte too, which LABEL_LENGTH takes off before the name is read as text.
      s->pending = b & 15;
      return HP41_CLASS_LABEL_LENGTH;
    case HP41_CLASS_LABEL_LENGTH:
      if (s->pending) {
        s->pending--;
        return HP41_CLASS_LABEL_KEY;
      }
      break;
    case HP41_CLASS_TEXT:
    case HP41_CLASS_LABEL_KEY:
      if (s->pending) {
        s->pending--;
        return HP41_CLASS_TEXT;
      }
      break;
    case HP41_CLASS_ALPHA_JUMP:
      if (b >= 0xF1) {
        s->pending = b & 15;
        return HP41_CLASS_TEXT;
      }
      break;
    default:
      break;
  }
  return start_instruction(s, b);
}

// The state must start zeroed and stay with one byte stream, as each answer depends on the bytes
// before.
uint32_t hp41_scan_byte(hp41_scan_state_t* state, uint8_t byte) {
  uint32_t c = classify(state, byte);
  state->prev_class = c;
  return c;
}
