/*
 * Passes link frames to one process-wide hook, whose installer can later put the returned previous
 * hook back.
 */
#include "hpil/hpil_link_trace.h"

namespace {
hpil_link_trace_fn trace_hook = nullptr;
}

hpil_link_trace_fn hpil_link_set_trace(hpil_link_trace_fn hook) {
  hpil_link_trace_fn previous = trace_hook;
  trace_hook = hook;
  return previous;
}

void hpil_link_trace(sim_t* sim, int direction, hpil_frame_t frame) {
  if (trace_hook) trace_hook(sim, direction, frame);
}
