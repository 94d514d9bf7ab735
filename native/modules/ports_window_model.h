// What the Ports window ("HP-41 Modules") decides: a port's module choices,
// and the Load/Replace, Move and Remove buttons, which preview a change,
// ask for confirmation and make it. The window's platform side supplies the
// questions, message boxes, status line, file dialog and refreshes.
#pragma once
#include <cstddef>

struct calc_t;

enum {
  PORTS_ITEM_FROM_FILE = -1,
  PORTS_ITEM_BROWSE = -3,
  PORTS_ITEM_OWN_MODULE = -4,
  PORTS_CHOICE_TEXT = 96,
  PORTS_CHOICES_LIMIT = 130,  // the candidates and the two fixed entries
  PORTS_TEXT_MAX = 1000
};

enum ports_answer_t : int { PORTS_ANSWER_YES = 0, PORTS_ANSWER_NO = 1, PORTS_ANSWER_CANCEL = 2 };

struct ports_window_ops_t {
  // A question (caption given); three_way adds Cancel. Returns a ports_answer_t.
  int (*ask)(void* data, const char* text, const char* caption, bool three_way);
  // A message box with the error icon.
  void (*error)(void* data, const char* text, const char* caption);
  void (*status)(void* data, const char* text);
  // The open-file dialog for a module or ROM image; false when cancelled.
  bool (*choose_file)(void* data, char* path, size_t cap);
  // The folder for converted ROM images, made when missing.
  bool (*converted_folder)(void* data, char* path, size_t cap);
  void (*open_browser)(void* data, int port);
  // Enters a catalog row into the recent modules.
  void (*remember)(void* data, int row);
  // Refreshes every view that depends on the modules.
  void (*changed)(void* data);
};

struct ports_window_t {
  calc_t* calc;
  const ports_window_ops_t* ops;
  void* data;
  const char* catalog_root;  // the folder the catalog's module files are found from
  int picked[4];             // catalog row picked in the Modules Browser per port, -1 none
};

struct ports_choice_t {
  char text[PORTS_CHOICE_TEXT];
  int item;  // a catalog row, or one of PORTS_ITEM_*
};

void ports_window_init(ports_window_t* window, calc_t* calc, const ports_window_ops_t* ops, void* data,
                       const char* catalog_root);
// The port's choice list when it drops down: "Browse Modules..." first,
// "From file..." last, the candidates between.
int ports_fill_choices(ports_window_t* window, int port, const char* recent, ports_choice_t* out, int cap);
// The port's module display name, "Empty" without one.
void ports_port_text(calc_t* calc, int port, char* text, size_t cap);
// An 82104A is plugged: the card reader buttons show.
bool ports_card_reader_plugged(calc_t* calc);
const char* ports_card_reader_help(bool plugged);
extern const char* const PORTS_HELP_PLUGGED;
extern const char* const PORTS_HELP_UNPLUGGED;
extern const char* const PORTS_STATUS_START;

// Load/Replace with the port's selected item (has_item false: nothing selected).
void ports_load_clicked(ports_window_t* window, int port, bool has_item, int item);
// Move to the target port (0: none chosen).
void ports_move_clicked(ports_window_t* window, int port, int target);
void ports_remove_clicked(ports_window_t* window, int port);
