// The video interface's character screen and its byte interpreter.
#include "core/hpil/terminal_screen.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint8_t { BS = 8, LF = 10, FF = 12, CR = 13, ESC = 27, FS = 0x1C };

// Rows are counted from the top of the buffer, so a window row such as cursor_row needs origin
// added first.
uint8_t* row_of(terminal_screen_t* s, int32_t row) { return s->chars + row * s->columns; }

void clear_row(terminal_screen_t* s, int32_t row) {
  memset(row_of(s, row), ' ', (size_t)s->columns);
  // The flag says that the logical line goes on in the row below; a cleared row therefore ends its
  // line.
  s->continued[row] = 0;
}

void clear_all(terminal_screen_t* s) {
  memset(s->chars, ' ', sizeof s->chars);
  memset(s->continued, 0, sizeof s->continued);
}

// A window of 24 rows gets a buffer of 48 and one of 40 gets 64; smaller windows also get 48.
// terminal_resize uses the same sizes.
int32_t buffer_rows_for(int32_t rows) { return std::max(rows, 24) + 24; }

// A blank row enters at `row`; the rows from there move down and the last
// buffer row is lost.
void insert_row(terminal_screen_t* s, int32_t row) {
  if (row < 0 || row >= s->buffer_rows) return;
  // In a buffer of 48 rows, inserting at row 10 moves 37 rows and loses row 47. At the last row
  // nothing moves and the row is just cleared.
  int32_t moved = s->buffer_rows - 1 - row;
  memmove(row_of(s, row + 1), row_of(s, row), (size_t)(moved * s->columns));
  memmove(s->continued + row + 1, s->continued + row, (size_t)moved);
  clear_row(s, row);
}

// The row leaves; the rows below move up and a blank row enters at the bottom.
void delete_row(terminal_screen_t* s, int32_t row) {
  if (row < 0 || row >= s->buffer_rows) return;
  int32_t moved = s->buffer_rows - 1 - row;
  memmove(row_of(s, row), row_of(s, row + 1), (size_t)(moved * s->columns));
  // The continuation flags travel with their rows, or lines would join in the wrong places.
  memmove(s->continued + row, s->continued + row + 1, (size_t)moved);
  clear_row(s, s->buffer_rows - 1);
}

// The window moves one row down the buffer, or the buffer moves up one row
// when none remains below; true when the buffer moved. The new bottom row of
// the window is cleared unless it holds part of the line that ends at `keep`.
bool scroll_up(terminal_screen_t* s, int32_t keep) {
  bool moved = false;
  if (s->origin + s->rows < s->buffer_rows) {
    s->origin++;
  } else {
    delete_row(s, 0);
    moved = true;
    // The deletion shifted every row up by one, so the row to keep has a new index too.
    keep--;
  }
  int32_t bottom = s->origin + s->rows - 1;
  // A `keep` of -1 clears the new bottom row in all cases, which is what line_feed asks for.
  if (bottom > keep) clear_row(s, bottom);
  return moved;
}

void line_feed(terminal_screen_t* s) {
  s->cursor_row++;
  if (s->cursor_row >= s->rows) {
    // The cursor stays on the bottom row and the text scrolls under it.
    s->cursor_row = s->rows - 1;
    scroll_up(s, -1);
  }
}

void cursor_left(terminal_screen_t* s) {
  if (s->cursor_column > 0) {
    s->cursor_column--;
  } else if (s->cursor_row > 0) {
    // From the first column the cursor goes to the end of the row above; in the top left corner it
    // stays put.
    s->cursor_row--;
    s->cursor_column = s->columns - 1;
  }
}

// The last row of the logical line that runs from `row`.
int32_t line_end(const terminal_screen_t* s, int32_t row) {
  while (row < s->buffer_rows - 1 && s->continued[row]) row++;
  return row;
}

int32_t used_columns(terminal_screen_t* s, int32_t row) {
  const uint8_t* r = row_of(s, row);
  // Spaces at the end of a row count as unused, whether they were typed or left by clearing.
  int32_t n = s->columns;
  while (n > 0 && r[n - 1] == ' ') n--;
  return n;
}

bool row_blank(terminal_screen_t* s, int32_t row) { return used_columns(s, row) == 0; }

void display_plain(terminal_screen_t* s, uint8_t c) {
  int32_t r = s->origin + s->cursor_row;
  row_of(s, r)[s->cursor_column] = c;
  if (++s->cursor_column >= s->columns) {
    // The flag is set before line_feed, because a scroll may move the buffer up and the flag has
    // to move with its row.
    s->continued[r] = 1;
    s->cursor_column = 0;
    line_feed(s);
    // Tells put_normal that the cursor is already on the new row, so a line feed that follows does
    // not skip another.
    s->pending_wrap = 1;
  }
}

