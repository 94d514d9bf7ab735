// libFuzzer entry for the calculator definition reader: any bytes either
// load into a definition record or are refused, and the record's queries
// must then hold up.
#include <cstddef>
#include <cstdint>

#include "core/calcdef/calcdef.h"
#include "core/util/diagnostics.h"

namespace {

void quiet(void*, diag_level_t, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  diag_set_sink(quiet, nullptr);
  calcdef_t* c = calcdef_load_memory(nullptr, "fuzz.vcd", reinterpret_cast<const char*>(data), size);
  if (c == nullptr) return 0;
  calcdef_get_arch(c);
  calcdef_get_arch_variant(c);
  calcdef_get_platform(c);
  calcdef_get_model(c);
  calcdef_get_clock_frequency(c);
  calcdef_get_as_flags(c);
  calcdef_get_copyright(c);
  calcdef_get_license(c);
  calcdef_data_size(c);
  for (int digit = -1; digit <= 16; digit++)
    for (int segment = -1; segment <= 17; segment++) calcdef_get_lcd_segment(c, digit, segment);
  calcdef_free(c);
  return 0;
}
