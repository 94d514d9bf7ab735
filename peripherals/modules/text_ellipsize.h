// A UTF-8 text shortened to a number of characters for a list column: cut
// after a whole word where one ends late enough, with an ellipsis.
#pragma once
#include <cstddef>

// The whole text when it has at most n characters, else its first n - 1
// characters (back to a space past two thirds of them, without trailing
// spaces, commas, colons and semicolons) and "…"; never cut inside a UTF-8
// sequence, the ellipsis left out when it does not fit. The result length.
size_t text_ellipsize(const char* text, size_t n, char* buffer, size_t cap);
