/*
 * Keeps one process-wide table of function pointers that starts out filled with functions that
 * refuse, so a call through it never meets a null pointer. Installing copies another table over it
 * slot by slot, and a null slot takes the refusing function again instead of keeping what an
 * earlier table put there. Callers fetch the address of the table and call through it, so a later
 * install also changes what a pointer fetched earlier reaches.
 */
#include "programs/peripheral_services.h"

#include <cstdio>

#include "programs/keycode/listing_result.h"

const char* const PERIPHERAL_SERVICE_MISSING = "The card reader, printer and module services are not available.";

namespace {

bool no_card_reader_translate(sim_t*, const card_image_t* const*, int, card_translation_t* out) {
  if (out) {
    out->length = 0;
    out->flags = 0;
    // The message is optional: a null buffer or a size of zero skips it, and snprintf cuts the
    // text to fit and still ends it with a zero.
    if (out->message && out->message_size) snprintf(out->message, out->message_size, "%s", PERIPHERAL_SERVICE_MISSING);
  }
  return false;
}

int no_card_record_from_rom(sim_t*, const char*, const program_listing_t*, card_image_t*, listing_result_t* result) {
  if (result) listing_result_set(result, 1, "The bundled HP-67 or HP-97 source ROM could not be opened.");
  return 0;
}

printer_kind_t no_printer_kind(const printer_view_t*) { return PRINTER_KIND_NONE; }
int no_paper_line_chars(const printer_view_t*, int, paper_char_t*, int) { return -1; }
int no_module_page_list(sim_t*, module_page_ref_t*) { return 0; }
bool no_module_page_row(sim_t*, const module_page_ref_t*, int, uint16_t*) { return false; }
bool no_rom_xrom_matches(sim_t*, int, int, const char*) { return false; }
bool no_rom_function_find(sim_t*, const char*, int*, uint32_t*) { return false; }

// Empties the text as well as refusing, so a caller that prints the buffer without testing the
// result shows nothing stale.
bool no_rom_symbol_at(sim_t*, int, uint32_t, char* text, size_t cap) {
  if (text && cap) text[0] = 0;
  return false;
}

const peripheral_services_t not_available = {
    .card_reader_translate = no_card_reader_translate,
    .card_record_from_rom = no_card_record_from_rom,
    .printer_kind = no_printer_kind,
    .paper_line_chars = no_paper_line_chars,
    .module_page_list = no_module_page_list,
    .module_page_row = no_module_page_row,
    .rom_xrom_matches = no_rom_xrom_matches,
    .rom_function_find = no_rom_function_find,
    .rom_symbol_at = no_rom_symbol_at,
};

peripheral_services_t installed = not_available;

template <typename F>
void take(F* slot, F given, F missing) {
  *slot = given ? given : missing;
}

}  // namespace

void peripheral_services_install(const peripheral_services_t* table) {
  // A null table is read as the refusing one, so both cases run the same lines below. A new slot
  // needs an entry in not_available and a line here, or its pointer could stay null.
  const peripheral_services_t& t = table ? *table : not_available;
  take(&installed.card_reader_translate, t.card_reader_translate, not_available.card_reader_translate);
  take(&installed.card_record_from_rom, t.card_record_from_rom, not_available.card_record_from_rom);
  take(&installed.printer_kind, t.printer_kind, not_available.printer_kind);
  take(&installed.paper_line_chars, t.paper_line_chars, not_available.paper_line_chars);
  take(&installed.module_page_list, t.module_page_list, not_available.module_page_list);
  take(&installed.module_page_row, t.module_page_row, not_available.module_page_row);
  take(&installed.rom_xrom_matches, t.rom_xrom_matches, not_available.rom_xrom_matches);
  take(&installed.rom_function_find, t.rom_function_find, not_available.rom_function_find);
  take(&installed.rom_symbol_at, t.rom_symbol_at, not_available.rom_symbol_at);
}

const peripheral_services_t* peripheral_services() { return &installed; }
