// Placeholder until the HP-75's clock settings are built: the clock option
// is kept for the process.
#include "hp75/hp75_options.h"

namespace {
bool host_clock = true;
}

void hp75_set_host_clock(bool on) { host_clock = on; }
bool hp75_host_clock_enabled() { return host_clock; }
