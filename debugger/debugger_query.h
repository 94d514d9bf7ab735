// Debugger state as text, by query kind: the execution profile table (7),
// the capability numbers (9), the chips (12) and the number of value
// formats (14). Other kinds are answered by later work and give none.
#pragma once
#include <cstdint>

#include "debugger/debug_target.h"

enum debugger_query_kind_t : int {
  QUERY_PROFILE = 7,
  QUERY_CAPABILITIES = 9,
  QUERY_CHIPS = 12,
  QUERY_FORMAT_COUNT = 14
};

// A new text (the caller frees it with delete[]), an empty one when there
// is nothing, none on failure or for a kind not answered here.
char* debugger_query_text(const debug_target_t* target, int mode, int kind, int64_t n, int64_t b, int flag);
