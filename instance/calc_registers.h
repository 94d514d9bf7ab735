// The processor registers of a calculator's simulator, by name: the first
// chip on the simulator's list is its processor.
#pragma once
#include <cstdint>

struct calc_t;
struct nut_cpu_t;

// Element `element` of the processor's register `name`; 0 when there is no
// simulator, no such register or it cannot be read.
uint64_t cpu_register_value(const calc_t* calc, const char* name, int element);
// Index of the register in the processor's table, or -1.
int cpu_register_index(const calc_t* calc, const char* name);
// The processor's "awake" register is non-zero (false when it has none).
bool cpu_is_awake(const calc_t* calc);
// The Nut processor's state of an HP-41 or Voyager calculator, else none.
nut_cpu_t* nut_cpu_of_calc(const calc_t* calc);
