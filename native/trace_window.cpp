// The Instruction Trace window's portable part: its controls, the options
// and range it reads from them, and when its status line changes.
#include "native/trace_window.h"

#include <cctype>
#include <cstring>

#include "debugger/trace.h"

// The order is tied to trace_window_bank, which turns a position in this list into a bank filter.
const char* const trace_bank_items[TRACE_BANK_ITEMS] = {"All", "1", "2", "3", "4"};
const char* const trace_range_message = "Enter an inclusive hex range from 0000 to FFFF.";
const char* const trace_range_caption = "Instruction trace";
const char* const trace_start_failed_message = "Cannot start trace. Stop any active trace and check the destination.";
const char* const trace_start_failed_caption = "Trace";

namespace {

// The boxes in two columns of four, then the range row, the buttons and the
// status line.
const trace_control_t controls[] = {
    {10, TRACE_CONTROL_CHECK, "CPU registers", 12, 12, 220, 25, false},
    {11, TRACE_CONTROL_CHECK, "Clock registers", 12, 42, 220, 25, false},
    {12, TRACE_CONTROL_CHECK, "IR registers", 12, 72, 220, 25, false},
    {13, TRACE_CONTROL_CHECK, "Octal addresses", 12, 102, 220, 25, false},
    {14, TRACE_CONTROL_CHECK, "HP-IL frames", 237, 12, 220, 25, false},
    {15, TRACE_CONTROL_CHECK, "Append to file", 237, 42, 220, 25, false},
    {16, TRACE_CONTROL_CHECK, "Opcode (numeric)", 237, 72, 220, 25, true},
    {17, TRACE_CONTROL_CHECK, "Module labels", 237, 102, 220, 25, false},
    {-1, TRACE_CONTROL_STATIC, "ROM range (hex)", 12, 145, 110, 20, false},
    {TRACE_ID_LOW, TRACE_CONTROL_EDIT, "0000", 125, 142, 60, 24, false},
    {-1, TRACE_CONTROL_STATIC, "to", 192, 145, 20, 20, false},
    {TRACE_ID_HIGH, TRACE_CONTROL_EDIT, "FFFF", 215, 142, 60, 24, false},
    {-1, TRACE_CONTROL_STATIC, "Bank", 290, 145, 40, 20, false},
    {TRACE_ID_BANK, TRACE_CONTROL_LIST, "All", 335, 142, 120, 160, false},
    {TRACE_ID_START, TRACE_CONTROL_BUTTON, "Start trace...", 12, 182, 130, 28, false},
    {TRACE_ID_STOP, TRACE_CONTROL_BUTTON, "Stop trace", 150, 182, 130, 28, false},
    {TRACE_ID_STATUS, TRACE_CONTROL_STATIC, "Trace inactive (64 MiB limit per session)", 12, 225, 445, 40, false},
};

// The option each box gives, in box order (0 for the append box).
const uint32_t box_options[TRACE_WINDOW_BOXES] = {
    TRACE_CPU_REGISTERS, TRACE_CLOCK_REGISTERS, TRACE_IR_REGISTERS, TRACE_OCTAL,
    TRACE_HPIL_FRAMES,   0,                     TRACE_OPCODE,       TRACE_MODULE_LABELS,
};

// Reads one to four hex digits, with no sign, prefix or space allowed. A null text counts as
// empty, and *value is written only on success.
bool hex_field(const char* text, uint32_t* value) {
  size_t n = text ? strlen(text) : 0;
  if (n == 0 || n > 4) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < n; i++) {
    // The character tests need a non-negative value, which a plain char above 127 may not be.
    unsigned char c = (unsigned char)text[i];
    if (!isxdigit(c)) return false;
    // Each digit shifts the earlier ones up by one place: "1F" gives 1, then 1 * 16 + 15 = 31.
    // Four digits reach at most 65535, so v can't overflow.
    v = v * 16 + (uint32_t)(isdigit(c) ? c - '0' : toupper(c) - 'A' + 10);
  }
  *value = v;
  return true;
}

}  // namespace

const trace_control_t* trace_window_controls(int* count) {
  *count = (int)(sizeof controls / sizeof controls[0]);
  // The table is static, so the caller doesn't free it.
  return controls;
}

uint32_t trace_window_options(const bool boxes[TRACE_WINDOW_BOXES]) {
  uint32_t options = 0;
  // boxes[i] belongs to control id 10 + i, so box_options must keep the order of the ids. Box 15
  // adds 0; the caller has to read its state separately.
  for (int i = 0; i < TRACE_WINDOW_BOXES; i++)
    if (boxes[i]) options |= box_options[i];
  return options;
}

bool trace_window_range(const char* low_text, const char* high_text, uint32_t* low, uint32_t* high) {
  uint32_t a, b;
  // Equal ends pass and give a range of one address. On refusal *low and *high keep their old
  // values.
  if (!hex_field(low_text, &a) || !hex_field(high_text, &b) || b < a) return false;
  *low = a;
  *high = b;
  return true;
}

int32_t trace_window_bank(int32_t list_position) {
  // The banks count from 0: position 1, shown as "1", gives 0 and position 4 gives 3. A position
  // outside the list, such as -1 for no selection, filters nothing, like "All".
  return list_position >= 1 && list_position < TRACE_BANK_ITEMS ? list_position - 1 : -1;
}

bool trace_window_status_changes(bool visible, const char* shown, const char* status) {
  // A null shown text means nothing was written yet, so the first status goes through. Skipping
  // equal texts saves needless redrawing of the line.
  return visible && status && (!shown || strcmp(shown, status) != 0);
}
