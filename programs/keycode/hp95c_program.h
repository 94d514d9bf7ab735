// The HP-95C's 266 instructions and the packed-BCD sizes of its four
// program slots.
#pragma once
#include <cstdint>

struct listing_step_t;

enum { HP95C_INSTRUCTIONS = 266, HP95C_NAME_MAX = 72 };

// Row index (0 to 265) as a listing step; an empty step for a row whose codes do not fit.
bool hp95c_instruction(int index, listing_step_t* step);
// The name of the row whose codes equal the step's; false for none.
bool hp95c_step_name(const listing_step_t* step, char out[HP95C_NAME_MAX]);
// The value 0 to 99 of a packed-BCD byte; 0 for a digit above 9 or a byte of 160 or more.
int bcd_byte_value(uint32_t byte);
