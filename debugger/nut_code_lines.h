// Text forms of HP-41 (Nut) code and state: one instruction as tab-separated
// columns (opcode, entry-point label, mnemonic, operands), the same with the
// address in front, and the short texts of the bank registers, the flag
// inputs and the status bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

// The columns of the instruction at bank 0-3 and address; false when the
// calculator is no Nut machine, the buffer is under 64 bytes or the bank is
// above 3.
bool nut_code_columns(const debug_target_t* target, int bank, uint32_t address, bool octal, char* text,
                      size_t size);
// "%04X  " (or "%06o  ") and the columns; without the opcode column the
// label column is realigned. True when it fits.
bool nut_trace_line(const debug_target_t* target, int bank, uint32_t address, bool octal, bool show_opcode,
                    char* text, size_t size);
// "%c#" for banks 1-3 (shown 2-4), the address, ": " and the columns with
// tabs turned into spaces. True when it fits.
bool nut_listing_line(const debug_target_t* target, int bank, uint32_t address, bool octal, char* text,
                      size_t size);
// "BK: " and the active bank (1-4) of the 16 pages, a space after the eighth.
bool nut_bank_text(const debug_target_t* target, char* text, size_t size);
// "FI: " and the 14 flag inputs 13 down to 0.
bool nut_flag_inputs_text(const debug_target_t* target, char* text, size_t size);
// "ST: " with status bits 13-8, a space, then bits 7-0.
bool nut_status_text(const debug_target_t* target, char* text, size_t size);
// For bit i from high down to low, the hexadecimal digit of i when set,
// else "-"; terminated. The text needs high - low + 2 bytes.
void bits_text(uint64_t value, int high, int low, char* text);
