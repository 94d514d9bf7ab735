// HP-41 user code: byte strings of 1- to 18-byte instructions. The length of
// an instruction, the byte scanner that classifies each byte of a stream, the
// decoder that turns one instruction into its listing line, and the names
// behind it (functions, XROM functions, characters, the assembler's table).
#pragma once
#include <cstddef>
#include <cstdint>

enum { HP41_MAX_CODE = 8192, HP41_ASSEMBLER_NAMES = 275 };

// The scanner's state: the class of the previous byte (0 at the start of a
// stream) and the number of text bytes still expected. Zero it before the
// first byte of a stream.
struct hp41_scan_state_t {
  uint32_t prev_class;
  uint32_t pending;
};

enum hp41_byte_class_t : uint32_t {
  HP41_CLASS_ONE_BYTE = 1,      // one-byte instruction, null, digit entry
  HP41_CLASS_TWO_FIRST = 2,     // 0x90-0xB0, 0xCE, 0xCF
  HP41_CLASS_TWO_SECOND = 3,
  HP41_CLASS_LONG_FIRST = 4,    // 0xD0-0xEF
  HP41_CLASS_LONG_SECOND = 5,
  HP41_CLASS_LONG_THIRD = 6,
  HP41_CLASS_TEXT = 7,          // text header, alpha-name length, characters
  HP41_CLASS_ALPHA_JUMP = 8,    // 0x1D-0x1F
  HP41_CLASS_CHAIN_FIRST = 9,   // 0xC0-0xCD: global label or END
  HP41_CLASS_CHAIN_SECOND = 10,
  HP41_CLASS_LABEL_LENGTH = 11, // third byte 0xF0+n of a global label
  HP41_CLASS_END_DONE = 12,     // third byte of an END
  HP41_CLASS_LABEL_KEY = 13,
  HP41_CLASS_SHORT_FIRST = 14,  // 0xB1-0xBF
  HP41_CLASS_SHORT_SECOND = 15,
};

// Length of the instruction at pos, 0 when it would run past len.
size_t hp41_instruction_length(const uint8_t* bytes, size_t pos, size_t len);
// Like hp41_instruction_length, but a run of digit-entry bytes is one step.
size_t hp41_step_length(const uint8_t* bytes, size_t pos, size_t len);
// The class of the next byte of a stream; stores it as the new state.
uint32_t hp41_scan_byte(hp41_scan_state_t* state, uint8_t byte);
// True when the bytes are exactly one instruction or only digit entry.
bool hp41_is_single_step(const uint8_t* bytes, size_t len);

// The listing text of the instruction at pos (always terminated, at most
// capacity bytes) and its length in bytes; a digit run is one instruction.
// A leading byte 0x01 in the text stands for the append sign.
void hp41_instruction_text(const uint8_t* bytes, size_t len, size_t pos, size_t* out_length, char* text,
                           size_t capacity);

// n label-name bytes as UTF-8: 13, 29, 94 and 126 as their glyphs, 32-126
// as they are, everything else "?". `out` holds at least 3n + 1 bytes.
void hp41_label_name_text(char* out, const uint8_t* bytes, size_t n);
// The UTF-8 name of an HP-41 character (U+FFFD above 127).
const char* hp41_char_name(int code);

// Name tables.
const char* hp41_one_byte_name(uint8_t byte);         // empty where the byte has no name
const char* hp41_two_byte_name(uint8_t byte);         // 0x90-0xAF, empty elsewhere
const char* hp41_xrom_name(int module, int function);  // empty where none
// The assembler's table, sorted by name: row index 0-274, none beyond.
const char* hp41_assembler_name(int index);
// The row of a name (compared without regard to case): its byte count (1 or
// 2) with the bytes, 0 when the table has no such name.
int hp41_assembler_lookup(const char* name, uint8_t out[2]);

// Operand texts: "IND " for bit 7, then the register or label operand.
void hp41_register_operand_text(uint8_t operand, char out[16]);
void hp41_label_operand_text(uint8_t operand, char out[16]);

// Whether a byte opens a global label or END (0xC0-0xCD), and whether the
// 3-byte instruction at bytes is an END (third byte below 0xF0).
inline bool hp41_is_chain_byte(uint8_t b) { return b >= 0xC0 && b <= 0xCD; }
inline bool hp41_is_digit_byte(uint8_t b) { return b >= 0x10 && b <= 0x1C; }
inline bool hp41_is_end(const uint8_t* bytes, size_t pos, size_t len) {
  return pos + 2 < len && hp41_is_chain_byte(bytes[pos]) && bytes[pos + 2] < 0xF0;
}
// The distance held in a link or long jump's first two bytes.
inline uint32_t hp41_link_distance(uint8_t first, uint8_t second) {
  return (((uint32_t)(first & 1) << 8) | second) * 7u + ((first >> 1) & 7u);
}
