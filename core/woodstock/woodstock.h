// The Woodstock and Spice processor family (the ACT chip) and the chips that
// plug into it: the PICK printer and keyboard chip and the CRC card reader.
#pragma once
#include <cstdint>

#include "core/chips/chip.h"
#include "core/sim/processor_ops.h"

// Create functions of the chip types "woodstock_act", "woodstock_pick" and
// "woodstock_crc". The ACT is made by the family's new operation; its create
// function gives that chip to the definition. The add functions of the PICK
// and the CRC add the chip through request 1 without an output callback.
chip_t* woodstock_act_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
chip_t* pick_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
chip_t* crc_create(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
chip_t* woodstock_chip_add(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);
// The bank rule: the ROM bank in effect at an address.
int woodstock_effective_bank(sim_t* sim, uint32_t address);

// The PICK's part of one word: its print countdowns, and the line printed
// when the carriage countdown ends.
void pick_cycle(sim_t* sim, chip_t* chip);
// Slot 29: a burst of words.
int64_t woodstock_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
// The PICK's key ring is empty (true without a PICK).
bool pick_key_none(sim_t* sim);
// Whether a restored PICK state is consistent (ring indices, count, timers).
bool pick_state_valid(sim_t* sim, chip_t* chip);
