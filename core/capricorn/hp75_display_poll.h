// The display snapshot of the HP-75 and the poll that hands changes to the
// window.
#pragma once

struct sim_t;
struct hp75_machine_t;
struct hp75_display_t;

// The snapshot of a machine that is up and on.
void hp75_snapshot(const hp75_machine_t* m, hp75_display_t* out);
// Counts down the poll; when it runs out, compares the snapshot with the
// cached one and hands a change over to the simulator's display callback.
void hp75_display_poll(sim_t* sim, hp75_machine_t* m);
