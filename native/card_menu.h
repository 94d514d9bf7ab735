// What the card commands of the Tools menu show and which file dialogs they
// use, over the card slot's operations of the window's calculator.
#pragma once

#include "native/file_filter.h"

struct calc_t;

struct card_menu_state_t {
  bool card_in_slot;  // "Remove Card" in place of "Insert Blank Card"
  bool writable;      // Write to Card: the card's side can be written and no card moves
};
card_menu_state_t card_menu_state(const calc_t* calc);

// The dialog of Insert Card (open) and Save Returned Card (save): HP-65
// program cards on the HP-65, magnetic card files on the others.
file_filter_id_t card_file_filter(const char* model, bool save);