// Wrap-insert: the character goes in at the cursor and the rest of its
// logical line moves right, taking a new row when the line outgrows its last.
void display_inserting(terminal_screen_t* s, uint8_t c) {
  // Here r is the cursor's buffer row, e the last row of its logical line, f the columns used in
  // e, and g the row the cursor lands on afterwards.
  int32_t r = s->origin + s->cursor_row;
  int32_t e = line_end(s, r);
  int32_t f = used_columns(s, e);
  int32_t g = s->cursor_column == s->columns - 1 ? r + 1 : r;
  // A row is added when the last one is full, or when the cursor steps past it: at column 79 of 80
  // in a one-row line on row 5, g is 6 while e is 5.
  bool new_row = e < g || f == s->columns;
  int32_t last = e;
  if (new_row) {
    s->continued[e] = 1;
    e++;
    f = 0;
  }
  int32_t below = s->origin + s->rows;
  // The window scrolls when the cursor or the line's end lands just below it. `last` keeps
  // scroll_up from clearing a row that still holds part of this line.
  if (g == below || e == below) {
    if (scroll_up(s, last)) {
      // The buffer itself moved up, so each row index taken earlier is one too high.
      r--;
      g--;
      e--;
    }
  }
  // The blank row makes room for the overflow, which would otherwise run into the text of the next
  // line.
  if (new_row && e < s->buffer_rows) insert_row(s, e);
  int32_t from = r * s->columns + s->cursor_column;
  // The first free cell after the line, held to the last cell of the buffer. With 80 columns, a
  // cursor at row 2, column 10 and 30 columns used, from is 170, to is 190 and 20 characters move.
  int32_t to = std::min(e * s->columns + f, s->buffer_rows * s->columns - 1);
  // Rows lie end to end in memory, so one move also carries the last character of a row to the
  // start of the next.
  if (to > from) memmove(s->chars + from + 1, s->chars + from, (size_t)(to - from));
  s->chars[from] = c;
  s->cursor_column = (s->cursor_column + 1) % s->columns;
  s->cursor_row = std::max(0, g - s->origin);
}

void display(terminal_screen_t* s, uint8_t c) {
  // Cleared before the character is placed, since display_plain may set it again.
  s->pending_wrap = 0;
  if (s->wrap_insert)
    display_inserting(s, c);
  else
    display_plain(s, c);
  s->changes++;
}

// ESC K: the rest of the row goes, and so do the rows its line went on in.
void clear_line_rest(terminal_screen_t* s) {
  int32_t r = s->origin + s->cursor_row;
  memset(row_of(s, r) + s->cursor_column, ' ', (size_t)(s->columns - s->cursor_column));
  // Counted before the flag is cleared, because line_end follows the flags.
  int32_t count = line_end(s, r) - r;
  s->continued[r] = 0;
  // Each deletion pulls the next row up, so the row to delete is r + 1 every time.
  for (int32_t k = 0; k < count; k++) delete_row(s, r + 1);
}

// ESC O and ESC P: the character at the cursor leaves its logical line.
void delete_char(terminal_screen_t* s) {
  int32_t r = s->origin + s->cursor_row;
  int32_t e = line_end(s, r);
  int32_t from = r * s->columns + s->cursor_column;
  int32_t end = (e + 1) * s->columns;
  // The move runs across row ends, so the first character of each following row fills the last
  // column of the row above.
  memmove(s->chars + from, s->chars + from + 1, (size_t)(end - from - 1));
  s->chars[end - 1] = ' ';
  // Rows at the line's end that are now blank leave the buffer, and the row before becomes the
  // last. The loop stops at the cursor's row, which stays even when blank.
  while (e > r && row_blank(s, e)) {
    delete_row(s, e);
    e--;
    s->continued[e] = 0;
  }
}

void fixed_size(terminal_screen_t* s, int32_t columns, int32_t rows) {
  s->columns = columns;
  s->rows = rows;
  // Both sizes that call this, 24 and 20 rows, have a buffer of 48 by the rule of buffer_rows_for.
  s->buffer_rows = 48;
  clear_all(s);
  s->origin = 0;
  s->cursor_column = s->cursor_row = 0;
}

