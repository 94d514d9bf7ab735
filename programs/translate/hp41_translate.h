// Key-code listings (HP-67/97, 11C/15C, 55, 65, 95C and the others) as
// HP-41 user code: each source instruction is named with its catalog word,
// mapped to an HP-41 instruction and assembled byte by byte behind a global
// label with the program's name, with local labels for branches by step
// number and an END. What cannot be translated stops the translation with
// one message; what translates with a difference adds a note.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/instruction_words.h"

struct sim_t;
struct program_listing_t;

enum {
  HP41_ASSEMBLY_BYTES = 4096,
  HP41_ASSEMBLY_MESSAGE = 240,
  HP41_ASSEMBLY_NOTES = 1024,
  HP41_LOCAL_LABELS = 15,
};

struct hp41_assembly_t {
  sim_t* sim;  // only asked whether a PRX function is plugged; may be none
  uint8_t code[HP41_ASSEMBLY_BYTES];
  size_t length;
  int32_t registers_needed;  // the SIZE the code needs
  bool number_open;          // the last instruction written was numeric entry
  bool failed;
  int32_t step;  // 1-based source step of the failure
  char message[HP41_ASSEMBLY_MESSAGE];
  char notes[HP41_ASSEMBLY_NOTES];  // one note a line
};

// Appends one byte while fewer than 4096 are written; at 4096 the assembly
// fails once with the program-length message and 0 is returned.
size_t hp41_assembly_push(hp41_assembly_t* a, uint8_t byte);
// Appends the bytes of one HP-41 instruction ("RCL 05", "GTO 03",
// LBL "NAME", a number text for the word "number"); nothing once failed.
void hp41_emit(hp41_assembly_t* a, const char* instruction, int line, const char* word);
// Keeps the first failure: "Step %d (line %d), %s. %s.".
void hp41_fail(hp41_assembly_t* a, const char* word, int step, int line, const char* reason);
// Appends a note line unless the notes already hold it.
void hp41_note(char* notes, const char* text);
// The HP-41 instruction of a catalog word ("STO+5" gives "ST+ 05"); false
// for a word without one. NOP gives the empty text.
bool hp41_instruction_for_word(const char* word, char out[32]);
// The lowest free label 0 to 14, now taken, or -1.
int local_label_alloc(bool taken[HP41_LOCAL_LABELS]);

// Translates a listing into the assembly (zeroed by the caller). False only
// when it could not start; the assembly's failed flag and message tell
// whether the code is usable. name: the global label, at most 7 characters.
bool translate_listing_hp41(const program_listing_t* listing, const char* name, hp41_assembly_t* a);

// The numeric entry gathered from key-code steps until the next instruction.
struct translate_pending_number_t {
  char text[64];
  bool pending;
  int32_t line;  // source line of its first step
};
// Writes a pending number as one instruction of the output and clears it.
void translate_flush_number(hp41_assembly_t* a, translate_pending_number_t* number);

// The catalog naming of the instruction that starts at steps[index]: its
// word and the number of steps it covers. HP-65 listings need the HP-65
// dictionary (null otherwise). False when the step has no word (the word
// then holds its key codes joined by blanks).
struct instruction_dictionary_t;
bool listing_instruction_word(const program_listing_t* listing, int index, const instruction_dictionary_t* hp65,
                              char word[INSTRUCTION_WORD_MAX], int* step_count);
// The source words of a listing step and their HP-41 wording; false when
// any stage fails.
bool listing_step_hp41_text(const program_listing_t* listing, int index, char hp41_text[32],
                            char source_text[INSTRUCTION_WORD_MAX]);
