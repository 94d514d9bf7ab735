// Classic calculators opened through the instance from a definition that a
// test writes: the assembled program in ROM, ten data registers, a display
// character generator and a key map.
#pragma once
#include <string>

// The definition text of model `model` at `clock_hz` with the program and
// the keyboard element (may be empty); empty when the program does not
// assemble (the assembler's message goes to stderr).
std::string classic_calc_definition(const char* source, const char* model, double clock_hz,
                                    const std::string& keyboard_xml);
