// Running the HP-75: batches, the service step between them, sleep, power
// and reset.
#pragma once
#include <cstdint>

struct sim_t;
struct hp75_machine_t;

// Processor slots 4 and 5.
bool capricorn_execute_cycle(sim_t* sim);
bool capricorn_execute_instruction(sim_t* sim);
// Slot 29: up to n slot-4 calls without the run loop's tests around each;
// stops before an instruction at an address marked in stop_map and when the
// run flag drops. Returns the calls made.
int64_t capricorn_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);

// Between batches: advances the timer by x seconds, takes the timer
// interrupt, a key or a typed character, or the HP-IL interrupt; true when
// the processor should run.
bool hp75_service(hp75_machine_t* m, double x);
// Up to n instructions in a batch, stopping at the first that does not
// continue; returns how many ran.
int hp75_run_batch(hp75_machine_t* m, int n);
void hp75_power_on(hp75_machine_t* m);
// The cold start: RAM cleared to blanks, CPU reset, clock from the host.
void hp75_reset(hp75_machine_t* m);

// --- the key FIFO ---
bool hp75_fifo_push(hp75_machine_t* m, uint32_t value);
bool hp75_fifo_empty(const hp75_machine_t* m);
void hp75_fifo_clear(hp75_machine_t* m);
// Chip event 12: a key of the face or the PC keyboard.
void hp75_key_event(hp75_machine_t* m, int32_t code, bool pressed);
