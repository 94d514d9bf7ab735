// libFuzzer entry for a definition and the simulator set-up that follows it:
// the processor, its chips, RAM, ROM words and bank groups are made from the
// bytes, or the definition is refused; the simulator is then taken down.
#include <cstddef>
#include <cstdint>

#include "core/calcdef/calcdef.h"
#include "core/calcdef/calcdef_record.h"
#include "core/sim/sim.h"
#include "core/sim/sim_init.h"
#include "core/util/diagnostics.h"

namespace {

void quiet(void*, diag_level_t, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  diag_set_sink(quiet, nullptr);
  sim_t* sim = sim_init_memory("fuzz.vcd", reinterpret_cast<const char*>(data), size, nullptr, nullptr);
  if (sim == nullptr) return 0;
  calcdef_t* c = sim_get_calcdef(sim);
  if (c != nullptr) {
    int hw = 0, n1 = 0, n2 = 0;
    chip_t *chip1 = nullptr, *chip2 = nullptr;
    for (int key = CALCDEF_USER_KEYCODE_MIN - 1; key <= CALCDEF_USER_KEYCODE_MAX + 1; key++)
      calcdef_get_key_target(c, key, &hw, &chip1, &n1, &chip2, &n2);
    int value = 0;
    for (int sw = -1; sw <= 3; sw++)
      for (int position = -1; position <= 3; position++)
        for (int n = 0; n < 2; n++) calcdef_get_switch_target(c, sw, position, n, &chip1, &n1, &value);
  }
  sim_quit(sim);
  return 0;
}
