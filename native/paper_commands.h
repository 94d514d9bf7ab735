// The printer commands' decisions: whether a command goes ahead for the
// calculator shown, and the box each refusal or failure shows.
#pragma once
#include <cstdint>

struct paper_t;

enum paper_command_id_t : int32_t {
  PAPER_CMD_WINDOW = 112,
  PAPER_CMD_EXPORT = 113,
  PAPER_CMD_TEAR_OFF = 114,
  PAPER_CMD_COPY_TEXT = 115,
  PAPER_CMD_SAVE_TEXT = 116,
  PAPER_CMD_MODE_MAN = 156,
  PAPER_CMD_MODE_TRACE = 157,
  PAPER_CMD_MODE_NORM = 158,
  PAPER_CMD_BLUE_PRINT = 195
};

// A command id of the printer: 112 to 116, 156 to 158 or 195.
bool paper_command_is(int32_t id);

// What the decisions read about the calculator shown.
struct paper_command_facts_t {
  bool calc;               // a calculator is open
  uint32_t caps;           // its capability word (CAP_*)
  const paper_t* paper;    // its paper, none without a calculator
  bool text;               // its paper could be made into text
  int32_t mode;            // the 82143A switch after setting it, -1 without that printer
};

enum paper_box_kind_t : int32_t { PAPER_BOX_NONE, PAPER_BOX_INFORMATION, PAPER_BOX_ERROR, PAPER_BOX_QUESTION };

// A message box: its text, caption and icon (kind NONE: no box).
struct paper_box_t {
  paper_box_kind_t kind;
  const char* text;
  const char* caption;
};

enum paper_step_t : int32_t {
  PAPER_STEP_IGNORE,  // nothing happens
  PAPER_STEP_RUN,     // the command does its work
  PAPER_STEP_REFUSE   // the box says why not
};

struct paper_decision_t {
  paper_step_t step;
  paper_box_t box;  // the refusal's box, or the question Tear Off asks
};

// What command `id` does with the calculator described by `facts`.
paper_decision_t paper_command_decide(int32_t id, const paper_command_facts_t* facts);
// The box shown when the work of command `id` failed (kind NONE for a
// command whose work cannot fail).
paper_box_t paper_command_failure(int32_t id);
// The item of the 82143A switch that is checked for a mode reading; 0 for
// none.
int32_t paper_mode_item(int32_t mode);
