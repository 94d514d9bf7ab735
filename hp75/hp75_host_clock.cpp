// The HP-75 clock option: the date prompt is answered, and the clock kept,
// from the computer's clock.
#include "hp75/hp75_options.h"
#include "hp75/hp75_services.h"

namespace {
bool host_clock = true;
}

void hp75_set_host_clock(bool on) { host_clock = on; }
bool hp75_host_clock_enabled() { return host_clock; }
bool hp75_host_clock_allowed() { return host_clock; }
