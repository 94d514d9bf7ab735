// Reading HP-67/97 library cards on an HP-41 through its 82104A: program
// tracks translated into an HP-41 program, data tracks into the data
// registers.
#pragma once
#include <cstddef>

struct calc_t;
struct card_collection_t;
struct card_image_t;
struct listing_result_t;

// Reads a data track on a copy of the calculator and compares its data
// registers; apply writes the changed ones into the calculator.
bool hp41_read_data_card(calc_t* calc, const card_image_t* track, bool apply, listing_result_t* result);
// Reads one side of a library card (its file at path) through the 82104A;
// append puts a translated program into memory and applies a data card.
// fixable: the user can make it work (SIZE, memory).
bool hp41_read_library_card(calc_t* calc, const card_collection_t* collection, int card, const char* path,
                            bool append, char* message, size_t size, bool* fixable);
