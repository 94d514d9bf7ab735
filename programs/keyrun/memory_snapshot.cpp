/*
 * Saves, restores and copies calculator memory through the simulator's register and RAM calls.
 * Chip registers are stored without labels: taking, restoring and copying walk them with
 * each_register_element, and a value finds its place again only because the walk order is the
 * same. A snapshot therefore fits a simulator with the same list of chips and registers. RAM
 * values carry their addresses and do not depend on order.
 */
#include "programs/keyrun/memory_snapshot.h"

#include "core/chips/chip.h"
#include "core/sim/sim.h"

namespace {

bool ram_present(sim_t* sim, int address) {
  const processor_ops_t* ops = sim->ops;
  // A processor without this query has every address below its RAM limit treated as present.
  return !ops->get_ram_address_present || ops->get_ram_address_present(sim, address);
}

// Calls visit(chip, register, element) for every element of every chip
// register in list order; stops at the first false.
template <typename Visit>
bool each_register_element(sim_t* sim, Visit visit) {
  for (chip_t* chip = sim_get_next_chip(sim, nullptr); chip; chip = sim_get_next_chip(sim, chip)) {
    const chip_descriptor_t* d = sim_get_chip_descriptor(sim, chip);
    if (!d) continue;
    for (int r = 0; r < d->register_count; r++)
      for (int e = 0; e < d->registers[r].element_count; e++)
        if (!visit(chip, r, e)) return false;
  }
  return true;
}

// The chip at the same place of another simulator's list.
chip_t* chip_at_same_place(sim_t* from, chip_t* chip, sim_t* to) {
  // Both lists advance together, so the third chip here yields the third chip there; null when the
  // other list is shorter.
  chip_t* other = sim_get_next_chip(to, nullptr);
  for (chip_t* c = sim_get_next_chip(from, nullptr); c && other && c != chip; c = sim_get_next_chip(from, c))
    other = sim_get_next_chip(to, other);
  return other;
}

}  // namespace

bool memory_snapshot_take(sim_t* sim, memory_snapshot_t* snapshot) {
  *snapshot = memory_snapshot_t{};
  sim_event(sim, nullptr, EVENT_SAVE_STARTING, 0, 0, nullptr);
  for (int i = 0; i < 4; i++)
    if (!sim_get_switch(sim, i, &snapshot->switches[i])) snapshot->switches[i] = 255;
  bool ok = each_register_element(sim, [&](chip_t* chip, int r, int e) {
    uint64_t v = 0;
    if (!sim_read_register(sim, chip, r, e, &v)) return false;
    snapshot->registers.push_back(v);
    return true;
  });
  int max = sim_get_max_ram(sim);
  // Skipped when a chip register failed, yet the completed event below is still sent to match the
  // starting one.
  for (int a = 0; ok && a < max; a++) {
    if (!ram_present(sim, a)) continue;
    uint64_t v = 0;
    if (!sim_read_ram(sim, a, &v)) {
      ok = false;
      break;
    }
    snapshot->ram_addresses.push_back(a);
    snapshot->ram_values.push_back(v);
  }
  sim_event(sim, nullptr, EVENT_SAVE_COMPLETED, 0, 0, nullptr);
  return ok;
}

bool memory_snapshot_restore(sim_t* sim, const memory_snapshot_t* snapshot) {
  sim_event(sim, nullptr, EVENT_RESTORE_STARTING, 0, 0, nullptr);
  bool ok = true;
  for (int i = 0; i < 4; i++)
    if (snapshot->switches[i] != 255 && !sim_set_switch(sim, i, snapshot->switches[i])) ok = false;
  size_t next = 0;
  each_register_element(sim, [&](chip_t* chip, int r, int e) {
    // A failed write does not stop the walk; it ends only when the saved values run out. Elements
    // beyond that stay as they are, while saved values left over make the result false.
    if (next >= snapshot->registers.size()) return false;
    if (!sim_write_register(sim, chip, r, e, &snapshot->registers[next++])) ok = false;
    return true;
  });
  if (next != snapshot->registers.size()) ok = false;
  for (size_t i = 0; i < snapshot->ram_addresses.size(); i++)
    if (!sim_write_ram_logged(sim, snapshot->ram_addresses[i], &snapshot->ram_values[i])) ok = false;
  sim_event(sim, nullptr, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  return ok;
}

bool memory_copy(sim_t* from, sim_t* to, bool chip_registers) {
  bool ok = true;
  int max = sim_get_max_ram(from);
  for (int a = 0; a < max; a++) {
    uint64_t v = 0;
    if (!ram_present(from, a) || !sim_read_ram(from, a, &v)) continue;
    if (!sim_write_ram_logged(to, a, &v)) ok = false;
  }
  if (!chip_registers) return ok;
  sim_event(to, nullptr, EVENT_RESTORE_STARTING, 0, 0, nullptr);
  // A failed write lets the walk go on, but an unreadable source register ends it.
  bool read_ok = each_register_element(from, [&](chip_t* chip, int r, int e) {
    uint64_t v = 0;
    if (!sim_read_register(from, chip, r, e, &v)) return false;
    chip_t* target = chip_at_same_place(from, chip, to);
    if (!target || !sim_write_register(to, target, r, e, &v)) ok = false;
    return true;
  });
  sim_event(to, nullptr, EVENT_RESTORE_COMPLETED, 0, 0, nullptr);
  return ok && read_ok;
}
