// The main window takes a calculator: this window becomes its model's
// keeper, or a companion when another window keeps the model.
#pragma once
#include <cstdint>

struct calc_t;
struct main_window_state_t;

void shell_keeper_take(main_window_state_t* st, calc_t* calc, uint64_t now);
// The main tick's try of the keeper claim.
bool shell_keeper_try(void* ctx, const char* name);
