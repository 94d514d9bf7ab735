// The bounded line appender and the register line formats of the
// debugger's text reports, and the Voyager models' stack registers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

struct sim_t;
struct chip_t;

// Formats at `*position` within `size`; the position never passes `size`
// (a line that does not fit is cut and the position set to the size).
void report_appendf(char* buffer, size_t size, size_t* position, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// True when the chip has a register of that name whose element could be read.
bool named_register_element(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t* value);

// "  %s[0] = 0x%014llX%s" for element 0 of a named register.
void report_named_hex_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip, const char* name,
                           const char* suffix);
// "  %s[%d] = %s%s" with the element in octal (base 8), decimal (base 2) or hexadecimal.
void report_named_element_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip,
                               const char* name, int element, int base, const char* suffix);
// "  %s[0] (%s%d..%s0) = %s" with the bits from the top down.
void report_named_bits_line(char* buffer, size_t size, size_t* position, sim_t* sim, chip_t* chip,
                            const char* name, const char* prefix);
// "  %-7s %s  (register 0x%03X)" for RAM register n: raw, as a number or as
// hp_register_text; nothing when it cannot be read.
void report_register_line(char* buffer, size_t size, size_t* position, const char* label, sim_t* sim, int n,
                          bool alpha_ok, bool as_number, bool raw);
// The same form for a given value and a caller's suffix.
void report_value_line(char* buffer, size_t size, size_t* position, const char* label, uint64_t value,
                       const char* suffix);
// "  X       \"%s\"  (display, rounded)" from the window's display words.
void report_display_x_line(char* buffer, size_t size, size_t* position, const debug_target_t* target);

// The stack registers of a Voyager model (matched exactly by the
// definition's model name).
struct voyager_model_t {
  const char* model;
  int y_register;  // Z and T follow
  int last_x_register;
  int x_display_register;
  uint8_t wide;  // the HP-16C family: stack words extend beyond one register
};
const voyager_model_t* voyager_model_lookup(sim_t* sim);

// The label of RAM register n in a register list, or none. `alpha_ok`: the
// value may be shown as ALPHA text; `display_copy`: it is the firmware's
// displayed copy of X (a BCD number); `raw`: show it as raw hexadecimal.
const char* ram_register_label(sim_t* sim, int n, bool* alpha_ok, bool* display_copy, bool* raw);

// The whole value of a named register: element 0, or for a register of
// one-bit elements the elements as bits (element n is bit n).
bool named_register_value(sim_t* sim, chip_t* chip, const char* name, uint64_t* value);
// Writes such a value back the same way.
bool named_register_store(sim_t* sim, chip_t* chip, const char* name, uint64_t value);
