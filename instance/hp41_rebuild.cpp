/*
 * Moves an HP-41 into a fresh simulator that holds a different set of port modules.
 * calc_rebuild_sim hands that simulator to a callback: module_rebuild_cb plugs, resets and then
 * copies RAM, chip registers and module pages across, while modules_plug_list_cb only plugs and
 * resets, so a new session inherits no memory. Modules of the two machines are paired by
 * module_find_same, memory by region bit masks. The plugging and processor checks come before the
 * old machine is switched off, and the fresh one is switched on only after the copies.
 */
#include "instance/hp41_rebuild.h"

#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/breakpoint.h"
#include "core/modules/plugged_module.h"
#include "core/nut/nut_cpu.h"
#include "core/sim/sim.h"
#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/key_state.h"
#include "instance/overlay/overlay_select.h"
#include "peripherals/modules/module_load.h"

const char* const HP41_NEW_SESSION_FAILED = "Cannot start a new session: a module file is unavailable. Nothing changed.";

namespace {

enum { HP41_ON_KEY = 1, ON_PRESSES = 3, ON_WAITS = 60, STATUS_CURTAIN = 13, MODULE_PAGE_INDEX_MAX = 254 };

// A machine counts as settled only when the processor sleeps; display_on then tells on from off.
bool reached(const nut_cpu_t* cpu, bool on) { return !cpu->awake && cpu->display_on == on; }

// The lowest main-memory region a module of the old machine brought that
// does not come back with the same module in the same port: its first
// register, or 512.
int lost_main_memory(sim_t* old, uint32_t shared) {
  const uint32_t brought = modules_memory_mask(old);
  // The scan goes upward through the first four regions and stops at the first loss. The answer
  // 512, one past register 511, means that no main memory is lost.
  for (int i = 0; i < 4; i++)
    if ((brought & (1u << i)) && !(shared & (1u << i))) return memory_regions[i].first;
  return 512;
}

// After a memory loss, registers 0-15 and 192-511 keep what the fresh machine has after its reset,
// while the others are still carried. A register whose region is not in the carried mask is
// skipped.
void copy_ram(sim_t* old, sim_t* fresh, uint32_t carried, bool memory_lost) {
  const int size = sim_get_max_ram(old);
  for (int j = 0; j < size; j++) {
    if (memory_lost && (j <= 15 || (j >= 192 && j <= 511))) continue;
    const int region = memory_region_of(j);
    if (region >= 0 && !(carried & (1u << region))) continue;
    uint64_t value = 0, there = 0;
    // The read from the fresh machine only tests that the register exists there; its value is not
    // used.
    if (sim_read_ram(old, j, &value) && sim_read_ram(fresh, j, &there)) sim_write_ram_logged(fresh, j, &value);
  }
}

int chip_kind_of(sim_t* sim, chip_t* chip) {
  const chip_descriptor_t* d = sim_get_chip_descriptor(sim, chip);
  return d ? d->kind : CHIP_KIND_UNKNOWN;
}

// The k-th chip (from 0) of the simulator owned by the module with the kind.
chip_t* nth_chip(sim_t* sim, const plugged_module_t* module, int kind, int k) {
  for (chip_t* c = sim_get_next_chip(sim, nullptr); c; c = sim_get_next_chip(sim, c))
    if (chip_get_module(c) == module && chip_kind_of(sim, c) == kind && k-- == 0) return c;
  return nullptr;
}

// Chips have no identity shared by both machines, so each is matched by owner, kind and rank among
// its equals: the third chip of a kind in a module has k = 2 and takes the third one in the twin.
// Chips whose module did not come back are skipped, as are pairs with different register counts.
void copy_chip_registers(sim_t* old, sim_t* fresh) {
  for (chip_t* c = sim_get_next_chip(old, nullptr); c; c = sim_get_next_chip(old, c)) {
    plugged_module_t* module = chip_get_module(c);
    plugged_module_t* twin = module ? module_find_same(fresh, module) : nullptr;
    if (module && !twin) continue;
    const int kind = chip_kind_of(old, c);
    int k = 0;
    for (chip_t* b = sim_get_next_chip(old, nullptr); b && b != c; b = sim_get_next_chip(old, b))
      if (chip_get_module(b) == module && chip_kind_of(old, b) == kind) k++;
    chip_t* partner = nth_chip(fresh, twin, kind, k);
    const int count = sim_get_register_count(old, c);
    if (!partner || count != sim_get_register_count(fresh, partner)) continue;
    for (int r = 0; r < count; r++) {
      const register_descriptor_t* info = sim_get_register_info(old, c, r);
      const int elements = info ? info->element_count : 0;
      for (int e = 0; e < elements; e++) {
        uint64_t value = 0;
        if (sim_read_register(old, c, r, e, &value)) sim_write_register(fresh, partner, r, e, &value);
      }
    }
  }
}

// Carries the contents of RAM pages for modules present in both machines; ROM pages come from the
// module file. Page indexes may have gaps, so the whole range is tried.
void copy_module_ram(sim_t* old, sim_t* fresh) {
  for (plugged_module_t* m = sim_get_next_module(old, nullptr); m; m = sim_get_next_module(old, m)) {
    plugged_module_t* twin = module_find_same(fresh, m);
    if (!twin) continue;
    if (module_hardware(m) == MODULE_HARDWARE_BANKED) module_set_bank_setting(twin, module_bank_setting(m));
    for (int index = 0; index <= MODULE_PAGE_INDEX_MAX; index++) {
      bool ram = false, write_enable = false;
      if (!module_page_info(old, m, index, nullptr, nullptr, &ram, &write_enable) || !ram) continue;
      for (int w = 0; w < 4096; w++) {
        uint16_t word = 0;
        if (module_page_read(old, m, index, w, &word)) module_page_write(fresh, twin, index, w, word);
      }
      module_page_set_write(fresh, twin, index, write_enable);
    }
  }
}

bool plug_all(sim_t* sim, const char* const* paths, const int* ports, int count) {
  for (int i = 0; i < count; i++)
    if (!module_load(sim, paths[i], ports[i])) return false;
  return true;
}

}  // namespace

