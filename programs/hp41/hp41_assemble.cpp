// One HP-41 listing line to user-code bytes.
#include <cctype>
#include <initializer_list>
#include <cstring>
#include <strings.h>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"

namespace {

enum { NORMAL_CAP = 1024 };

// Both strings are UTF-8 and may differ in length.
struct replacement_t {
  const char* from;
  const char* to;
  bool in_quotes;  // also applies inside a quoted part
};

// First match wins, in this order.
const replacement_t replacements[] = {
    {"Σ+", "SIGMA+", false},  {"Σ-", "SIGMA-", false},  {"Σ−", "SIGMA-", false}, {"CLΣ", "CLSIGMA", false},
    {"ΣREG", "SIGMAREG", false}, {"X²", "X^2", false},  {"X↑2", "X^2", false},    {"√X", "SQRT", false},
    {"√x", "SQRT", false},    {"Y↑X", "Y^X", false},     {"YˣX", "Y^X", false},    {"10↑X", "10^X", false},
    {"E↑X-1", "E^X-1", false}, {"E↑X", "E^X", false},    {"ENTER↑", "ENTER^", false}, {"R↑", "R^", false},
    {"R↓", "RDN", false},     {"≠", "#", false},          {"≤", "<=", false},       {"≥", ">=", false},
    {"−", "-", false},        {"×", "*", false},          {"÷", "/", false},        {"→", "-", false},
    {"←", "<-", false},       {"“", "\"", true},          {"”", "\"", true},        {"‟", "\"", true},
    {"⊢", "|-", true},
};

// The line with the replacements made; false when it grows to 1024 or more.
bool normalise(const char* line, char out[NORMAL_CAP]) {
  size_t w = 0;
  // Tells whether the scan is between quotes. It flips on each quote written, so curly quotes open
  // and close a part just as plain ones do. Inside one, Σ stays as it is for quoted_chars to turn
  // into its character code.
  bool inside = false;
  for (const char* p = line; *p;) {
    const char* to = nullptr;
    size_t from_len = 0;
    for (const auto& r : replacements) {
      if (inside && !r.in_quotes) continue;
      size_t n = strlen(r.from);
      if (strncmp(p, r.from, n) == 0) {
        to = r.to;
        from_len = n;
        break;
      }
    }
    char single[2] = {*p, 0};
    if (!to) {
      to = single;
      from_len = 1;
    }
    for (const char* t = to; *t; t++) {
      if (*t == '"') inside = !inside;
      // Keeps one place for the closing null.
      if (w + 1 >= NORMAL_CAP) return false;
      out[w++] = *t;
    }
    p += from_len;
  }
  out[w] = 0;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// [begin, end) of the text without white space around it.
void trim(const char** begin, const char** end) {
  while (*begin < *end && is_blank(**begin)) (*begin)++;
  while (*end > *begin && is_blank((*end)[-1])) (*end)--;
}

// Compares lengths first, so a shortened name such as ST does not match STO.
bool equals_nocase(const char* b, const char* e, const char* word) {
  size_t n = strlen(word);
  return (size_t)(e - b) == n && strncasecmp(b, word, n) == 0;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The characters of a quoted part [b, e) (both quotes included); -1 on error.
int quoted_chars(const char* b, const char* e, uint8_t* out, int max) {
  // The last quote closes the part, so a quote in between counts as a character of the text.
  if (e - b < 2 || *b != '"' || e[-1] != '"') return -1;
  const uint8_t* p = (const uint8_t*)b + 1;
  const uint8_t* end = (const uint8_t*)e - 1;
  int n = 0;
  while (p < end) {
    int code = -1;
    size_t used = 1;
    // \x41 gives 4 * 16 + 1 = 65. A backslash without x and two hex digits after it stands for
    // itself.
    if (p[0] == '\\' && end - p >= 4 && p[1] == 'x' && hex_value((char)p[2]) >= 0 && hex_value((char)p[3]) >= 0) {
      code = hex_value((char)p[2]) * 16 + hex_value((char)p[3]);
      used = 4;
    } else if (p[0] < 0x80) {
      code = p[0];
    } else {
      // Signs whose HP-41 code differs from their Unicode value. The angle and the delta share
      // code 13.
      static const struct {
        const char* utf8;
        int code;
      } glyphs[] = {{"↑", 94}, {"Σ", 126}, {"≠", 29}, {"∡", 13}, {"Δ", 13}};
      for (const auto& g : glyphs) {
        size_t k = strlen(g.utf8);
        if ((size_t)(end - p) >= k && memcmp(p, g.utf8, k) == 0) {
          code = g.code;
          used = k;
          break;
        }
      }
      // Two-byte UTF-8 led by C2 or C3 covers U+0080 to U+00FF, which fits one byte: é is C3 A9
      // and gives E9. Other signs outside the table are an error.
      if (code < 0 && (p[0] == 0xC2 || p[0] == 0xC3) && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        code = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        used = 2;
      }
      if (code < 0) return -1;
    }
    // A text that is too long is refused, never cut.
    if (n >= max) return -1;
    out[n++] = (uint8_t)code;
    p += used;
  }
  return n;
}

// "BYTES " and hex pairs.
int parse_bytes_line(const char* b, const char* e, uint8_t* out) {
  // The caller has already matched the six characters of the keyword and its blank.
  const char* p = b + 6;
  int n = 0;
  while (p < e) {
    while (p < e && (*p == ' ' || *p == '\t')) p++;
    if (p >= e) break;
    const char* t = p;
    while (p < e && *p != ' ' && *p != '\t') p++;
    // Each group must be exactly two hex digits: "0A" is read, but "A" or "0A1B" makes the whole
    // line an error.
    if (p - t != 2 || hex_value(t[0]) < 0 || hex_value(t[1]) < 0 || n >= HP41_LINE_BYTES) return -1;
    out[n++] = (uint8_t)(hex_value(t[0]) * 16 + hex_value(t[1]));
  }
  return n ? n : -1;
}

// A number: 1 with its bytes, 0 when the text is not a number, -1 on error.
int parse_number(const char* b, const char* e, uint8_t* out, int* count) {
  bool any = false;
  // The first pass only decides whether this is meant as a number. It needs a digit or a point, so
  // a lone "-" or "E" is left to the other forms. After this pass, a wrong order of signs is an
  // error.
  for (const char* p = b; p < e; p++) {
    if (!strchr("0123456789.Ee- \t", *p)) return 0;
    if ((*p >= '0' && *p <= '9') || *p == '.') any = true;
  }
  if (!any) return 0;
  int n = 0;
  bool point = false, exponent = false;
  char prev = 0;  // the previous character that is not a blank
  // Each sign becomes one byte and blanks are dropped: -1.5E-3 gives 1C 11 1A 15 1B 1C 13. The
  // minus may stand only at the start or right after the E.
  for (const char* p = b; p < e; p++) {
    char c = *p;
    if (c == ' ' || c == '\t') continue;
    if (n >= HP41_LINE_BYTES) return -1;
    if (c == '-') {
      if (n != 0 && prev != 'E') return -1;
      out[n++] = 0x1C;
    } else if (c == '.') {
      if (point || exponent) return -1;
      point = true;
      out[n++] = 0x1A;
    } else if (c == 'E' || c == 'e') {
      if (exponent) return -1;
      exponent = true;
      c = 'E';
      out[n++] = 0x1B;
    } else {
      out[n++] = (uint8_t)(0x10 + (c - '0'));
    }
    prev = c;
  }
  *count = n;
  return 1;
}

// The operand value 0-127 and its indirect flag; false on error.
bool parse_operand(const char* b, const char* e, int* value, bool* ind) {
  *ind = false;
  // The blank after IND is required. What follows is read by the same rules as a direct operand,
  // and the caller sets the high bit.
  if (e - b > 3 && strncasecmp(b, "IND", 3) == 0 && is_blank(b[3])) {
    *ind = true;
    b += 3;
    trim(&b, &e);
  }
  size_t n = (size_t)(e - b);
  // One or two digits give 0 to 99.
  if ((n == 1 || n == 2) && isdigit((unsigned char)b[0]) && (n == 1 || isdigit((unsigned char)b[1]))) {
    *value = n == 1 ? b[0] - '0' : (b[0] - '0') * 10 + (b[1] - '0');
    return true;
  }
  // The append sign, after normalise has spelled it with two characters, is a register name here.
  if (n == 2 && b[0] == '|' && b[1] == '-') {
    *value = 122;
    return true;
  }
  if (n != 1) return false;
  // The order of the letters is the encoding: A is 102, J 111, T 112, X 115 and Q 121. Case
  // matters, since a to e are operands of their own, 123 to 127.
  static const char letters[] = "ABCDEFGHIJTZYXLMNOPQ";
  if (const char* at = strchr(letters, b[0])) {
    *value = 102 + (int)(at - letters);
    return true;
  }
  if (b[0] >= 'a' && b[0] <= 'e') {
    *value = 123 + (b[0] - 'a');
    return true;
  }
  return false;
}

// A mnemonic that takes an operand and the first byte of its two-byte form.
struct operand_name_t {
  const char* name;
  uint8_t opcode;
};

// Names are compared whole, so FS?C and FS? cannot be confused whatever their order.
const operand_name_t operand_names[] = {
    {"RCL", 0x90},  {"STO", 0x91},      {"ST+", 0x92},  {"ST-", 0x93},  {"ST*", 0x94}, {"ST/", 0x95},
    {"ISG", 0x96},  {"DSE", 0x97},      {"VIEW", 0x98}, {"SIGMAREG", 0x99}, {"ASTO", 0x9A}, {"ARCL", 0x9B},
    {"FIX", 0x9C},  {"SCI", 0x9D},      {"ENG", 0x9E},  {"TONE", 0x9F}, {"SF", 0xA8},  {"CF", 0xA9},
    {"FS?C", 0xAA}, {"FC?C", 0xAB},     {"FS?", 0xAC},  {"FC?", 0xAD},  {"X<>", 0xCE},
};

// Splits the line at its first blank into a mnemonic and an operand, then picks the shortest code
// for the pair. It is the last form tried, so anything it does not know is an error.
int parse_operand_mnemonic(const char* b, const char* e, uint8_t* out) {
  const char* m_end = b;
  while (m_end < e && !is_blank(*m_end)) m_end++;
  const char* ob = m_end;
  const char* oe = e;
  trim(&ob, &oe);
  if (ob >= oe) return -1;
  int v = 0;
  bool ind = false;
  if (!parse_operand(ob, oe, &v, &ind)) return -1;
  if (equals_nocase(b, m_end, "LBL")) {
    if (ind) return -1;
    // Labels 00 to 14 fit one byte: LBL 14 is 0F, while LBL 15 takes CF 0F.
    if (v < 15) {
      out[0] = (uint8_t)(v + 1);
      return 1;
    }
    out[0] = 0xCF;
    out[1] = (uint8_t)v;
    return 2;
  }
  bool gto = equals_nocase(b, m_end, "GTO"), xeq = equals_nocase(b, m_end, "XEQ");
  if (gto || xeq) {
    // Both indirect jumps share AE, and the high bit tells them apart: GTO IND 05 is AE 05, XEQ
    // IND 05 is AE 85.
    if (ind) {
      out[0] = 0xAE;
      out[1] = (uint8_t)(v | (xeq ? 0x80 : 0));
      return 2;
    }
    // GTO 05 is B6 00, where the zero is a jump distance not yet worked out. XEQ has no short
    // form, so XEQ 05 is E0 00 05.
    if (gto && v < 15) {
      out[0] = (uint8_t)(0xB1 + v);
      out[1] = 0;
      return 2;
    }
    out[0] = gto ? 0xD0 : 0xE0;
    out[1] = 0;
    out[2] = (uint8_t)v;
    return 3;
  }
  for (const auto& o : operand_names) {
    if (!equals_nocase(b, m_end, o.name)) continue;
    // Registers 00 to 15 have one-byte forms for RCL and STO only: RCL 05 is 25, RCL 16 is 90 10
    // and RCL IND 05 is 90 85.
    if (!ind && v < 16 && (o.opcode == 0x90 || o.opcode == 0x91)) {
      out[0] = (uint8_t)((o.opcode == 0x90 ? 0x20 : 0x30) + v);
      return 1;
    }
    // FIX, SCI, ENG and TONE take a single digit when direct; an indirect operand names a register
    // and may be larger.
    if (!ind && v > 9 && o.opcode >= 0x9C && o.opcode <= 0x9F) return -1;
    out[0] = o.opcode;
    out[1] = (uint8_t)(v | (ind ? 0x80 : 0));
    return 2;
  }
  return -1;
}

// LBL, GTO or XEQ with a quoted name; 0 when the line is not of this form.
int parse_alpha_label(const char* b, const char* e, uint8_t* out) {
  if (e - b < 3) return 0;
  // Looks at three characters only, so the blank before the quote may be missing.
  int kind = equals_nocase(b, b + 3, "LBL") ? 1 : equals_nocase(b, b + 3, "GTO") ? 2 : equals_nocase(b, b + 3, "XEQ") ? 3 : 0;
  if (!kind) return 0;
  const char* q = b + 3;
  while (q < e && is_blank(*q)) q++;
  if (q >= e || *q != '"') return 0;
  uint8_t name[16];
  // A label holds at most 7 characters; the text of a GTO or XEQ may fill its length nibble, up to
  // 15.
  int n = quoted_chars(q, e, name, kind == 1 ? 7 : 15);
  if (n < 1) return -1;
  if (kind == 1) {
    // LBL "ABC" gives C0 00 F4 00 41 42 43: the length 4 counts the zero key byte, and the chain
    // link stays zero until the program is placed in memory. GTO "ABC" is 1D F3 41 42 43.
    out[0] = 0xC0;
    out[1] = 0x00;
    out[2] = (uint8_t)(0xF0 + n + 1);
    out[3] = 0x00;
    memcpy(out + 4, name, (size_t)n);
    return n + 4;
  }
  out[0] = kind == 2 ? 0x1D : 0x1E;
  out[1] = (uint8_t)(0xF0 + n);
  memcpy(out + 2, name, (size_t)n);
  return n + 2;
}

// "XROM m,f"; 0 when the line is not of this form.
int parse_xrom(const char* b, const char* e, uint8_t* out) {
  if (e - b < 5 || strncasecmp(b, "XROM", 4) != 0 || !is_blank(b[4])) return 0;
  const char* p = b + 4;
  auto number = [&](int* v) {
    while (p < e && is_blank(*p)) p++;
    const char* start = p;
    *v = 0;
    while (p < e && isdigit((unsigned char)*p) && p - start < 3) *v = *v * 10 + (*p++ - '0');
    return p > start;
  };
  int m = 0, f = 0;
  if (!number(&m)) return -1;
  while (p < e && is_blank(*p)) p++;
  if (p >= e || *p != ',') return -1;
  p++;
  if (!number(&f) || p != e || m > 31 || f > 63) return -1;
  // The module's five bits and the function's six are spread over two bytes: XROM 25,6 gives A6
  // and the low byte of 1606, 46.
  out[0] = (uint8_t)(0xA0 + (m >> 2));
  out[1] = (uint8_t)(((m << 6) + f) & 0xFF);
  return 2;
}

int parse_text_forms(const char* b, const char* e, uint8_t* out) {
  // The append sign outside the quotes: |-"AB" gives F3 7F 41 42, where the 7F counts in the
  // length.
  if (e - b >= 2 && b[0] == '|' && b[1] == '-') {
    const char* q = b + 2;
    while (q < e && is_blank(*q)) q++;
    int n = quoted_chars(q, e, out + 2, 14);
    if (n < 0) return -1;
    out[0] = (uint8_t)(0xF0 + n + 1);
    out[1] = 0x7F;
    return n + 2;
  }
  if (b < e && *b == '"') {
    // At most 15 characters, or the append sign and 14 more.
    uint8_t chars[16];
    int n = quoted_chars(b, e, chars, 16);
    if (n < 1) return -1;
    // The append sign may also stand inside the quotes, where it takes two characters but becomes
    // the single byte 7F. That is why 16 characters are allowed here and only 15 without it.
    bool append = n >= 2 && chars[0] == '|' && chars[1] == '-';
    if (n > (append ? 16 : 15)) return -1;
    if (append) {
      out[0] = (uint8_t)(0xF0 + (n - 2) + 1);
      out[1] = 0x7F;
      memcpy(out + 2, chars + 2, (size_t)(n - 2));
      return n;
    }
    out[0] = (uint8_t)(0xF0 + n);
    memcpy(out + 1, chars, (size_t)n);
    return n + 1;
  }
  return 0;
}

// Tries the forms in turn: 0 from a form passes the line on, while a count or -1 ends the search.
// The order matters, as each later form relies on the earlier ones having declined.
int parse_normalised(const char* b, const char* e, uint8_t* out, bool* is_number) {
  trim(&b, &e);
  for (const char* diamond : {"◆", "♦"}) {
    size_t k = strlen(diamond);
    if ((size_t)(e - b) >= k && memcmp(b, diamond, k) == 0) {
      b += k;
      trim(&b, &e);
      break;
    }
  }
  if (b >= e) return -1;
  if (e - b >= 6 && strncmp(b, "BYTES ", 6) == 0) return parse_bytes_line(b, e, out);
  if (equals_nocase(b, e, "END") || equals_nocase(b, e, ".END.")) {
    out[0] = 0xC0;
    out[1] = 0x00;
    out[2] = 0x0D;
    return 3;
  }
  int n = parse_text_forms(b, e, out);
  if (n) return n;
  char name[HP41_LINE_MAX + 1];
  size_t len = (size_t)(e - b);
  memcpy(name, b, len);
  name[len] = 0;
  n = hp41_assembler_lookup(name, out);
  if (n) return n;
  int digits = 0;
  int number = parse_number(b, e, out, &digits);
  if (number < 0) return -1;
  if (number > 0) {
    *is_number = true;
    return digits;
  }
  // Must come before the operand mnemonics, which would refuse a quoted name as a bad operand.
  n = parse_alpha_label(b, e, out);
  if (n) return n;
  n = parse_xrom(b, e, out);
  if (n) return n;
  return parse_operand_mnemonic(b, e, out);
}

}  // namespace

// Null, blank and unreadable lines all give -1, and the number flag is then false. out_bytes may
// already be partly written when that happens.
int hp41_parse_line(const char* line, uint8_t* out_bytes, bool* out_is_number) {
  bool number = false;
  if (out_is_number) *out_is_number = false;
  if (!line || !out_bytes) return -1;
  char text[NORMAL_CAP];
  if (!normalise(line, text)) return -1;
  int n = parse_normalised(text, text + strlen(text), out_bytes, &number);
  if (n > 0 && out_is_number) *out_is_number = number;
  return n > 0 ? n : -1;
}

int hp41_parse_listing_line(const char* text, uint8_t* out_bytes) {
  if (!text) return -1;
  // The first semicolon starts a comment even inside quotes, so one that belongs to a text is
  // written \x3B. The length limit applies to what is left.
  const char* semi = strchr(text, ';');
  size_t len = semi ? (size_t)(semi - text) : strlen(text);
  if (len > HP41_LINE_MAX) return -1;
  char line[HP41_LINE_MAX + 1];
  memcpy(line, text, len);
  line[len] = 0;
  int n = hp41_parse_line(line, out_bytes, nullptr);
  const char* b = line;
  const char* e = line + len;
  trim(&b, &e);
  // The line parser gives END and .END. the same bytes; here the permanent one gets its own third
  // byte, 2D.
  if (n == 3 && equals_nocase(b, e, ".END.")) out_bytes[2] = 0x2D;
  return n;
}
