// The Panamatik LP board of a simulator: the parts the core asks first when
// a board is fitted.
#pragma once
#include <cstdint>

struct sim_t;
struct chip_t;
struct panamatik_t;

// Fits the board when the definition's model is one the board runs; false
// (with the simulator unchanged) otherwise or when the firmware is missing.
bool panamatik_create(sim_t* sim);
bool panamatik_present(sim_t* sim);
bool panamatik_sleeping(sim_t* sim);
bool panamatik_switched_on(sim_t* sim);
uint64_t panamatik_image_generation(sim_t* sim);
// The board's generation is its family's and the running model is valid.
bool panamatik_image_current(sim_t* sim);
// first <= number < end of the board's family (family 0 without a board).
bool panamatik_model_in_family(sim_t* sim, int number);
// The infrared byte output.
void panamatik_set_output_callback(chip_t* chip, void (*callback)(void* user, uint8_t byte), void* user_data);
// The board's 15 display words; false without a board.
bool panamatik_display(sim_t* sim, uint64_t* words);
// The board's own handling of a slide switch; true when it took the change.
bool panamatik_set_switch(sim_t* sim, int sw, int position);
// The board's key matrix takes a key change first; true when it took it.
bool panamatik_key(sim_t* sim, int32_t code, bool pressed);
// The firmware's own name of a model number.
bool panamatik_model_name(sim_t* sim, int number, char* text, int size);
// One element against the pristine state (family flash, a freshly reset
// microcontroller, zero); the state writer leaves out equal values.
bool panamatik_register_equals(sim_t* sim, chip_t* chip, int reg, int element, uint64_t value);
// The whole register against the pristine state, compared in one pass.
bool panamatik_register_pristine(sim_t* sim, chip_t* chip, int reg);
// Makes this board the owner of its family's saved clock registers.
void panamatik_claim_clock(sim_t* sim);
// Where the firmware images are read from (default: beside the definition).
void panamatik_set_image_folder(const char* folder);
// The board whose options the LP board settings act on (none: no board).
void panamatik_select_for_options(sim_t* sim);
// The model number the firmware runs now (its own variable), -1 without a
// board or when it lies outside the board's family.
int panamatik_running_model(sim_t* sim);
// The model number the definition chose, -1 without a board.
int panamatik_configured_model(sim_t* sim);
// The definition model name of a model number on the board's family ("67"
// for number 11 on a Woodstock board), and the letters its extra top row of
// keys carries ("ABCDE" for the HP-67, else none); none for a number without
// a name.
const char* panamatik_model_table_name(sim_t* sim, int number);
const char* panamatik_model_key_letters(sim_t* sim, int number);
// The LP board settings "DisableSleep" (default off) and "ShowKeys" (default on).
void panamatik_set_sleep_disabled(bool on);
bool panamatik_sleep_disabled();
void panamatik_set_show_keys(bool on);
bool panamatik_show_keys();
// Supply conditions copied into the microcontroller at each step: 2.1 to
// 5.5 V (default 3), above -60 and below 150 degrees Celsius (default 20).
// Values outside the range are refused.
bool panamatik_set_supply(double volts, double temperature);
double panamatik_supply_volts();
double panamatik_temperature();