bool hp41_with_nut(const calc_t* calc) { return calc_is_hp41(calc) && nut_cpu_of_sim(calc->sim); }

bool port_module_list(calc_t* calc, port_module_list_t* list) {
  if (!list) return false;
  memset(list, 0, sizeof *list);
  if (!calc || !calc->sim) return false;
  for (int port = 1; port <= PORT_LIST_MAX; port++)
    if (plugged_module_t* m = module_at_port(calc->sim, port)) list->entries[list->count++] = {module_path(m), port};
  // A module outside ports 1..4 makes this total larger than the list. With two modules in ports
  // and one elsewhere it is 3 against 2: the result is false, though the two entries stay filled
  // in.
  int all = 0;
  for (plugged_module_t* m = sim_get_next_module(calc->sim, nullptr); m; m = sim_get_next_module(calc->sim, m)) all++;
  return all == list->count;
}

// Insertion sort in place; entries with equal ports keep their order.
void port_module_list_sort(port_module_list_t* list) {
  for (int i = 1; i < list->count; i++) {
    const port_module_entry_t e = list->entries[i];
    int j = i;
    for (; j > 0 && list->entries[j - 1].port > e.port; j--) list->entries[j] = list->entries[j - 1];
    list->entries[j] = e;
  }
}

void hp41_turn_on_off(sim_t* sim, bool on) {
  nut_cpu_t* cpu = nut_cpu_of_sim(sim);
  const int64_t rate = cpu ? (int64_t)instruction_rate(sim) : 0;
  if (!cpu || rate <= 0) return;
  // A breakpoint or the hold setting could keep the machine from reacting to the key, so both are
  // cleared for the presses and put back at the end, as is the stopped state.
  const bool ran = sim_running(sim), breakpoints = sim_breakpoints_enabled(sim), hold = sim_get_hold(sim);
  sim_breakpoints_enable(sim, false);
  sim_set_hold(sim, false);
  sim_start(sim);
  const int64_t tick = rate / 20, settle = rate / 4;
  // For turning on, an enabled display is enough even while the processor is busy, since another
  // press would turn the machine off. For turning off, it must also be asleep.
  bool done = on ? cpu->display_on : reached(cpu, false);
  for (int press = 0; press < ON_PRESSES && !done; press++) {
    sim_key(sim, HP41_ON_KEY, true);
    sim_advance(sim, tick);
    sim_key(sim, HP41_ON_KEY, false);
    // Each press gets up to 60 ticks of a twentieth of the rate, so three times the rate in all,
    // before the next press.
    for (int wait = 0; wait < ON_WAITS && !reached(cpu, on); wait++) sim_advance(sim, tick);
    done = reached(cpu, on);
  }
  if (on) sim_advance(sim, settle);
  if (!ran) sim_stop(sim);
  sim_breakpoints_enable(sim, breakpoints);
  sim_set_hold(sim, hold);
}

