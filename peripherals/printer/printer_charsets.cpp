// The PICK character sets, the HP-10 set, the dot-line texts and the
// printer-font codes.
#include "peripherals/printer/printer_charsets.h"

#include <cstdio>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/printer_kind.h"
#include "peripherals/printer/printer_view.h"

namespace {

// Maps the glyph numbers of each printer kind to dot patterns, symbol names, UTF-8 texts and
// printer-font codes. The PICK kind has a name table for each model group, and a symbol table
// turns those names into texts and codes; the code lists are built on first use and then kept. The
// other kinds are indexed by the dot-line glyph numbers, which follow ASCII over most of their
// range. Texts and names mostly come from static tables, so callers may keep them, except for the
// shared buffer used for HP-10 names.
const char* const REPLACEMENT = "\xef\xbf\xbd";
// Used only as a set of characters that have dots, so its order has no effect.
const char* const HP10_SET = " Y=0LM1G>2OH3P*4RFZ5S?x6T7%8JX9A#K.Bb/-Cc+DdEeIi";

// The position in each of these tables is the glyph number in the printer's character generator,
// so entries must not be moved. A name is either a key of pick_symbols or a single character that
// stands for itself.
const char* const pick_names_91[PICK_SET_SIZE] = {
    "space", "x-bar", "E", "C", "R", "G", "Sigma", "!", "-", "divide", "multiply", "+", "S", "N", "L",
    "space/end", "y-hat", "^-1", "pi", "%", "exchange", "Delta", "M", "H", "P", "e", "I", "space", "up arrow",
    "down arrow", "/", "space/end", "space", "*", "T", "Z", "Y", "X", "theta", "R", "UNKNOWN", "A", "UNKNOWN",
    "->", "superscript x", "^2", "sqrt", "space/end", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".",
    "-", "+", "left arrow", "space", "end",
};

const char* const pick_names_92[PICK_SET_SIZE] = {
    "space", "Sigma", "%", "N", "*", "T", "Z", "Y", "X", "C", "E", "S", "UNKNOWN", "n", "i", "e", "Delta",
    "down arrow", "up arrow", "A", "y-hat", "/", "exchange", "->", "x-bar", "B", "D", "F", "UNKNOWN", "G",
    "H", "I", "UNKNOWN", "O", "K", "L", "superscript x", "M", "P", "UNKNOWN", "sqrt", "R", "U", "V",
    "UNKNOWN", "W", "divide", "multiply", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "+", "-",
    "left arrow", "space", "end",
};

const char* const pick_names_default[PICK_SET_SIZE] = {
    "N", "L", "G", "O", "P", "R", "S", "T", "%", "W", "A", "B", "C", "D", "E", "I", "Y", "M", "^-1", "H",
    "sqrt", "F", "?", "->", "^2", "superscript x", "a", "b", "c", "d", "e", "i", "=", "!=", ">", "<=", "X",
    "Z", "x-bar", "exchange", "Sigma", "<", "!", "/", "divide", "up arrow", "down arrow", "multiply", "0",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "+", "*", "space", "carriage return",
};

const char* const pick_names_95c[PICK_SET_SIZE] = {
    "N", "L", "G", "O", "P", "R", "S", "T", "%", "W", "A", "B", "C", "D", "E", "I", "Y", "M", "^-1", "H",
    "sqrt", "F", "J", "->", "^2", "superscript x", "pi", "y-hat", "Delta", "left arrow", "e", "i", "=", "!=",
    ">", "<=", "X", "Z", "x-bar", "exchange", "Sigma", "<", "!", "/", "divide", "up arrow", "down arrow",
    "multiply", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "+", "*", "space",
    "carriage return",
};

// Runs parallel to helios_glyphs. Some texts have more than one code point, such as entry 2, an x
// with a combining macron, so their length says nothing about the columns they fill.
const char* const dotline_texts[HELIOS_GLYPH_COUNT] = {
    "\xe2\x97\x86", "\xc3\x97", "x\xcc\x84", "\xe2\x86\x90", "\xce\xb1", "\xce\xb2", "\xce\x93",
    "\xe2\x86\x93", "\xce\x94", "\xcf\x83", "\xe2\x97\x86", "\xce\xbb", "\xce\xbc", "\xe2\x88\xa1",
    "\xcf\x84", "\xce\xa6", "\xce\x98", "\xce\xa9", "\xce\xb4", "\xc3\x85", "\xc3\xa5", "\xc3\x84",
    "\xc3\xa4", "\xc3\x96", "\xc3\xb6", "\xc3\x9c", "\xc3\xbc", "\xc3\x86", "\xc3\xa6", "\xe2\x89\xa0",
    "\xc2\xa3", "\xe2\x96\x92", " ", "!", "\x22", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".",
    "/", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "\x3f", "@", "A", "B",
    "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "[", "\x5c", "]", "\xe2\x86\x91", "_", "\xe1\xb5\x80", "a", "b", "c", "d", "e", "f", "g",
    "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "\xcf\x80",
    "|", "\xe2\x86\x92", "\xce\xa3", "\xe2\x94\x9c",
};

// Texts and font codes of the PICK symbol names that are not one character.
struct pick_symbol_t {
  // Must match the spelling in the name tables exactly. A longer name missing here would be taken
  // as its own text, with its first letter as code.
  const char* name;
  const char* text;  // none: no text
  // 0 when the symbol has no font code, which makes the renderer fall back to its dots.
  int32_t code;
};

const pick_symbol_t pick_symbols[] = {
    {"space", " ", 32},
    {"space/end", " ", 32},
    {"carriage return", " ", 0},
    {"end", nullptr, 0},
    {"UNKNOWN", nullptr, 0},
    {"x-bar", "x\xcc\x84", 103},
    {"Sigma", "\xce\xa3", 122},
    {"divide", "\xc3\xb7", 118},
    {"multiply", "\xc3\x97", 120},
    {"^-1", "\xe2\x81\xbb\xc2\xb9", 109},
    {"exchange", "\xe2\x87\x84", 119},
    {"up arrow", "\xe2\x86\x91", 117},
    {"down arrow", "\xe2\x86\x93", 102},
    {"->", "\xe2\x86\x92", 114},
    {"^2", "\xc2\xb2", 113},
    {"sqrt", "\xe2\x88\x9a", 115},
    {"!=", "\xe2\x89\xa0", 110},
    {"<=", "\xe2\x89\xa4", 108},
    {"y-hat", "\xc5\xb7", 0},
    {"pi", "\xcf\x80", 0},
    {"Delta", "\xce\x94", 0},
    {"theta", "\xce\xb8", 0},
    {"superscript x", "\xcb\xa3", 0},
    {"left arrow", "\xe2\x86\x90", 0},
};

// The codes are filled in when a model first asks for the set. Sets live as long as the program,
// so the pointers handed out stay valid.
struct pick_set_t {
  const char* const* names;
  int32_t codes[PICK_SET_SIZE];
  bool made;
};

// The order is tied to the numbers chosen in pick_set_for_model; the last set serves models
// without their own.
pick_set_t pick_sets[4] = {{pick_names_91, {}, false},
                           {pick_names_92, {}, false},
                           {pick_names_95c, {}, false},
                           {pick_names_default, {}, false}};

// No result means the name is a plain character, not an error.
const pick_symbol_t* pick_symbol(const char* name) {
  for (const auto& s : pick_symbols)
    if (strcmp(s.name, name) == 0) return &s;
  return nullptr;
}

// Text and code of one entry; a single character stands for itself ("!"
// has a font glyph only in the HP-91 set, "n" has none).
void pick_entry(const char* const* names, int i, const char** text, int32_t* code) {
  const char* name = names[i];
  if (const pick_symbol_t* s = pick_symbol(name)) {
    *text = s->text;
    *code = s->code;
    return;
  }
  *text = name;
  *code = (unsigned char)name[0];
  // Tables are told apart by address, so the caller must pass one of the static tables and not a
  // copy.
  if (strcmp(name, "!") == 0 && names != pick_names_91) *code = 0;
  if (strcmp(name, "n") == 0) *code = 0;
}

pick_set_t* pick_set_for_model(const char* model) {
  // A model that matches none of the names below keeps 3, the default set.
  int k = 3;
  if (strcmp(model, "91") == 0) k = 0;
  if (strcmp(model, "92") == 0) k = 1;
  if (strcmp(model, "95c") == 0) k = 2;
  pick_set_t* set = &pick_sets[k];
  if (!set->made) {
    for (int i = 0; i < PICK_SET_SIZE; i++) {
      const char* text;
      pick_entry(set->names, i, &text, &set->codes[i]);
    }
    set->made = true;
  }
  return set;
}

// Row r, column c of a 35-bit PICK character is bit 34 - 5r - c.
void pick_glyphs(const uint64_t* chargen, printer_glyph_table_t* out) {
  // Turns the row-by-row bits into column bytes with the top row in bit 0, the form the line
  // matching compares. Bit 34 is the top left dot (r = 0, c = 0) and bit 0 the bottom right one (r
  // = 6, c = 4).
  for (int i = 0; i < PICK_SET_SIZE; i++)
    for (int c = 0; c < HELIOS_GLYPH_COLUMNS; c++) {
      uint8_t column = 0;
      for (int r = 0; r < 7; r++)
        if ((chargen[i] >> (34 - 5 * r - c)) & 1) column |= (uint8_t)(1u << r);
      out->glyphs[i][c] = column;
    }
}

}  // namespace

