#include "programs/keycode/listing_result.h"

#include <cstdarg>
#include <cstdio>

int listing_result_set(listing_result_t* result, uint32_t status, const char* format, ...) {
  if (!result) return 0;
  result->status = status;
  va_list args;
  va_start(args, format);
  int n = vsnprintf(result->message, sizeof result->message, format, args);
  va_end(args);
  return n;
}
