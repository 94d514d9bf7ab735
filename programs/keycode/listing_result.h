// The outcome of keying in, loading or translating a listing.
#pragma once
#include <cstdint>

enum { LISTING_RESULT_MESSAGE = 256 };

struct listing_result_t {
  uint32_t status;  // 0 done, 1 to 8 the kinds of failure
  char message[LISTING_RESULT_MESSAGE];
  int32_t steps_keyed;
  int32_t steps_confirmed;
  int32_t failing_step;  // 0-based, -1 for none
  uint32_t keys_pressed;
  uint64_t instructions_used;
  char* readback;  // owned report text, may be null
};

// Sets the status and formats the message; returns the formatted length.
int listing_result_set(listing_result_t* result, uint32_t status, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
