// Private state of the Classic processor chip "CTC/ARC" and the functions the
// Classic source files share. Everything outside core/classic reaches the
// processor through classic_processor_ops() and the chip's register table.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/classic/hp65_memory.h"
#include "core/digit_reg.h"

struct sim_t;
struct chip_t;
struct classic_state_t;

enum {
  CLASSIC_ROM_WORDS = 4096,
  CLASSIC_OPCODES = 1024,
  CLASSIC_STATUS_BITS = 12,
  CLASSIC_EXT_FLAGS = 3,
  CLASSIC_KEY_LIST = 16,
  CLASSIC_NO_KEY = 256,
  CLASSIC_DISPLAY_WORDS = 15,
  CLASSIC_RAM_SMALL = 10,
  CLASSIC_RAM_LARGE = 100,
  CLASSIC_EXT_POWER = 2,  // ext_flag 2: the power switch, 1 = off
};

// Architecture variant bits of a Classic definition.
enum {
  CLASSIC_VARIANT_RAM100 = 1u << 0,  // 100 data registers, two-digit data addresses
  CLASSIC_VARIANT_HP65 = 1u << 1,    // HP-65 program memory and instructions
};


typedef void (*classic_op_fn)(classic_state_t* cpu, int opcode);

// What the burst does with an opcode (classic_burst.cpp): the arithmetic
// operations 0..31 of type 10 (with the field beside them), then the other
// handlers it runs itself; CLASSIC_KIND_EXACT calls the opcode's handler.
// Two kinds are no opcode's: CLASSIC_KIND_STOP marks a breakpoint (a burst
// stops before the word) and CLASSIC_KIND_WRAP the entry past a ROM's last
// word, where the program counter wraps to 0.
enum classic_kind_t : uint8_t {
  CLASSIC_KIND_ARITH_LAST = 31,
  CLASSIC_KIND_JSB,
  CLASSIC_KIND_GOTO,
  CLASSIC_KIND_NOP,
  CLASSIC_KIND_SET_S,
  CLASSIC_KIND_CLEAR_S,
  CLASSIC_KIND_TEST_S,
  CLASSIC_KIND_SET_P,
  CLASSIC_KIND_TEST_P,
  CLASSIC_KIND_LOAD_CONSTANT,
  CLASSIC_KIND_DEC_P,
  CLASSIC_KIND_INC_P,
  CLASSIC_KIND_CLEAR_STATUS,
  CLASSIC_KIND_SELECT_ROM,
  CLASSIC_KIND_DELAYED_ROM,
  CLASSIC_KIND_DELAYED_GROUP,
  CLASSIC_KIND_RETURN,
  CLASSIC_KIND_KEYS_TO_ROM,
  CLASSIC_KIND_DISPLAY_TOGGLE,
  CLASSIC_KIND_DISPLAY_OFF,
  CLASSIC_KIND_C_EXCHANGE_M,
  CLASSIC_KIND_M_TO_C,
  CLASSIC_KIND_C_TO_STACK,
  CLASSIC_KIND_STACK_TO_A,
  CLASSIC_KIND_DOWN_ROTATE,
  CLASSIC_KIND_CLEAR_REGISTERS,
  CLASSIC_KIND_DATA_ADDRESS,
  CLASSIC_KIND_C_TO_DATA,
  CLASSIC_KIND_DATA_TO_C,
  CLASSIC_KIND_EXACT,
  CLASSIC_KIND_STOP,
  CLASSIC_KIND_WRAP,
};

// One predecoded ROM word: its opcode, what the burst does with it and its
// operand: for an arithmetic word the first entry of its field's row in the
// field-mask table (field x 16), for a jump its target, for a select its ROM
// or group, for the other type-00 words bits 9..6.
struct classic_decoded_t {
  uint16_t opcode;
  uint8_t kind;
  uint8_t operand;
};
// The predecoded ROM: one row per ROM of 256 words and a wrap entry.
enum {
  CLASSIC_DECODED_ROW = 257,
  CLASSIC_DECODED_WORDS = CLASSIC_ROM_WORDS / 256 * CLASSIC_DECODED_ROW,
};

struct classic_state_t {
  sim_t* sim;
  chip_t* chip;

  digit_reg_t a, b, c, d, e, f, m;
  uint8_t p;
  uint8_t carry;
  uint8_t prev_carry;
  uint8_t s[CLASSIC_STATUS_BITS];
  uint8_t pc;
  uint8_t rom;
  uint8_t group;
  uint8_t del_rom_flag, del_rom;
  uint8_t del_group_flag, del_group;
  uint8_t ret_pc;
  uint16_t inst_address;
  uint8_t ext_flag[CLASSIC_EXT_FLAGS];

  uint8_t key_down;
  int32_t key_buf;
  uint16_t keys_latched[CLASSIC_KEY_LIST];
  int32_t keys_latched_count;
  uint16_t keys_pending[CLASSIC_KEY_LIST];
  int32_t keys_pending_count;
  int32_t latch_countdown;  // -1 idle; 0 or 1: latch the pending list

  uint8_t display_enable;
  int32_t scan_start, scan_end, scan_digit, scan_word;

  // HP-65 program memory (variant bit 1).
  uint8_t hp65_flags[HP65_FLAGS];
  uint8_t hp65_program[HP65_PROGRAM_MAX];
  uint8_t hp65_length;
  uint8_t hp65_buffer;
  uint8_t hp65_offset;
  uint8_t hp65_busy;
  uint8_t hp65_end;

