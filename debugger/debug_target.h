// What the debugger's operations work on: a calculator's simulator with the
// little of its window that they read, and the services of the layers above
// (key release, display text, module symbols), which the calculator window
// installs as a table of functions.
#pragma once
#include <cstdint>

struct sim_t;
struct program_calc_t;

struct debug_host_ops_t {
  // Releases every calculator key held through the PC keyboard or the mouse.
  void (*release_all_keys)(void* owner) = nullptr;
  // The plain text of the current display; none when unknown.
  const char* (*display_text)(void* owner) = nullptr;
  // An HP-41 ROM function by name among the plugged modules (optionally
  // "N:" for port N); true with bank and address on a unique match.
  bool (*rom_function_find)(void* owner, const char* name, int32_t* bank, uint32_t* address) = nullptr;
  // Presses (or releases) a calculator key by its key code.
  void (*press_key)(void* owner, int32_t code, bool pressed) = nullptr;
  // A program-mode run or step (mode 0 run, 1 into, 2 over, 3 out, 4 to
  // cursor), which presses the calculator's own keys when it is idle; none:
  // the stepping starts without them.
  bool (*program_step)(void* owner, int32_t mode, uint64_t key) = nullptr;
  // The calculator as the program tools see it (its keys, display and
  // HP-41 RAM); false when there is none.
  bool (*program_calc)(void* owner, program_calc_t* out) = nullptr;
};

struct debug_target_t {
  sim_t* sim = nullptr;                   // none while no calculator is loaded
  const char* skin_model = nullptr;       // the skin's model name, none when absent
  const uint64_t* display_words = nullptr;  // the window's 15 display words, or none
  int display_digits = 0;                 // the skin's display digit count
  void* owner = nullptr;                  // passed to the host functions
  const debug_host_ops_t* host = nullptr;  // may be none
};

// The target's simulator, none for no target.
inline sim_t* debug_target_sim(const debug_target_t* target) { return target ? target->sim : nullptr; }
