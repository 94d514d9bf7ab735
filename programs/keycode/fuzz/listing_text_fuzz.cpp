// The listing text reader on arbitrary bytes, under every model it treats
// apart, and the readers of what a listing's lines carry: the catalog words
// of each step's printed words, the displayed-step form of each line, and
// the HP-65 PROG reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keycode/hp65_prog_listing.h"
#include "programs/keycode/instruction_words.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto listing = std::make_unique<program_listing_t>();
  std::string text(reinterpret_cast<const char*>(data), size);
  char error[256];
  for (const char* model : {(const char*)nullptr, "16c", "95c"}) {
    if (parse_listing(text.c_str(), listing.get(), error, sizeof error, true, model) &&
        (listing->step_count < 0 || listing->step_count > LISTING_MAX_STEPS))
      __builtin_trap();
    for (int i = 0; i < listing->step_count; i++) {
      const listing_step_t& step = listing->steps[i];
      if (step.code_count < 1 || step.code_count > LISTING_MAX_CODES) __builtin_trap();
      char word[INSTRUCTION_WORD_MAX];
      if (step_catalog_word(listing->model, &step, step.text, word) && strlen(word) >= INSTRUCTION_WORD_MAX)
        __builtin_trap();
    }
  }
  for (const char* model : {"25", "95c", "55"}) {
    const keycode_desc_t* desc = keycode_model_find(model);
    for (size_t at = 0; at <= text.size();) {
      size_t nl = text.find('\n', at);
      std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      display_step_t step;
      if (parse_display_step(desc, line.c_str(), &step) && (step.code_count < 0 || step.code_count > DISPLAY_STEP_CODES))
        __builtin_trap();
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
  }
  uint8_t codes[100];
  int n = hp65_parse_prog_listing_lenient(text.c_str(), codes);
  if (n < -1 || n > 100) __builtin_trap();
  return 0;
}
