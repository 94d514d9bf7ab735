// The HP-75's own loop devices: HDRIVE1, HDRIVE2, the printer LPRTER1 and
// DOSLINK, created for a machine and installed in its loop slots, which then
// own them. The loop configuration switches them on and off.
#pragma once

struct sim_t;

// Creates the devices missing from the HP-75 of the simulator (nothing for
// another simulator); false when memory ran out.
bool hp75_loop_devices_install(sim_t* sim);

// Mounts the loader's drive "LOADER" at the end of the loop on the image, or
// takes it away (none); false for another simulator, when memory ran out, or
// when a loader drive is already mounted.
bool hp75_loader_drive(sim_t* sim, const char* image_path);
// DOSLINK closes its input and output files, so that the computer can read
// them.
void hp75_doslink_close(sim_t* sim);
