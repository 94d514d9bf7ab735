// Reading a state file into a fresh simulator built from the same
// definition: every element is checked before it is applied, and a file
// that fails anywhere is refused with a message.
#pragma once
#include <cstddef>

struct sim_t;
struct _xmlNode;

enum { STATE_MESSAGE_MAX = 256, STATE_ERROR_MAX = 1280 };

// The card slot's reader of card-slot elements (installed by the calculator
// window): false, with a message, refuses the file.
struct state_card_reader_t {
  bool (*element)(void* data, const _xmlNode* element, bool shown, char* message, size_t cap);
  // Whether a card image came with the inserted card's element.
  bool (*has_image)(void* data);
  // Whether the inserted card's element named a side (a card is in the slot).
  bool (*in_slot)(void* data);
  void* data;
};

struct state_read_result_t {
  char message[STATE_MESSAGE_MAX];  // why the file was refused
  char* overlay_name;               // copies of the root's attributes (free), HP-41 and HP-75 only
  char* overlay_text;
};

// model: the window's model name ("65", "67", "41cx", ...); cards may be none
// (a card-slot element is then refused).
bool state_read(sim_t* sim, const char* path, const char* model, const state_card_reader_t* cards,
                state_read_result_t* result);
// As state_read for a file read in place of the one the user chose (a
// resume reads a copy): modules are searched beside chosen_path.
bool state_read_copy(sim_t* sim, const char* path, const char* chosen_path, const char* model,
                     const state_card_reader_t* cards, state_read_result_t* result);
// The same from bytes in memory (the fuzz target and state_read share it).
bool state_read_memory(sim_t* sim, const char* data, size_t len, const char* model,
                       const state_card_reader_t* cards, state_read_result_t* result);
void state_read_result_free(state_read_result_t* result);
// Applies chips, memory, modules, breakpoints and switches from the first
// element on; top_level is false inside a module element.
bool state_read_machine(sim_t* sim, const _xmlNode* first, bool top_level, char* message, size_t cap);

// The last-load text: a notice of the last load, empty when there is none.
const char* state_error();
void state_error_set(const char* text);
