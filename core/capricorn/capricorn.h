// What the layers above reach of the HP-75 machine through its simulator:
// the display snapshot, keys, the clock and the run helpers.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct hp75_machine_t;

// What the family's definitions may hold (its processor table points here).
extern const struct definition_rules_t capricorn_definition_rules;

// The HP-75 display snapshot.
struct hp75_display_t {
  uint8_t line[96];       // the firmware's display line (82E6)
  uint32_t window_start;  // first shown character within the line
  uint8_t text[36];       // the 32 shown characters (bit 7: underlined) and a 0
  int32_t cursor;         // cursor column 0..31, -1 when off or not in view
  int32_t cursor_shape;   // 1 insert, 0 replace
  uint8_t status;         // the firmware's display status byte (834B)
  uint8_t awake;          // neither sleep flag set
  uint8_t annunciators;   // the status byte's bits 8 BATT, 4 ERROR, 2 PRGM, 1 APPT
};

// Fills the snapshot; returns whether the machine is up. Without a machine:
// 32 blanks; not up: the failure text; off: blanks, no cursor, status 0.
bool capricorn_read_display(sim_t* sim, hp75_display_t* out);
// The shown characters without trailing blanks.
void capricorn_display_text(sim_t* sim, char* text, size_t cap);

// --- keys ---
// A key-matrix press (code below 128) with the given SHIFT and CTL states.
void capricorn_press_key(sim_t* sim, int32_t code, bool shift, bool ctl);
// A typed character into the key FIFO; while off, 128 (ATTN) powers on.
void capricorn_queue_key(sim_t* sim, int32_t value);
void capricorn_set_modifiers(sim_t* sim, bool shift_held, bool ctl_held);
// Forgets the SHIFT and CTL latches.
void capricorn_clear_latches(sim_t* sim);
// SHIFT (128, 131) or CTL (129) is latched or held.
bool capricorn_modifier_active(sim_t* sim, int32_t code);

// --- clock ---
void capricorn_advance_clock(sim_t* sim, double seconds);
void capricorn_set_host_timed(sim_t* sim, bool on);
void capricorn_arm_clock_prompt(sim_t* sim);
void capricorn_disarm_clock_prompt(sim_t* sim);
// Sets the HP-75 clock from the host's local time; false when refused.
bool capricorn_clock_from_host(sim_t* sim);

// --- run ---
// Light sleep, on, key FIFO empty.
bool capricorn_waiting(sim_t* sim);
