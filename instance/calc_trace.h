// The instruction trace of a calculator window: one trace record per window,
// kept until the next start or until the window's simulator goes away.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;

// Starts tracing the calculator into the file (appending, or a new file);
// false when refused (bad arguments, a trace still writing) or when the
// file cannot be opened.
bool trace_start(calc_t* calc, const char* path, bool append, uint32_t options, uint64_t limit, int32_t bank,
                 uint32_t low, uint32_t high);
// Ends a writing trace with "Trace stopped".
void trace_stop(calc_t* calc);
// Stops the trace and frees its record.
void trace_destroy(calc_t* calc);
// "Trace inactive", "Tracing (...)" while it writes, else the final status.
void trace_status(calc_t* calc, char* text, size_t size);
