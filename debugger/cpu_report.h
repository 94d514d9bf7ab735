// The CPU state report: a heading, a processor section written for its
// family, the RPN stack as far as the registers or RAM hold it, and every
// register of every chip; and the text of a 56-bit HP register value.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

// Writes the report (CR LF lines) into the buffer; text that does not fit
// is dropped. Without a calculator: "no calculator".
void cpu_state_report(const debug_target_t* target, char* buffer, size_t size);

// A 56-bit register value as HP-41 ALPHA text (when allowed), a number
// "%s%c.%se%+03d" or "raw 0x%014llX"; at most 64 bytes.
void hp_register_text(uint64_t value, bool alpha_allowed, char* buffer);
