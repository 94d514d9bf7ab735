// The Nut disassembler in its four mnemonic dialects.
#pragma once
#include <cstddef>

#include "core/sim/processor_ops.h"

struct sim_t;

enum nut_dialect_t : int { NUT_DIALECT_VANTREL = 0, NUT_DIALECT_HP = 1, NUT_DIALECT_MCODE = 2, NUT_DIALECT_ZENCODE = 3 };

// Option bits of the disassembler.
enum : uint32_t {
  NUT_DISASM_ADDRESS = 0x1,         // start with the address and the words
  NUT_DISASM_LABEL = 0x2,           // then "<label>  "
  NUT_DISASM_INLINE_TARGET = 0x10000  // calls of the inline-target routines take a third word
};

// Disassembler modes (args->continuation).
enum { NUT_DISASM_MODE_NORMAL = 0, NUT_DISASM_MODE_PERIPHERAL = 6 };

// Transfer kind of a conditional return.
enum { NUT_TRANSFER_COND_RETURN = 6 };

// The dialect chosen in the debugger, when the Nut offers it.
nut_dialect_t nut_current_dialect();

// The disassembler in an explicit dialect; nut_disassemble uses the current one.
bool nut_disassemble_dialect(sim_t* sim, disasm_args_t* args, nut_dialect_t dialect, char* buf, size_t len);

// Spellings of a conditional long jump (flags bit 1) or call, on carry (bit 0)
// or on no carry, in the current dialect, and of the matching inline-target
// routine form (none in vantrel).
void nut_cond_jump_mnemonic(int flags, const char** spelling, const char** relative_spelling);
void nut_cond_jump_mnemonic_dialect(nut_dialect_t dialect, int flags, const char** spelling,
                                    const char** relative_spelling);
