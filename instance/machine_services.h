// What a calculator's machine adds to the instance's generic paths: its own
// start-up data, clock, display, keyboard and the facts the shell asks. A
// calculator gets its table when its simulator is made (from the family's
// processor table); the generic code calls a slot when it is filled and
// goes its own way when it is none. Tables are filled with designated
// initializers; a calculator without a machine of its own gets the default
// table, whose slots are all none.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct sim_t;
struct hp75_machine_t;

// What the frame draws of a machine's own display besides the skin's
// segments, digits and dot matrix (the frame keeps a painter for each).
enum machine_display_t : int32_t {
  MACHINE_DISPLAY_SKIN = 0,  // nothing more
  MACHINE_DISPLAY_HP75 = 1,  // the HP-75's LCD line or its Large Screen
  MACHINE_DISPLAYS
};

struct machine_services_t {
  // --- facts ---
  // The machine beeps through its own sound chip.
  bool beeper = false;
  // The machine has a typewriter keyboard: the PC's Shift, Ctrl and Caps
  // Lock, its navigation keys, Shift+F1 to F11, Ctrl+Delete and character
  // 127 go to it as keys of their own.
  bool typewriter_keyboard = false;

  // --- start and rebuild ---
  // Before the chips are bound at a start: the machine's window data.
  void (*start)(calc_t* calc) = nullptr;
  // After a rebuilt simulator has its chips bound.
  void (*rebuilt)(calc_t* calc) = nullptr;
  // After the window took another skin.
  void (*skin_changed)(calc_t* calc) = nullptr;

  // --- run and clocks ---
  // Once per run tick, before the instructions run, and after they ran.
  void (*tick)(calc_t* calc, double seconds) = nullptr;
  void (*ran)(calc_t* calc) = nullptr;
  // The machine's own clock moves on by seconds of real time the run did
  // not keep it on (a scaled run, the part of a tick past its cap).
  void (*advance_clock)(sim_t* sim, double seconds) = nullptr;
  // The clock follows the scaled run (true) or the host's time.
  void (*clocks_scaled)(sim_t* sim, bool scaled) = nullptr;
  // The clock mode was chosen again: a host-timed clock catches up.
  void (*sync_clock)(calc_t* calc) = nullptr;

  // --- display ---
  machine_display_t display = MACHINE_DISPLAY_SKIN;
  // The shown text into text (size bytes, at least 1); returns text.
  const char* (*display_text)(const calc_t* calc, char* text, size_t size) = nullptr;
  // The face key with this code is shown down although no key event holds
  // it (a latched modifier, a PC key held on it).
  bool (*key_shown_held)(calc_t* calc, int32_t code) = nullptr;

  // --- keys ---
  // Lets go of what the machine holds of the keyboard, after the instance
  // dropped its own key rows.
  void (*clear_keys)(calc_t* calc) = nullptr;
  // The PC keys: whether one stands for a key, its presses and releases,
  // and the PC keys that type a face key (at most capacity; the count).
  bool (*has_pc_key)(int32_t pc_code) = nullptr;
  void (*pc_key_event)(calc_t* calc, int32_t id, int32_t pc_code, bool down) = nullptr;
  int (*pc_keys_for)(int32_t code, int32_t* out, int capacity) = nullptr;
  // The keyboard mapping and keyboard help texts; the length written.
  int (*mapping_text)(char* out, size_t size) = nullptr;
  int (*keyboard_help)(char* out, size_t size) = nullptr;

  // --- the HP-75 machine ---
  // The HP-75's machine record of the simulator (its ports, memory slot
  // and Expansion Pod), none while it has none; the slot is none for every
  // other machine.
  hp75_machine_t* (*hp75_machine)(sim_t* sim) = nullptr;
};

// The table of a simulator's machine: the HP-75's for a family whose
// processor table says it runs the HP-75, else the default.
const machine_services_t* machine_services_for(const sim_t* sim);
// The calculator's table; the default for none or one without a machine.
const machine_services_t* calc_machine(const calc_t* calc);

const machine_services_t* default_machine_services();
const machine_services_t* hp75_machine_services();
