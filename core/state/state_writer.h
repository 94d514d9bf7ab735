// Writing a simulator's whole state into a state file (".vst"), always
// through a temporary file that replaces the target only when complete.
#pragma once
#include <cstdint>

struct sim_t;
struct plugged_module_t;
struct text_writer_t;
struct chip_t;

// What the calculator window adds to a state file; every text may be none.
struct state_write_extras_t {
  const char* overlay_name;   // written on the HP-41 and HP-75 only
  const char* overlay_text;
  const char* card_inserted;  // the card slot's element line for the card in the slot
  const char* card_shown;     // the card slot's element line for the shown card
};

// Hooks for tests: a register read that the writer treats as failed.
typedef bool (*state_register_read_fn)(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value);

// True when the file was written and has replaced the target; otherwise the
// target is as it was and no temporary file is left.
bool state_write(sim_t* sim, const char* path, const state_write_extras_t* extras);
bool state_write_plain(sim_t* sim, const char* path);
// Writes the chip elements of the chips the module brought (none: the built-in chips).
void chip_registers_write(text_writer_t* w, sim_t* sim, plugged_module_t* module);
// Replaces the register read the writer uses (none: sim_read_register); for tests.
void state_writer_set_register_read(state_register_read_fn read);
