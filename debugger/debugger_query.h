// Debugger state as text, by query kind, for machine mode (instructions)
// and program mode (the steps of the calculator's own program): the state
// line, code or program rows, the program list, program-step breakpoints,
// the history rings, the execution profile, a memory page, capability
// numbers, the address of a history entry, the return stack, the chips,
// a chip's registers and the number of value formats.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"

enum debugger_query_kind_t : int {
  QUERY_STATE = 0,
  QUERY_ROWS = 1,                 // machine: 20 code rows from the pc; program: the rows of program n
  QUERY_PROGRAMS = 2,             // program mode only
  QUERY_PROGRAM_BREAKPOINTS = 3,  // program mode only: those at program position n
  QUERY_CODE_ROWS = 4,            // machine mode only: 20 code rows from address n
  QUERY_LAST_INSTRUCTIONS = 5,
  QUERY_CALLS = 6,
  QUERY_PROFILE = 7,
  QUERY_MEMORY = 8,               // the page of address n in format b
  QUERY_CAPABILITIES = 9,
  QUERY_HISTORY_ADDRESS = 10,     // entry b of the calls ring (n not 0) or the last-instructions ring
  QUERY_RETURN_STACK = 11,
  QUERY_CHIPS = 12,
  QUERY_REGISTERS = 13,           // chip tab n, every field when flag, format b
  QUERY_FORMAT_COUNT = 14
};

// A new text (the caller frees it with delete[]), an empty one when there
// is nothing, none on failure. Machine mode (0) makes the debugger record
// when needed; program mode needs the program debugger's record with its
// program-memory descriptor and marks the program debugger attached. Kinds
// 12 to 14 need no record.
char* debugger_query_text(const debug_target_t* target, int mode, int kind, int64_t n, int64_t b, int flag);
