// A small assembler for Woodstock test programs, written from the instruction
// encodings. One instruction per line in the vantrel mnemonics
// ("a + c -> c[w]", "load constant 5", "if s 3 = 1", "jsb sub"); the word
// after a test is written "then go to label". "name:" defines a label (an
// instruction may follow on the same line); ".org N" sets the address (12
// bits) of what follows, ".bank N" its ROM bank (0 to 3); ".word N" emits a
// raw word; ";" starts a comment. Numbers use C notation, so a leading 0
// means octal; "select rom @NN" and "delayed rom @NN" take octal as the
// disassembler writes them. Jumps take the low eight bits of their target,
// "then go to" the low ten.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct woodstock_rom_word_t {
  int bank;
  int address;
  uint16_t word;
};

struct woodstock_program_t {
  std::vector<woodstock_rom_word_t> words;
  std::string error;  // "line N: ..." after a failed assembly
};

bool woodstock_assemble(const char* source, woodstock_program_t* out);
// The word of one instruction line without labels; -1 when it is not one.
int woodstock_encode(const char* line);
