/*
 * Turns configuration text into checked lines in one pass: each line loses its ";" comment, is
 * split at blanks, and has its key looked up in two tables that fix the token counts and value
 * limits. The first error stops the pass and leaves its sentence in the caller's buffer. Tokens
 * are views into the text held by the configuration, so that text must stay unchanged for as long
 * as the lines are used.
 */
#include "peripherals/modules/v41_config.h"

#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"

namespace {

// 56 bits are 14 hexadecimal digits and 48 bits are 12, which matches the digits column of the
// rows that use these limits.
constexpr uint64_t BITS56 = (1ull << 56) - 1;
constexpr uint64_t BITS48 = (1ull << 48) - 1;
constexpr const char* HEPAX_COMMENT = "Vantrel HEPAX ROM page";

}  // namespace

// A parsed line keeps its index into this table as its row, and the import takes the chip kind,
// register name and element from there. The element picks one entry of an array register, so the
// four :RET_STK keys share "stack" with elements 0 to 3.
const v41_register_row_t v41_register_rows[V41_REGISTER_ROWS] = {
    {":A_REG", CHIP_KIND_NUT, "a", 0, BITS56, 14},
    {":B_REG", CHIP_KIND_NUT, "b", 0, BITS56, 14},
    {":C_REG", CHIP_KIND_NUT, "c", 0, BITS56, 14},
    {":M_REG", CHIP_KIND_NUT, "m", 0, BITS56, 14},
    {":N_REG", CHIP_KIND_NUT, "n", 0, BITS56, 14},
    {":G_REG", CHIP_KIND_NUT, "g", 0, 0xFF, 1},
    {":F_REG", CHIP_KIND_NUT, "fo", 0, 0xFF, 1},
    {":P_REG", CHIP_KIND_NUT, "p", 0, 0xD, 1},
    {":Q_REG", CHIP_KIND_NUT, "q", 0, 0xD, 1},
    {":PT_REG", CHIP_KIND_NUT, "q_sel", 0, 1, 1},
    {":KEY_REG", CHIP_KIND_NUT, "key_buf", 0, 0xFF, 1},
    {":CARRY", CHIP_KIND_NUT, "carry", 0, 1, 1},
    {":KEYDOWN", CHIP_KIND_NUT, "key_down", 0, 1, 1},
    {":PC_REG", CHIP_KIND_NUT, "pc", 0, 0xFFFF, 1},
    {":perph_selected", CHIP_KIND_NUT, "pf_addr", 0, 0xFF, 1},
    {":ram_selected", CHIP_KIND_NUT, "ram_addr", 0, 0x3FF, 1},
    {":RET_STK0", CHIP_KIND_NUT, "stack", 0, 0xFFFF, 1},
    {":RET_STK1", CHIP_KIND_NUT, "stack", 1, 0xFFFF, 1},
    {":RET_STK2", CHIP_KIND_NUT, "stack", 2, 0xFFFF, 1},
    {":RET_STK3", CHIP_KIND_NUT, "stack", 3, 0xFFFF, 1},
    {":DIS_A_REG", CHIP_KIND_COCONUT_LCD, "a", 0, BITS48, 12},
    {":DIS_B_REG", CHIP_KIND_COCONUT_LCD, "b", 0, BITS48, 12},
    {":DIS_C_REG", CHIP_KIND_COCONUT_LCD, "c", 0, BITS48, 12},
    {":DIS_ANNUN_REG", CHIP_KIND_COCONUT_LCD, "ann", 0, 0xFFF, 1},
    {":dis_mode", CHIP_KIND_COCONUT_LCD, "enable", 0, 1, 1},
    {":CLOCK_A", CHIP_KIND_PHINEAS, "clock", 0, BITS56, 14},
    {":CLOCK_B", CHIP_KIND_PHINEAS, "clock", 1, BITS56, 14},
    {":ALARM_A", CHIP_KIND_PHINEAS, "alarm", 0, BITS56, 14},
    {":ALARM_B", CHIP_KIND_PHINEAS, "alarm", 1, BITS56, 14},
    {":TIMER_SCR_A", CHIP_KIND_PHINEAS, "scratch", 0, BITS56, 14},
    {":TIMER_SCR_B", CHIP_KIND_PHINEAS, "scratch", 1, BITS56, 14},
    {":INT_TIMER_A", CHIP_KIND_PHINEAS, "it_terminal_count", 0, 0xFFFFF, 14},
    {":INT_TIMER_B", CHIP_KIND_PHINEAS, "interval_timer", 0, 0xFFFFF, 14},
    {":ACC_FACTOR", CHIP_KIND_PHINEAS, "accuracy_factor", 0, 0x1FFF, 14},
    {":TIMER_STATUS", CHIP_KIND_PHINEAS, "status", 0, 0x1FFF, 14},
    {":TIMER_SEL", CHIP_KIND_PHINEAS, "timer_sel", 0, 1, 1},
};

