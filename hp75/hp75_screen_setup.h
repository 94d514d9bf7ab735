// What the HP-75 start-up automation asks of the Large Screen: whether the
// face defines one, and the video interface's address byte on the loop
// (bit 7 set once the firmware has assigned it).
#pragma once

struct calc_t;
struct sim_t;

bool hp75_has_large_screen(calc_t* calc);
// -1 without a video interface on the loop.
int hp75_video_address_byte(sim_t* sim);
