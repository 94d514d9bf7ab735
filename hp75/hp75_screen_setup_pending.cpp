// Placeholder until the HP-IL video interface is built: no face has a Large
// Screen, and there is no video interface on the loop.
#include "hp75/hp75_screen_setup.h"

bool hp75_has_large_screen(calc_t* calc) { return false; }
int hp75_video_address_byte(sim_t* sim) { return -1; }
