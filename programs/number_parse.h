// Reading a number typed or shown on a calculator: digit grouping, a decimal
// separator and an exponent, normalised into a plain number text.
#pragma once
#include <cstddef>

enum { NUMBER_PARSE_TEXT_MAX = 127 };

// Reads `text` (at most 127 bytes, blanks and tabs at both ends ignored) with
// `separator` ('.' or ',') as the decimal separator and the other of the two
// as the grouping character, allowed only before the separator: a first group
// of 1 to 3 digits, every later group of 3. An optional sign, at least one
// digit, then optionally E or e with a signed exponent of 1 to 3 digits.
// With `display`, a final '_' (the entry cursor) with the blanks before it is
// dropped and the exponent may follow the mantissa after blanks instead of E.
// The result uses '.' as the decimal point: without an exponent the integer
// digits without leading zeros and the fraction as written; with one the
// first significant digit, the others without trailing zeros, and the
// adjusted exponent (12.5E1 gives 1.25E2). False when the text is not such a
// number or the result does not fit `size` with its terminator.
bool number_parse(const char* text, char separator, bool display, char* out, size_t size);
