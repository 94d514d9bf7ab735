// The paper button of a skin as a place the mouse can press.
#pragma once
#include <cstdint>

struct calc_t;

// The calculator is of the topcat platform.
bool calc_is_topcat(const calc_t* calc);
// The skin has a paper button rectangle, the calculator is a topcat with a
// printer chip and the point lies in that rectangle.
bool paper_area_hit(calc_t* calc, int32_t x, int32_t y);
