// The table of operations through which the core reaches a processor family:
// the 28 numbered slots, then the family facts that other code would
// otherwise ask by architecture. Tables are filled with designated
// initializers; a slot left out is none.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct plugged_module_t;
struct calcdef_flag_name_t;
struct debug_facts_t;

typedef uint16_t rom_word_t;

// Transfer kinds reported by the disassemblers.
enum transfer_kind_t : int {
  TRANSFER_NONE = 0,
  TRANSFER_COND_BRANCH = 1,
  TRANSFER_JUMP = 2,
  TRANSFER_JUMP_KEYCODE = 3,
  TRANSFER_JUMP_REG_A = 4,
  TRANSFER_CALL = 5,
  TRANSFER_RETURN = 7,
  TRANSFER_BANK_SWITCH = 8
};

// In/out state of one disassembly call. Families read and write only the
// members their disassembler uses; everything else passes through unchanged.
struct disasm_args_t {
  uint32_t options;      // option bits (dialect in the low bits, see the family)
  int bank;              // bank of the word
  int address;           // in: address of the word; out: address after the words used
  int continuation;      // in/out: multi-word continuation state (0 none)
  int branch_hint;       // in/out: carry / branch hint
  int select_mask;       // in/out: pending select mask (Nut)
  int select_bits;       // in/out: pending select bits (Nut)
  int transfer_kind;     // out: transfer_kind_t
  int target_bank;       // out
  int target_address;    // out
};

// A model that only one family's definitions may define, and what such a
// definition must name besides the family.
struct definition_model_rule_t {
  const char* model;      // the model code
  int32_t platform;       // platform_t
  uint32_t variant_bits;  // arch_variant bits that must be set
  const char* message;    // the definition's error otherwise
};

// What the family's calculator definitions may hold; the definitions
// reader checks a definition against its family's rules.
struct definition_rules_t {
  // The platforms the family runs, bit n for platform n (platform_t).
  uint32_t platforms = 0;
  // The chip types (chip_kind_t) a definition may place on a platform.
  bool (*chip_type_allowed)(int32_t platform, int type) = nullptr;
  // The bounds of an address space (calcdef_space_t) for an arch variant:
  // the first address past it and the banks allowed (bit n for bank n);
  // false when the family has no such space.
  bool (*space_bounds)(uint32_t arch_variant, int space, uint32_t* limit, uint32_t* banks) = nullptr;
  // ROM banks (bit n for bank n) that may not cover the first 1K words.
  uint32_t banks_above_first_1k = 0;
  // The display character generator every definition on a platform must
  // carry; none when it needs none.
  const char* (*display_chargen)(int32_t platform) = nullptr;
  // The names of the family's flag lines that key return lines and switch
  // flags may use.
  const calcdef_flag_name_t* flag_names = nullptr;
  int32_t flag_name_count = 0;
  // The models whose definitions must be the family's (a definition of
  // such a model for any other family fails too).
  const definition_model_rule_t* model_rules = nullptr;
  int32_t model_rule_count = 0;
};

struct processor_ops_t {
  // 0: create the family's processor state and its processor chip; set the
  // display character generator. False on failure.
  bool (*new_processor)(sim_t* sim) = nullptr;
  // 1: free what slot 0 made.
  void (*free_processor)(sim_t* sim) = nullptr;
  // 2, 3: decode one line of a ROM object file / of a listing file.
  bool (*parse_object_line)(const char* line, int* bank, int* address, rom_word_t* word) = nullptr;
  bool (*parse_listing_line)(const char* line, int* bank, int* address, rom_word_t* word) = nullptr;
  // 4: one execution step; true when the step completed an instruction.
  bool (*execute_cycle)(sim_t* sim) = nullptr;
  // 5: one whole instruction.
  bool (*execute_instruction)(sim_t* sim) = nullptr;
  // 6 (optional)
  bool (*set_bank_group)(sim_t* sim, int group, uint32_t address) = nullptr;
  // 7, 8, 9
  uint8_t (*get_max_rom_bank)(sim_t* sim) = nullptr;
  int (*get_rom_page_size)(sim_t* sim) = nullptr;
  int (*get_max_rom_addr)(sim_t* sim) = nullptr;
  // 10, 11, 12
  bool (*create_page)(sim_t* sim, uint8_t bank, uint8_t page, bool ram, plugged_module_t* module) = nullptr;
  bool (*destroy_page)(sim_t* sim, uint8_t bank, uint8_t page) = nullptr;
  bool (*get_page_info)(sim_t* sim, uint8_t bank, uint8_t page, plugged_module_t** module, bool* ram,
                        bool* write_enable) = nullptr;
  // 13, 14
  bool (*read_rom)(sim_t* sim, uint8_t bank, uint32_t address, rom_word_t* word) = nullptr;
  bool (*write_rom)(sim_t* sim, uint8_t bank, uint32_t address, const rom_word_t* word) = nullptr;
  // 15 (optional)
  bool (*set_rom_write_enable)(sim_t* sim, uint8_t bank, uint32_t address, bool enable) = nullptr;
  // 16, 17, 18 (optional), 19, 20. RAM registers travel as 64-bit values
  // (14 digits: digit i in bits 4i..4i+3).
  int (*get_max_ram_addr)(sim_t* sim) = nullptr;
  bool (*create_ram)(sim_t* sim, int base, int count) = nullptr;
  bool (*get_ram_address_present)(sim_t* sim, int address) = nullptr;
  bool (*read_ram)(sim_t* sim, int address, uint64_t* value) = nullptr;
  bool (*write_ram)(sim_t* sim, int address, const uint64_t* value) = nullptr;
  // 21
  void (*set_pc)(sim_t* sim, uint32_t address) = nullptr;
  // 22: destination of a call or jump word.
  bool (*get_transfer_target)(sim_t* sim, uint32_t word, uint32_t* target) = nullptr;
  // 23
  bool (*at_instruction_boundary)(sim_t* sim) = nullptr;
  // 24, 25 (optional)
  bool (*code_address)(sim_t* sim, uint32_t* address) = nullptr;
  bool (*return_stack_depth)(sim_t* sim, int* depth) = nullptr;
  // 26: text of the instruction at args->address into buf.
  bool (*disassemble)(sim_t* sim, disasm_args_t* args, char* buf, size_t len) = nullptr;
  // 27: write the CPU state through the simulator's text buffer.
  void (*print_state)(sim_t* sim) = nullptr;
  // 28 (optional): the ROM bank in effect at an address; none: bank 0.
  int (*effective_bank)(sim_t* sim, uint32_t address) = nullptr;
  // 29 (optional): up to n execution steps in one go, for a run that no
  // debugger record, run-to or pass-once watches; returns the steps run. It
  // ends early before an instruction whose code address (slot 24) has its bit
  // set in stop_map (bit a & 7 of byte a >> 3; none: no marks), when the run
  // flag drops, or when the next step needs slot 4 (the caller then takes
  // that step through slot 4 with its stop tests). None: slot 4 step by step.
  int64_t (*run_burst)(sim_t* sim, int64_t n, const uint8_t* stop_map) = nullptr;

