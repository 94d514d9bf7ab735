// Key-code program listings as text: "model:", "title:" and "source:"
// headers, then one step a line (an optional step number, the words that
// were keyed, and the key codes the calculator shows), with '#' comments.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  LISTING_MAX_STEPS = 512,
  LISTING_MAX_CODES = 6,
  LISTING_MAX_SOURCES = 16,
  LISTING_MAX_LINE = 512,  // a line of this many bytes is too long
  LISTING_MAX_FIELDS = 64,
};

struct listing_step_t {
  int32_t line;    // 1-based line of the text
  int32_t number;  // the step number written before the step, -1 without one
  char letter;     // program letter 'A' to 'D' of an HP-95C step number, else 0
  int32_t code_count;                 // 1 to 6
  char codes[LISTING_MAX_CODES][4];   // the key-code tokens as written
  char text[64];                      // the words between number and key codes
  bool user;                          // the USER-mode field "u"
};

struct program_listing_t {
  char model[32];  // lower case
  char title[160];
  char sources[LISTING_MAX_SOURCES][256];
  int32_t source_count;
  int32_t step_count;
  listing_step_t steps[LISTING_MAX_STEPS];
};

enum { DISPLAY_STEP_CODES = 8 };

// A program step as the calculator's display shows it.
struct display_step_t {
  int32_t number;
  int32_t code_count;  // 0 to 8
  char codes[DISPLAY_STEP_CODES][4];
  uint8_t user;
  char letter;  // 0, or the program letter 'A' to 'D' (the HP-95C)
};

struct keycode_desc_t;

// Parses a displayed step ("001-42,21,11", "A-012 61 22 6", the HP-55's
// "    12. 33"); the model's descriptor (may be null) tells whether steps
// carry a program letter and whether they are shown with a point.
bool parse_display_step(const keycode_desc_t* descriptor, const char* text, display_step_t* step);

// Parses a listing; false with one message in error (when it has room) at
// the first fault, the listing then holding the steps before it. allow_empty
// accepts a model without steps; default_model (may be null) presets the
// model and makes the "model:" header optional.
bool parse_listing(const char* text, program_listing_t* listing, char* error, size_t error_size, bool allow_empty,
                   const char* default_model);
// Whether a field of 1 to 3 characters is a key code; hex_model admits "." and
// one hexadecimal digit (the HP-16C).
bool keycode_token_valid(const char* token, size_t length, bool hex_model);
// Whether word equals one of the blank-separated words of list.
bool word_in_list(const char* list, const char* word);
// A bounded formatted print; a null buffer or size 0 writes nothing.
void listing_error(char* buffer, size_t size, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
