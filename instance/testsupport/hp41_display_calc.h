// An HP-41 instance for display tests: a Nut processor with `ram` RAM
// registers from 0 and (unless left out) the Coconut LCD whose character generator gives code k the
// segment pattern k (the blank 0). The display words are set by the test.
#pragma once
#include <cstdint>
#include <string>

struct calc_t;

// The definition text of such an HP-41 of the model; empty (with a gtest
// failure) when its program does not assemble.
std::string hp41_test_definition(const char* model, uint32_t ram = 16, bool lcd = true);
// None (with a gtest failure) when the definition does not load; free with
// calc_free.
calc_t* hp41_display_calc(uint32_t ram = 16, bool lcd = true);
// Display words of a text of characters '@'..'_', ' ' and digits, leftmost
// first, into the instance; '.' and ',' punctuate the character before them;
// the rest of the 12 positions blank.
void hp41_display_show(calc_t* calc, const std::string& text);
// Writes RAM register `reg`.
void hp41_display_set_ram(calc_t* calc, int reg, uint64_t value);
