// The Program Debugger window's portable side: where its controls go, the
// rows and chooser items it lists, its title and status texts, what a
// refresh has to redo, the marks of a row and what closing it frees.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct program_calc_t;
struct sim_t;

enum : int {
  PROGDBG_BUTTONS = 7,
  PROGDBG_WIDTH = 450,
  PROGDBG_HEIGHT = 530,
  PROGDBG_MIN_TRACK_W = 360,
  PROGDBG_MIN_TRACK_H = 250,
  PROGDBG_CHOOSER_DROP = 240,
  PROGDBG_MNEMONIC_CHARS = 160,
};

struct progdbg_rect_t {
  int x, y, w, h;
};

struct progdbg_layout_t {
  progdbg_rect_t buttons[PROGDBG_BUTTONS];
  progdbg_rect_t chooser;  // its height is the dropped list's
  progdbg_rect_t list;
  progdbg_rect_t status;
  progdbg_rect_t check;
};

// The controls of a client area w by h, the list below the chooser when
// that is shown.
void progdbg_layout(int w, int h, bool chooser, progdbg_layout_t* out);

// "HP-%s Program Debugger" with the model in upper case.
std::string progdbg_title(const char* model);

// One list row: step number, key codes and the step's text, the text cut
// after 160 characters (never inside a UTF-8 sequence) with "…" added.
std::string progdbg_row_text(uint32_t step, const char* codes, const char* text);

// The rows of a program (its program position); the count, negative when
// its listing cannot be made.
int progdbg_rows(const program_calc_t* calc, uint32_t program, std::vector<std::string>* rows);
// The status after filling the list: "Program listing unavailable",
// "No stored steps" or empty.
const char* progdbg_rows_status(int count);

// The chooser is shown for HP-41 and HP-95C program memory.
bool progdbg_chooser_shown(const program_calc_t* calc);

struct progdbg_choice_t {
  std::string text;
  uint32_t data;  // the program position
};
// The programs of the calculator, then on the HP-41 each ROM program as
// "NAME  (ROM b#AAAA)".
std::vector<progdbg_choice_t> progdbg_choices(const program_calc_t* calc);
// The item whose position is `program`, else -1.
int progdbg_choice_of(const std::vector<progdbg_choice_t>& choices, uint32_t program);

// The status line: "Running at step" while the program runs (bit 1 of the
// command mask), else "Step", the step number, " (top of program)" at step
// 0, then the stopwatch.
std::string progdbg_status_text(uint64_t key, uint32_t mask, const char* stopwatch);

// What the window remembers between refreshes.
struct progdbg_view_t {
  sim_t* bound = nullptr;
  uint32_t program = 0;  // the program position the list shows
  uint64_t shown_key = 0;
  uint64_t arrival_seen = 0;
  uint64_t fingerprint = 0;
  bool chooser = false;
  std::string last_status;
};

// What a refresh asks of the window.
struct progdbg_refresh_t {
  bool destroy = false;         // no usable program memory: the window goes
  bool rebound = false;         // title, icons, chooser shown and layout again
  bool fill_chooser = false;    // programs changed: the chooser again
  bool fill_list = false;       // the list again
  bool program_changed = false; // the shown step is in another program: select it in the chooser
  bool select = false;          // select `row` (-1 none) and repaint
  int row = -1;
  uint64_t key = 0;             // the shown step
};

// Decides a refresh for the calculator's simulator `sim`, updating the
// view; `chooser` is whether the calculator's programs are chosen.
progdbg_refresh_t progdbg_view_refresh(progdbg_view_t* view, sim_t* sim, bool chooser);
// After the chooser was filled: the selection's position or, when none
// fits, the first item and position 0; the item to select (-1 none).
int progdbg_view_choose(progdbg_view_t* view, const std::vector<progdbg_choice_t>& choices);
// After a program was chosen: the row to select (the shown step's when it
// is in that program, else 0).
int progdbg_view_chosen_row(const progdbg_view_t* view, uint32_t program);

// A row's marks: the arrow at the shown step, '*' an enabled and '-' a
// disabled program-step breakpoint, ' ' none.
struct progdbg_marks_t {
  bool arrow;
  char glyph;
};
progdbg_marks_t progdbg_row_marks(const progdbg_view_t* view, sim_t* sim, int row);

// The window closes: the attached flag is cleared when the view was bound
// to `current`, and the record freed when nothing else needs it (the
// Internal Debugger not open, no program-step breakpoints, device watches,
// breakpoints-off flag, stepping, decided stop or profile recording).
void progdbg_view_close(progdbg_view_t* view, sim_t* current, bool internal_debugger_open);
