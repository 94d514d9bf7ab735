// Reading paper lines: fixed cells of the PICK and HP-10 printers, the exact
// and the tolerant reading of the dot-line printers, and joining the cells
// into text.
#include "peripherals/printer/paper_lines.h"

#include <cstring>

#include "peripherals/printer/paper.h"
#include "peripherals/printer/printer_charsets.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"

namespace {

// Turns the dot columns of a paper line back into characters, either as records with position,
// glyph and font code or as UTF-8 text. The printer kind picks the path: fixed cells are compared
// with a glyph table, while dot lines go through an exact parser. For text, a dot line the exact
// parser refuses is read again by a tolerant pass that marks what it cannot explain. Both text
// paths fill the same row of slots, which is then joined into one string.
enum { COLUMNS = PAPER_COLUMNS, CELL = 7, SLOTS = 25, LAST_SLOT = SLOTS - 1, GLYPH = HELIOS_GLYPH_COLUMNS };

const char* const UNREADABLE = "\xe2\x96\x91";  // U+2591
const char* const UNKNOWN = "\xef\xbf\xbd";     // U+FFFD

bool all_blank(const uint8_t* columns, int n) {
  for (int i = 0; i < n; i++)
    if (columns[i]) return false;
  return true;
}

// The line to read, or none for a bad index or a missing paper.
const uint8_t* line_of(const printer_view_t* view, int index) {
  if (index < 0 || index >= PAPER_ROWS) return nullptr;
  return paper_row(view->paper, index);
}

// A set dot column outside the glyph columns of the fixed cells.
bool outside_cells(int i, const printer_glyph_table_t* t) {
  // With first column 1, offsets 1 to 5 of a 7-column cell belong to the glyph and 0 and 6 are
  // gaps; with first column 2 the glyph takes 2 to 6. Columns past the last cell count as outside
  // too.
  int offset = i % CELL;
  return i / CELL >= t->cells || offset < t->first_column || offset > t->first_column + GLYPH - 1;
}

int table_match(const printer_glyph_table_t* t, const uint8_t* columns) {
  for (int g = 0; g < t->count; g++)
    if (memcmp(t->glyphs[g], columns, GLYPH) == 0) return g;
  return -1;
}

// For the text the digits win over any other entry with the same dots.
int table_match_digits_first(const printer_glyph_table_t* t, const uint8_t* columns) {
  // The digit codes 48 to 57 hold the digits in the PICK sets as well as in the ASCII-like sets,
  // so one range serves each table. It matters where a letter and a digit share their dots, since
  // a plain search would return the lower index.
  for (int g = '0'; g <= '9' && g < t->count; g++)
    if (memcmp(t->glyphs[g], columns, GLYPH) == 0) return g;
  for (int g = 0; g < t->count; g++) {
    if (g >= '0' && g <= '9') continue;
    if (memcmp(t->glyphs[g], columns, GLYPH) == 0) return g;
  }
  return -1;
}

// The 25 places of a line's text: a text each (the character sets' own
// static texts), or none.
struct slots_t {
  const char* text[SLOTS] = {};
  void put(int slot, const char* s) {
    // Slots out of range and missing texts are dropped here, so callers may run past the end or
    // pass the null of a failed lookup. A slot left empty is later joined as a blank.
    if (slot >= 0 && slot <= LAST_SLOT && s) text[slot] = s;
  }
};

void fixed_cell_slots(const printer_view_t* view, const uint8_t* line, int kind, slots_t* slots) {
  printer_glyph_table_t table;
  printer_glyphs_for_kind(view, kind, &table);
  bool damaged[SLOTS] = {};
  // One stray dot in a gap spoils its whole cell, even if the glyph columns would match.
  for (int i = 0; i < COLUMNS; i++)
    if (line[i] && outside_cells(i, &table) && i / CELL < SLOTS) damaged[i / CELL] = true;
  for (int i = 0; i < SLOTS; i++) {
    if (damaged[i]) {
      slots->put(i, UNREADABLE);
      continue;
    }
    // The damage test comes first so that dots to the right of the last cell still show as
    // unreadable; only undamaged places beyond the cells are left empty.
    if (i >= table.cells) continue;
    const uint8_t* cell = line + table.first_column + CELL * i;
    if (all_blank(cell, GLYPH)) {
      slots->put(i, " ");
      continue;
    }
    int g = table_match_digits_first(&table, cell);
    slots->put(i, g < 0 ? UNKNOWN : printer_char_text(view, g));
  }
}

// The reading that explains as many dots as it can with glyphs, single or
// double width, and marks the rest as unreadable cells.
void tolerant_slots(const uint8_t* line, slots_t* slots) {
  // Works from the right edge: cost[i] is the fewest inked columns left unexplained from column i
  // to the end. The kind is 0 for a blank column, 1 for an unexplained one, 2 for a single-width
  // glyph and 3 for a double-width glyph starting there. Since cost[i] depends only on columns to
  // its right, one pass is enough.
  int cost[COLUMNS + 1];
  int kind[COLUMNS];
  int glyph[COLUMNS];
  cost[COLUMNS] = 0;
  for (int i = COLUMNS - 1; i >= 0; i--) {
    kind[i] = line[i] ? 1 : 0;
    glyph[i] = -1;
    cost[i] = kind[i] + cost[i + 1];
    // A single-width cell is a blank column, five glyph columns and another blank column.
    if (i <= COLUMNS - CELL && !line[i] && !line[i + 6]) {
      int g = dotline_glyph_index(line + i + 1);
      // On equal cost the glyph wins over a skipped column.
      if (g >= 0 && cost[i + CELL] <= cost[i]) {
        kind[i] = 2;
        cost[i] = cost[i + CELL];
        glyph[i] = g;
      }
    }
    // A double-width cell takes 14 columns: two blank, five pairs of equal columns, two blank. One
    // column of each pair gives the pattern to look up.
    if (i <= COLUMNS - 2 * CELL && !line[i] && !line[i + 1] && !line[i + 12] && !line[i + 13]) {
      uint8_t pairs[GLYPH];
      bool paired = true;
      for (int k = 0; k < GLYPH; k++) {
        paired = paired && line[i + 2 + 2 * k] == line[i + 3 + 2 * k];
        pairs[k] = line[i + 2 + 2 * k];
      }
      int g = paired ? dotline_glyph_index(pairs) : -1;
      // A double glyph must beat a single one by at least one column: if the single reading costs
      // 3, the double one may cost 2 at most. Against a skipped column a tie is enough.
      int limit = kind[i] == 2 ? cost[i] - 1 : cost[i];
      if (g >= 0 && cost[i + 2 * CELL] <= limit) {
        kind[i] = 3;
        cost[i] = cost[i + 2 * CELL];
        glyph[i] = g;
      }
    }
  }
  int next = 0;  // next free slot
  int run_first = -1, run_last = -1;
  auto end_run = [&]() {
    // Turns a run of unexplained columns into as many marks as the cells it touches. Columns 10 to
    // 16 touch cells 1 and 2, so two marks start at slot 1, or at `next` if that is further right.
    if (run_first < 0) return;
    int count = run_last / CELL - run_first / CELL + 1;
    int start = next > run_first / CELL ? next : run_first / CELL;
    for (int k = 0; k < count; k++) slots->put(start + k, UNREADABLE);
    next = start + count;
    run_first = run_last = -1;
  };
  int col = 0;
  while (col < COLUMNS) {
    if (kind[col] >= 2) {
      end_run();
      // Rounds to the nearest cell, as glyphs need not start on a cell boundary: column 3 gives
      // slot 0, column 4 gives slot 1. A slot already used pushes the glyph to the right, so texts
      // keep their order and none is overwritten.
      int slot = (col + 3) / CELL;
      if (slot < next) slot = next;
      slots->put(slot, dotline_char_text(glyph[col]));
      bool twice = kind[col] == 3;
      // The second slot of a double-width glyph stays empty and so reads as a blank.
      next = slot + (twice ? 2 : 1);
      col += twice ? 2 * CELL : CELL;
    } else {
      if (kind[col] == 1) {
        // Six blank columns end a run: after ink in column 10, ink in 16 continues it and ink in
        // 17 starts a new one.
        if (run_first >= 0 && col > run_last + 6) end_run();
        if (run_first < 0) run_first = col;
        run_last = col;
      }
      col++;
    }
  }
  end_run();
}

// Code points of a UTF-8 text, without the combining diacritics.
int visible_width(const char* s) {
  int width = 0;
  size_t n = strlen(s);
  for (size_t i = 0; i < n;) {
    unsigned char c = (unsigned char)s[i];
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t cp = c;
    // Only two-byte sequences are decoded, since the combining marks tested for, U+0300 to U+036F,
    // are all two bytes long. The x with a macron therefore counts as one column although it has
    // two code points.
    if (len == 2 && i + 1 < n) cp = (uint32_t)(c & 0x1F) << 6 | ((unsigned char)s[i + 1] & 0x3F);
    if (!(cp >= 0x300 && cp <= 0x36F)) width++;
    i += len;
  }
  return width;
}

bool is_blank(const char* s) { return s && strcmp(s, " ") == 0; }

// Joins the slots up to the last one that is not blank. A text wider than one column leaves a
// debt, which the next blanks pay by being left out: the two signs of the inverse symbol swallow
// one following blank, so later text stays in its column.
int join_slots(const slots_t* slots, char* buffer, size_t size) {
  int last = -1;
  for (int i = 0; i < SLOTS; i++)
    if (slots->text[i] && !is_blank(slots->text[i])) last = i;
  size_t used = 0;
  int debt = 0;
  for (int i = 0; i <= last; i++) {
    const char* s = slots->text[i] ? slots->text[i] : " ";
    if (is_blank(s) && debt > 0) {
      debt--;
      continue;
    }
    size_t n = strlen(s);
    // The extra byte keeps room for the terminator; a text that does not fit fails as a whole,
    // though the buffer may already hold its beginning.
    if (used + n + 1 > size) return -1;
    memcpy(buffer + used, s, n);
    used += n;
    debt += visible_width(s) - 1;
  }
  if (used + 1 > size) return -1;
  buffer[used] = 0;
  return (int)used;
}

}  // namespace