  // Family facts.
  // Levels of the hardware return stack (a step out stops when a call
  // overwrites the oldest).
  int32_t return_stack_levels = 2;
  // The mnemonic dialects the disassembler offers, bit n for style n
  // (mnemonic_style_t); the vantrel dialect always.
  uint32_t dialects = 1u << 0;
  // The bit of the processor's ext_flag register that a slide switch drives
  // through the definition's switch actions, -1 for none.
  int32_t switch_ext_flag_bit = -1;
  // The device break conditions (debugger break mask bits) the family's
  // own chips can raise.
  uint32_t device_break_mask = 0;
  // Key events go to the processor chip as they come, not through the
  // definition's key map.
  bool keys_to_processor = false;
  // The family is the HP-75's: its instance offers the HP-75 machine
  // services (clock prompt, modules, latches).
  bool hp75_machine = false;
  // The arch_variant bits of a definition that fit the Panamatik LP board
  // to the processor; 0: the family takes no board.
  uint32_t lp_board_variant = 0;
  // The family's last steps in making a simulator from a definition, after
  // the memories; false (with the definition's error set) when one fails.
  // None: nothing more to do.
  bool (*finish_init)(sim_t* sim) = nullptr;
  // The burst slot ends a burst after a word at the idle address while the
  // simulator's stop_at_idle is set, so that the run loop need not run a
  // machine with idle rows in short slices to see its idle loop.
  bool burst_ends_at_idle = false;
  // True while the processor only waits on one of its chips (a timer
  // about to fire), so the run loop need not count it as busy. None: never.
  bool (*is_waiting)(sim_t* sim) = nullptr;
  // The rules for the family's definitions; none: no definition suits.
  const definition_rules_t* definition = nullptr;
  // What the debugger reads of the family's processor chip
  // (core/debug/debug_facts.h); none: nothing.
  const debug_facts_t* debug = nullptr;
  // A copy of the machine (the shadow a program is read back on) takes the
  // chips' registers too, not only RAM: the family keeps program state in
  // its chips.
  bool copy_chip_registers = false;
};

// Whether bit address of a stop map is set (the map covers the code
// addresses below slot 9's limit).
inline bool stop_map_marked(const uint8_t* stop_map, uint32_t address) {
  return stop_map && ((stop_map[address >> 3] >> (address & 7)) & 1);
}

// Narrows [*lo, *hi) to the addresses around pc that hold no mark: it ends
// below at the nearest marked address under pc (starting after it) and above
// at the nearest one over pc. pc itself is not looked at; with no map
// nothing changes.
void stop_map_bounds(const uint8_t* stop_map, uint32_t pc, uint32_t* lo, uint32_t* hi);

// The family's table for arch 1 to 5, none for 0, 6 and anything else.
const processor_ops_t* sim_lookup_processor(uint32_t arch);

// Each family's folder provides its table (none while a family is not built).
const processor_ops_t* classic_processor_ops();
const processor_ops_t* woodstock_processor_ops();
const processor_ops_t* cricket_processor_ops();
const processor_ops_t* nut_processor_ops();
const processor_ops_t* capricorn_processor_ops();

