// Where the HP-IL links hand the frames they pass to the instruction trace.
// The trace installs its writer when it starts; until then a frame goes
// nowhere.
#pragma once
#include <cstdint>

struct sim_t;

typedef void (*sim_frame_trace_fn)(sim_t* sim, bool received, uint16_t frame);

void sim_set_frame_tracer(sim_frame_trace_fn tracer);
// A frame sent (received false) or received by a link of the simulator.
void sim_trace_frame(sim_t* sim, bool received, uint16_t frame);
