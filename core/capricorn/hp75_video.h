// The HP-75's video interface: the first device of its loop while present,
// and its rows of the state image.
#pragma once
#include <cstdint>

#include "core/hpil/video_device.h"

struct sim_t;
struct hp75_machine_t;

// The video interface of the HP-75 in the simulator, none while absent.
video_terminal_t* capricorn_video_device(sim_t* sim);
// Creates the interface at that size when the machine has none (it joins the
// loop); true when there is one afterwards.
bool hp75_video_create(sim_t* sim, int32_t columns, int32_t rows);
// Resizes the interface when present.
void hp75_video_resize(sim_t* sim, int32_t columns, int32_t rows);

// The state image's video rows, at offsets from their first position: a
// 32-bit little-endian length (0 without an interface), the saved device,
// zeros after. Reading offset 0 builds the image; writing offset 0 marks it
// for hp75_video_image_restore.
enum { HP75_VIDEO_IMAGE = 4 + VIDEO_SAVE_MAX };
uint8_t hp75_video_image_read(hp75_machine_t* m, int32_t offset);
void hp75_video_image_write(hp75_machine_t* m, int32_t offset, uint8_t value);
// After a state load: a marked image restores the interface (one of 80 x 24
// is made first when the machine had none, and joins the loop on success).
void hp75_video_image_restore(hp75_machine_t* m);
