#include "peripherals/peripheral_services_table.h"

#include "peripherals/modules/rom_names.h"
#include "peripherals/printer/paper_lines.h"
#include "peripherals/printer/printer_kind.h"
#include "programs/peripheral_services.h"

namespace {

// The card reader's translation and recording run on hidden calculators,
// which the instance layer above makes: it fills those two slots itself.
const peripheral_services_t peripherals_table = {
    .card_reader_translate = nullptr,
    .card_record_from_rom = nullptr,
    .printer_kind = printer_kind,
    .paper_line_chars = paper_line_chars,
    .module_page_list = module_page_list,
    .module_page_row = module_page_row,
    .rom_xrom_matches = rom_xrom_matches,
    .rom_function_find = rom_function_find,
    .rom_symbol_at = rom_symbol_at,
};

}  // namespace

void peripherals_install_services() { peripheral_services_install(&peripherals_table); }
