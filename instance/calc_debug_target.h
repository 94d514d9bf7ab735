// The debugger's view of a calculator window: its simulator, the skin's
// model and display, and the host functions (key release, display text,
// key presses) that the debugger's operations call back.
#pragma once
#include "debugger/debug_target.h"

struct calc_t;

// The target of the calculator (an empty one without it); valid while the
// calculator lives and keeps its simulator and skin.
debug_target_t calc_debug_target(calc_t* calc);
// The skin's title, else its model name; "" without a skin.
const char* calc_skin_title(const calc_t* calc);
