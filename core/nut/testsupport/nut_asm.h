// A small Nut assembler for tests: vantrel spellings in, instruction words
// out, built from the instruction encodings (not from the disassembler).
//
// One statement per line (';' also separates statements, "//" starts a
// comment). Labels end in ':'. Directives: ".org ADDR", ".word VALUE".
// Numbers are decimal, 0x... or $... hexadecimal. Arithmetic takes its field
// after the operation ("a=a+1 w"); jumps and calls take a label or a number
// ("?nc goto loop", "gosub 0x0100"). "goto", "golong" and "gosub" are the
// no-carry forms.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct sim_t;

struct nut_program_t {
  std::map<uint32_t, uint16_t> words;      // address -> word
  std::map<std::string, uint32_t> labels;  // label -> address
};

// Assembles `text` starting at `origin`; false with a message naming the line.
bool nut_assemble(const std::string& text, uint32_t origin, nut_program_t* program, std::string* error);

// Writes the program's words into a ROM bank of the simulator.
bool nut_program_load(sim_t* sim, int bank, const nut_program_t& program);

// Single encodings, for tables of cases.
uint16_t nut_enc_arith(int op, int field);      // class 2
uint16_t nut_enc_special(int row, int column);  // class 0
// The class-0 row whose field number is f (the inverse of the row table).
int nut_row_of_field(int f);
