// Where the links hand every frame they send or receive, for the
// instruction trace: a hook that the layer holding the trace installs. Until
// one is installed the frames are not traced.
#pragma once
#include "core/hpil/hpil_frame.h"

struct sim_t;

enum : int { HPIL_TRACE_SENT = 0, HPIL_TRACE_RECEIVED = 1 };

typedef void (*hpil_link_trace_fn)(sim_t* sim, int direction, hpil_frame_t frame);
// Installs the hook (none: frames go untraced); returns the previous one.
hpil_link_trace_fn hpil_link_set_trace(hpil_link_trace_fn hook);
// A link's frame, before it goes on.
void hpil_link_trace(sim_t* sim, int direction, hpil_frame_t frame);
