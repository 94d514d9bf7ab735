// HP-65 program cards on an HP-41 with the 82104A card reader: the
// background translation job (HP-65 listing to HP-67 tracks recorded by a
// hidden HP-67, read by the 82104A of a hidden HP-41), the checks before
// appending its code, and the Card Library's reading of any card on an HP-41.
#pragma once
#include <cstddef>
#include <cstdint>

struct calc_t;
struct card_collection_t;
struct hp41_translate_job_t;

enum { CARD_TEXT_MAX = 65536 };
// Room for a checked program: the global label and at most 8181 bytes of code.
constexpr size_t HP41_CARD_PROGRAM_ROOM = 8192;

// A card text file (at most CARD_TEXT_MAX bytes, no NUL byte) into buffer
// (CARD_TEXT_MAX + 1 bytes), terminated, with its SHA-256 as 64 hex digits.
bool card_text_digest(const char* path, char* buffer, size_t* length, char digest[65]);

// Prepared on the window's thread; none only when out of memory.
hp41_translate_job_t* hp41_translate_job_new(calc_t* calc, const char* card_path);
// Runs on a worker: touches only the job's own calculators and text.
const char* hp41_translate_job_run(hp41_translate_job_t* job);
void hp41_translate_job_free(hp41_translate_job_t* job);

// The code ready to append (label in front) for an HP-65 card: a read code
// (card_read_code_t) and the message; key (65 bytes) names the card, the
// reader, the code and the memory layout it was checked against.
int hp41_translate_hp65_card(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                             const char* preview, uint8_t* program, size_t* length, char key[65], char* message,
                             size_t size);
bool hp41_translate_check(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                          const char* preview, char* message, size_t size);
// Appends when nothing changed since the preview whose key is given.
bool hp41_translate_apply(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                          const char* preview, const char* preview_key, char* message, size_t size);
// Reading a library card on an HP-41 (HP-65 through the preview text,
// HP-67/97 through the 82104A without appending): a read code.
int hp41_read_card_preview(calc_t* calc, const card_collection_t* collection, int index, bool listed,
                           const char* preview, char key[65], char* message, size_t size);
bool hp41_read_card_ready(calc_t* calc, const card_collection_t* collection, int index, char* message, size_t size);
// The button reads "Translate card": an HP-65 card, or an HP-67/97 program track.
bool card_needs_translation(const card_collection_t* collection, int index);
