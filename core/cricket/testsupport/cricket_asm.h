// A small assembler for Cricket test programs. One instruction per line in
// the disassembler's mnemonics ("a + c -> c[w]", "load constant 5",
// "cl -> dsp", "if s 3 = 0"); "jsb X", "go to X" and "if no carry go to X"
// take a label or a number and keep its low eight bits. "name:" defines a
// label (an instruction may follow on the same line); ".org N" sets the
// address of what follows, ".word N" emits a raw word; ";" starts a
// comment. Numbers use C notation, so a leading 0 means octal.
//
// The operand-free and operand texts are found by disassembling every word,
// so the assembler always agrees with the disassembler; the tests check both
// against literal words.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct cricket_rom_word_t {
  uint32_t address;
  uint16_t word;
};

struct cricket_program_t {
  std::vector<cricket_rom_word_t> words;
  std::string error;  // "line N: ..." after a failed assembly
};

bool cricket_assemble(const char* source, cricket_program_t* out);
// The word of one instruction line without labels or jumps; -1 when it is not one.
int cricket_encode(const char* line);
