/*
 * Turns the eleven LCD words into display lines by comparing segment patterns with fixed tables.
 * dm_lcd_line looks for the running and error patterns before it reads the words cell by cell.
 * dm_error_line and dm_program_line build the text of the upper line, from the error number or
 * from the key codes that dm_program_keycodes extracts. Both leave the line untouched when they
 * return false, so a caller can try one after the other on the same line.
 */
#include "render/dm/dm_lcd.h"

#include <cstdio>
#include <cstring>

#include "render/dm/dm_mnemonics.h"

namespace {

const uint32_t POINT = 1u << 7, COMMA = 1u << 8, SEGMENTS = 0x7F;

struct pattern_glyph_t {
  uint8_t pattern;
  int32_t glyph;
};

const uint8_t digit_patterns[16] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07,
                                    0x7F, 0x6F, 0x77, 0x7C, 0x39, 0x5E, 0x79, 0x71};
const pattern_glyph_t letters[] = {{0x73, 28}, {0x79, 17}, {0x5C, 53}, {0x50, 56},
                                   {0x62, 59}, {0x54, 52}, {0x74, 46}};
// The position in this table is the base number that dm_base_index returns, so the order h, d, o,
// b must stay.
const pattern_glyph_t base_letters[] = {{0x74, 46}, {0x5E, 42}, {0x5C, 53}, {0x7C, 40}};
const uint8_t running[7] = {0x21, 0x62, 0x23, 0x23, 0x02, 0x23, 0x6F};
const uint8_t error_word[5] = {0x79, 0x50, 0x50, 0x5C, 0x50};

struct error_text_t {
  int number;
  const char* text;
};

// Number -1 is DM_ERROR_PR, so "Pr Error" finds its text here too. The null text ends the table,
// since 0 is itself an error number.
const error_text_t errors_10c[] = {{0, "y÷0, LN 0, …"}, {1, "Reg. Overflow"}, {2, "Σ Error"},
                                   {3, "Σ > MEM"},      {4, "Invalid Line"},  {5, "Invalid Reg."},
                                   {9, "Service"},      {-1, "Memory Clear"}, {0, nullptr}};
const error_text_t errors_11c[] = {{0, "y÷0, LN 0, …"},  {1, "Reg. Overflow"}, {2, "Σ Error"},
                                   {3, "Invalid Reg."},  {4, "Bad Line/Lbl."}, {5, "Subroutine>4"},
                                   {6, "Flag > 1"},      {9, "Service"},       {-1, "Memory Clear"},
                                   {0, nullptr}};
const error_text_t errors_12c[] = {{0, "y÷0, LN 0, …"},  {1, "Reg. Overflow"}, {2, "Σ Error"},
                                   {3, "IRR"},           {4, "Bad Line/Reg."}, {5, "Compound Int."},
                                   {6, "Invalid Reg."},  {7, "IRR"},           {8, "Calendar"},
                                   {9, "Service"},       {-1, "Memory Clear"}, {0, nullptr}};
const error_text_t errors_15c[] = {{0, "y÷0, LN 0, …"},   {1, "Matrix Unsup."}, {2, "Σ Error"},
                                   {3, "Invalid Reg."},   {4, "Bad Line/Lbl."}, {5, "Subroutine>7"},
                                   {6, "Flag > 9"},       {7, "No Recursion"},  {8, "No Root"},
                                   {9, "Service"},        {10, "Insuffic Mem"}, {11, "Incompat Matr"},
                                   {-1, "Memory Clear"},  {0, nullptr}};
const error_text_t errors_16c[] = {{0, "y÷0, √−4, …"},  {1, "Flag/Win/GTO…"}, {2, "Invalid Bit"},
                                   {3, "Invalid Reg."}, {4, "Bad Line/Lbl."}, {5, "Subroutine>4"},
                                   {6, "Not Float Reg"}, {9, "Service"},      {-1, "Memory Clear"},
                                   {0, nullptr}};
const error_text_t* const error_tables[DM_MODELS] = {errors_10c, errors_11c, errors_12c, errors_15c, errors_16c};

const char* error_text(int32_t model, int number) {
  if (model < 1 || model > DM_MODELS) return nullptr;
  for (const error_text_t* e = error_tables[model - 1]; e->text; e++)
    if (e->number == number) return e->text;
  return nullptr;
}