int printer_glyphs_for_kind(const printer_view_t* view, int kind, printer_glyph_table_t* out) {
  // Clears the table first, so a PICK printer without character data has only blank patterns, and
  // a cell with dots then matches nothing.
  memset(out, 0, sizeof *out);
  out->count = HELIOS_GLYPH_COUNT;
  out->cells = 20;
  out->first_column = 1;
  if (kind == PRINTER_KIND_PICK) {
    out->count = PICK_SET_SIZE;
    out->first_column = 2;
    const calcdef_t* def = view && view->sim ? view->sim->calcdef : nullptr;
    const uint64_t* chargen = def ? calcdef_get_chargen(def, "pick") : nullptr;
    if (chargen) pick_glyphs(chargen, out);
    // This platform prints 21 characters a line; the last one ends at column 146 (2 + 7 * 20 + 4),
    // still within the paper.
    if (def && calcdef_get_platform(def) == PLATFORM_CLYDE) out->cells = 21;
  } else if (kind == PRINTER_KIND_DOTLINE) {
    memcpy(out->glyphs, helios_glyphs, sizeof out->glyphs);
    out->cells = PRINTER_CELLS_MAX;
  } else {
    // Glyphs outside the set get full columns of eight dots, so ordinary printing does not match
    // them; zeros would make them look like blanks.
    memset(out->glyphs, 0xFF, sizeof out->glyphs);
    for (const char* p = HP10_SET; *p; p++) memcpy(out->glyphs[(int)*p], helios_glyphs[(int)*p], HELIOS_GLYPH_COLUMNS);
  }
  return out->count;
}

