// What the HP-75 start-up automation asks of the video interface: its
// address byte on the loop (HPIL_ADDRESS_ASSIGNED set once the firmware has
// assigned it).
#pragma once

struct sim_t;

// -1 without a video interface on the loop.
int hp75_video_address_byte(sim_t* sim);
