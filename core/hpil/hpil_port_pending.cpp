// Placeholder until the loop and the HP-IL chips' port bodies are built: no
// chip is a port yet, so nothing attaches, nothing is in flight and a
// delivered frame goes nowhere.
#include "core/hpil/hpil_port.h"

bool hpil_port_attach(chip_t*, hpil_frame_callback_t, void*) { return false; }
bool hpil_port_attached(chip_t*, hpil_frame_callback_t, void*) { return false; }
void hpil_port_receive(sim_t*, chip_t*, uint32_t) {}
bool hpil_port_busy(chip_t*) { return false; }
void hpil_port_set_auto_idy(chip_t*, bool) {}
bool hpil_port_auto_idy(chip_t*) { return false; }
