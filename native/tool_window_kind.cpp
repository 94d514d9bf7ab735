/*
 * Maps a tool window's kind number to its fixed menu text, default title and sizable flag. The
 * lookup does the range check and the title function goes through it, so an unknown kind gives
 * null from both. The data is constant and shared, so callers get pointers they must not free.
 */
#include "native/tool_window_kind.h"

namespace {

// The rows are found by position alone, so their order must follow tool_window_kind_t: kind 14,
// TOOL_CARD_LIBRARY, reads the fifteenth row, "Card Library". A row left out would shift the later
// kinds and leave the last one with null texts.
const tool_window_kind_row_t kinds[TOOL_KIND_COUNT] = {
    {"Internal &Registers...", "Internal Registers", true},
    {"&Instruction Trace...", "Instruction Trace", false},
    {"&Breakpoints...", "Breakpoints", false},
    {"&Disassembly Listing", "Disassembly Listing", true},
    {"&Edit Register...", "Edit Register", false},
    {"Virtual HP-IL...", "Virtual HP-IL", false},
    {"Infrared Printer UDP...", "Infrared Printer UDP", false},
    {"HP-41 Modules...", "HP-41 Modules", false},
    {"HP-41 ROM Page View...", "HP-41 ROM Page View", true},
    {"HP-41 Module Information...", "HP-41 Module Information", true},
    {"HP-41 Memory Editor...", "HP-41 Memory Editor", false},
    {"82143A Printer UDP...", "82143A Printer UDP", false},
    {"PIL-Box Serial Connection...", "PIL-Box Serial Connection", false},
    {"82143A Serial Connection...", "82143A Serial Connection", false},
    {"&Card Library...", "Card Library", true},
    {"Printer Paper", "Printer Paper", true},
    {"Program &Library...", "Program Library", true},
    {"Program &Memory...", "Program Memory", true},
    {"&Stack and Registers...", "Stack and Registers", true},
    {"&Nut RAM Editor...", "Nut RAM Editor", true},
    {"HP-75 Modules...", "HP-75 Modules", false},
    {"HP-75 HP-IL Devices...", "HP-75 HP-IL Devices", false},
};

}  // namespace

const tool_window_kind_row_t* tool_window_kind(int kind) {
  return kind >= 0 && kind < TOOL_KIND_COUNT ? &kinds[kind] : nullptr;
}

const char* tool_window_title(int kind, const char* title) {
  const tool_window_kind_row_t* row = tool_window_kind(kind);
  if (!row) return nullptr;
  // Only a null title takes the default; an empty string is kept as given.
  return title ? title : row->title;
}