bool module_rebuild_cb(sim_t* fresh, void* data) {
  const module_rebuild_request_t* request = (const module_rebuild_request_t*)data;
  if (!request || !request->calc) return false;
  sim_t* old = request->calc->sim;
  // Must be taken before plugging, while the mask holds only what the model itself brings.
  const uint32_t built_in = memory_regions_installed(fresh);
  if (!plug_all(fresh, request->paths, request->ports, request->count)) return false;
  sim_reset(fresh);
  nut_cpu_t* fresh_cpu = nut_cpu_of_sim(fresh);
  if (!nut_cpu_of_sim(old) || !fresh_cpu) return false;
  // Every failure return lies above this line, so a refused rebuild leaves the old machine as it
  // was. Turning it off first lets its firmware come to rest before the memory is read.
  hp41_turn_on_off(old, false);

  // Regions that neither the model nor a module accounts for were added to the old machine
  // separately. They are created again here unless the fresh machine already has them.
  const uint32_t other = memory_regions_installed(old) & ~built_in & ~modules_memory_mask(old);
  const uint32_t fresh_present = memory_regions_installed(fresh);
  for (int i = 0; i < MEMORY_REGION_COUNT; i++)
    if ((other & (1u << i)) && !(fresh_present & (1u << i)))
      sim_create_ram(fresh, memory_regions[i].first, memory_regions[i].count);
  const uint32_t shared = modules_shared_memory(old, fresh);
  const uint32_t carried = built_in | shared | (other & ~modules_memory_mask(fresh));
  uint64_t status = 0;
  sim_read_ram(old, STATUS_CURTAIN, &status);
  // The curtain is the 10-bit field at bit 12 of status register 13: a low part of 0x0C9000 gives
  // 0xC9, register 201. If the lowest lost region began at 256, a curtain of 300 would mean memory
  // lost, one of 201 would not.
  const uint32_t curtain = (uint32_t)(status >> 12) & 0x3FF;
  copy_ram(old, fresh, carried, (uint32_t)lost_main_memory(old, shared) < curtain);
  copy_chip_registers(old, fresh);

  // The register copy also brought over the old processor's state. The display flag must be off,
  // or hp41_turn_on_off would take the machine as already on and press nothing; it then starts
  // asleep at address 0.
  fresh_cpu->display_on = false;
  fresh_cpu->pc = 0;
  fresh_cpu->awake = 0;
  copy_module_ram(old, fresh);
  hp41_turn_on_off(fresh, true);
  return true;
}

bool modules_plug_list_cb(sim_t* fresh, void* data) {
  const port_module_list_t* list = (const port_module_list_t*)data;
  if (!list) return false;
  for (int i = 0; i < list->count; i++)
    if (!module_load(fresh, list->entries[i].path, list->entries[i].port)) return false;
  sim_reset(fresh);
  return true;
}

bool hp41_rebuild_modules(calc_t* calc, module_rebuild_request_t* request) {
  if (!hp41_with_nut(calc) || !request) return false;
  request->calc = calc;
  return calc_rebuild_sim(calc, module_rebuild_cb, request);
}

bool hp41_rebuild_with_modules(calc_t* calc, const port_module_list_t* list) {
  // The count is checked before it indexes the four-element arrays of the request.
  if (!list || list->count < 0 || list->count > PORT_LIST_MAX) return false;
  module_rebuild_request_t request = {};
  for (int i = 0; i < list->count; i++) {
    request.paths[i] = list->entries[i].path;
    request.ports[i] = list->entries[i].port;
  }
  request.count = list->count;
  if (!hp41_rebuild_modules(calc, &request)) return false;
  overlay_auto_select(calc);
  return true;
}

bool hp41_new_session(calc_t* calc, bool remove_modules) {
  if (!calc || !calc->sim || calc->sim->platform != PLATFORM_COCONUT) return false;
  port_module_list_t list = {};
  // A module outside the ports refuses the session instead of being dropped silently. With
  // remove_modules the list stays empty, and the callback merely resets the machine.
  if (!remove_modules && !port_module_list(calc, &list)) return false;
  if (!calc_rebuild_sim(calc, modules_plug_list_cb, &list)) return false;
  overlay_auto_select(calc);
  return true;
}
