// The speed the user chose in the shell, and the calculator it applies to.
#pragma once

struct calc_t;

// 0 (as fast as possible) or 0.25 to 8.
double shell_speed_multiplier();
void shell_set_speed_multiplier(double multiplier);
// A turbo key (Ctrl or F12) is held.
bool shell_turbo_held();
void shell_set_turbo_held(bool held);
// The calculator of the main window, none when it is empty.
calc_t* shell_current_calc();
void shell_set_current_calc(calc_t* calc);
// Gives the current calculator the chosen multiplier as its speed factor (16
// while a turbo key is held, but 0 stays 0); nothing without a calculator.
void calc_apply_speed();
