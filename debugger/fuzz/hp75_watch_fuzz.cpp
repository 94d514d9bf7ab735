// The HP-75 debugger's readers of typed text on arbitrary input: watch
// texts, addresses and byte lists. A watch stays on installed RAM with its
// last address not below its first, at most four ranges are kept, the
// message stays terminated, and written bytes stay below the RAM end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/testsupport/hp75_test_machine.h"
#include "core/sim/sim.h"
#include "debugger/hp75_debug.h"

namespace {

sim_t* machine() {
  static sim_t* sim = [] {
    std::vector<uint8_t> image(0x8000, 0);
    image[1] = 0x01;  // start at 0100
    return hp75_test_sim(image);
  }();
  return sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  sim_t* sim = machine();
  hp75_machine_t* m = capricorn_machine(sim);
  std::string text(reinterpret_cast<const char*>(data), size);
  char message[160];
  memset(message, 'x', sizeof message);
  hp75_set_watch(sim, text.c_str(), message, sizeof message);
  if (!memchr(message, 0, sizeof message)) __builtin_trap();
  if (m->watch_count < 0 || m->watch_count > HP75_WATCHES) __builtin_trap();
  for (int i = 0; i < m->watch_count; i++)
    if (m->watch_first[i] < 0x8000 || m->watch_last[i] >= m->ram_end || m->watch_last[i] < m->watch_first[i])
      __builtin_trap();
  if (m->watch_count == HP75_WATCHES) hp75_clear_watches(sim);
  char list[200];
  if (!hp75_watch_list(sim, list, sizeof list) || !memchr(list, 0, sizeof list)) __builtin_trap();
  uint16_t address = 0;
  hp75_parse_address(sim, text.c_str(), &address);
  sim_stop(sim);
  // From the last RAM byte only one byte fits: the byte after it (module
  // RAM, not installed) stays as it was.
  if (m->ram_end - 0x8000 >= HP75_RAM_SIZE) return 0;
  uint8_t* past = &m->ram[m->ram_end - 0x8000];
  uint8_t before = *past;
  hp75_write_bytes(sim, (uint16_t)(m->ram_end - 1), text.c_str());
  if (*past != before) __builtin_trap();
  return 0;
}
