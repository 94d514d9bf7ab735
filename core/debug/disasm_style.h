// Disassembly dialects of the debugger and one-word disassembly with the
// jump target written into the text.
#pragma once
#include <cstddef>
#include <cstdint>

struct sim_t;
struct processor_ops_t;

enum mnemonic_style_t : int {
  MNEMONIC_VANTREL = 0,
  MNEMONIC_HP = 1,
  MNEMONIC_MCODE = 2,
  MNEMONIC_ZENCODE = 3,
  MNEMONIC_STYLE_COUNT = 4
};

// The current style 0 to 3 (process-wide; starts at vantrel), read in line:
// the instruction trace looks at it for every line. Set it only through
// mnemonic_style_set.
extern int mnemonic_style_current;
inline int mnemonic_style_get() { return mnemonic_style_current; }
// Whether a transfer kind carries a target address (branches, jumps, calls,
// bank switches).
bool transfer_has_target(int kind);
// Sets the style; false (and no change) outside 0 to 3.
bool mnemonic_style_set(int style);
// The family offers the style (its table's dialects; vantrel always).
bool mnemonic_style_supported(const processor_ops_t* ops, int style);

// Upper-case copy of a mnemonic format for the hp dialect; conversions such
// as %d and %s keep their case. Always terminated within cap bytes.
void mnemonic_upper_format(char* out, size_t cap, const char* in);

// Disassembles the word at (bank, address) through the family's slot 26.
// For a transfer that carries a target (conditional branch, jump, call,
// bank switch) the target is written as "%o-%04o" (bank, address) where the
// text holds "%s"; false when the slot fails or is absent.
bool sim_disassemble_at(sim_t* sim, uint32_t options, int bank, int address, int continuation, int branch_hint,
                        int select_mask, int select_bits, char* buf, size_t len);
