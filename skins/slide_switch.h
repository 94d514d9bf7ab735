// Slide switches tied to one bit of the processor's "ext_flag" register
// through the calculator definition's switch actions.
#pragma once
#include <cstdint>

struct sim_t;

// The ext_flag bit that slide switches drive: 2 on the classic family, 17 on
// the woodstock family, -1 on every other (and without a simulator).
int switch_ext_flag_bit(const sim_t* sim);
// The same rule for the state-file reader.
int switch_state_ext_flag_bit(const sim_t* sim);

// The positions of switch 0..3 whose actions set and clear the ext_flag bit
// (a later position replaces an earlier one); true only when both exist.
bool switch_ext_flag_positions(sim_t* sim, int sw, int* set_position, int* clear_position);

// Brings the ext_flag-bound switches in line with the register (after a state
// file or a load).
void switch_sync_from_ext_flag(sim_t* sim);
