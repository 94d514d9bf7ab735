// Placeholder until the program debugger window is built: the debugger
// never takes a key and has no run to resume.
#include "debugger/progdbg.h"

bool progdbg_key_hook(calc_t* calc, int32_t code) { return false; }
void progdbg_resume_run(calc_t* calc) {}
