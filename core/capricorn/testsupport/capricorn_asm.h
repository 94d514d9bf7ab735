// A small Capricorn assembler for tests, built from the opcode encodings
// (not from the disassembler).
//
// One statement per line (';' also separates statements, "//" starts a
// comment); labels end in ':'. Directives: ".org ADDR", ".byte B,B...",
// ".word W". Numbers are decimal, 0x... or ...H hexadecimal; registers are
// octal ("R40", "R*"). Every instruction that names DR or AR is preceded by
// its own DRP and ARP bytes, so an M-form literal takes the span that its
// DR register gives (a single value is spread over it, low byte first).
// Forms: "LDM R40,=1,2", "LDMD R40,=ADDR", "LDMD R40,R12" (at the R12 pair),
// "LDMD R40,X12,ADDR", "LDMI R40,=ADDR", "LDMI R40,X12,ADDR", "LDM R40,R50",
// "ADM R40,=1", "ADMD R40,=ADDR", "ADMD R40,R12", "POMD R40,+R6",
// "PUBI R20,-R12", "JNZ label", "JSB =label", "JSB X12,label", "GTO label"
// (LDM R4,=label-1), "ICM R40", "ORB R20,R30", "RTN", "NOP3".
#pragma once
#include <cstdint>
#include <map>
#include <string>

struct capricorn_program_t {
  std::map<uint32_t, uint8_t> bytes;      // address -> byte
  std::map<std::string, uint32_t> labels;  // label -> address
};

bool capricorn_assemble(const std::string& text, uint32_t origin, capricorn_program_t* program, std::string* error);
