// What the Ports window's card reader buttons do once a file is chosen:
// reading a program card dump into memory, writing one program to a dump,
// and reading or recording a data track. The window shows the outcome.
#pragma once
#include <cstddef>

struct calc_t;

enum { CARD_ACTION_TEXT = 600 };

enum card_action_box_t { CARD_BOX_NONE = 0, CARD_BOX_ERROR = 1, CARD_BOX_INFO = 2 };

struct card_action_t {
  bool done;
  int box;  // card_action_box_t: a box with box_text
  char box_text[CARD_ACTION_TEXT];
  char status[CARD_ACTION_TEXT];  // the Ports window's status line, empty: unchanged
  bool changed;                   // memory changed: refresh the views
};

// The calculator is an HP-41 (the program card buttons work only there).
bool card_actions_on_hp41(calc_t* calc);
// Read Card: appends the one program of a dump; a dump whose jump offsets
// were normalized adds a plain note box after success.
void card_read_program(calc_t* calc, const char* path, card_action_t* out);
// Write Card: the number of programs in memory (the window asks for a file
// only when there is exactly one).
size_t card_write_program_count(calc_t* calc);
void card_write_program(calc_t* calc, const char* path, card_action_t* out);
// The data track buttons.
void card_data_track(calc_t* calc, const char* path, bool record, card_action_t* out);
