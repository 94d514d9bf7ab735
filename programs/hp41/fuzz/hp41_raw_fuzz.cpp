// Raw HP-41 user code as a program file holds it: the check, the decoder
// over every position, and the canonical listing, which must read back
// (room left for the END the reader may add).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > HP41_MAX_CODE) return 0;
  hp41_user_code_check_t check;
  hp41_check_user_code(data, size, &check);
  char text[128];
  for (size_t pos = 0; pos < size;) {
    size_t n = 0;
    hp41_instruction_text(data, size, pos, &n, text, sizeof text);
    pos += n ? n : 1;
  }
  char* listing = hp41_listing_canonical(data, size);
  if (listing) {
    std::vector<uint8_t> back(HP41_MAX_CODE);
    size_t got = hp41_read_listing(listing, back.data(), back.size(), nullptr, 0);
    free(listing);
    if (got == 0 && size + 3 <= HP41_MAX_CODE) abort();
  }
  return 0;
}
