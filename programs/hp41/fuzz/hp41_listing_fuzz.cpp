// The HP-41 listing-text reader in both modes, and the canonical listing of
// what it reads, which must read back to bytes again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 262144) return 0;
  std::string text((const char*)data, size);
  std::vector<uint8_t> out(HP41_MAX_CODE);
  char message[128];
  for (int mode = 0; mode < 2; mode++) {
    size_t n = hp41_listing_to_bytes(text.c_str(), out.data(), out.size(), message, sizeof message, mode);
    if (!n) continue;
    char* listing = hp41_listing_canonical(out.data(), n);
    if (!listing) continue;
    std::vector<uint8_t> back(HP41_MAX_CODE);
    size_t got = hp41_read_listing(listing, back.data(), back.size(), nullptr, 0);
    free(listing);
    if (got == 0 && n + 3 <= HP41_MAX_CODE) abort();
  }
  return 0;
}
