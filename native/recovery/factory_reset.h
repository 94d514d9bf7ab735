// Factory Reset: the window's calculator is replaced by a cleared one of
// the same firmware and skin, which is kept as the model's factory-reset
// state (FactoryReset\<model>.vst in the local data folder).
#pragma once
#include <cstddef>

struct calc_t;
struct main_window_state_t;
struct sim_t;

// "<local data folder>\FactoryReset\<model>.vst", the folder made when
// asked; false for an unfit model name or a path above 4095 characters.
bool factory_reset_path(const char* model, char* out, size_t cap, bool create_folder);

// Rebuilds the calculator cleared and writes it to the path; the running
// one stays unless the cleared state was written. Refused while a key is
// held or a slide switch is dragged.
bool calculator_factory_clear(calc_t* calc, const char* path);

struct factory_clear_context_t {
  const calc_t* calc;  // whose skin gives the slide switches' default positions
  const char* path;
};
// The rebuild's fill: reset, switches to their defaults, the plain write.
bool factory_clear_cb(sim_t* fresh, void* context);

// What the window refreshes after a reset (its tool windows and menus).
struct factory_reset_window_t {
  void* ctx;
  void (*calculator_cleared)(void* ctx);
};

// Edit > Factory Reset: asks first, then clears the calculator; failures
// are told in a box.
void factory_reset(main_window_state_t* st, const factory_reset_window_t* window);
