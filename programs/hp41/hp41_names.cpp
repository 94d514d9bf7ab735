// The HP-41 name tables: functions without operand, functions with an
// operand byte, the XROM functions of the built-in modules, the characters,
// and the assembler's table of names with their bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "programs/hp41/hp41_usercode.h"

namespace {

// 0x40-0x8F, in byte order.
const char* const function_names[80] = {
    "+",      "-",       "*",     "/",     "X<Y?",  "X>Y?",  "X<=Y?", "SIGMA+", "SIGMA-", "HMS+",
    "HMS-",   "MOD",     "%",     "%CH",   "P-R",   "R-P",   "LN",    "X^2",    "SQRT",   "Y^X",
    "CHS",    "E^X",     "LOG",   "10^X",  "E^X-1", "SIN",   "COS",   "TAN",    "ASIN",   "ACOS",
    "ATAN",   "DEC",     "1/X",   "ABS",   "FACT",  "X#0?",  "X>0?",  "LN1+X",  "X<0?",   "X=0?",
    "INT",    "FRC",     "D-R",   "R-D",   "HMS",   "HR",    "RND",   "OCT",    "CLSIGMA", "X<>Y",
    "PI",     "CLST",    "R^",    "RDN",   "LASTX", "CLX",   "X=Y?",  "X#Y?",   "SIGN",   "X<=0?",
    "MEAN",   "SDEV",    "AVIEW", "CLD",   "DEG",   "RAD",   "GRAD",  "ENTER^", "STOP",   "RTN",
    "BEEP",   "CLA",     "ASHF",  "PSE",   "CLRG",  "AOFF",  "AON",   "OFF",    "PROMPT", "ADV",
};

// 0x90-0xAF.
const char* const two_byte_names[32] = {
    "RCL", "STO", "ST+", "ST-", "ST*", "ST/", "ISG", "DSE", "VIEW", "SIGREG", "ASTO",
    "ARCL", "FIX", "SCI", "ENG", "TONE", "", "", "", "", "", "",
    "", "", "SF", "CF", "FS?C", "FC?C", "FS?", "FC?", "GTO", "XEQ",
};

// Position gives the function number, starting at 1, so inserting or removing a name renumbers
// those after it. The lengths are repeated by hand in xrom_modules.
const char* const xrom_25[] = {"ALENG",   "ANUM",    "APPCHR",  "APPREC",  "ARCLREC", "AROT",   "ATOX",
                               "CLFL",    "CLKEYS",  "CRFLAS",  "CRFLD",   "DELCHR",  "DELREC", "EMDIR",
                               "FLSIZE",  "GETAS",   "GETKEY",  "GETP",    "GETR",    "GETREC", "GETRX",
                               "GETSUB",  "GETX",    "INSCHR",  "INSREC",  "PASN",    "PCLPS",  "POSA",
                               "POSFL",   "PSIZE",   "PURFL",   "RCLFLAG", "RCLPT",   "RCLPTA", "REGMOVE",
                               "REGSWAP", "SAVEAS",  "SAVEP",   "SAVER",   "SAVERX",  "SAVEX",  "SEEKPT",
                               "SEEKPTA", "SIZE?",   "STOFLAG", "X<>F",    "XTOA"};
const char* const xrom_26[] = {"ADATE", "ALMCAT", "ALMNOW",  "ATIME",  "ATIME24", "CLK12",   "CLK24",  "CLKT",
                               "CLKTD", "CLOCK",  "CORRECT", "DATE",   "DATE+",   "DDAYS",   "DMY",    "DOW",
                               "MDY",   "RCLAF",  "RCLSW",   "RUNSW",  "SETAF",   "SETDATE", "SETIME", "SETSW",
                               "STOPSW", "SW",    "T+X",     "TIME",   "XYZALM"};
const char* const xrom_27[] = {"WNDDTA", "WNDDTX", "WNDLNK", "WNDSUB", "WNDSCN"};
// The entries "--" and "-CTL FNS" take numbers 25 and 26, which puts AUTOIO at 27.
const char* const xrom_28[] = {"CREATE", "DIR",    "NEWM",   "PURGE",   "READA",  "READK",   "READP",
                               "READR",  "READRX", "READS",  "READSUB", "RENAME", "SEC",     "SEEKR",
                               "UNSEC",  "VERIFY", "WRTA",   "WRTK",    "WRTP",   "WRTPV",   "WRTR",
                               "WRTRX",  "WRTS",   "ZERO",   "--",      "-CTL FNS", "AUTOIO", "FINDID",
                               "INA",    "IND",    "INSTAT", "LISTEN",  "LOCAL",  "MANIO",   "OUTA",
                               "PWRDN",  "PWRUP",  "REMOTE", "SELECT",  "STOPIO", "TRIGGER"};
// Functions 1-24; 9, 14 and 15 have no name.
const char* const xrom_29[] = {"ACA",   "ACCHR",  "ACCOL",   "ACSPEC", "ACX",    "BLDSPEC", "LIST",   "PRA",
                               "",      "PRBUF",  "PRFLAGS", "PRKEYS", "PRP",    "",        "",       "PRREG",
                               "PRREGX", "PR?",   "PRSTK",   "PRX",    "REGPLOT", "SKPCHR", "SKPCOL", "STKPLOT"};
const char* const xrom_30[] = {"MRG",    "RDTA",   "RDTAX",  "RSUB",   "VER",    "WALL",   "WDTA",   "WDTAX",
                               "WPRV",   "WSTS",   "7CLREG", "7DSP0",  "7DSP1",  "7DSP2",  "7DSP3",  "7DSP4",
                               "7DSP5",  "7DSP6",  "7DSP7",  "7DSP8",  "7DSP9",  "7DSPI",  "7DSZ",   "7DSZI",
                               "7ENG",   "7FIX",   "7GSBI",  "7GTOI",  "7ISZ",   "7ISZI",  "7P<>S",  "7PRREG",
                               "7PRSTK", "7PRTX",  "7RCL?",  "7SCI"};

struct xrom_module_t {
  const char* const* names;  // function 1 first
  int count;
};

// Indexed by module number minus 25, so the order must stay 25 to 30. A count larger than its
// array would let hp41_xrom_name read past the end.
const xrom_module_t xrom_modules[6] = {
    {xrom_25, 47}, {xrom_26, 29}, {xrom_27, 5}, {xrom_28, 41}, {xrom_29, 24}, {xrom_30, 36},
};

// One-byte names, indexed by the byte.
struct one_byte_table_t {
  // The longest text, such as "LBL 14", takes seven bytes with its terminator.
  char text[256][8];
  one_byte_table_t() {
    memset(text, 0, sizeof text);
    // Labels are shifted by one because byte 0 is the null: 0x01 is LBL 00 and 0x0F is LBL 14. RCL
    // and STO start at their own base without a shift.
    for (int b = 0x01; b <= 0x0F; b++) snprintf(text[b], sizeof text[b], "LBL %02d", b - 1);
    for (int b = 0x20; b <= 0x2F; b++) snprintf(text[b], sizeof text[b], "RCL %02d", b - 0x20);
    for (int b = 0x30; b <= 0x3F; b++) snprintf(text[b], sizeof text[b], "STO %02d", b - 0x30);
  }
};

const one_byte_table_t& one_byte_table() {
  // Built on the first call and kept until the program exits, so pointers into it stay valid.
  static const one_byte_table_t table;
  return table;
}

// One spelling and its encoding; count is 1 or 2, and the second byte is 0 for a one-byte
// function.
struct assembler_row_t {
  const char* name;
  uint8_t count;
  uint8_t bytes[2];
};

struct assembler_table_t {
  assembler_row_t rows[HP41_ASSEMBLER_NAMES];
  int count = 0;
  // Rows beyond HP41_ASSEMBLER_NAMES are dropped silently, so that constant has to grow along with
  // the name tables.
  void add(const char* name, int n, uint8_t b0, uint8_t b1) {
    if (count < HP41_ASSEMBLER_NAMES) rows[count++] = {name, (uint8_t)n, {b0, b1}};
  }
  assembler_table_t() {
    // Takes in the short LBL, RCL and STO forms as well as the plain functions; bytes 0x10 to 0x1F
    // have empty names and are skipped.
    for (int b = 0x01; b <= 0x8F; b++) {
      const char* name = hp41_one_byte_name((uint8_t)b);
      if (*name) add(name, 1, (uint8_t)b, 0);
    }
    // Module 28 is not listed, so hp41_xrom_name can name its functions but they get no rows for
    // lookup.
    static const int modules[] = {25, 26, 27, 29, 30};
    for (int m : modules) {
      for (int f = 1; f < 64; f++) {
        const char* name = hp41_xrom_name(m, f);
        // The module number is split across both bytes: its upper bits go into the first, its low
        // two bits sit above the six-bit function number. Module 25, function 1 gives 0xA6 0x41.
        if (*name) add(name, 2, (uint8_t)(0xA0 + (m >> 2)), (uint8_t)(((m << 6) + f) & 0xFF));
      }
    }
    static const struct {
      const char* name;
      int module;
    } headers[] = {{"-EXT FCN 1C", 25}, {"-TIME- C", 26}, {"- WAND 1F -", 27}, {"-PRINTER-", 29}, {"CARD RDR 1G", 30}};
    // Module headers are function 0, which hp41_xrom_name answers with an empty string, so their
    // rows are added here.
    for (const auto& h : headers) add(h.name, 2, (uint8_t)(0xA0 + (h.module >> 2)), (uint8_t)((h.module << 6) & 0xFF));
    // Alternative spellings that share the bytes of SQRT, X#0? and X#Y?.
    add("SQRT(X)", 1, 0x52, 0);
    add("X!=0?", 1, 0x63, 0);
    add("X<>0?", 1, 0x63, 0);
    add("X!=Y?", 1, 0x79, 0);
    add("X<>Y?", 1, 0x79, 0);
    // The order is by byte value and fixes what index hp41_assembler_name gives to a name. Lookup
    // scans linearly and ignores case, so it doesn't depend on this order.
    std::sort(rows, rows + count,
              [](const assembler_row_t& a, const assembler_row_t& b) { return strcmp(a.name, b.name) < 0; });
  }
};

const assembler_table_t& assembler_table() {
  static const assembler_table_t table;
  return table;
}

// UTF-8 text by character code. An entry may take several bytes, and codes 0 and 10 share a
// symbol, so a name can't always be turned back into its code.
const char* const char_names[128] = {
    "◆", "×", "x̄", "←", "α", "β", "Γ", "↓", "Δ", "σ", "◆", "λ", "μ", "∡", "τ", "Φ",
    "Θ", "Ω", "δ", "Å", "å", "Ä", "ä", "Ö", "ö", "Ü", "ü", "Æ", "æ", "≠", "£", "▒",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "↑", "_",
    "ᵀ", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "π", "|", "→", "Σ", "├",
};

}  // namespace