  uint32_t variant;  // architecture variant bits of the simulator
  bool hp65;

  uint16_t* rom_words;
  uint8_t* rom_present;
  int32_t ram_max;
  int32_t ram_count;
  int32_t ram_addr;
  uint8_t* ram_present;
  digit_reg_t* ram;

  classic_op_fn op_table[CLASSIC_OPCODES];
  uint8_t op_kind[CLASSIC_OPCODES];        // classic_kind_t of every opcode
  classic_decoded_t* decoded;              // the ROM predecoded, CLASSIC_DECODED_WORDS entries
  // The display words of a burst's scan with the display on, by position
  // (digit, then sign from CLASSIC_SCAN_SIGN on), B digit and A digit, made
  // from the character generator named.
  uint64_t* scan_glyphs;
  const uint64_t* scan_glyphs_of;
  // What the display words were made from by a burst's last whole scan (A
  // and B as the scan read them, the display switch and the character
  // generator), while the display words still hold exactly those words,
  // and the word at which each digit's word stands.
  uint64_t shown_a, shown_b;
  uint8_t shown_word[DIGIT_REG_DIGITS];
  const uint64_t* shown_cg;
  bool shown_on;
  bool shown_valid;
  // The breakpoint map copied into the predecoded ROM: the marked words,
  // whether marks are set, and the map's version they came from.
  uint16_t* decoded_marks;
  int decoded_mark_count;
  bool decoded_marked;
  uint32_t decoded_marks_version;
};

// The processor state of a Classic simulator (none when it has no CTC/ARC chip).
classic_state_t* classic_state_of(sim_t* sim);

// --- classic_cpu.cpp ---
// The code address: group, ROM and program counter joined.
inline unsigned classic_address(const classic_state_t* cpu) {
  return cpu->group * 2048u + cpu->rom * 256u + cpu->pc;
}
// Processor table slots 4 and 5 (one instruction), and 29.
bool classic_execute(sim_t* sim);
int64_t classic_run_burst(sim_t* sim, int64_t n, const uint8_t* stop_map);
int classic_event(sim_t* sim, chip_t* chip, int event, int arg1, int arg2, void* data);
void classic_reset(classic_state_t* cpu);
// The end of a display scan: blanks the unused words and hands them over.
void classic_scan_end(classic_state_t* cpu);
void classic_display_blank(classic_state_t* cpu);
// Tell the debugger record that the instruction was a call or a return.
void classic_note_call(classic_state_t* cpu);
void classic_note_return(classic_state_t* cpu);
int classic_key_code(const uint16_t* keys, int count);
// ROM address written in messages: "%02o%03o" of these two parts.
inline unsigned classic_addr_hi(unsigned address) { return address >> 8; }
inline unsigned classic_addr_lo(unsigned address) { return address & 0xFF; }

// --- classic_ops.cpp ---
// Fills op_table and, from it, op_kind.
void classic_fill_op_table(classic_state_t* cpu);

// --- classic_burst.cpp ---
// The predecoded form of a ROM word (after classic_fill_op_table).
classic_decoded_t classic_decode(const classic_state_t* cpu, unsigned opcode);
// The predecoded entry of a ROM address (0..4095), and back.
inline classic_decoded_t* classic_decoded_at(const classic_state_t* cpu, unsigned address) {
  return cpu->decoded + (address >> 8) * CLASSIC_DECODED_ROW + (address & 255);
}
inline unsigned classic_decoded_address(const classic_state_t* cpu, const classic_decoded_t* e) {
  const unsigned i = (unsigned)(e - cpu->decoded);
  return i / CLASSIC_DECODED_ROW * 256 + i % CLASSIC_DECODED_ROW;
}
// The glyph table of the burst's display scan, made for the character
// generator when it is not yet made for it.
enum { CLASSIC_SCAN_SIGN = 256 };
const uint64_t* classic_scan_glyphs(classic_state_t* cpu, const uint64_t* cg);
// The whole ROM predecoded, and one word again after a write (its
// breakpoint mark stays).
void classic_predecode(classic_state_t* cpu);
void classic_predecode_word(classic_state_t* cpu, unsigned address);
// Up to n instructions as classic_execute runs them, with the registers in
// locals; for a powered processor that no hook, trace bit, HP-65 memory or
// pending key latch needs. Returns the instructions run.
int64_t classic_fast_burst(sim_t* sim, classic_state_t* cpu, int64_t n, const uint8_t* stop_map);

// --- classic_hp65.cpp ---
void hp65_reset(classic_state_t* cpu);
void hp65_before_instruction(classic_state_t* cpu);
// Fills the HP-65 opcodes of the table (after classic_fill_op_table).
void hp65_fill_op_table(classic_state_t* cpu);
// Primitive operations on the program memory, shared with the tests.
int hp65_find_pointer(const classic_state_t* cpu);
void hp65_memory_initialize(classic_state_t* cpu);

// --- classic_registers.cpp ---
const struct chip_descriptor_t* classic_descriptor(bool hp65);

// What the family's definitions may hold (its processor table points here).
extern const struct definition_rules_t classic_definition_rules;

// --- classic_disasm.cpp ---
struct disasm_args_t;
bool classic_disassemble(sim_t* sim, disasm_args_t* args, char* buf, size_t len);
void classic_print_state(sim_t* sim);

// --- classic_listing.cpp ---
bool classic_parse_object_line(const char* line, int* bank, int* address, uint16_t* word);
bool classic_parse_listing_line(const char* line, int* bank, int* address, uint16_t* word);
