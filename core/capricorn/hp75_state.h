// The HP-75 state image that state files reach through the RAM slots, and
// the resynchronisation after a state load.
#pragma once
#include <cstdint>

struct hp75_machine_t;

enum {
  HP75_STATE_IMAGE_SIZE = 128951,
  HP75_STATE_PRESENT = 38582  // positions below are always present
};

// A byte of the image; false when the position is absent.
bool hp75_state_read(hp75_machine_t* m, int position, uint64_t* value);
bool hp75_state_write(hp75_machine_t* m, int position, uint64_t value);
// After a state load: reloads the port modules (plain file names in the ROM
// folder only), rebuilds the banks and restores the window.
void hp75_after_state_load(hp75_machine_t* m);
// After a module change: the memory saved for the Diagnostic ROM comes back
// and the machine powers on, or else a cold start.
void hp75_restart(hp75_machine_t* m);
