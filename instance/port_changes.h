// Module changes in the HP-41's ports: a preview that checks a change
// against the port rules and words what memory it loses, and the changes
// themselves, which rebuild the calculator around the new set of modules.
// Every operation answers true or false with one sentence in the caller's
// buffer and leaves the calculator as it was when it fails.
#pragma once
#include <cstddef>

struct calc_t;
struct mem41_xmem_file_t;

enum port_change_kind_t { PORT_CHANGE_PLUG = 0, PORT_CHANGE_REMOVE = 1, PORT_CHANGE_MOVE = 2 };

extern const char* const PORT_NOTHING_LOST;

bool port_change_preview(calc_t* calc, int kind, int port, int target, const char* path, char* text, size_t cap);
bool module_plug_into_port(calc_t* calc, const char* path, int port, char* message, size_t cap);
bool module_move_to_port(calc_t* calc, int port, int target, char* message, size_t cap);
bool module_remove_from_port(calc_t* calc, int port, char* message, size_t cap);
// Rebuilds without the port's module: no rules check, no message.
bool module_remove_rebuild(calc_t* calc, int port);
// Swaps the module with the neighbouring port (direction -1 or +1).
bool module_shift_port(calc_t* calc, int port, int direction);
// Loads the file into the stopped running machine at the first free port,
// without a rebuild; message may be none. An empty message on failure means
// no port took the file for a reason of its own.
bool module_plug_first_free(calc_t* calc, const char* path, char* message, size_t cap);
bool module_plug_first_free_quiet(calc_t* calc, const char* path);

// Appends a sentence, one space after any text already there; nothing when
// not even the space fits, a cut sentence when it does not fit whole.
void text_append_sentence(char* text, size_t cap, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The names of the first X-Memory file that touches the lost regions and of
// every file after it, joined by ", "; the number of names.
int xmem_lost_file_names(const mem41_xmem_file_t* files, int count, unsigned lost, char* names, size_t cap);
