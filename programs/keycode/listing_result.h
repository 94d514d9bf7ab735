// The outcome of keying in, loading or translating a listing.
#pragma once
#include <cstdint>

enum { LISTING_RESULT_MESSAGE = 256, LISTING_READBACK_MAX = 12288 };

struct listing_result_t {
  uint32_t status;  // 0 done, 1 to 8 the kinds of failure
  char message[LISTING_RESULT_MESSAGE];
  int32_t steps_keyed;
  int32_t steps_confirmed;
  int32_t failing_step;  // 0-based, -1 for none
  uint32_t keys_pressed;
  uint64_t instructions_used;
  char readback[LISTING_READBACK_MAX];  // one formatted step a line
  // A translated program depends on labels and a return the translation added.
  bool added_labels;
};

// Sets the status and formats the message; returns the formatted length.
int listing_result_set(listing_result_t* result, uint32_t status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
// Clears the record whole, failing step -1.
void listing_result_clear(listing_result_t* result);
// Appends formatted text to the read-back text, never past its end.
void listing_result_append(listing_result_t* result, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
