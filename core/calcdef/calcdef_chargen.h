// Character generators of definition files: character ids and patterns.
#pragma once
#include "core/calcdef/calcdef_record.h"

// The character code of a char element's id: a quoted character ('x') or a
// number with base detection; -1 with the error set.
int calcdef_parse_char_id(calcdef_t* calcdef, const char* text);
// Read the pattern text of character `code` into the generator; false with
// the error set.
bool calcdef_parse_char_pattern(calcdef_t* calcdef, calcdef_chargen_t* chargen, int code, const char* text);
