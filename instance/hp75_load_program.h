// Load Program: HP-75 files copied into the HP-75 from a temporary LIF image
// mounted as a drive at the end of its loop, and BASIC listings typed in
// with EDIT; ASSIGN IO, PRINTER IS and DISPLAY IS are put back afterwards.
#pragma once
#include <cstddef>
#include <cstdint>

#include "instance/hp75_automation.h"

struct calc_t;
struct hp75_file_list_t;

// The files of the list that take part (chosen, and selection[i] set when a
// selection is given) go into the HP-75's memory: the number there
// afterwards, or -1; the message says what happened.
int hp75_load_programs(calc_t* calc, hp75_file_list_t* list, const uint8_t* selection, char* message, size_t size);
// The lines typed, or -1.
int hp75_type_listing(calc_t* calc, const char* name, char* const* lines, int count, char* message, size_t size);
// Types the command and CR until it is done; false with the HP-75's error
// text (a warning, or the display when it gave up).
bool hp75_type_command(calc_t* calc, double rate, const char* command, char* error, size_t size);

// ASSIGN IO with the loader's drive after the loop's devices: each device
// by its name in the table, else a free Z0..Q9 name; the loader LX, or
// L0..L9 when the table uses LX.
void hp75_loader_assign_command(const hp75_device_entry_t* table, int count, int devices, char* out, size_t size);
// Makes a new empty file of a random name in the user's temporary folder
// (created exclusively, another name tried on a collision); false when none
// could be made.
bool hp75_loader_temp_file(char* path, size_t size);
