// The character screen of the HP-IL video interface: a buffer of rows larger
// than the window it shows, the cursor, and the byte interpreter that turns
// printable characters, control characters and escape sequences into changes
// of the screen. It knows nothing of HP-IL; the Large Screen painter draws
// the window of buffer rows it describes and redraws when the change count
// moves.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
  TERMINAL_COLUMNS_MAX = 132,
  TERMINAL_ROWS_MAX = 66,
  TERMINAL_BUFFER_ROWS_MAX = 90,
  TERMINAL_SAVE_HEADER = 68,
  TERMINAL_SAVE_MAX = TERMINAL_SAVE_HEADER + TERMINAL_BUFFER_ROWS_MAX * (TERMINAL_COLUMNS_MAX + 1)
};

// Escape states.
enum : int32_t { TERMINAL_NORMAL = 0, TERMINAL_ESCAPE = 1, TERMINAL_CURSOR_COLUMN = 2, TERMINAL_CURSOR_ROW = 3 };

struct terminal_screen_t {
  int32_t columns;  // 1..132
  int32_t rows;     // rows shown, 1..66
  uint8_t chars[TERMINAL_COLUMNS_MAX * TERMINAL_BUFFER_ROWS_MAX];  // row-major, rows of `columns` bytes
  uint8_t continued[TERMINAL_BUFFER_ROWS_MAX];  // 1: the row's line goes on in the next row
  int32_t origin;       // the buffer row shown at the top
  int32_t buffer_rows;  // rows kept, at most 90
  int32_t cursor_column;
  int32_t cursor_row;  // relative to the origin
  int32_t cursor_on;
  int32_t insert;
  int32_t pending_wrap;  // the last character filled a row and moved the cursor already
  int32_t escape;        // TERMINAL_NORMAL ..
  int32_t escape_column;
  int32_t wrap_insert;
  int32_t display_functions;
  int32_t control_seen;  // a control character was shown in display-functions mode
  int32_t eight_bit;
  int32_t equals_flag;
  int32_t changes;  // moves on every visible change
  int32_t spare;    // cleared on restore
};

// Clears the record: rows 1..66 and columns 1..132 after clamping, buffer
// rows max(rows, 24) + 24, then terminal_reset.
void terminal_init(terminal_screen_t* screen, int32_t columns, int32_t rows);
// Blank buffer, origin 0, cursor home and on, insert off, no pending wrap or
// escape; the modes (wrap-insert, display functions, eight bit, "=") stay.
void terminal_reset(terminal_screen_t* screen);
// Interprets one received byte.
void terminal_put(terminal_screen_t* screen, uint8_t byte);
// A new size (ignored outside 1..132 x 1..66 or when it is the same),
// keeping the rows around the window.
void terminal_resize(terminal_screen_t* screen, int32_t columns, int32_t rows);

// The byte at a buffer row and column (a space outside the buffer).
uint8_t terminal_char(const terminal_screen_t* screen, int32_t row, int32_t column);

// The saved form: its length, writing it (0 when it does not fit), and
// taking it back (false, and no change, for anything out of range).
size_t terminal_saved_size(const terminal_screen_t* screen);
size_t terminal_save(const terminal_screen_t* screen, uint8_t* buffer, size_t size);
bool terminal_restore(terminal_screen_t* screen, const uint8_t* data, size_t length);