int dotline_glyph_index(const uint8_t* columns) {
  if (all_blank(columns, GLYPH)) return -1;
  for (int g = 0; g < HELIOS_GLYPH_COUNT; g++)
    if (memcmp(helios_glyphs[g], columns, GLYPH) == 0) return g;
  return -1;
}

int dotline_parse_line(const uint8_t* line, paper_char_t* out, int capacity) {
  if (!line || !out) return -1;
  // ok[i] tells whether the columns from i to the end split into blank columns and whole glyph
  // cells, and start[i] holds the glyph chosen at i, or -1. Filling both from the right lets the
  // forward walk below take each glyph without backtracking.
  bool ok[COLUMNS + 1];
  int start[COLUMNS];
  ok[COLUMNS] = true;
  for (int i = COLUMNS - 1; i >= 0; i--) {
    start[i] = -1;
    // Without the test of ok[i + CELL], a pattern that matches by chance could be chosen and leave
    // a rest that cannot be read.
    if (i <= COLUMNS - CELL && !line[i] && !line[i + 6] && !all_blank(line + i + 1, GLYPH) && ok[i + CELL]) {
      for (int g = 0; g < HELIOS_GLYPH_COUNT && start[i] < 0; g++)
        if (memcmp(helios_glyphs[g], line + i + 1, GLYPH) == 0) start[i] = g;
      if (start[i] >= 0) {
        ok[i] = true;
        continue;
      }
    }
    // If no glyph starts here, the column can only be skipped, which needs it to be blank and the
    // rest to be readable.
    ok[i] = !line[i] && ok[i + 1];
  }
  if (!ok[0]) return -1;
  int n = 0;
  for (int col = 0; col < COLUMNS;) {
    if (start[col] < 0) {
      col++;
      continue;
    }
    if (n >= capacity) return -1;
    out[n++] = paper_char_t{col + 1, start[col], dotline_font_code(start[col])};
    col += CELL;
  }
  return n;
}