// A byte without a one-byte name gives an empty string, not null; the assembler table relies on
// this when it tests the first character.
const char* hp41_one_byte_name(uint8_t byte) {
  if (byte >= 0x40 && byte <= 0x8F) return function_names[byte - 0x40];
  return one_byte_table().text[byte];
}

const char* hp41_two_byte_name(uint8_t byte) {
  // Inside the range, 0xA0 to 0xA7 still give an empty string, because those slots of the table
  // are blank.
  if (byte < 0x90 || byte > 0xAF) return "";
  return two_byte_names[byte - 0x90];
}

const char* hp41_xrom_name(int module, int function) {
  // Function numbers have six bits, hence the limit of 63. Numbers past the module's own count,
  // and unnamed slots, also give an empty string.
  if (module < 25 || module > 30 || function < 1 || function > 63) return "";
  const xrom_module_t& m = xrom_modules[module - 25];
  return function <= m.count ? m.names[function - 1] : "";
}

const char* hp41_assembler_name(int index) {
  const assembler_table_t& t = assembler_table();
  // Null past the last row lets a caller walk the names from 0 upward without knowing the count.
  return index >= 0 && index < t.count ? t.rows[index].name : nullptr;
}

// Returns how many bytes the function takes, or 0 for an unknown name, in which case out is left
// untouched. Both elements of out are written on a match, even for a one-byte function.
int hp41_assembler_lookup(const char* name, uint8_t out[2]) {
  if (!name) return 0;
  const assembler_table_t& t = assembler_table();
  for (int i = 0; i < t.count; i++) {
    if (strcasecmp(t.rows[i].name, name) == 0) {
      out[0] = t.rows[i].bytes[0];
      out[1] = t.rows[i].bytes[1];
      return t.rows[i].count;
    }
  }
  return 0;
}

// Codes outside 0 to 127 give the UTF-8 replacement character.
const char* hp41_char_name(int code) { return code >= 0 && code < 128 ? char_names[code] : "\xEF\xBF\xBD"; }

// Writes without a bound: the longest substitute is three UTF-8 bytes, so out must hold 3 * n + 1
// bytes.
void hp41_label_name_text(char* out, const uint8_t* bytes, size_t n) {
  size_t w = 0;
  for (size_t i = 0; i < n; i++) {
    uint8_t c = bytes[i];
    const char* s = "?";
    char plain[2] = {(char)c, 0};
    // These four codes get their HP-41 symbol instead of the ASCII character; other codes outside
    // 32 to 126 become "?".
    if (c == 13 || c == 29 || c == 94 || c == 126)
      s = hp41_char_name(c);
    else if (c >= 32 && c <= 126)
      s = plain;
    size_t k = strlen(s);
    memcpy(out + w, s, k);
    w += k;
  }
  out[w] = 0;
}
