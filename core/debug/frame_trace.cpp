// The links' frames reach the trace through the writer it installs.
#include "core/debug/frame_trace.h"

#include "core/sim/sim.h"

static sim_frame_trace_fn frame_tracer = nullptr;

void sim_set_frame_tracer(sim_frame_trace_fn tracer) { frame_tracer = tracer; }

void sim_trace_frame(sim_t* sim, bool received, uint16_t frame) {
  if (sim && sim->trace_hook && frame_tracer) frame_tracer(sim, received, frame);
}
