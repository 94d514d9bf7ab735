// The HP-41 card reader's work on hidden calculators: a copy of an HP-41
// with the same modules that reads card tracks through its 82104A, and a
// hidden HP-67 or HP-97 that records a listing onto card tracks.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/cards/card_image.h"

struct calc_t;
struct sim_t;
struct kml_skin_t;
struct listing_result_t;
struct program_listing_t;

enum { CARD_TRACKS_MAX = 2, HP41_READER_CODE_MAX = 8192 };

// A hidden, idle copy of the calculator with the same modules in the same
// ports and the same memory regions (not their contents), reset and
// started; none when any module does not load. Free with calc_destroy.
calc_t* calc_clone_for_reader(calc_t* calc);
// The same from a simulator alone, with the skin to share (may be none).
calc_t* sim_clone_for_reader(sim_t* sim, kml_skin_t* skin);
// A hidden calculator of another model beside a calculator's skin or
// definition file ("../67/67.kml", "../67-adaptive/67.kml",
// "../../faceplates/67-adaptive/67.kml" from its folder), or none. Free with
// calc_free.
calc_t* calc_open_sibling_model(const char* beside, const char* model);
// Settles the machine, clears MEMORY LOST, makes SIZE at least 026 and
// turns on USER mode when asked.
bool hp41_reader_prepare(calc_t* calc, bool user_mode, listing_result_t* result);
// Reads the tracks through the copy's reader; true with the one program the
// reader left in memory (its bytes into out) and what it uses
// (CARD_TRANSLATED_* when uses is given).
bool hp41_reader_read_tracks(calc_t* copy, const card_image_t* const* tracks, int count, uint8_t* out,
                             size_t capacity, size_t* length, uint32_t* uses, listing_result_t* result);
// The same on a copy of the calculator made for this reading and freed after.
bool card_reader_translate(calc_t* calc, const card_image_t* const* tracks, int count, uint8_t* out,
                           size_t capacity, size_t* length, uint32_t* uses, listing_result_t* result);
// Keys the listing into an HP-67 or HP-97 and records it onto blank card
// tracks; the number recorded (1 or 2), 0 on failure.
int card_record_tracks(calc_t* source, const program_listing_t* listing, card_image_t tracks[CARD_TRACKS_MAX],
                       listing_result_t* result);
// The same on a hidden sibling of model "67" or "97" opened beside the file.
int card_record_from_rom(const char* beside, const char* model, const program_listing_t* listing,
                         card_image_t tracks[CARD_TRACKS_MAX], listing_result_t* result);