uint32_t seg(uint32_t word) { return word & SEGMENTS; }

int32_t letter_glyph(const pattern_glyph_t* table, size_t n, uint32_t s) {
  for (size_t i = 0; i < n; i++)
    if (table[i].pattern == s) return table[i].glyph;
  return -1;
}

// Bit 17 is ignored, but a point or comma on a word prevents the match. The caller must keep start
// + n within the eleven words.
bool matches(const uint32_t* words, int start, const uint8_t* pattern, int n) {
  for (int k = 0; k < n; k++)
    if ((words[start + k] & ~(1u << 17)) != pattern[k]) return false;
  return true;
}

bool running_shown(const uint32_t* words) {
  for (int i = 0; i <= 4; i++)
    if (matches(words, i, running, 7)) return true;
  return false;
}

}  // namespace

int32_t segment_pattern_digit(uint32_t segments) {
  // Values from ten up move by three because codes 10, 11 and 12 are the minus sign, point and
  // comma: 0x77 at index 10 gives 13, the A.
  for (int i = 0; i < 16; i++)
    if (digit_patterns[i] == segments) return i < 10 ? i : i + 3;
  return DM_CODE_BLANK;
}

int32_t dm_base_index(uint32_t segments) {
  for (int i = 0; i < 4; i++)
    if (base_letters[i].pattern == segments) return i;
  return -1;
}

int dm_error_number(const uint32_t* words) {
  int start = -1;
  // The leftmost match wins; 6 is the last start at which five words fit.
  for (int i = 0; i <= 6 && start < 0; i++)
    if (matches(words, i, error_word, 5)) start = i;
  if (start < 0) return DM_ERROR_NONE;
  int j = start + 5;
  while (j < DM_LCD_WORDS && seg(words[j]) == 0) j++;
  int number = 0, digits = 0;
  // A blank reads as 256 and a letter as 13 or more, so either ends the number. At most six words
  // follow the pattern, which keeps the number far from overflow.
  for (; j < DM_LCD_WORDS; j++) {
    int32_t d = segment_pattern_digit(seg(words[j]));
    if (d > 9) break;
    number = number * 10 + d;
    digits++;
  }
  if (digits) return number;
  // The P and the r stand three and two words before the E, so the match must start at 3 or later.
  // The word between r and E is not checked.
  bool pr = start > 2 && (words[start - 3] & ~(1u << 17)) == 0x73 && (words[start - 2] & ~(1u << 17)) == 0x50;
  return pr ? DM_ERROR_PR : DM_ERROR_PLAIN;
}

// An error that has no text for the model still clears the line and returns true, so no old value
// stays above the error.
bool dm_error_line(const uint32_t* words, int32_t model, dm_line_t* line) {
  int n = dm_error_number(words);
  if (n == DM_ERROR_NONE) return false;
  const char* text = error_text(model, n);
  if (text)
    dm_line_set_message(line, text, false, 0);
  else
    dm_line_clear(line);
  return true;
}

void dm_lcd_line(const uint32_t* words, const dm_facts_t* facts, dm_line_t* line) {
  dm_line_clear(line);
  // With the status flag set the same words are read as ordinary cells.
  if (running_shown(words) && !facts->status) {
    dm_line_set_message(line, "Running", false, 4);
    return;
  }
  int n = dm_error_number(words);
  if (n != DM_ERROR_NONE) {
    char text[24];
    if (n == DM_ERROR_PR)
      snprintf(text, sizeof text, "Pr Error");
    else if (n == DM_ERROR_PLAIN)
      snprintf(text, sizeof text, "Error");
    else
      snprintf(text, sizeof text, "Error %d", n);
    dm_line_set_message(line, text, false, 9);
    return;
  }
  for (int j = 0; j < DM_LCD_WORDS; j++) {
    dm_cell_t* c = &line->cells[j];
    uint32_t w = words[j], s = seg(w);
    // A comma tail without the point counts as no punctuation.
    c->punct = (w & POINT) && (w & COMMA) ? 2 : (w & POINT) ? 1 : 0;
    c->segments = 0;
    // In the last position of the integer display 0x5E is the base letter d and 0x7C the b, where
    // the digit table would give hex D and B. The base is therefore tested before the digits.
    int32_t base = j == 10 && facts->integer_display && !facts->status
                       ? letter_glyph(base_letters, sizeof base_letters / sizeof base_letters[0], s)
                       : -1;
    int32_t letter = letter_glyph(letters, sizeof letters / sizeof letters[0], s);
    if (base >= 0)
      c->code = base;
    else if (s == 0x40)
      c->code = 10;
    else if (s == 0x62 && facts->status)
      c->code = 59;
    else if (s == 0)
      c->code = DM_CODE_BLANK;
    else if (segment_pattern_digit(s) != DM_CODE_BLANK)
      c->code = segment_pattern_digit(s);
    else if (letter >= 0)
      c->code = letter;
    else {
      // An unknown pattern is kept as it is and later drawn segment by segment.
      c->code = DM_CODE_SEGMENTS;
      c->segments = (int32_t)s;
    }
  }
}

