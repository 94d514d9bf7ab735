// The translations on listings read from arbitrary text: between key-code
// models, HP-65 programs for the HP-67, and key-code listings into HP-41
// code. A translation fails or keeps its limits; it never runs past them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "programs/keycode/listing_text.h"
#include "programs/translate/hp41_translate.h"
#include "programs/translate/keycode_translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto source = std::make_unique<program_listing_t>();
  static auto copy = std::make_unique<program_listing_t>();
  static auto assembly = std::make_unique<hp41_assembly_t>();
  std::string text(reinterpret_cast<const char*>(data), size);
  char error[256];
  if (!parse_listing(text.c_str(), source.get(), error, sizeof error, true, nullptr)) return 0;
  for (const char* target : {"67", "97", "34c", "55", "25", "15c", "95c"}) {
    *copy = *source;
    listing_result_t result;
    uint8_t info[100];
    bool ok = translate_listing(copy.get(), target, &result, info, 0x7F);
    if (ok && (strcmp(copy->model, target) != 0 || copy->step_count < 0 || copy->step_count > LISTING_MAX_STEPS))
      __builtin_trap();
    if (!ok && memcmp(copy.get(), source.get(), sizeof *copy) != 0) __builtin_trap();
    if (strlen(result.message) >= sizeof result.message) __builtin_trap();
  }
  *assembly = hp41_assembly_t{};
  translate_listing_hp41(source.get(), "FUZZ", assembly.get());
  if (assembly->length > HP41_ASSEMBLY_BYTES || strlen(assembly->message) >= HP41_ASSEMBLY_MESSAGE ||
      strlen(assembly->notes) >= HP41_ASSEMBLY_NOTES)
    __builtin_trap();
  return 0;
}
