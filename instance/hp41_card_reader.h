// The HP-41's 82104A card reader around the running machine: feeding one
// track through the reader and watching the display, reading and recording
// data tracks, and the key that tells the Card Library when the reader or
// memory changed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/hp41/hp41_memory.h"

struct calc_t;
struct card_image_t;
struct plugged_module_t;
struct listing_result_t;

enum hp41_track_read_t { HP41_TRACK_FAILED = 0, HP41_TRACK_COMPLETE = 1, HP41_TRACK_NEXT_SIDE = 2 };

// The module in port 4 of an HP-41 when it is a card reader, else none.
plugged_module_t* hp41_card_reader_module(const calc_t* calc);
// The card reader chip is there (the 82104A is plugged).
bool hp41_has_card_reader(const calc_t* calc);
// The program tools' view of the calculator.
hp41_calc_t hp41_calc_of(calc_t* calc);
// The header code of a track record (bits 24 to 27 of its first word):
// 1, 2 data side 1, 2; 3, 4 program side 1, 2; 5 an HP-41 data track.
int card_track_header(const card_image_t* track);

// Feeds one read-only track through the reader, running the calculator
// until it finishes, asks for the next side or shows an error.
int hp41_reader_read_track(calc_t* calc, const card_image_t* track, listing_result_t* result);
// Reads a data track file into the calculator, or (record) records the
// track a WDTA prompt writes into a file.
bool hp41_data_track(calc_t* calc, const char* path, bool record, char* message, size_t size);
// Changes when the simulator is replaced, the reader module changes, or the
// SIZE or the free program bytes change; 0 without the reader.
uint64_t hp41_reader_context_key(calc_t* calc);
