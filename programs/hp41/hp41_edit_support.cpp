// Small helpers shared by the HP-41 program readers and writers: the
// message writer, releasing held keys, and the link bytes of a chain element.
#include <cstdio>

#include "programs/hp41/hp41_memory.h"

bool hp41_say(char* message, size_t capacity, const char* text) {
  if (message && capacity) snprintf(message, capacity, "%s", text);
  return false;
}

void hp41_release_keys(const hp41_calc_t* calc) {
  if (calc && calc->host && calc->host->release_all_keys) calc->host->release_all_keys(calc->owner);
}

void hp41_link_bytes(uint32_t d, uint8_t* first, uint8_t* second) {
  *first = (uint8_t)(0xC0 | (d % 7) * 2 | ((d / 7) >> 8));
  *second = (uint8_t)((d / 7) & 0xFF);
}
