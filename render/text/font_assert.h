// The consistency-check hook of the font engine: ignored unless
// VL_STRICT_ASSERTS asks for fatal checks.
#pragma once

// Reads VL_STRICT_ASSERTS once: unset, empty or exactly "0" ignores the
// checks; any other value makes them fatal ("%s:%d: check failed: %s").
void font_assert_hook(const char* message, const char* file, int line);

// The choice for a given value of the variable (null when unset).
bool font_assert_value_is_fatal(const char* value);
