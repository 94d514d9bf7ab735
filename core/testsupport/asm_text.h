// Text helpers shared by the test assemblers.
#pragma once
#include <string>

// The text without surrounding white space.
std::string asm_trim(const std::string& s);
// A whole number in C notation (a leading 0 means octal); false for an empty
// text or one with anything after the number.
bool asm_parse_number(const std::string& s, long* value);
