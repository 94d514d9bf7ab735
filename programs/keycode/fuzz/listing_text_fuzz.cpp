// The listing text reader on arbitrary bytes, under every model it treats apart.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "programs/keycode/listing_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto listing = std::make_unique<program_listing_t>();
  std::string text(reinterpret_cast<const char*>(data), size);
  char error[256];
  for (const char* model : {(const char*)nullptr, "16c", "95c"}) {
    if (parse_listing(text.c_str(), listing.get(), error, sizeof error, true, model) &&
        (listing->step_count < 0 || listing->step_count > LISTING_MAX_STEPS))
      __builtin_trap();
    for (int i = 0; i < listing->step_count; i++)
      if (listing->steps[i].code_count < 1 || listing->steps[i].code_count > LISTING_MAX_CODES) __builtin_trap();
  }
  return 0;
}
