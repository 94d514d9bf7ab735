#include <cstring>

#include "core/sim/sim.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keyrun/model_programs.h"
#include "programs/keyrun/program_read_back.h"

namespace {

// The RAM registers a slot listing needs: the program area, then the
// packed-BCD step counts of slots A to D.
enum { HP95C_AREA_FIRST = 19, HP95C_AREA_LAST = 47 };
const int slot_size_registers[4] = {49, 50, 57, 60};

bool copy_register(sim_t* from, sim_t* to, int address, uint64_t* value) {
  return sim_read_ram(from, address, value) && sim_write_ram_logged(to, address, value);
}

// Three packed-BCD digits in the low 12 bits; -1 when the tens or units digit is not decimal.
int bcd_size(uint64_t v) {
  int hundreds = (int)((v >> 8) & 0xF), tens = (int)((v >> 4) & 0xF), units = (int)(v & 0xF);
  if (tens > 9 || units > 9) return -1;
  return hundreds * 100 + tens * 10 + units;
}

}  // namespace

int hp95c_slot_listing(const key_calc_t* calc, char slot, char* out, size_t size) {
  if (!out || !size) return -1;
  out[0] = 0;
  if (!calc || !calc->sim || strcmp(key_calc_model(calc), "95c") || slot < 'A' || slot > 'D' || !calc->ops ||
      !calc->ops->shadow_open || !calc->ops->shadow_close)
    return -1;
  const int capacity = keycode_capacity("95c");
  key_calc_t shadow;
  if (!calc->ops->shadow_open(calc->owner, &shadow)) return -1;
  bool ok = true;
  uint64_t v = 0;
  for (int a = HP95C_AREA_FIRST; ok && a <= HP95C_AREA_LAST; a++) ok = copy_register(calc->sim, shadow.sim, a, &v);
  int sizes[4] = {}, total = 0;
  for (int s = 0; ok && s < 4; s++) {
    ok = copy_register(calc->sim, shadow.sim, slot_size_registers[s], &v);
    sizes[s] = ok ? bcd_size(v) : -1;
    total += sizes[s];
    if (sizes[s] < 0 || total > capacity) ok = false;
  }
  int read = ok ? program_read_back(&shadow, slot, capacity, 0, out, size) : -1;
  calc->ops->shadow_close(&shadow);
  if (read < 0 || read != sizes[slot - 'A']) {
    out[0] = 0;
    return -1;
  }
  return read;
}
