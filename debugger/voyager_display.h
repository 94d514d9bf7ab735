// Register values as the Voyager calculators show them: the display state
// decoded from the processor registers and RAM, the eleven display cells,
// the BCD helpers and the HP-16C integer helpers.
#pragma once
#include <cstdint>

#include "render/dm/dm_line.h"

struct sim_t;

// A decoded BCD register: sign, ten mantissa digits, exponent -100..99.
struct bcd_number_t {
  uint8_t sign;
  uint8_t digits[10];
  int32_t exponent;
};

enum voyager_model_index_t : int32_t {
  VOYAGER_NONE = -1,
  VOYAGER_10C = 0,
  VOYAGER_11C = 1,
  VOYAGER_12C = 2,
  VOYAGER_15C = 3,
  VOYAGER_16C = 4
};
enum voyager_format_t : int32_t { VOYAGER_FIX = 0, VOYAGER_SCI = 1, VOYAGER_ENG = 2 };

struct voyager_display_t {
  int32_t model;  // voyager_model_index_t
  int32_t format;
  int32_t digits;
  uint8_t comma_radix;
  int32_t matrix_rows, matrix_cols;
  uint8_t status0;  // bit 0 of "s": no number is shown
  uint8_t integer_mode;
  uint8_t leading_zeros;
  int32_t base;        // 0 hex, 1 dec, 2 oct, 3 bin, -1 unknown
  int32_t complement;  // 0 unsigned, 1 one's, 2 two's, -1 unknown
  int32_t word_size;   // 1-64 (1-128 on the 16C-plus), -1 unknown
};

// Decodes the display state, the displayed value (two words: low, high) and
// the RAM register it came from; false for a calculator that is no Voyager
// or a failed read.
bool voyager_decode_display(sim_t* sim, voyager_display_t* vd, uint64_t value[2], int* x_register);
// The line as the model shows the value in full; blank for an unusable state.
void voyager_display_digits(const voyager_display_t* vd, const uint64_t value[2], dm_line_t* line);
void voyager_format_decimal(const voyager_display_t* vd, const bcd_number_t* number, dm_line_t* line);
void dm_fill_fix(const voyager_display_t* vd, const bcd_number_t* number, int decimals, dm_line_t* line);
void dm_fill_sci(const voyager_display_t* vd, const bcd_number_t* number, int int_digits, int decimals,
                 dm_line_t* line, int exponent);

void bcd_decode(uint64_t value, bcd_number_t* number);
// Rounds to n significant digits (nothing for n above 9); false, with the
// number unchanged, when the exponent would pass 99.
bool bcd_round(bcd_number_t* number, int n);
bool bcd_is_zero(const bcd_number_t* number);

// The integer-mode magnitude masked to the word size and its sign.
bool voyager_int_magnitude(const voyager_display_t* vd, const uint64_t value[2], uint64_t magnitude[2],
                           bool* negative);
// Digit characters of a 128-bit value in a base, least significant first
// (at least one, at most 128; `chars` holds 129 bytes); their count.
int uint128_to_digits(const uint64_t value[2], int base, char* chars);
// HP-16C text of the value through a window of eight digits (-1 all);
// "Unavailable" for an unusable state. `text` holds at least 160 bytes.
void voyager_int_text(const voyager_display_t* vd, const uint64_t value[2], int window, char* text);
// A BCD register as "%s%c.%se%+03d", or "raw 0x%014llX"; at most 64 bytes.
void bcd_register_text(uint64_t value, char* text);
