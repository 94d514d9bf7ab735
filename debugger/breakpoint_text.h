// Breakpoint addresses as the user types them ("2#5100", "50400o", "11B9",
// an HP-41 name, "@label" of a plugged module), the toggle of a code row's
// breakpoint and the text of a list entry.
#pragma once
#include <cstddef>
#include <cstdint>

#include "debugger/debug_target.h"

// Reads an address text; true with the bank (-1 every bank, else 0-3) and
// the address. On failure an explanation goes into `message` when given.
bool breakpoint_parse(const debug_target_t* target, const char* text, int32_t* bank, uint32_t* address,
                      char* message = nullptr, size_t size = 0);
// Parses the text and adds the breakpoint; an empty text means the program
// counter in its effective bank. True when the entry is in the list afterwards.
bool breakpoint_add_text(const debug_target_t* target, const char* text, char* message = nullptr,
                         size_t size = 0);

enum breakpoint_toggle_t : int {
  BREAKPOINT_LIST_FULL = -1,
  BREAKPOINT_REMOVED = 0,
  BREAKPOINT_ADDED = 1,
  BREAKPOINT_DISABLED = 2
};
// Cycles the breakpoint of a code row: added, disabled, removed.
breakpoint_toggle_t breakpoint_toggle(const debug_target_t* target, int32_t bank, uint32_t address);
// The text of entry i; false when there is none or the text does not fit.
bool breakpoint_describe(const debug_target_t* target, int i, char* buffer, size_t size);
// Whether the calculator is an HP-41 (coconut platform).
bool is_hp41(const debug_target_t* target);