namespace {

// "\n" is absent because the text is already split at it; "\r" is included so that lines ending in
// CR LF leave no stray character in the last token.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Folds only A to Z, so the comparison does not depend on the locale. Sizes must agree first,
// which means a prefix of a key does not match.
bool same_nocase(std::string_view a, const char* b) {
  const size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
    if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
    if (x != y) return false;
  }
  return true;
}

struct key_rule_t {
  const char* key;
  v41_key_t kind;
  int least, most;         // token counts, the key included; most 0 for any
  // With 0 the tokens stay text and their values stay zero. Otherwise token t is stored in
  // values[t], so values[0], the key's own place, is not used.
  int hex_from;            // first token read as a hexadecimal value, 0 for none
  uint64_t limits[3];      // limits of the values from hex_from on (the last repeats)
};

// Keys with their own token counts or limits; plain chip registers are in the other table. A most
// of 0 lifts only this rule's upper bound, as V41_TOKENS_MAX still applies to the line.
const key_rule_t key_rules[] = {
    {"$MODULE", V41_MODULE, 2, 2, 0, {}},
    {"$GET", V41_GET, 2, 2, 0, {}},
    {"$TCPIP", V41_IGNORED, 3, 4, 0, {}},
    {"$UDP", V41_IGNORED, 3, 4, 0, {}},
    {"$EDITOR", V41_IGNORED, 1, 0, 0, {}},
    {"$LABELS", V41_IGNORED, 1, 0, 0, {}},
    {"$RUN", V41_IGNORED, 1, 0, 0, {}},
    {"$GENLABELS", V41_IGNORED, 1, 0, 0, {}},
    {"$TYPEMATIC", V41_IGNORED, 1, 0, 0, {}},
    {"$HOLDTIME", V41_IGNORED, 1, 0, 0, {}},
    {":RAM", V41_RAM, 9, 9, 1, {0x3FF, 0xFF, 0xFF}},
    {":HPIL_REG", V41_HPIL_REG, 10, 10, 1, {0xFF, 0xFF, 0xFF}},
    {":FI_REG", V41_FI_REG, 2, 4, 1, {0x3FFF, ~0ull, ~0ull}},
    {":ST_REG", V41_ST_REG, 2, 2, 1, {0xFF}},
    {":XST_REG", V41_XST_REG, 2, 2, 1, {0x3F}},
    {":active_bank", V41_ACTIVE_BANK, 2, 2, 0, {}},
    {":sleep_mode", V41_SLEEP_MODE, 2, 2, 1, {2}},
    {":hex_mode", V41_HEX_MODE, 2, 2, 1, {1}},
    {":perph_in_control", V41_PERPH_IN_CONTROL, 2, 2, 1, {0}},
    {":BATTERY", V41_BATTERY, 2, 2, 1, {1}},
    {":BREAKPT", V41_BREAKPT, 3, 3, 1, {1, 0x3FFFF, 0x3FFFF}},
};

// Returns false so that a caller can report and leave in one statement. The token is a view
// without a closing NUL, so its length is passed to the format, at most 64 bytes of it.
bool fail(char* error, size_t cap, int line, const char* what, std::string_view token) {
  if (error && cap) snprintf(error, cap, "Line %d: %s %.*s.", line, what, (int)(token.size() > 64 ? 64 : token.size()),
                             token.data());
  return false;
}

// The HEPAX comment after a line's first ";": -1 when the comment is
// another one, -2 when it is the HEPAX comment with a bad page, else the page.
int hepax_comment_page(std::string_view comment) {
  // The page must be one hexadecimal value from 0 to F, set off by a blank and followed by nothing
  // but blanks: "Vantrel HEPAX ROM page A" gives 10, while a page of "1F" gives -2. The name
  // itself is matched with its exact case.
  size_t i = 0;
  while (i < comment.size() && is_blank(comment[i])) i++;
  const size_t n = strlen(HEPAX_COMMENT);
  if (comment.substr(i, n) != HEPAX_COMMENT) return -1;
  i += n;
  if (i >= comment.size() || !is_blank(comment[i])) return -2;
  while (i < comment.size() && is_blank(comment[i])) i++;
  size_t end = i;
  while (end < comment.size() && !is_blank(comment[end])) end++;
  uint64_t page = 0;
  if (!parse_hex_limit(comment.substr(i, end - i), 0xF, &page)) return -2;
  while (end < comment.size() && is_blank(comment[end])) end++;
  return end == comment.size() ? (int)page : -2;
}

