// Private state of the Woodstock and Spice processor (the ACT chip) and the
// operations its parts share: the instruction handlers, the display scan, the
// HP-10 printer and the hooks through which the PICK and CRC chips add
// instructions and data registers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/digit_reg.h"
#include "core/sim/sim.h"

struct sim_t;
struct chip_t;

// What the family's definitions may hold (its processor table points here).
extern const struct definition_rules_t woodstock_definition_rules;
struct woodstock_state_t;

// Handler of one opcode; the opcode is passed so that one handler serves a
// whole group of encodings.
typedef void (*woodstock_op_fn)(sim_t* sim, woodstock_state_t* st, int opcode);
// Load into C from, or store C into, one data register.
typedef void (*woodstock_ram_fn)(sim_t* sim, woodstock_state_t* st, int address);

enum {
  WOODSTOCK_BANKS = 4,
  WOODSTOCK_ROM_WORDS = 4096,  // per bank
  WOODSTOCK_PAGE_WORDS = 1024,
  WOODSTOCK_PAGES = 4,
  WOODSTOCK_RAM_SLOTS = 256,
  WOODSTOCK_STATUS_BITS = 16,
  WOODSTOCK_EXT_FLAGS = 18,
  WOODSTOCK_OPCODES = 1024,
  WOODSTOCK_PC_MASK = 07777,
  HP10_PLACES = 20,
  HP10_BLANK = 63,
};

// Bits of the definition's architecture variant.
enum woodstock_variant_t : uint32_t {
  WS_VARIANT_ID_1 = 0x01,         // HP-10 model identification
  WS_VARIANT_BANK_FROM_S0 = 0x02,
  WS_VARIANT_ID_2 = 0x04,         // HP-10 model identification
  WS_VARIANT_CMOS = 0x08,
  WS_VARIANT_HP10 = 0x10,
  WS_VARIANT_BANK_2K = 0x20,
  WS_VARIANT_FOUR_BANKS = 0x40,
  WS_VARIANT_LP_BOARD = 0x80,
};

// External flag numbers with a fixed meaning.
enum { WS_EXT_POWER_OFF = 17 };

// Indices into the display character generator beside the digit values.
enum { WS_CHAR_COMMA = 44, WS_CHAR_MINUS = 45, WS_CHAR_POINT = 46 };

// What the burst does with an opcode (woodstock_burst.cpp): the arithmetic
// operations 0..31 of type 10, then the handlers it runs itself;
// WS_KIND_EXACT calls the opcode's handler (illegal words, the printing and
// card words of the PICK and the CRC, the HP-10's, and the rare ones).
enum woodstock_kind_t : uint8_t {
  WS_KIND_ARITH_LAST = 31,
  WS_KIND_JSB,
  WS_KIND_GOTO,
  WS_KIND_NOP,
  WS_KIND_SET_S,
  WS_KIND_CLEAR_S,
  WS_KIND_IF_S_SET,
  WS_KIND_IF_S_CLEAR,
  WS_KIND_LOAD_CONSTANT,
  WS_KIND_SELECT_ROM,
  WS_KIND_IF_P_EQUAL,
  WS_KIND_IF_P_NOT_EQUAL,
  WS_KIND_C_TO_REGISTER,
  WS_KIND_REGISTER_TO_C,
  WS_KIND_DATA_TO_C,
  WS_KIND_DELAYED_ROM,
  WS_KIND_SET_P,
  WS_KIND_CLEAR_REGS,
  WS_KIND_CLEAR_STATUS,
  WS_KIND_DISPLAY_TOGGLE,
  WS_KIND_DISPLAY_OFF,
  WS_KIND_M1_EXCHANGE_C,
  WS_KIND_M1_TO_C,
  WS_KIND_M2_EXCHANGE_C,
  WS_KIND_M2_TO_C,
  WS_KIND_STACK_TO_A,
  WS_KIND_DOWN_ROTATE,
  WS_KIND_Y_TO_A,
  WS_KIND_C_TO_STACK,
  WS_KIND_DECIMAL,
  WS_KIND_F_TO_A,
  WS_KIND_F_EXCHANGE_A,
  WS_KIND_KEYS_TO_ROM,
  WS_KIND_KEYS_TO_A,
  WS_KIND_A_TO_ROM,
  WS_KIND_BINARY,
  WS_KIND_ROTATE_LEFT_A,
  WS_KIND_P_MINUS_1,
  WS_KIND_P_PLUS_1,
  WS_KIND_RETURN,
  WS_KIND_BANK_TOGGLE,
  WS_KIND_C_TO_DATA_ADDRESS,
  WS_KIND_CLEAR_DATA_REGS,
  WS_KIND_C_TO_DATA,
  WS_KIND_PICK_HOME,  // the PICK's tests
  WS_KIND_PICK_CR,
  WS_KIND_PICK_KEY,
  WS_KIND_CRC_FLAG,  // the CRC's flag words
  WS_KIND_EXACT,
  WS_KIND_MARKED,  // a word with marks: the burst looks at them first
};

