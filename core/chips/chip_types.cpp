// The chip types that calculator definitions name, numbered like the chip
// kinds they make. Families fill the add and create functions of their rows.
#include "core/chips/chip.h"
#include "core/nut/blinky_infrared.h"
#include "core/nut/coconut_lcd.h"
#include "core/nut/helios_printer.h"
#include "core/nut/hepax.h"
#include "core/nut/hyster_card_reader.h"
#include "core/nut/phineas_clock.h"
#include "core/nut/voyager_lcd.h"
#include "core/woodstock/woodstock.h"

static chip_type_t chip_types[CHIP_TYPE_COUNT] = {
    {"unknown", nullptr, nullptr},
    {"classic_ctc", nullptr, nullptr},
    {"classic_arc", nullptr, nullptr},
    {"classic_clock_driver", nullptr, nullptr},
    {"classic_cathode_driver", nullptr, nullptr},
    {"classic_anode_driver", nullptr, nullptr},
    {"classic_rom", nullptr, nullptr},
    {"classic_ram", nullptr, nullptr},
    {"classic_program_memory", nullptr, nullptr},
    {"woodstock_act", nullptr, woodstock_act_create},
    {"woodstock_cathode_driver_12", nullptr, nullptr},
    {"woodstock_cathode_driver_14", nullptr, nullptr},
    {"woodstock_anode_driver", nullptr, nullptr},
    {"woodstock_ram", nullptr, nullptr},
    {"woodstock_rom_ram", nullptr, nullptr},
    {"woodstock_pick", woodstock_chip_add, pick_create},
    {"woodstock_crc", woodstock_chip_add, crc_create},
    {"cricket_act", nullptr, nullptr},
    {"cricket_rom", nullptr, nullptr},
    {"spice_act", nullptr, nullptr},
    {"nut_cpu", nullptr, nullptr},
    {"nut_rom", nullptr, nullptr},
    {"nut_ram", nullptr, nullptr},
    {"coconut_lcd", nullptr, coconut_lcd_create},
    {"nut_phineas", nullptr, phineas_create},
    {"nut_helios", nullptr, helios_create},
    {"nut_hyster", nullptr, hyster_create},
    {"nut_cheshire", nullptr, nullptr},
    {"nut_grapenuts", nullptr, nullptr},
    {"nut_blinky", nullptr, blinky_create},
    {"nut_hepax", nullptr, hepax_create},
    {"voyager_r2d2", nullptr, voyager_lcd_create},
    {"panamatik_lp", nullptr, nullptr},
    {"capricorn_cpu", nullptr, nullptr},
};

const chip_type_t* chip_type_lookup(int n) { return &chip_types[n]; }

chip_create_fn chip_type_replace_create(int n, chip_create_fn create) {
  chip_create_fn old = chip_types[n].create;
  chip_types[n].create = create;
  return old;
}