int paper_line_chars(const printer_view_t* view, int index, paper_char_t* out, int capacity) {
  int kind = printer_kind(view);
  if (kind == PRINTER_KIND_NONE || !out) return -1;
  const uint8_t* line = line_of(view, index);
  if (!line) return -1;
  if (kind == PRINTER_KIND_DOTLINE) return dotline_parse_line(line, out, capacity);
  printer_glyph_table_t table;
  printer_glyphs_for_kind(view, kind, &table);
  if (capacity < table.cells || CELL * table.cells > COLUMNS) return -1;
  for (int i = 0; i < COLUMNS; i++)
    if (line[i] && outside_cells(i, &table)) return -1;
  // Without a known model there are no codes, and each PICK glyph that is not blank gets code 0.
  const int32_t* pick_codes = kind == PRINTER_KIND_PICK ? printer_charset_for_model(view, nullptr) : nullptr;
  for (int i = 0; i < table.cells; i++) {
    const uint8_t* cell = line + table.first_column + CELL * i;
    int g = table_match(&table, cell);
    // Code 0 marks a character without a font code. An unknown glyph does not fail the line: it is
    // returned with glyph -1 and code 0, and the renderer draws its dots.
    int32_t code = 0;
    if (all_blank(cell, GLYPH))
      code = 32;
    else if (g >= 0)
      code = kind == PRINTER_KIND_PICK ? (pick_codes ? pick_codes[g] : 0) : hp10_font_code(g);
    out[i] = paper_char_t{table.first_column + CELL * i, g, code};
  }
  return table.cells;
}

int paper_line_text(const printer_view_t* view, int index, char* buffer, size_t size) {
  if (!buffer || size == 0) return -1;
  int kind = printer_kind(view);
  if (kind == PRINTER_KIND_NONE) return -1;
  const uint8_t* line = line_of(view, index);
  if (!line) return -1;
  slots_t slots;
  if (kind != PRINTER_KIND_DOTLINE) {
    fixed_cell_slots(view, line, kind, &slots);
  } else {
    paper_char_t chars[SLOTS];
    int n = dotline_parse_line(line, chars, SLOTS);
    if (n >= 0) {
      // x is the glyph's first dot column, one past the cell start, so this is the same rounding
      // as in the tolerant reading.
      for (int i = 0; i < n; i++)
        if (chars[i].x <= 172) slots.put((chars[i].x + 2) / CELL, dotline_char_text(chars[i].glyph));
    } else {
      tolerant_slots(line, &slots);
    }
  }
  return join_slots(&slots, buffer, size);
}