// One predecoded ROM word of one bank: its opcode, its kind (WS_KIND_MARKED
// while it has marks) and its operand: the field x 16 for the arithmetic,
// bits 9..2 for jsb and go to, bits 9..6 for the other words.
struct woodstock_decoded_t {
  uint16_t opcode;
  uint8_t kind;
  uint8_t operand;
};
// Marks of a predecoded word: a burst stops before it (a breakpoint); the
// simulator's idle address in its idle bank; the first word of a 1K page,
// where the bank in effect is found again.
enum { WS_DECODED_STOP = 1, WS_DECODED_IDLE = 2, WS_DECODED_PAGE = 4 };

struct woodstock_state_t {
  // --- registers the instruction loop touches on every word ---
  uint16_t pc;
  uint16_t inst_address;
  int32_t inst_state;  // 0 normal, 1 the word is a branch target, 2 ROM checksum
  uint8_t carry, prev_carry, decimal;
  uint8_t del_rom_flag, del_rom;
  uint8_t bank, bank2, bank3;
  uint8_t f, p;
  int32_t p_change[3];  // newest first
  int32_t sp;
  uint16_t stack[2];
  uint32_t variant;
  int32_t platform;
  uint32_t bank_mask[WOODSTOCK_PAGES];
  uint8_t banked;  // some page holds a bank other than 0: the bank rule applies
  // The bank bit is cleared while the program counter is outside
  // bank_low..bank_high - 1: below 1K except on the spice platform, and
  // outside the second 1K with variant 0x20.
  uint16_t bank_low, bank_high;
  // Flag sensing of the platform: s5 from external flags 1 to 3, s15 from a key.
  uint8_t sense_s5, sense_s15;

  digit_reg_t a, b, c, y, z, t, m1, m2;
  uint8_t s[WOODSTOCK_STATUS_BITS];
  uint8_t ext_flag[WOODSTOCK_EXT_FLAGS];

  // --- keyboard ---
  uint8_t as_flags;
  uint8_t key_group1, key_group2;
  uint8_t key_flag;
  int32_t key_buf;  // -1: none since reset

  // --- display scan ---
  uint8_t display_enable, display_14_digit;
  int32_t scan_start, scan_end, scan_digit, scan_word;
  uint8_t scan_kind;  // woodstock_scan_kind_t
  const uint64_t* char_gen;

  // --- ROM checksum ---
  int32_t crc;

  // --- HP-10 printer ---
  uint8_t hp10_buffer[HP10_PLACES];
  uint8_t hp10_position;  // free places at the left, HP10_PLACES when empty
  uint32_t hp10_lines;

  // --- data registers ---
  int32_t ram_count;
  int32_t ram_addr;

  chip_t* chip;
  chip_t* crc_chip;
  chip_t* pick_chip;

  woodstock_op_fn op_table[WOODSTOCK_OPCODES];
  woodstock_ram_fn ram_read[WOODSTOCK_RAM_SLOTS];
  woodstock_ram_fn ram_write[WOODSTOCK_RAM_SLOTS];
  uint8_t ram_present[WOODSTOCK_RAM_SLOTS];
  digit_reg_t ram[WOODSTOCK_RAM_SLOTS];

  uint16_t rom_words[WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS];
  uint8_t rom_present[WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS];

  // --- the burst's tables (woodstock_burst.cpp) ---
  // The kind of every opcode, remade whenever op_table changes.
  uint8_t op_kind[WOODSTOCK_OPCODES];
  // One past the last bank: a marked word, reached by the word after the
  // last one of bank 3 (the program counter wraps there).
  woodstock_decoded_t decoded[WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS + 1];
  uint8_t decoded_marks[WOODSTOCK_BANKS * WOODSTOCK_ROM_WORDS + 1];
  // The breakpoint map and idle address copied into the decoded marks.
  bool decoded_stops;
  uint32_t decoded_stops_version;
  int32_t decoded_idle;  // bank x 4096 + address marked idle, -1 none
  uint16_t decoded_stop_list[WOODSTOCK_ROM_WORDS];
  int32_t decoded_stop_count;
  // Display words of the Woodstock scan by display switch, B digit and A
  // digit, made from the character generator named.
  uint64_t scan_glyphs[512];
  const uint64_t* scan_glyphs_of;
};

int woodstock_act_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);
woodstock_state_t* woodstock_state_lookup(sim_t* sim);
// Processor table slots 0 and 1: the ACT with the processor's state, and
// what the ACT holds beyond it.
bool woodstock_new(sim_t* sim);
void woodstock_free(sim_t* sim);

// The processor state of a Woodstock simulator, none when it has no ACT. The
// ACT is the first chip (the family's new operation makes it before any other).
inline woodstock_state_t* woodstock_state_of(sim_t* sim) {
  chip_t* chip = sim ? sim->first_chip : nullptr;
  if (chip && chip->descriptor && chip->descriptor->event == woodstock_act_event) [[likely]]
    return (woodstock_state_t*)chip->data;
  return woodstock_state_lookup(sim);
}

