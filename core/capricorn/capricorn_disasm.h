// The Capricorn disassembler: one line of assembly text for the bytes at an
// address, with the facts the debugger needs about it.
#pragma once
#include <cstddef>
#include <cstdint>

struct hp75_machine_t;

enum capricorn_kind_t : int {
  CAPRICORN_KIND_PLAIN = 0,
  CAPRICORN_KIND_JUMP = 1,
  CAPRICORN_KIND_BRANCH = 2,
  CAPRICORN_KIND_CALL = 3,
  CAPRICORN_KIND_RETURN = 4,
  CAPRICORN_KIND_DATA = 5
};

// What the listing knows between consecutive instructions.
struct capricorn_disasm_ctx_t {
  int arp, drp;  // -1 unknown
  int defs;      // DEF words still to show
  int r0;        // R0 when known (ARP R* and DRP R* take it), else -1
};

struct capricorn_instr_t {
  uint16_t address;
  int length;
  uint8_t bytes[9];
  char text[121];
  int kind;  // capricorn_kind_t
  bool target_known;
  uint16_t target;
  uint16_t continuation;
  bool literal_unknown;  // the literal's length is set by an unknown DRP
};

typedef uint8_t (*capricorn_byte_fn)(void* data, uint16_t address);
// The name of an address, or none.
typedef const char* (*capricorn_name_fn)(void* data, uint16_t address);

// Disassembles the instruction at address; returns the continuation address.
uint16_t capricorn_disassemble(capricorn_byte_fn read, capricorn_name_fn name, void* data,
                               capricorn_disasm_ctx_t* ctx, uint16_t address, capricorn_instr_t* out);

// "R%o" for 0 and 2-63, "R*" for 1, "R#" for anything else.
void capricorn_register_text(int reg, char* text, size_t cap);
// n hex digits, "H" after them, a leading "0" when the first is a letter.
void capricorn_hex_text(uint32_t value, int digits, char* text, size_t cap);

// --- on the machine ---
void capricorn_unknown_context(capricorn_disasm_ctx_t* ctx);
// The live ARP and DRP, R0 known, no DEF words pending.
void capricorn_live_context(const hp75_machine_t* m, capricorn_disasm_ctx_t* ctx);
// HP-75 memory through the bank table, with its address names.
uint16_t capricorn_disassemble_machine(hp75_machine_t* m, capricorn_disasm_ctx_t* ctx, uint16_t address,
                                       capricorn_instr_t* out);

// --- address names ---
// The name of an address: for 6000-7FFF only names of the page in the
// window, elsewhere only names without a page; none when it has none.
const char* hp75_address_label(hp75_machine_t* m, uint16_t address);
// Looks a name up ignoring case (exact, then with a trailing "."); gives its
// address and the id of its page (-1 for none).
bool hp75_label_address(hp75_machine_t* m, const char* name, uint16_t* address, int* page_id);
