// The HP-75's own loop devices: HDRIVE1, HDRIVE2, the printer LPRTER1 and
// DOSLINK, created for a machine and installed in its loop slots, which then
// own them. The loop configuration switches them on and off.
#pragma once

struct sim_t;

// Creates the devices missing from the HP-75 of the simulator (nothing for
// another simulator); false when memory ran out.
bool hp75_loop_devices_install(sim_t* sim);