// The bank in effect at an address: 3 or 2 while selected and present in the
// address's 1K page, else the bank bit when that bank is present, else 0.
inline int woodstock_bank_at(const woodstock_state_t* st, uint32_t address) {
  if (!st->banked) return 0;
  int bank = (st->variant & WS_VARIANT_BANK_FROM_S0) ? st->s[0] : st->bank;
  uint32_t mask = st->bank_mask[(address >> 10) & 3];
  if (st->bank3 && (mask & 8)) return 3;
  if (st->bank2 && (mask & 4)) return 2;
  return (mask >> bank) & 1 ? bank : 0;
}

// --- instruction set (woodstock_opcodes.cpp) ---
void woodstock_build_op_table(woodstock_state_t* st);
// The burst's kind of every opcode, read back from op_table (after every
// change of op_table); the predecoded ROM is made again from it.
void woodstock_fill_kinds(woodstock_state_t* st);
// The predecoded word of ROM index i (bank x 4096 + address) made again
// from the ROM word, its kind and its marks; and every word at once.
void woodstock_decode_word(woodstock_state_t* st, int i);
void woodstock_decode_all(woodstock_state_t* st);
void op_illegal(sim_t* sim, woodstock_state_t* st, int opcode);
void woodstock_set_status(sim_t* sim, woodstock_state_t* st, int n, uint8_t value);
void woodstock_return(sim_t* sim, woodstock_state_t* st);

// --- data registers (woodstock_ram.cpp) ---
void woodstock_ram_load_plain(sim_t* sim, woodstock_state_t* st, int address);
void woodstock_ram_store_plain(sim_t* sim, woodstock_state_t* st, int address);
void woodstock_ram_store_nothing(sim_t* sim, woodstock_state_t* st, int address);
// "register -> c n" / "data -> c" and the stores, with their messages.
void woodstock_load_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number);
void woodstock_store_c(sim_t* sim, woodstock_state_t* st, int address, int reg_number);
// Makes a slot present with the given operations (either may be none).
void woodstock_claim_register(woodstock_state_t* st, int address, woodstock_ram_fn load, woodstock_ram_fn store);
void woodstock_release_register(woodstock_state_t* st, int address);
void woodstock_clear_memory(woodstock_state_t* st);

// --- chips that plug into the ACT (woodstock_ram.cpp) ---
// The ACT of a Woodstock simulator; otherwise prints "<chip> only supports
// Woodstock architecture" to standard error and gives none.
woodstock_state_t* woodstock_host(sim_t* sim, const char* chip_name);
// Puts handlers into the opcode table, keeping the ones they replace.
void woodstock_hook_ops(woodstock_state_t* st, const int* opcodes, int count, const woodstock_op_fn* handlers,
                        woodstock_op_fn* saved);
void woodstock_unhook_ops(woodstock_state_t* st, const int* opcodes, int count, const woodstock_op_fn* saved);

// --- execution (woodstock_execute.cpp, woodstock_burst.cpp) ---
// The end of a word after its operation: keys read as flags, the display
// scan step and the flag sensing.
void woodstock_word_tail(sim_t* sim, woodstock_state_t* st);
// Up to n words with the registers in locals, for a processor whose words
// need nothing of other chips per word but the PICK's countdowns (pick: the
// PICK chip or none). Returns the words run; *stopped tells that it ended
// before a word with a breakpoint mark (else it ended at n, or before a word
// it leaves to the step function).
int64_t woodstock_fast_burst(sim_t* sim, woodstock_state_t* st, int64_t n, const uint8_t* stop_map, chip_t* pick,
                             bool* stopped);
// Whether the fast burst can run the processor in its present state.
bool woodstock_fast_ready(const sim_t* sim, const woodstock_state_t* st);

// --- control (woodstock_control.cpp) ---
void woodstock_reset(sim_t* sim, woodstock_state_t* st);
void woodstock_set_ext_flag(sim_t* sim, woodstock_state_t* st, int n, int value);
// Event 14 to the ACT: a pulse on external flag 3 (n = 1) or 6 (n = 4).
void woodstock_pulse(sim_t* sim, chip_t* chip, int n);
void woodstock_print_state(sim_t* sim);

// --- display (woodstock_display.cpp) ---
void woodstock_display_setup(sim_t* sim, woodstock_state_t* st);
void woodstock_display_blank(sim_t* sim);
// Scans every digit at once, leaving the scan position as it was.
void woodstock_display_full_scan(sim_t* sim, woodstock_state_t* st);

// --- HP-10 printer (woodstock_hp10.cpp) ---
void hp10_install(woodstock_state_t* st);
void hp10_reset(woodstock_state_t* st);
void hp10_print_line(sim_t* sim, woodstock_state_t* st);


