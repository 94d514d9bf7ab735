// The chip types that calculator definitions name, numbered like the chip
// kinds they make. Families fill the add and create functions of their rows.
#include "core/chips/chip.h"
#include "core/nut/blinky_infrared.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/helios_printer.h"
#include "core/nut/hepax.h"
#include "core/nut/hpil_controller.h"
#include "core/nut/hyster_card_reader.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/voyager_lcd.h"
#include "core/woodstock/woodstock.h"

// Maps a chip type number to its name and its add and create functions, through one mutable table
// shared by the whole program. A number is used directly as the row index, so rows must keep their
// order: woodstock_act has to stay at index 9. Rows that name no function hold null there until
// chip_type_replace_create installs a create function.
static chip_type_t chip_types[CHIP_TYPE_COUNT] = {
    {.name = "unknown"},
    {.name = "classic_ctc"},
    {.name = "classic_arc"},
    {.name = "classic_clock_driver"},
    {.name = "classic_cathode_driver"},
    {.name = "classic_anode_driver"},
    {.name = "classic_rom"},
    {.name = "classic_ram"},
    {.name = "classic_program_memory"},
    {.name = "woodstock_act", .create = woodstock_act_create},
    {.name = "woodstock_cathode_driver_12"},
    {.name = "woodstock_cathode_driver_14"},
    {.name = "woodstock_anode_driver"},
    {.name = "woodstock_ram"},
    {.name = "woodstock_rom_ram"},
    {.name = "woodstock_pick", .add = woodstock_chip_add, .create = pick_create},
    {.name = "woodstock_crc", .add = woodstock_chip_add, .create = crc_create},
    {.name = "cricket_act"},
    {.name = "cricket_rom"},
    {.name = "spice_act"},
    {.name = "nut_cpu"},
    {.name = "nut_rom"},
    {.name = "nut_ram"},
    {.name = "coconut_lcd", .create = coconut_lcd_create},
    {.name = "nut_phineas", .create = phineas_create},
    {.name = "nut_helios", .create = helios_create},
    {.name = "nut_hyster", .create = hyster_create},
    {.name = "nut_cheshire"},
    {.name = "nut_grapenuts", .create = hpil_chip_create},
    {.name = "nut_blinky", .create = blinky_create},
    {.name = "nut_hepax", .create = hepax_create},
    {.name = "voyager_r2d2", .create = voyager_lcd_create},
    {.name = "panamatik_lp"},
    {.name = "capricorn_cpu"},
};

// No bounds check: n must lie from 0 to CHIP_TYPE_COUNT - 1. The pointer refers to the live row,
// so a create function replaced later shows through it.
const chip_type_t* chip_type_lookup(int n) { return &chip_types[n]; }

// Returns the previous function, null if the row had none, so that a caller can put it back or
// call it from its own.
chip_create_fn chip_type_replace_create(int n, chip_create_fn create) {
  chip_create_fn old = chip_types[n].create;
  chip_types[n].create = create;
  return old;
}
