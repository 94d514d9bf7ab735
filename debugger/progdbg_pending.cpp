// Placeholder until the program debugger and the trace are built: the
// debugger never takes a key, has no run to resume and no trace to stop.
#include "debugger/progdbg.h"

bool progdbg_key_hook(calc_t* calc, int32_t code) { return false; }
void progdbg_resume_run(calc_t* calc) {}
void trace_destroy(calc_t* calc) {}