// Gives the font codes of the model's set, indexed by glyph number, and its names if asked for;
// without a model the result is null and `names` is left unset.
const int32_t* printer_charset_for_model(const printer_view_t* view, const char* const** names) {
  const char* model = view ? view->model : nullptr;
  if (!model) return nullptr;
  pick_set_t* set = pick_set_for_model(model);
  if (names) *names = set->names;
  return set->codes;
}

const char* printer_code_name(const printer_view_t* view, int glyph) {
  // HP-10 names are written here, so the next such call overwrites the one returned before. Use
  // the name at once or copy it.
  static char shared[8];
  int kind = printer_kind(view);
  const char* const* names = nullptr;
  if (kind == PRINTER_KIND_PICK && glyph >= 0 && glyph < PICK_SET_SIZE && printer_charset_for_model(view, &names))
    return names[glyph];
  if (kind == PRINTER_KIND_HP10 && glyph >= 0 && glyph < HELIOS_GLYPH_COUNT) {
    // Characters that cannot be shown are named by number: 10 gives 0x0a.
    if (glyph < 32 || glyph == 127)
      snprintf(shared, sizeof shared, "0x%02x", glyph);
    else
      snprintf(shared, sizeof shared, "%c", glyph);
    return shared;
  }
  return "?";
}

const char* printer_char_text(const printer_view_t* view, int glyph) {
  int kind = printer_kind(view);
  const char* const* names = nullptr;
  if (kind == PRINTER_KIND_PICK && glyph >= 0 && glyph < PICK_SET_SIZE && printer_charset_for_model(view, &names)) {
    const char* text;
    int32_t code;
    pick_entry(names, glyph, &text, &code);
    // Entries without a text, such as UNKNOWN, become U+FFFD here, so null is left to mean a bad
    // glyph number or a printer without a set.
    return text ? text : REPLACEMENT;
  }
  if ((kind == PRINTER_KIND_HP10 || kind == PRINTER_KIND_DOTLINE) && glyph >= 0 && glyph < HELIOS_GLYPH_COUNT)
    return dotline_texts[glyph];
  return nullptr;
}

const char* dotline_char_text(int code) { return code >= 0 && code < HELIOS_GLYPH_COUNT ? dotline_texts[code] : nullptr; }

int32_t dotline_font_code(int g) {
  // These glyphs have the same code in the font. Letters after e, apart from i, are left out
  // because the font uses some of their codes for symbols: 102 would be f but is the down arrow.
  // The test for 0 is needed because strchr also finds the terminator of the string.
  if (g == ' ' || (g >= '0' && g <= '9') || (g >= 'A' && g <= 'Z') || (g >= 'a' && g <= 'e') || g == 'i' ||
      (g != 0 && strchr("%*+-./<=>?", g)))
    return g;
  switch (g) {
    case 7: return 102;    // down arrow
    case 29: return 110;   // not equal
    case 2: return 103;    // x-bar
    case 94: return 117;   // up arrow
    case 125: return 114;  // right arrow
    case 126: return 122;  // Sigma
    // What is left, such as lower-case f, has no font code and is drawn as dots.
    default: return 0;
  }
}

// The # belongs to the HP-10 set but gets no font code, so its dots are drawn; other glyph numbers
// serve as codes unchanged.
int32_t hp10_font_code(int glyph) { return glyph == '#' ? 0 : glyph; }
