// The keyboard code's view of a calculator's key state.
#pragma once
#include <cstdint>

struct calc_t;

// Clears all key state: the printer-key automation and the printer key, the
// swallowed and deferred presses, and every held key (released to the machine).
void keys_clear_all(calc_t* calc);
bool keys_has_id(const calc_t* calc, int32_t id);
// The PC keyboard's release path: drops the key's deferred presses, releases
// what it holds and lets waiting presses through.
void keys_pc_key_up(calc_t* calc, int32_t id);
// The calculator is an HP-41 (platform coconut).
bool calc_is_hp41(const calc_t* calc);
