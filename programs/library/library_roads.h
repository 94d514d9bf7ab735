// Loading a program of the program library into a calculator, for every
// road but the HP-75's: the program file read whole and proven against its
// digest, HP-41 user code appended to HP-41 program memory, and key-code
// listings keyed in on their own model, translated for an HP-41, or
// translated for another key-code model (by a verified instruction map or
// the dictionary translation) and keyed in there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_result.h"
#include "programs/keyrun/key_calc.h"
#include "programs/library/library_fit.h"

enum { LIBRARY_PROGRAM_FILE_MAX = 256 * 1024, LIBRARY_PATH_MAX = 4288, LIBRARY_HP41_CODE_MAX = 8192 };

// The calculator a program goes into.
struct library_target_t {
  const char* model;  // its listing model
  key_calc_t keys;    // key-code calculators (and the window's repaint)
  hp41_calc_t hp41;   // HP-41s
  bool card_reader;   // an HP-41 with the 82104A plugged
};

// Reads program n's file (1 byte to 256 KiB) and checks it against the
// catalogue's digest: true with the bytes and the digest text; false with
// status 5 and the reason in the result.
bool library_program_read(const program_library_t* library, int n, std::string* bytes, char digest[65],
                          listing_result_t* result);

// HP-41 user code ("hp41" listing text or "raw" bytes) appended behind the
// last program; the result's status.
uint32_t library_load_hp41_code(const library_target_t* target, const program_library_t* library, int n,
                                const std::string& bytes, listing_result_t* result);
// A key-code listing by the road the target calls for; the result's status.
// `confirmation`: clear program memory first, replace the HP-65's program
// memory, or use the translation's added exit, labels and return.
uint32_t library_load_listing(const library_target_t* target, const std::string& text, const char* digest,
                              bool confirmation, listing_result_t* result);
// On a calculator that is not an HP-75, the refusal of an HP-75 format
// (status 5): true when refused.
bool library_hp75_refused(const library_target_t* target, const char* format, listing_result_t* result);
// The road of program n's format for its checked bytes (HP-75 formats are
// only refused here: their loader sits above this layer).
uint32_t library_load_bytes(const library_target_t* target, const program_library_t* library, int n,
                            const std::string& bytes, const char* digest, bool confirmation,
                            listing_result_t* result);
// The common start and then the road (clears the result first).
uint32_t library_load_program(const library_target_t* target, const program_library_t* library, int n,
                              bool confirmation, listing_result_t* result);
// What loading listing program n into the HP-41 target would do, changing
// nothing: true with the text; false with a message in `out`.
bool library_hp41_preview(const library_target_t* target, const program_library_t* library, int n, char* out,
                          size_t size);