// The byte after ESC; false when it names no action.
bool escape(terminal_screen_t* s, uint8_t c) {
  int32_t r = s->origin + s->cursor_row;
  switch (c) {
    // The next two bytes are the column and the row; terminal_put collects them and counts the
    // change once the cursor moves.
    case '%': s->escape = TERMINAL_CURSOR_COLUMN; return false;
    case 'A':
      if (s->cursor_row > 0) s->cursor_row--;
      break;
    case 'B':
      if (s->cursor_row < s->rows - 1) s->cursor_row++;
      break;
    case 'C':
      // Moving right wraps to the next row, and from the bottom row back to the top, without
      // scrolling.
      if (++s->cursor_column >= s->columns) {
        s->cursor_column = 0;
        if (++s->cursor_row >= s->rows) s->cursor_row = 0;
      }
      break;
    case 'D': cursor_left(s); break;
    // terminal_reset counts the change itself, so false avoids counting it twice. The size,
    // wrap_insert, display_functions and eight_bit survive this reset.
    case 'E': terminal_reset(s); return false;
    case 'H': s->cursor_column = s->cursor_row = 0; break;
    case 'h':
      // Unlike ESC H, this also takes the window back to the top of the buffer.
      s->origin = 0;
      s->cursor_column = s->cursor_row = 0;
      break;
    case 'J':
      memset(row_of(s, r) + s->cursor_column, ' ', (size_t)(s->columns - s->cursor_column));
      s->continued[r] = 0;
      // Clearing stops at the bottom of the window; buffer rows below it keep their text.
      for (int32_t k = r + 1; k < s->origin + s->rows; k++) clear_row(s, k);
      break;
    case 'K': clear_line_rest(s); break;
    case 'L': insert_row(s, r); break;
    case 'M': delete_row(s, r); break;
    case 'N': s->wrap_insert = s->insert = 1; break;
    case 'Q': s->insert = 1; break;
    case 'R': s->wrap_insert = s->insert = 0; break;
    case 'O':
    case 'P': delete_char(s); break;
    case 'S':
      // The window slides over the buffer with the text unchanged and stops at its end. The cursor
      // keeps its place in the window and so comes to stand on another buffer row.
      if (s->origin + s->rows < s->buffer_rows) s->origin++;
      break;
    case 'T':
      if (s->origin > 0) s->origin--;
      break;
    case 'Y': s->display_functions = 1; break;
    case 'Z': s->display_functions = 0; break;
    case '[': fixed_size(s, 80, 24); break;
    case ']': fixed_size(s, 40, 20); break;
    case 'e':
      // These modes outlast terminal_reset, so the full reset clears them here.
      s->wrap_insert = s->display_functions = s->eight_bit = s->equals_flag = 0;
      fixed_size(s, 80, 24);
      terminal_reset(s);
      return false;
    case 'j': s->eight_bit = 1; break;
    case 'k': s->eight_bit = 0; break;
    case '<': s->cursor_on = 0; break;
    case '>': s->cursor_on = 1; break;
    case '=': s->equals_flag = 1; break;
    case '/': s->equals_flag = 0; break;
    default: return false;
  }
  return true;
}

void put_normal(terminal_screen_t* s, uint8_t c) {
  switch (c) {
    case CR: s->cursor_column = 0; break;
    case BS: cursor_left(s); break;
    case LF: {
      // After 80 characters on an 80-column row the cursor has already wrapped, so a line feed
      // stays on that row. CR leaves pending_wrap alone, so a CR LF pair works the same way.
      if (!s->pending_wrap) line_feed(s);
      int32_t r = s->origin + s->cursor_row;
      // A line feed ends the logical line above, even one that had just wrapped.
      if (r > 0) s->continued[r - 1] = 0;
      s->pending_wrap = 0;
      break;
    }
    case ESC: s->escape = TERMINAL_ESCAPE; return;
    default:
      // FF and FS are displayed as characters. Other control codes, and 80-9F hex outside
      // eight-bit mode, are dropped without counting a change.
      if ((c < 32 && c != FF && c != FS) || (c >= 0x80 && c <= 0x9F && !s->eight_bit)) return;
      display(s, c);
      return;
  }
  s->changes++;
}

// Display-functions mode: every byte but 0 is shown; a shown ESC still
// starts an escape sequence.
void show_function(terminal_screen_t* s, uint8_t c) {
  if (c == 0) return;
  display(s, c);
  // True for 00-1F and 80-9F hex, the two control ranges.
  if (!(c & 0x60)) s->control_seen = 1;
  if (c == ESC && s->display_functions) s->escape = TERMINAL_ESCAPE;
}

void put_u32(uint8_t* p, int32_t v) {
  for (int k = 0; k < 4; k++) p[k] = (uint8_t)((uint32_t)v >> (8 * k));
}

