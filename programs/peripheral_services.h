// What the program tools use of the card readers, the printers and the
// plugged HP-41 modules. Those live in the peripherals layer above, which
// installs its table of these functions at start-up
// (peripherals_install_services). Until it does, and for any slot it leaves
// empty, a service answers "not available": false, 0 or -1 and a message,
// never success.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct plugged_module_t;
struct printer_view_t;
struct card_image_t;
struct program_listing_t;
struct listing_result_t;

// One plugged module page as the module page list gives it.
struct module_page_ref_t {
  plugged_module_t* module;
  int index;  // page within the module file
  int slot;
  int page;
  bool write_enable;
};

enum { MODULE_PAGE_LIST_MAX = 64 };

// One character read from a printed paper line.
struct paper_char_t {
  int32_t x;      // first dot column of its glyph
  int32_t glyph;  // index in the printer's glyph table, -1 when none matched
  int32_t code;   // printer-font character; 32 a blank cell; 0 draw the dots instead
};

enum printer_kind_t : int32_t {
  PRINTER_KIND_NONE = 0,
  PRINTER_KIND_PICK = 1,     // 20 or 21 characters of the PICK set
  PRINTER_KIND_HP10 = 2,     // 20 characters of the HP-10 set
  PRINTER_KIND_DOTLINE = 3   // 168-column lines of the HP-41 printer or the HP-75 loop printer
};

// Flag bits of a program the card reader translated into HP-41 user code.
enum : uint32_t {
  CARD_TRANSLATED_PRINTS = 1u << 0,       // the program prints
  CARD_TRANSLATED_WRITES_DATA = 1u << 1,  // the program writes data cards
};

// The card reader's translation of a card program into HP-41 user code.
struct card_translation_t {
  uint8_t* code;      // the caller's buffer
  size_t capacity;    // its size in bytes
  size_t length;      // bytes written
  uint32_t flags;     // CARD_TRANSLATED_*
  char* message;      // why it failed, none when not wanted
  size_t message_size;
};

struct peripheral_services_t {
  // Cards: runs the card reader on a copy of the calculator over the card
  // images and translates their program; the calculator is unchanged.
  bool (*card_reader_translate)(sim_t* sim, const card_image_t* const* cards, int count, card_translation_t* out);
  // Cards: records a key-code listing onto HP-67 or HP-97 card tracks
  // ("67" or "97") by that model's firmware in a hidden calculator found
  // beside the simulator's definition; the number of tracks (1 or 2), 0 on
  // failure with the result's status and message.
  int (*card_record_from_rom)(sim_t* sim, const char* model, const program_listing_t* listing, card_image_t* tracks,
                              listing_result_t* result);
  // Printers: the kind of a calculator's printer, and the characters of one
  // printed paper line (-1 when it cannot be read as characters).
  printer_kind_t (*printer_kind)(const printer_view_t* view);
  int (*paper_line_chars)(const printer_view_t* view, int index, paper_char_t* out, int capacity);
  // Modules: the sorted list of plugged module pages (0 off a Nut with
  // 4096-word pages) and up to eight words of one of them.
  int (*module_page_list)(sim_t* sim, module_page_ref_t entries[MODULE_PAGE_LIST_MAX]);
  bool (*module_page_row)(sim_t* sim, const module_page_ref_t* entry, int first, uint16_t words[8]);
  // ROM names: a plugged page of that XROM number whose function `index`
  // is named `name`; a function by name ("N:" for port N); the symbol at
  // an address.
  bool (*rom_xrom_matches)(sim_t* sim, int xrom, int index, const char* name);
  bool (*rom_function_find)(sim_t* sim, const char* name, int* bank, uint32_t* address);
  bool (*rom_symbol_at)(sim_t* sim, int bank, uint32_t address, char* text, size_t cap);
};

// The message of a service that is not available.
extern const char* const PERIPHERAL_SERVICE_MISSING;

// Installs a copy of a table (none goes back to "not available").
void peripheral_services_install(const peripheral_services_t* table);
// The services to call: every slot is filled.
const peripheral_services_t* peripheral_services();
