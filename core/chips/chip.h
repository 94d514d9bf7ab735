// Chips on a simulator's bus, their descriptors, register tables and events.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct chip_t;
struct plugged_module_t;

enum chip_kind_t : int32_t {
  CHIP_KIND_UNKNOWN = 0,
  CHIP_KIND_CLASSIC_CPU = 1,  // "CTC/ARC"
  CHIP_KIND_ACT = 9,          // "ACT"
  CHIP_KIND_PICK = 15,
  CHIP_KIND_CRC = 16,
  CHIP_KIND_CRICKET_CPU = 17,
  CHIP_KIND_SPICE_CPU = 19,
  CHIP_KIND_NUT = 20,
  CHIP_KIND_COCONUT_LCD = 23,
  CHIP_KIND_PHINEAS = 24,
  CHIP_KIND_HELIOS = 25,
  CHIP_KIND_HYSTER = 26,
  CHIP_KIND_HPIL = 28,
  CHIP_KIND_BLINKY = 29,
  CHIP_KIND_HEPAX = 30,
  CHIP_KIND_VOYAGER_LCD = 31,
  CHIP_KIND_PANAMATIK_LP = 32,
  CHIP_KIND_CAPRICORN_CPU = 33
};

// Chip event numbers.
enum chip_event_t : int {
  EVENT_RESET = 0,
  EVENT_CLEAR_MEMORY = 1,
  EVENT_SLEEP = 4,
  EVENT_WAKE = 5,
  EVENT_CYCLE = 6,
  EVENT_SAVE_STARTING = 7,
  EVENT_SAVE_COMPLETED = 8,
  EVENT_RESTORE_STARTING = 9,
  EVENT_RESTORE_COMPLETED = 10,
  EVENT_REMOVING = 11,
  EVENT_KEY = 12,
  EVENT_SET_FLAG = 13,
  EVENT_EXT_FLAG = 14,
  EVENT_PERIPH_SELECT = 256,
  EVENT_RAM_SELECT = 257,
  EVENT_DISPLAY_ENABLE = 258,
  EVENT_SELECT_PERIPHERAL = 259,
  EVENT_CARD_INSERTED = 512,
  EVENT_PRINTER_MODE = 768,
  EVENT_PRINTER_KEY2 = 769,
  EVENT_PRINTER_KEY = 770
};

typedef bool (*register_get_fn)(sim_t* sim, chip_t* chip, const void* element, size_t size, uint64_t* value,
                                int count);
typedef bool (*register_set_fn)(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value,
                                int count);

struct register_descriptor_t {
  const char* name;
  int32_t width;          // bits
  int32_t element_count;  // 1 for most registers
  int32_t radix;          // 16, 8 or 2, for the debugger's views
  size_t offset;          // of element 0 within the chip's private state
  size_t size;            // bytes per element
  register_get_fn get;    // none: default getter by size
  register_set_fn set;    // none: default setter by size
  int32_t count;          // count argument (digits or bits)
};

typedef int (*chip_event_fn)(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);
// Output callback: receives (and owns) a buffer the chip produced.
typedef void (*chip_output_fn)(sim_t* sim, chip_t* chip, void* user_data, void* buffer);

// Filled with designated initializers; a member left out is none.
struct chip_descriptor_t {
  const char* name = nullptr;  // display name: how other parts find the chip
  chip_kind_t kind = CHIP_KIND_UNKNOWN;
  int32_t register_count = 0;
  const register_descriptor_t* registers = nullptr;
  chip_event_fn event = nullptr;  // or none
};

struct chip_t {
  chip_t* next;
  chip_t* prev;
  sim_t* sim;
  plugged_module_t* module;  // none for the calculator's own chips
  const chip_descriptor_t* descriptor;
  void* data;  // private state (processor chip: the processor state)
  chip_output_fn output;
  void* output_data;
};

typedef chip_t* (*chip_create_fn)(sim_t* sim, plugged_module_t* module, int type, int32_t arg1, int32_t arg2);

struct chip_type_t {
  const char* name = nullptr;
  chip_create_fn add = nullptr;     // used when a definition adds the chip; or none
  chip_create_fn create = nullptr;  // used by request 1; or none (part of the processor)
};

enum { CHIP_TYPE_COUNT = 34 };

// --- chip list ---
chip_t* install_chip_record(sim_t* sim, plugged_module_t* module, const chip_descriptor_t* descriptor, void* data);
void chip_record_free(chip_t* chip);
void chip_set_output(chip_t* chip, chip_output_fn output, void* data);
void* get_chip_data(chip_t* chip);
const chip_descriptor_t* get_chip_descriptor(chip_t* chip);
plugged_module_t* chip_get_module(chip_t* chip);
const chip_descriptor_t* sim_get_chip_descriptor(sim_t* sim, chip_t* chip);
chip_t* sim_get_next_chip(sim_t* sim, chip_t* chip);
chip_t* chip_lookup_kind(sim_t* sim, int kind);
chip_t* sim_find_chip(sim_t* sim, const char* name);
const chip_type_t* chip_type_lookup(int n);
// Replaces the create function of row n and returns the previous one; lets
// tests stand in for a family that is not built.
chip_create_fn chip_type_replace_create(int n, chip_create_fn create);
chip_t* cpu_lookup_class(sim_t* sim, int cpu_class);

// --- events ---
int chip_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);

// --- registers ---
bool register_default_get(const void* element, size_t size, uint64_t* value);
void register_default_set(void* element, size_t size, uint64_t value);
bool digits_get(sim_t* sim, chip_t* chip, const void* element, size_t size, uint64_t* value, int count);
bool digits_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count);
bool bits_get(sim_t* sim, chip_t* chip, const void* element, size_t size, uint64_t* value, int count);
bool bits_set(sim_t* sim, chip_t* chip, void* element, size_t size, uint64_t value, int count);

// Element `element` of register `reg` through the register's accessor or the
// default one; false when either index is out of range or the accessor fails.
// Requests 7 and 8 use them; everything outside the core goes through those.
bool chip_register_get(sim_t* sim, chip_t* chip, int reg, int element, uint64_t* value);
bool chip_register_set(sim_t* sim, chip_t* chip, int reg, int element, uint64_t value);

int sim_get_register_count(sim_t* sim, chip_t* chip);
const register_descriptor_t* sim_get_register_info(sim_t* sim, chip_t* chip, int index);
int sim_find_chip_register(sim_t* sim, chip_t* chip, const char* name);
bool write_chip_register_by_name(sim_t* sim, chip_t* chip, const char* name, int element, uint64_t value);

struct sim_chip_pair_t {
  sim_t* sim;
  chip_t* chip;
};
uint64_t cpu_get_register(sim_chip_pair_t pair, const char* name);
bool cpu_get_nut_register(sim_t* sim, const char* name, uint64_t* value);
uint64_t cpu_register_value_by_name(sim_t* sim, const char* name);
