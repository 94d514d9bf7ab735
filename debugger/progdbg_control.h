// The program debugger's run and step requests and its take-over of the
// calculator's R/S and SST keys, on the keystroke tools' view of the
// calculator window.
#pragma once
#include <cstdint>

struct key_calc_t;

// Presses the model's SST keys (step) or its R/S key (run) through a key
// runner; the runner's result.
bool progdbg_press_keys(const key_calc_t* calc, bool step);
// A run (mode 0) or step request (1 into, 2 over, 3 out, 4 to cursor with
// the target key): at a step the start is enough; otherwise the
// calculator's own keys start it.
bool progdbg_request(const key_calc_t* calc, int32_t mode, uint64_t key);
// Every calculator key press: true when the program debugger took it.
bool progdbg_take_key(const key_calc_t* calc, int32_t code);
// Each tick before the run: the run asked for during a key-started step.
void progdbg_resume(const key_calc_t* calc);
