// The check of raw HP-41 user code before it is loaded: whether it has an
// END, and whether its compiled jump distances and links look native.
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

// Makes one pass over the bytes, with hp41_scan_byte naming the role of each, and tests compiled
// jumps and END links against the bytes they lead to. The findings are copied into the result at
// each END, so whatever follows the last END does not count. A null pointer or zero length leaves
// status 2.
uint32_t hp41_check_user_code(const uint8_t* bytes, size_t length, hp41_user_code_check_t* out) {
  hp41_user_code_check_t result = {2, true, true, true, true, 0};
  bool consistent = true, no_distance = true, numbers_nulled = true, nulls_between = true, any_end = false;
  hp41_scan_state_t s = {0, 0};
  uint32_t d = 0, distance = 0, short_label = 0;
  bool prev_digit = false;
  for (size_t i = 0; bytes && i < length; i++) {
    uint8_t b = bytes[i];
    uint32_t c = hp41_scan_byte(&s, b);
    switch (c) {
      case HP41_CLASS_LONG_FIRST:
      case HP41_CLASS_CHAIN_FIRST:
        d = b & 15;
        break;
      case HP41_CLASS_LONG_SECOND:
      case HP41_CLASS_CHAIN_SECOND:
        // Undoes hp41_link_bytes: 0xC4 0x0E gives 4 >> 1 = 2 plus 14 * 7 = 98, so 100. Zero means
        // no distance was compiled.
        distance = (d >> 1) + ((d & 1) * 256 + b) * 7;
        break;
      case HP41_CLASS_LONG_THIRD:
        if (distance) {
          no_distance = false;
          int64_t target = (b & 0x80) ? (int64_t)i - distance : (int64_t)i + distance;
          uint8_t label = b & 0x7F;
          if (target <= 0 || target - 1 >= (int64_t)length) {
            consistent = false;
          } else if (bytes[target - 1] == 0xCF) {
            // A two-byte label keeps its number in the byte after 0xCF; a one-byte label is its
            // number plus one.
            if (target >= (int64_t)length || bytes[target] != label) consistent = false;
          } else if (bytes[target - 1] != label + 1) {
            consistent = false;
          }
        }
        break;
      case HP41_CLASS_END_DONE: {
        if (distance) {
          no_distance = false;
          // i is at the third byte of the END, so i - 2 is its start, and the link counts back
          // from there.
          int64_t previous = (int64_t)i - distance - 2;
          if (previous < 0 || !hp41_is_chain_byte(bytes[previous])) consistent = false;
        }
        any_end = true;
        result.consistent = consistent;
        result.no_distance = no_distance;
        result.numbers_nulled = numbers_nulled;
        result.nulls_between_digits = nulls_between;
        result.byte_count = i + 1;
        break;
      }
      case HP41_CLASS_SHORT_FIRST:
        short_label = b & 15;
        break;
      case HP41_CLASS_SHORT_SECOND:
        if (b) {
          no_distance = false;
          // 0x23 gives 3 * 7 + 2 = 23 bytes, forward because bit 7 is clear.
          uint32_t dist = (b & 15) * 7u + ((b >> 4) & 7u);
          int64_t target = (b & 0x80) ? (int64_t)i + 1 - dist : (int64_t)i + 1 + dist;
          if (target < 0 || target >= (int64_t)length || bytes[target] != short_label) consistent = false;
        }
        break;
      default:
        break;
    }
    bool digit = c == HP41_CLASS_ONE_BYTE && hp41_is_digit_byte(b);
    if (prev_digit && !digit && b != 0) numbers_nulled = false;
    if (c == HP41_CLASS_ONE_BYTE && b == 0) {
      // A second null in a row fails too, because prev_digit is already false by then.
      bool after = i + 1 < length && hp41_is_digit_byte(bytes[i + 1]);
      if (!prev_digit || !after) nulls_between = false;
    }
    prev_digit = digit;
  }
  // Compiled distances that all match are enough for status 0. Without any, status 0 needs a
  // number followed directly by another instruction, and no null outside a pair of digits.
  if (!any_end)
    result.status = 2;
  else if (!result.consistent)
    result.status = 1;
  else if (!result.no_distance)
    result.status = 0;
  else
    result.status = (!result.nulls_between_digits || result.numbers_nulled) ? 1 : 0;
  if (out) *out = result;
  return result.status;
}
