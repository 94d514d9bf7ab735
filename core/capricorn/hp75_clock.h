// The HP-75 timer, the firmware's clock offset and date arithmetic, and the
// beeper traps on the timer registers.
#pragma once
#include <cstdint>

struct hp75_machine_t;

struct hp75_date_t {
  int year, month, day, hour, minute, second;
};

// The 40-bit timer, `timer` x 256 + `timer_low`.
uint64_t hp75_timer_ticks(const hp75_machine_t* m);
// Adds seconds x 16384 ticks (the fraction carries to the next advance);
// only while the machine is up and for seconds above 0.
void hp75_advance_timer(hp75_machine_t* m, double seconds);
// Takes seconds x 16384 ticks off the firmware's clock offset at 8394.
void hp75_set_clock_back(hp75_machine_t* m, double seconds);
// Days of the firmware's count from its date origin (1 January 2000 is 1).
int64_t hp75_day_count(int year, int month, int day);
int64_t hp75_date_seconds(const hp75_date_t* d);
// Seconds from the HP-75's time to the date (positive when later); not a
// number while the machine is not up.
double hp75_distance_to(hp75_machine_t* m, const hp75_date_t* d);
// Sets the timer so that the HP-75 shows the date.
void hp75_set_clock(hp75_machine_t* m, const hp75_date_t* d);
void hp75_set_clock_from_host(hp75_machine_t* m);
// The host's local date and time and the microseconds of its second.
bool hp75_host_date(hp75_date_t* d, double* microseconds);
// Moves the HP-75's clock to the date plus the microseconds; refused while
// the Diagnostic ROM is present or for years outside 2000-2099.
bool hp75_machine_clock_from_host(hp75_machine_t* m, const hp75_date_t* d, double microseconds);

// The I/O hook of the timer registers (data: the machine).
void hp75_beeper_hook(void* data, uint16_t address, uint8_t value, int count);
// Ends a click train once the machine sleeps or stopped toggling.
void hp75_beeper_check(hp75_machine_t* m);
// Withdraws any pending request and clears the beeper state.
void hp75_beeper_stop(hp75_machine_t* m);
