// The rows of one calculator program as the program views list them: each
// step's number, its text and a second text (HP-41: the step's bytes as hex
// pairs; key-code models: the step's key codes as the calculator shows them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct program_calc_t;

typedef void (*program_row_fn)(uint32_t step, const char* text, const char* second, void* data);

// A selector above 0xFFFF names an HP-41 ROM program ((bank + 1) << 16 |
// address); below it, the program's number in the calculator's program list.
enum : uint32_t { PROGRAM_ROWS_RAM_LIMIT = 0xFFFF, PROGRAM_ROWS_HP41_BYTES = 8192 };

// Calls back once per step of the program; the number of rows, or -1 when
// the program's text cannot be made.
int program_rows(const program_calc_t* calc, uint32_t selector, program_row_fn callback, void* data);

// How a listing text is read into rows.
enum program_text_kind_t : int {
  PROGRAM_TEXT_KEYCODE = 0,   // key codes after the step number
  PROGRAM_TEXT_HP95C = 1,     // "A-001 ..." lines, names from the HP-95C's table
  PROGRAM_TEXT_HP55 = 2,      // prefix steps name the step after them
  PROGRAM_TEXT_HP41_ROM = 3,  // "step  text<TAB>bytes"
};

// The rows of a listing text, one line a step ("step  rest"); lines without
// a positive step number are skipped. `model` is the listing model whose
// key legends name key-code steps. The number of rows.
int program_rows_from_text(int kind, const char* model, const char* text, program_row_fn callback, void* data);

// The calculator's 8-bit characters as UTF-8: control codes become spaces,
// 128 to 255 two-byte sequences.
std::string calculator_text_utf8(const char* text, size_t n);
