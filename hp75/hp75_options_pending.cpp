// Placeholder until the HP-75 and its Large Screen are built: the clock
// option is kept, and no Large Screen font is known yet.
#include "hp75/hp75_options.h"

namespace {
bool host_clock = true;
}

void hp75_set_host_clock(bool on) { host_clock = on; }
bool hp75_host_clock_enabled() { return host_clock; }
int video_font_index(const char* name) { return -1; }
const char* video_font_name(int index) { return nullptr; }
void video_set_font(calc_t* calc, int index) {}
