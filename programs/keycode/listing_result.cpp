/*
 * Fills the result record of a listing job: a status with its message, a cleared start state, and
 * a read-back text that grows by appending.
 */
#include "programs/keycode/listing_result.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

int listing_result_set(listing_result_t* result, uint32_t status, const char* format, ...) {
  if (!result) return 0;
  result->status = status;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(result->message, sizeof result->message, format, args);
  va_end(args);
  // This is the length of the full message, so it can exceed what the buffer kept.
  return n;
}

void listing_result_clear(listing_result_t* result) {
  if (!result) return;
  memset(result, 0, sizeof *result);
  result->failing_step = -1;
}

void listing_result_append(listing_result_t* result, const char* format, ...) {
  if (!result) return;
  // The end is found by its terminating zero, so the record must be cleared before the first
  // append.
  size_t used = strlen(result->readback);
  if (used + 1 >= sizeof result->readback) return;
  va_list args;
  va_start(args, format);
  vsnprintf(result->readback + used, sizeof result->readback - used, format, args);
  va_end(args);
}
