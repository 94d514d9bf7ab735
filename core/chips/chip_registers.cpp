// Register descriptors: default and per-digit accessors, lookups by name.
#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/util/diagnostics.h"

// Widens an unsigned value of 1, 2, 4 or 8 bytes. Going through memcpy avoids alignment and
// aliasing trouble with the raw address; any other size is a fatal error.
bool register_default_get(const void* element, size_t size, uint64_t* value) {
  switch (size) {
    case 1: *value = *(const uint8_t*)element; return true;
    case 2: { uint16_t v; memcpy(&v, element, 2); *value = v; return true; }
    case 4: { uint32_t v; memcpy(&v, element, 4); *value = v; return true; }
    case 8: { uint64_t v; memcpy(&v, element, 8); *value = v; return true; }
    default: fatal_error(FATAL_INTERNAL, "bad storage size %d\n", (int)size);
  }
}

// The value is cut to the storage size without a report: 0x1234 stored in one byte leaves 0x34.
void register_default_set(void* element, size_t size, uint64_t value) {
  switch (size) {
    case 1: *(uint8_t*)element = (uint8_t)value; return;
    case 2: { uint16_t v = (uint16_t)value; memcpy(element, &v, 2); return; }
    case 4: { uint32_t v = (uint32_t)value; memcpy(element, &v, 4); return; }
    case 8: memcpy(element, &value, 8); return;
    default: fatal_error(FATAL_INTERNAL, "bad storage size %d\n", (int)size);
  }
}

bool digits_get(sim_t* sim, chip_t* chip, const void* element, size_t size, uint64_t* value, int count) {
  const uint8_t* d = (const uint8_t*)element;
  uint64_t v = 0;
  // Each byte holds one digit, lowest first, so the loop runs from the top: bytes 1, 2, 3 give
  // 0x321. With more than 16 digits the high ones are shifted out.
  for (int i = count - 1; i >= 0; i--) v = (v << 4) | (d[i] & 15u);
  *value = v;
  return true;
}

bool digits_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  uint8_t* d = (uint8_t*)element;
  // Digit 16 would need a shift by 64, which is undefined for a 64-bit value, so digits from there
  // on are set to zero.
  for (int i = 0; i < count; i++) d[i] = i < 16 ? (uint8_t)((value >> (4 * i)) & 15) : 0;
  return true;
}

bool bits_get(sim_t* sim, chip_t* chip, const void* element, size_t size, uint64_t* value, int count) {
  const uint8_t* d = (const uint8_t*)element;
  uint64_t v = 0;
  // One bit per byte, lowest first: bytes 1, 0, 1, 1 give binary 1101, or 13.
  for (int i = count - 1; i >= 0; i--) v = (v << 1) | (d[i] & 1u);
  *value = v;
  return true;
}

bool bits_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count) {
  uint8_t* d = (uint8_t*)element;
  // The same limit as for digits, reached at bit 64.
  for (int i = 0; i < count; i++) d[i] = i < 64 ? (uint8_t)((value >> i) & 1) : 0;
  return true;
}

// A null chip or one without a descriptor counts as having no registers, which makes the index and
// name lookups built on this fail cleanly.
int sim_get_register_count(sim_t* sim, chip_t* chip) {
  return chip && chip->descriptor ? chip->descriptor->register_count : 0;
}

const register_descriptor_t* sim_get_register_info(sim_t* sim, chip_t* chip, int index) {
  if (index < 0 || index >= sim_get_register_count(sim, chip)) return nullptr;
  return &chip->descriptor->registers[index];
}

// The match is exact, including case. A missing name gives -1, which the index check in
// sim_get_register_info rejects.
int sim_find_chip_register(sim_t* sim, chip_t* chip, const char* name) {
  if (!name) return -1;
  int n = sim_get_register_count(sim, chip);
  for (int i = 0; i < n; i++)
    if (strcmp(chip->descriptor->registers[i].name, name) == 0) return i;
  return -1;
}

// Element `element` of register `reg`, or none when either is out of range.
static const register_descriptor_t* register_element(sim_t* sim, chip_t* chip, int reg, int element,
                                                     uint8_t** address) {
  const register_descriptor_t* rd = sim_get_register_info(sim, chip, reg);
  // The address is set only on success, so callers must test the result before using it. With
  // offset 8 and size 2, element 3 lies 14 bytes into the chip's data.
  if (!rd || element < 0 || element >= rd->element_count) return nullptr;
  *address = (uint8_t*)chip->data + rd->offset + (size_t)element * rd->size;
  return rd;
}

bool chip_register_get(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value) {
  uint8_t* at;
  const register_descriptor_t* rd = register_element(sim, chip, reg, element, &at);
  if (!rd) return false;
  // A register's own accessor decides success; the default one succeeds for every size it
  // supports.
  if (rd->get) return rd->get(sim, chip, at, rd->size, value, rd->count);
  return register_default_get(at, rd->size, value);
}

bool chip_register_set(sim_t* sim, chip_t* chip, int reg, int element, uint64_t value) {
  uint8_t* at;
  const register_descriptor_t* rd = register_element(sim, chip, reg, element, &at);
  if (!rd) return false;
  // A custom setter may refuse the value by returning false, and that result reaches the caller.
  if (rd->set) return rd->set(sim, chip, at, rd->size, value, rd->count);
  register_default_set(at, rd->size, value);
  return true;
}