int64_t get_u32(const uint8_t* p) {
  // Widening from unsigned keeps large values positive: FFFFFFFF hex becomes 4294967295 and fails
  // the upper limits in terminal_restore instead of passing as -1.
  return (int64_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

}  // namespace

void terminal_init(terminal_screen_t* screen, int32_t columns, int32_t rows) {
  memset(screen, 0, sizeof *screen);
  // Sizes out of range are pulled to the nearest limit, whereas terminal_resize ignores them. The
  // buffer size is derived from the clamped rows.
  screen->rows = std::clamp(rows, 1, (int32_t)TERMINAL_ROWS_MAX);
  screen->columns = std::clamp(columns, 1, (int32_t)TERMINAL_COLUMNS_MAX);
  screen->buffer_rows = buffer_rows_for(screen->rows);
  terminal_reset(screen);
}

void terminal_reset(terminal_screen_t* screen) {
  clear_all(screen);
  // The counter goes on rather than back to 0, so a reset shows up as a change.
  screen->changes++;
  screen->origin = 0;
  screen->control_seen = 0;
  screen->cursor_column = screen->cursor_row = 0;
  screen->cursor_on = 1;
  screen->insert = 0;
  screen->pending_wrap = 0;
  screen->escape = TERMINAL_NORMAL;
}

void terminal_put(terminal_screen_t* s, uint8_t c) {
  switch (s->escape) {
    case TERMINAL_CURSOR_COLUMN:
      // Taken as a plain number before control codes are looked at, so column 10 is not read as a
      // line feed.
      s->escape_column = c;
      s->escape = TERMINAL_CURSOR_ROW;
      return;
    case TERMINAL_CURSOR_ROW:
      s->escape = TERMINAL_NORMAL;
      // A position outside the window in either direction leaves the cursor where it was.
      if (s->escape_column < s->columns && c < s->rows) {
        s->cursor_column = s->escape_column;
        s->cursor_row = c;
        s->changes++;
      }
      return;
    case TERMINAL_ESCAPE:
      // Goes back to normal before escape runs, because ESC % sets a new state that has to last.
      s->escape = TERMINAL_NORMAL;
      s->pending_wrap = 0;
      if (s->display_functions) {
        // The byte after a shown ESC is shown too; ESC Z also ends the mode.
        if (c == 'Z') s->display_functions = 0;
        show_function(s, c);
        return;
      }
      if (escape(s, c)) s->changes++;
      return;
    default: break;
  }
  if (!s->display_functions) {
    put_normal(s, c);
    return;
  }
  show_function(s, c);
}

void terminal_resize(terminal_screen_t* s, int32_t columns, int32_t rows) {
  if (columns < 1 || columns > TERMINAL_COLUMNS_MAX || rows < 1 || rows > TERMINAL_ROWS_MAX) return;
  if (columns == s->columns && rows == s->rows) return;
  int32_t buffer_rows = rows < 24 ? 48 : rows + 24;
  // The window may not reach past the new buffer: going from 20 rows at origin 28 to 24 rows,
  // origin becomes 24.
  int32_t origin = std::min(s->origin, buffer_rows - rows);
  // The old text is set aside because a new width changes where every row starts.
  uint8_t old_chars[sizeof s->chars];
  uint8_t old_continued[TERMINAL_BUFFER_ROWS_MAX];
  memcpy(old_chars, s->chars, sizeof s->chars);
  memcpy(old_continued, s->continued, sizeof s->continued);
  int32_t old_columns = s->columns, old_rows = s->rows, old_origin = s->origin, old_buffer = s->buffer_rows;
  s->columns = columns;
  s->rows = rows;
  s->buffer_rows = buffer_rows;
  clear_all(s);
  int32_t copied = origin + std::min(old_rows, rows);
  // The shift that keeps the window's top row on top: with origin going from 28 to 24, old row 4
  // becomes row 0 and old row 28 becomes row 24.
  int32_t first = old_origin - origin;
  int32_t width = std::min(old_columns, columns);
  for (int32_t k = 0; k < copied; k++) {
    int32_t from = first + k;
    if (from < 0 || from >= old_buffer || k >= buffer_rows) continue;
    memcpy(row_of(s, k), old_chars + from * old_columns, (size_t)width);
    // With another width, rows are cut or padded and no longer join, so each becomes a line of its
    // own.
    if (old_columns == columns) s->continued[k] = old_continued[from];
  }
  s->origin = origin;
  s->cursor_column = std::min(s->cursor_column, columns - 1);
  s->cursor_row = std::min(s->cursor_row, rows - 1);
  s->pending_wrap = 0;
  // A half-received escape sequence is dropped, as its position would refer to the old size.
  s->escape = TERMINAL_NORMAL;
  s->changes++;
}

uint8_t terminal_char(const terminal_screen_t* s, int32_t row, int32_t column) {
  // The row counts from the top of the buffer, and positions outside it read as blank.
  if (row < 0 || row >= s->buffer_rows || column < 0 || column >= s->columns) return ' ';
  return s->chars[row * s->columns + column];
}

size_t terminal_saved_size(const terminal_screen_t* s) {
  // One byte for each cell and one flag for each row: 48 rows of 80 columns take 3888 bytes after
  // the header.
  return TERMINAL_SAVE_HEADER + (size_t)s->buffer_rows * (size_t)(s->columns + 1);
}

size_t terminal_save(const terminal_screen_t* s, uint8_t* buffer, size_t size) {
  size_t n = terminal_saved_size(s);
  if (!buffer || size < n) return 0;
  // The order is the saved format; terminal_restore reads the same values by index and demands the
  // leading 1.
  const int32_t header[17] = {1,
                              s->columns,
                              s->rows,
                              s->origin,
                              s->buffer_rows,
                              s->cursor_column,
                              s->cursor_row,
                              s->cursor_on != 0,
                              s->insert != 0,
                              s->pending_wrap != 0,
                              s->escape,
                              s->escape_column,
                              s->wrap_insert != 0,
                              s->display_functions != 0,
                              s->control_seen != 0,
                              s->eight_bit != 0,
                              s->equals_flag != 0};
  for (int k = 0; k < 17; k++) put_u32(buffer + 4 * k, header[k]);
  size_t cells = (size_t)s->buffer_rows * (size_t)s->columns;
  memcpy(buffer + TERMINAL_SAVE_HEADER, s->chars, cells);
  for (int32_t k = 0; k < s->buffer_rows; k++) buffer[TERMINAL_SAVE_HEADER + cells + k] = s->continued[k] ? 1 : 0;
  return n;
}

bool terminal_restore(terminal_screen_t* s, const uint8_t* data, size_t length) {
  if (!data || length < TERMINAL_SAVE_HEADER) return false;
  int64_t h[17];
  // All values are read and checked before the first field is written, so refused data leaves the
  // screen as it was.
  for (int k = 0; k < 17; k++) h[k] = get_u32(data + 4 * k);
  int64_t columns = h[1], rows = h[2], origin = h[3], buffer_rows = h[4];
  if (h[0] != 1 || columns < 1 || columns > TERMINAL_COLUMNS_MAX || rows < 1 || rows > TERMINAL_ROWS_MAX) return false;
  if (buffer_rows < rows || buffer_rows > TERMINAL_BUFFER_ROWS_MAX) return false;
  // Keeps the whole window inside the buffer, which the row arithmetic elsewhere relies on.
  if (origin < 0 || origin > buffer_rows - rows) return false;
  if (h[5] < 0 || h[5] >= columns || h[6] < 0 || h[6] >= rows) return false;
  if (h[10] < 0 || h[10] > 3 || h[11] < 0 || h[11] > 255) return false;
  // The length has to match exactly; this also bounds the two copies below.
  if (length != (size_t)(TERMINAL_SAVE_HEADER + buffer_rows * (columns + 1))) return false;
  s->columns = (int32_t)columns;
  s->rows = (int32_t)rows;
  s->origin = (int32_t)origin;
  s->buffer_rows = (int32_t)buffer_rows;
  s->cursor_column = (int32_t)h[5];
  s->cursor_row = (int32_t)h[6];
  s->cursor_on = h[7] != 0;
  s->insert = h[8] != 0;
  s->pending_wrap = h[9] != 0;
  s->escape = (int32_t)h[10];
  s->escape_column = (int32_t)h[11];
  s->wrap_insert = h[12] != 0;
  s->display_functions = h[13] != 0;
  s->control_seen = h[14] != 0;
  s->eight_bit = h[15] != 0;
  s->equals_flag = h[16] != 0;
  size_t cells = (size_t)(buffer_rows * columns);
  // Clears the cells and flags beyond the restored size, which the copy does not reach.
  clear_all(s);
  memcpy(s->chars, data + TERMINAL_SAVE_HEADER, cells);
  for (int32_t k = 0; k < s->buffer_rows; k++) s->continued[k] = data[TERMINAL_SAVE_HEADER + cells + k] != 0;
  s->spare = 0;
  s->changes++;
  return true;
}
