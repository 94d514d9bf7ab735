// Reading the Voyager LCD words back into display lines: the characters,
// the running and error patterns, and the key codes of a program step.
// Each word holds segments a..g in bits 0..6, the point in bit 7 and the
// comma's tail in bit 8 (both: a comma); bit 17 is the annunciator.
#pragma once
#include <cstddef>
#include <cstdint>

#include "render/dm/dm_line.h"

enum { DM_LCD_WORDS = 11, DM_ERROR_NONE = -2, DM_ERROR_PR = -1, DM_ERROR_PLAIN = -3 };

// What the value decoding tells the LCD reading.
struct dm_facts_t {
  int32_t model;  // 1..5 for 10c, 11c, 12c, 15c, 16c; 0 unknown
  bool integer_display;
  bool status;
  int32_t base;  // 0 h, 1 d, 2 o, 3 b; -1 none
};

// The digit value of a seven-segment pattern: 0..9, 13..18 for A..F, else 256.
int32_t segment_pattern_digit(uint32_t segments);
void dm_lcd_line(const uint32_t* words, const dm_facts_t* facts, dm_line_t* line);
// The number after "Error"; DM_ERROR_NONE without the pattern, DM_ERROR_PR
// for "Pr Error", DM_ERROR_PLAIN for "Error" without a number.
int dm_error_number(const uint32_t* words);
// The model's error text on the upper line; false without an error display.
bool dm_error_line(const uint32_t* words, int32_t model, dm_line_t* line);
bool dm_program_keycodes(const uint32_t* words, char* text, size_t size);
// The step's mnemonic right-aligned on the upper line; false when the LCD
// shows no known step.
bool dm_program_line(const uint32_t* words, int32_t model, dm_line_t* line);
// The base letter of the 16c's integer display: 0..3, else -1.
int32_t dm_base_index(uint32_t segments);