// Two or three step digits from word 1 on and then a separator, 0x40 or 0x62, are required; the
// words after it become codes parted by single blanks. For example 4, 2 with comma, 2, 1 with
// comma, 1, 1 gives "42 21 11". On false the text may be incomplete.
bool dm_program_keycodes(const uint32_t* words, char* text, size_t size) {
  if (!text || size < 1) return false;
  text[0] = 0;
  int b = -1;
  for (int i = 1; i <= 4; i++) {
    uint32_t s = seg(words[i]);
    if (s == 0x40 || s == 0x62) {
      b = i;
      break;
    }
    // A blank word reads as 256 and so fails here as well.
    if (segment_pattern_digit(s) > 9 || (words[i] & (POINT | COMMA))) return false;
  }
  if (b != 3 && b != 4) return false;
  if (words[b] & (POINT | COMMA)) return false;
  size_t len = 0;
  bool last_char = false;
  auto put = [&](char ch) {
    if (len + 1 >= size) return false;
    text[len++] = ch;
    text[len] = 0;
    return true;
  };
  for (int j = b + 1; j < DM_LCD_WORDS; j++) {
    uint32_t w = words[j], s = seg(w);
    bool point = (w & POINT) != 0, comma = (w & COMMA) != 0;
    // A point on a blank word opens a code such as ".2"; together with the comma tail it just
    // parts two codes.
    if (point && s == 0) {
      if (last_char && !put(' ')) return false;
      last_char = false;
      if (!comma) {
        if (!put('.')) return false;
        last_char = true;
      }
    } else if (s != 0 && (!comma || point)) {
      int32_t d = segment_pattern_digit(s);
      // Room for the digit, a possible blank and the terminator is checked at once, so the two
      // puts below cannot fail.
      if (d == DM_CODE_BLANK || size - len < 3) return false;
      put(d < 10 ? (char)('0' + d) : (char)('A' + d - 13));
      last_char = true;
      if (point && comma) {
        put(' ');
        last_char = false;
      }
    } else {
      // last_char is false after a blank, so a run of blank words adds one blank at most.
      if (last_char && !put(' ')) return false;
      last_char = false;
    }
  }
  if (len && text[len - 1] == ' ') text[--len] = 0;
  return true;
}

bool dm_program_line(const uint32_t* words, int32_t model, dm_line_t* line) {
  char keys[128];
  if (!dm_program_keycodes(words, keys, sizeof keys)) return false;
  const char* mnemonic = dm_mnemonic_lookup(model, keys);
  if (!mnemonic) return false;
  // The lookup gives "Program Top" for an empty text, but that fits step 000 alone; another step
  // without key codes leaves the upper line empty.
  if (!keys[0]) {
    int b = 3;
    while (b <= 4 && seg(words[b]) != 0x40 && seg(words[b]) != 0x62) b++;
    int step = 0;
    // dm_program_keycodes has accepted these words, so the separator is at 3 or 4 and the words
    // before it are digits 0..9.
    for (int i = 1; i < b; i++) step = step * 10 + segment_pattern_digit(seg(words[i]));
    if (step != 0) {
      dm_line_clear(line);
      return true;
    }
  }
  dm_line_set_message(line, mnemonic, true, 0);
  // Set after the message, because dm_line_set_message clears the whole line.
  line->literal = 1;
  return true;
}
