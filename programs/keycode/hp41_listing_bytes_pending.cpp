// The HP-41 listing assembler is not joined here yet: it assembles nothing.
#include <cstdio>

#include "programs/keycode/hp41_listing_bytes.h"

size_t hp41_read_listing(const char*, uint8_t*, size_t, char* message, size_t message_capacity) {
  if (message && message_capacity) snprintf(message, message_capacity, "HP-41 listings are not available.");
  return 0;
}
