// The simulator's CPU-state text: the processors' print-state operation
// collects text here and sends it to the text callback.
#pragma once
#include <cstdint>

#include "core/sim/sim.h"

void log_printf(sim_t* sim, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Hands the collected text to the callback (when set) and frees the buffer.
void log_send(sim_t* sim);
// The label, the 14 digits of a register from digit 13 down as "%x", "\n"; then sends.
void log_print_reg_classic(sim_t* sim, const char* label, const uint8_t* digits);
void log_print_reg_woodstock(sim_t* sim, const char* label, const uint8_t* digits);
void log_print_reg_nut(sim_t* sim, const char* label, const uint8_t* digits);
void sim_set_text_callback(sim_t* sim, sim_text_fn callback, void* user_data);