// Fills in the key, the row and the values of a line whose tokens are already split; the caller
// guarantees at least one token. Register rows are searched before the general rules, and the
// first match decides the outcome.
bool check_line(v41_line_t* line, char* error, size_t cap) {
  const std::string_view key = line->tokens[0];
  for (int r = 0; r < V41_REGISTER_ROWS; r++) {
    if (!same_nocase(key, v41_register_rows[r].key)) continue;
    line->key = V41_REGISTER;
    line->row = r;
    if (line->count != 2) return fail(error, cap, line->number, "wrong number of values for", key);
    if (!parse_hex_limit(line->tokens[1], v41_register_rows[r].largest, &line->values[1]))
      return fail(error, cap, line->number, "value out of range for", key);
    return true;
  }
  for (const key_rule_t& rule : key_rules) {
    if (!same_nocase(key, rule.key)) continue;
    line->key = rule.kind;
    if (line->count < rule.least || (rule.most && line->count > rule.most))
      return fail(error, cap, line->number, "wrong number of values for", key);
    if (rule.hex_from)
      for (int t = rule.hex_from; t < line->count; t++) {
        const int k = t - rule.hex_from;
        // For :RAM, token 1 has k = 0 and the limit 0x3FF, token 2 has k = 1 and 0xFF, and tokens
        // 3 to 8 all use the last limit, 0xFF.
        const uint64_t limit = rule.limits[k < 3 ? k : 2];
        if (!parse_hex_limit(line->tokens[t], limit, &line->values[t]))
          return fail(error, cap, line->number, "value out of range for", key);
      }
    if (rule.kind == V41_ACTIVE_BANK) {
      const std::string_view banks = line->tokens[1];
      // Checked as text because the 16 digits are one bank choice per page rather than a number.
      // The import indexes all 16 without a check of its own.
      if (banks.size() != 16 || banks.find_first_not_of("1234") != std::string_view::npos)
        return fail(error, cap, line->number, "16 banks 1 to 4 needed for", key);
    }
    return true;
  }
  return fail(error, cap, line->number, "unknown key", key);
}

}  // namespace

bool parse_hex_limit(std::string_view text, uint64_t limit, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    // Compared before the shift so that v cannot overflow, even with a limit of all 64 bits. With
    // limit 0x3FF, a v of 0x40 exceeds 0x3F and no further digit can fit. Leading zeros do no
    // harm, and *value is written only on success.
    if (d < 0 || v > (limit >> 4)) return false;
    v = (v << 4) | (uint64_t)d;
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

// Resets the configuration before it checks the text, so one object can be parsed into repeatedly.
// After a failure it may still hold the lines read before the bad one, and only a true result
// makes it usable.
bool v41_parse(const char* text, size_t length, v41_config_t* config, char* error, size_t cap) {
  if (error && cap) error[0] = '\0';
  config->lines.clear();
  config->hepax_page = -1;
  config->has_ram = false;
  if (!text || length == 0 || length > V41_FILE_MAX || memchr(text, 0, length)) {
    if (error && cap) snprintf(error, cap, "The configuration is empty, larger than 1 MiB or not text.");
    return false;
  }
  // Must come before the loop: the tokens are cut from this copy, so they do not depend on the
  // caller's buffer.
  config->text.assign(text, length);
  const std::string_view all(config->text);
  int number = 0;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    // At the last line without a newline, end is all.size() and start passes it, which ends the
    // loop.
    start = end + 1;
    number++;
    int hepax = -1;
    const size_t semicolon = line.find(';');
    if (semicolon != std::string_view::npos) {
      // The comment is examined before it is cut off, because a HEPAX page is carried there and
      // not in a token.
      hepax = hepax_comment_page(line.substr(semicolon + 1));
      line = line.substr(0, semicolon);
    }
    size_t i = 0;
    while (i < line.size() && is_blank(line[i])) i++;
    if (i == line.size() || line[i] == '*') {
      if (hepax != -1) return fail(error, cap, number, "HEPAX page without", ":PC_REG");
      continue;
    }
    // Reached only by lines with tokens, so blank and "*" lines do not count towards the limit.
    if ((int)config->lines.size() >= V41_LINES_MAX) return fail(error, cap, number, "more lines than", "8192");
    v41_line_t out{};
    out.number = number;
    while (i < line.size()) {
      size_t j = i;
      while (j < line.size() && !is_blank(line[j])) j++;
      if (out.count == V41_TOKENS_MAX) return fail(error, cap, number, "more tokens than", "20");
      out.tokens[out.count++] = line.substr(i, j - i);
      while (j < line.size() && is_blank(line[j])) j++;
      i = j;
    }
    const std::string_view key = out.tokens[0];
    if (key[0] != '$' && key[0] != ':') return fail(error, cap, number, "unknown key", key);
    if (!check_line(&out, error, cap)) return false;
    // A HEPAX page is accepted once, and only on the :PC_REG line. This test follows check_line
    // because it needs the key and row found there.
    if (hepax != -1) {
      if (hepax < 0 || config->hepax_page >= 0 || out.key != V41_REGISTER ||
          strcmp(v41_register_rows[out.row].key, ":PC_REG") != 0)
        return fail(error, cap, number, "misplaced or bad HEPAX page on", key);
      config->hepax_page = hepax;
    }
    if (out.key == V41_RAM) config->has_ram = true;
    config->lines.push_back(out);
  }
  return true;
}
