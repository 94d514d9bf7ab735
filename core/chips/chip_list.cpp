// The simulator's chip list, chip lookups and chip events.
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// Appends at the tail, so lookups and events meet chips in the order they were installed. The
// record keeps the data pointer as given.
chip_t* install_chip_record(sim_t* sim, plugged_module_t* module, const chip_descriptor_t* descriptor, void* data) {
  chip_t* chip = (chip_t*)alloc_zeroed(sizeof(chip_t));
  chip->sim = sim;
  chip->module = module;
  chip->descriptor = descriptor;
  chip->data = data;
  chip->prev = sim->last_chip;
  if (sim->last_chip)
    sim->last_chip->next = chip;
  else
    sim->first_chip = chip;
  sim->last_chip = chip;
  // Counts removals as well as additions, so a changed value tells that the list is different.
  sim->chip_list_changes++;
  return chip;
}

// Unlinks and frees the record only; its private data is left to the owner. A null chip is
// ignored.
void chip_record_free(chip_t* chip) {
  if (!chip) return;
  sim_t* sim = chip->sim;
  // The head and tail move only when they really point at this chip, so a record with no
  // neighbours that is not in the list leaves them alone.
  if (chip->prev)
    chip->prev->next = chip->next;
  else if (sim && sim->first_chip == chip)
    sim->first_chip = chip->next;
  if (chip->next)
    chip->next->prev = chip->prev;
  else if (sim && sim->last_chip == chip)
    sim->last_chip = chip->prev;
  if (sim) sim->chip_list_changes++;
  free(chip);
}

void chip_set_output(chip_t* chip, chip_output_fn output, void* data) {
  chip->output = output;
  chip->output_data = data;
}

void* get_chip_data(chip_t* chip) { return chip->data; }
const chip_descriptor_t* get_chip_descriptor(chip_t* chip) { return chip->descriptor; }
plugged_module_t* chip_get_module(chip_t* chip) { return chip->module; }
const chip_descriptor_t* sim_get_chip_descriptor(sim_t* sim, chip_t* chip) { return chip->descriptor; }

// A null chip starts the walk at the first one, and the last chip returns null to end it.
chip_t* sim_get_next_chip(sim_t* sim, chip_t* chip) { return chip ? chip->next : sim->first_chip; }

chip_t* chip_lookup_kind(sim_t* sim, int kind) {
  for (chip_t* c = sim->first_chip; c; c = c->next)
    if (c->descriptor && c->descriptor->kind == kind) return c;
  return nullptr;
}

chip_t* sim_find_chip(sim_t* sim, const char* name) {
  if (!name) return nullptr;
  for (chip_t* c = sim->first_chip; c; c = c->next)
    if (c->descriptor && c->descriptor->name && strcmp(c->descriptor->name, name) == 0) return c;
  return nullptr;
}

// A class may match two kinds, and the chip installed first wins, whichever of the two it is.
// Classes with one kind set both variables to it, and unknown classes give null.
chip_t* cpu_lookup_class(sim_t* sim, int cpu_class) {
  int k1, k2;
  switch (cpu_class) {
    case 1: k1 = CHIP_KIND_CLASSIC_CPU, k2 = 2; break;
    case 2: k1 = CHIP_KIND_ACT, k2 = CHIP_KIND_SPICE_CPU; break;
    case 3: k1 = k2 = CHIP_KIND_CRICKET_CPU; break;
    case 4: k1 = k2 = CHIP_KIND_NUT; break;
    default: return nullptr;
  }
  for (chip_t* c = sim->first_chip; c; c = c->next)
    if (c->descriptor && (c->descriptor->kind == k1 || c->descriptor->kind == k2)) return c;
  return nullptr;
}

// With a chip given, its handler's result is returned, or 0 when it has none. With null the event
// goes to every chip in list order, the results are dropped and 0 is returned.
int chip_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data) {
  if (chip) {
    if (chip->descriptor && chip->descriptor->event) return chip->descriptor->event(sim, chip, event, arg1, arg2, data);
    return 0;
  }
  // Take the successor first: a handler may remove its own chip.
  for (chip_t* c = sim->first_chip; c;) {
    // Because the successor is already held, a handler must not free the chip that follows its
    // own.
    chip_t* next = c->next;
    if (c->descriptor && c->descriptor->event) c->descriptor->event(sim, c, event, arg1, arg2, data);
    c = next;
  }
  return 0;
}
