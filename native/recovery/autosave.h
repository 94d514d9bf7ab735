// Recovery snapshots of the window's calculator: the periodic autosave,
// the snapshot before an operation replaces the calculator, and the one at
// exit. Each process writes one file per model, named with a stamp of its
// start and its process id, in the Autosave folder of the local data folder;
// a companion window's file carries ".companion".
#pragma once
#include <cstddef>

struct calc_t;
struct main_window_state_t;

enum { AUTOSAVE_PATH_MAX = 4096 };

// The model name may name files and registry values: 1 to 63 letters,
// digits, hyphens and underscores (none is not).
bool model_fits_file_names(const char* model);

// No calculator key is down and no card moves through a reader.
bool calc_idle_for_saving(const calc_t* calc);

// The window's autosave path, creating the folders; false without a
// calculator, with a model name unfit for file names, without LOCALAPPDATA,
// or for a path of 4095 characters or more.
bool autosave_path(const main_window_state_t* st, char* out, size_t cap);

// Writes the snapshot; true without a calculator. A failure is told in a
// box: always in explicit mode, once until a save succeeds in quiet mode.
bool autosave_write(main_window_state_t* st, bool explicit_mode);
// The window closes: with Auto Save On Exit the explicit snapshot first;
// false keeps the window open. A companion window's note of where its
// calculator went goes into note ("" when there is none).
bool autosave_on_exit(main_window_state_t* st, char* note, size_t cap);
// Before an operation replaces the calculator: the explicit snapshot when
// Auto Save Files is on, else true. False cancels the operation.
bool autosave_before_operation(main_window_state_t* st);
