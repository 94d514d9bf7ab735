// The offer to resume a model's newest saved state when the model is
// opened from the calculator list or the command line: its factory-reset
// state, this and earlier processes' autosaves, and the state file last
// saved or opened for it.
#pragma once
#include <cstddef>
#include <cstdint>

struct main_window_state_t;
struct skin_catalog_entry_t;

enum { RECOVERY_PATH_MAX = 4096 };

// Updates the best (time and path) with the file when it exists, is no
// folder, and its time (its last-write time, or the floor when that is
// later) is later than the best time or no best path is set yet.
bool newest_file_pick(const char* path, const uint64_t* time_floor, uint64_t* best_time, char* best_path,
                      size_t cap);

struct recovery_candidate_t {
  char path[RECOVERY_PATH_MAX];  // "" when there is none
  uint64_t time;                 // file time (100 ns steps since 1601)
  bool saved_state;              // the user's own file, not a recovery autosave
};

// The newest candidate of the model; false when there is none.
bool recovery_candidate_find(const char* model, recovery_candidate_t* out);
// The autosave names offered for the model: 16 hexadecimal digits, '-',
// decimal digits, '-', the model and ".vst" (never a companion's file or a
// before-restore snapshot).
bool recovery_autosave_name_matches(const char* name, const char* model);
// The resume question for the entry's title and the candidate.
void recovery_question_text(const char* title, const recovery_candidate_t* candidate, char* out, size_t cap);

// How the window opens the entry and follows a resumed state.
struct recovery_window_t {
  void* ctx;
  // Opens the calculator of the skin (saving the outgoing one first); false
  // when the window keeps its calculator.
  bool (*calculator_open)(void* ctx, const char* kml_path);
  // The tool windows, the Pause check (from the window state's paused flag)
  // and the picture follow the machine the window now runs.
  void (*state_loaded)(void* ctx);
};

// Opens the entry's calculator, resuming its newest saved state by the
// resume policy of the settings (asking when it is neither always nor
// never). False when nothing was opened.
bool recovery_choose(main_window_state_t* st, const skin_catalog_entry_t* entry, const recovery_window_t* window);

// Shows the notice of the last load, when there is one, in a box with the caption.
void state_error_show(const char* caption);
