// The comparison form of an instruction's words: the calculators' symbols
// spelled out, blanks dropped, upper case, and one spelling for synonyms.
#include <cstring>

#include "programs/keycode/listing_models.h"

namespace {

// Serves both tables below, which match differently: a symbol's from is compared with the bytes at
// the current position, an alias's from with the whole finished word.
struct spelling_t {
  const char* from;
  const char* to;
};

// Tried in this order at every position of the text.
const spelling_t symbols[] = {
    {"÷", "/"},       {"×", "*"},      {"−", "-"},     {"√", "SQRT"},  {"⇄", "<>"},     {"↔", "<>"},
    {"≷", "<>"},      {"→", "->"},     {"←", "<-"},    {"↑", "UP"},    {"↓", "DOWN"},   {"≠", "!="},
    {"≤", "<="},      {"≥", ">="},     {"Σ", "SIGMA"}, {"π", "PI"},    {"∆", "DELTA"},  {"Δ", "DELTA"},
    {"²", "^2"},      {"ˣ", "^X"},     {"⁻¹", "^-1"},  {"¹", "1"},     {"•", "."},      {"\u2009", ""},
    {"°", ""},        {"x\u0304", "MEAN"}, {"x\u0302", "XHAT"}, {"\u0177", "YHAT"}, {"y\u0302", "YHAT"},
    {"₀", "0"},       {"ⱼ", "J"},
};

// Compared after symbols and case are folded, so "x≠0" arrives here as "X!=0" and becomes "X!=0?",
// the same form as a text written with the mark.
const char* const tests_without_mark[] = {"X=0", "X!=0", "X<0", "X>0", "X<=0", "X>=0",
                                          "X=Y", "X!=Y", "X<Y", "X>Y", "X<=Y", "X>=Y"};

// One replacement is made and the result is not looked up again, so to must already be the final
// spelling. It is copied without a length test and must fit MNEMONIC_WORD_MAX.
const spelling_t aliases[] = {
    {"ENTERUP", "ENTER"},      {"ENTUP", "ENTER"},     {"ENT", "ENTER"},         {"SQRTX", "SQRT"},
    {"N!", "FACT"},            {"X!", "FACT"},         {"1/X", "INV"},           {"DSE", "DSEI"},
    {"ISG", "ISGI"},           {"SIN-1", "SIN^-1"},    {"COS-1", "COS^-1"},      {"TAN-1", "TAN^-1"},
    {"INTG", "INT"},           {"INTGR", "INT"},       {"DELTADYS", "DELTADAYS"}, {"RD", "RDOWN"},
    {"RDN", "RDOWN"},          {"R^", "RUP"},          {"LSTX", "LASTX"},        {"->RAD", "D->R"},
    {"->DEG", "D<-R"},         {"R->D", "D<-R"},       {"->H.MS", "H->H.MS"},    {"->HMS", "H->H.MS"},
    {"->H", "H<-H.MS"},        {"H.MS->H", "H<-H.MS"}, {"HMS->", "H<-H.MS"},     {"->P", "R->P"},
    {"->R", "R<-P"},           {"SDEV", "STDDEV"},     {"S", "STDDEV"},          {"PAUSE", "PSE"},
    {"PRINTX", "PRTX"},        {"PRINTREG", "PRTREG"}, {"PRINTSTACK", "PRTSTK"}, {"PRINTSIGMA", "PRTSIGMA"},
    {"CLEARREG", "CLREG"},     {"CLRG", "CLREG"},      {"CLRREG", "CLREG"},      {"CLEARSIGMA", "CLSIGMA"},
    {"HMS+", "H.MS+"},         {"HMS-", "H.MS-"},      {"FRC", "FRAC"},          {"GRAD", "GRD"},
    {"%CH", "DELTA%"},         {"CLEARSTACK", "CLSTK"},
};

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Use out only after true: the terminator is written after the scan, so a false result can leave
// an unfinished word. For example "g x≤y" loses its prefix, becomes "X<=Y" and ends as "X<=Y?".
bool mnemonic_normalise(const char* text, char out[MNEMONIC_WORD_MAX]) {
  if (!out) return false;
  out[0] = 0;
  if (!text) return false;
  const char* p = text;
  if ((p[0] == 'f' || p[0] == 'g' || p[0] == 'h') && p[1] == ' ') p += 2;
  const char* end = p + strlen(p);
  // Tested after the prefix is gone, so "g TEST 0 (x≠0?)" qualifies. The text inside the
  // parentheses is the word, and anything after the closing one fails.
  bool test_form = strncmp(p, "TEST ", 5) == 0 && strchr(p, '(');
  if (test_form) {
    p = strchr(p, '(') + 1;
    const char* close = strchr(p, ')');
    if (!close || close[1]) return false;
    end = close;
  }
  size_t n = 0;
  auto append = [&](const char* s, size_t len) {
    if (n + len > MNEMONIC_WORD_MAX - 1) return false;
    memcpy(out + n, s, len);
    n += len;
    return true;
  };
  while (p < end) {
    const spelling_t* match = nullptr;
    // Symbols go before single bytes because some begin with a plain letter: taking the x of x̄
    // first would leave its combining mark, which is rejected below.
    for (const spelling_t& s : symbols) {
      size_t len = strlen(s.from);
      if ((size_t)(end - p) >= len && memcmp(p, s.from, len) == 0) {
        match = &s;
        break;
      }
    }
    if (match) {
      if (!append(match->to, strlen(match->to))) return false;
      p += strlen(match->from);
      continue;
    }
    unsigned char c = (unsigned char)*p++;
    // A byte outside ASCII that starts no listed symbol fails the whole text, so an unknown sign
    // is not silently dropped.
    if (c >= 128) return false;
    if (is_white((char)c)) continue;
    char up = (char)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (!append(&up, 1)) return false;
  }
  out[n] = 0;
  for (const char* t : tests_without_mark)
    if (strcmp(out, t) == 0) {
      // The append overwrites the terminator, hence the second one.
      if (!append("?", 1)) return false;
      out[n] = 0;
      break;
    }
  for (const spelling_t& a : aliases)
    if (strcmp(out, a.from) == 0) {
      strcpy(out, a.to);
      break;
    }
  // A text of blanks or dropped symbols alone counts as no word.
  return out[0] != 0;
}
