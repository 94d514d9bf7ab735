// A small assembler for Classic test programs. One instruction per line in
// the vantrel mnemonics ("a + c -> c[w]", "load constant 5", "jsb sub",
// "if no carry go to loop"); "name:" defines a label before an instruction;
// ".org N" sets the ROM address (12 bits: group, rom, pc) of what follows;
// ".word N" emits a raw word; ";" starts a comment. Numbers use C notation,
// so a leading 0 means octal (jump targets are 8-bit addresses).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct sim_t;

struct classic_rom_word_t {
  int address;
  uint16_t word;
};

struct classic_program_t {
  std::vector<classic_rom_word_t> words;
  std::string error;  // "line N: ..." after a failed assembly
};

bool classic_assemble(const char* source, classic_program_t* out);
// Writes the words through the family's write-ROM operation.
bool classic_load_program(sim_t* sim, const classic_program_t& program);
