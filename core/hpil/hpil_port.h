// The port through which a link (PIL-Box, TCP) reaches a calculator's loop:
// the HP-41's HP-IL controller chip or the HP-75's processor chip. Each
// operation goes to the body of the chip it is given.
#pragma once
#include "core/hpil/hpil_frame.h"

struct sim_t;
struct chip_t;

// The chip is the HP-75's processor chip (its port is the machine's loop).
bool is_hp75_cpu_chip(chip_t* port);
// Attaches a link's frame function to the port (none detaches); false when
// the chip is no HP-IL port.
bool hpil_port_attach(chip_t* port, hpil_frame_callback_t callback, void* context);
// True when exactly this function and context are attached.
bool hpil_port_attached(chip_t* port, hpil_frame_callback_t callback, void* context);
// A link delivers the frame that came back; values of HPIL_FRAME_LIMIT and
// above are ignored.
void hpil_port_receive(sim_t* sim, chip_t* port, uint32_t frame);
// True while a frame is out on the attached link and unanswered.
bool hpil_port_busy(chip_t* port);
// The HP-41 controller's periodic IDY poll; the HP-75 has none.
void hpil_port_set_auto_idy(chip_t* port, bool on);
bool hpil_port_auto_idy(chip_t* port);
