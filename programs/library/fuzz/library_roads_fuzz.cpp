// The library's readers of program files on arbitrary bytes: HP-75 BASIC
// listings split into their lines, and key-code listings carried through
// every instruction map, both ways, with and without confirmation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "programs/keycode/listing_text.h"
#include "programs/library/hp75_listing_lines.h"
#include "programs/library/library_map_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto listing = std::make_unique<program_listing_t>();
  static auto out = std::make_unique<program_listing_t>();
  static auto result = std::make_unique<listing_result_t>();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  if (hp75_listing_lines(text, "AREA", &lines) == HP75_LISTING_OK &&
      (lines.empty() || lines.size() > HP75_LISTING_LINES_MAX))
    __builtin_trap();
  char error[256];
  if (!parse_listing(text.c_str(), listing.get(), error, sizeof error, true, nullptr)) return 0;
  for (int n = 0; n < INSTRUCTION_MAP_COUNT; n++) {
    instruction_map_t map = *instruction_map(n);
    map.chart_size = map.count;  // used here as if whole
    for (bool reverse : {false, true})
      for (bool confirmation : {false, true}) {
        listing_result_clear(result.get());
        const char* target = reverse ? map.first_model : map.second_model;
        bool ok = map_translate_listing(&map, reverse, listing.get(), target, confirmation, out.get(), result.get());
        if (strlen(result->message) >= sizeof result->message) __builtin_trap();
        if (ok && (out->step_count < 0 || out->step_count > LISTING_MAX_STEPS || strcmp(out->model, target) != 0))
          __builtin_trap();
        if (!ok && result->failing_step >= listing->step_count) __builtin_trap();
      }
  }
  return 0;
}
