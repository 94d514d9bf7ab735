/*
 * Reads HP-65 card texts in two independent passes over their lines. The listing parser turns the
 * PROG section into keycode indexes and stops at the section after it. The label reader looks for
 * the label line and hands everything behind it to libxml2. A refused listing leaves a count of 0,
 * though codes may be partly filled; a refused label leaves the caller's info untouched.
 */
#include "peripherals/cards/hp65_card.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <cstring>

#include "programs/hp65/hp65_program.h"
#include "core/state/state_xml.h"
#include "core/util/file_read.h"

static const char protect_line[] = "PROTECT\n";
static const char label_line[] = "CARD VL-LABEL";

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

static const char* skip_blanks(const char* p, const char* end) {
  while (p < end && is_blank(*p)) p++;
  return p;
}

// The first word is CARD, HELP or DATA, alone or followed by white space.
static bool opens_section(const char* p, const char* end) {
  static const char* const words[] = {"CARD", "HELP", "DATA"};
  if (end - p < 4) return false;
  for (const char* w : words)
    if (memcmp(p, w, 4) == 0 && (p + 4 == end || is_blank(p[4]))) return true;
  return false;
}

// A "PROG" header: the count in strict mode (-1 in lenient mode), -2 when the line is no header.
static int header_count(const char* p, const char* end, card_listing_mode_t mode) {
  if (end - p < 5 || memcmp(p, "PROG", 4) != 0 || !is_blank(p[4])) return -2;
  p = skip_blanks(p + 4, end);
  if (p == end || *p < '0' || *p > '9') return -2;
  int count = 0;
  for (; p < end && *p >= '0' && *p <= '9'; p++)
    if (mode == CARD_LISTING_STRICT && (count = count * 10 + (*p - '0')) > HP65_CARD_STEPS) return -2;
  if (skip_blanks(p, end) != end) return -2;
  return mode == CARD_LISTING_STRICT ? count : -1;
}

bool parse_card_listing(const char* text, uint8_t codes[HP65_CARD_STEPS], int* count, card_listing_mode_t mode) {
  *count = 0;
  if (!text) return false;
  // Looking one byte past the limit tells a text of exactly the maximum length from a longer one.
  size_t len = strnlen(text, HP65_CARD_TEXT_MAX + 1);
  if (len > HP65_CARD_TEXT_MAX) return false;
  bool header_expected = true;
  int declared = -1, steps = 0;
  const char* end_of_text = text + len;
  for (const char* line = text; line < end_of_text;) {
    const char* nl = (const char*)memchr(line, '\n', (size_t)(end_of_text - line));
    const char* end = nl ? nl : end_of_text;
    const char* next = nl ? nl + 1 : end_of_text;
    if (end - line > HP65_CARD_LINE_MAX) return false;
    const char* p = skip_blanks(line, end);
    const char* digits = p;
    while (p < end && *p >= '0' && *p <= '9') p++;
    // Digits are a line number only when a colon follows: "001: 23" leaves "23", while "23 01"
    // goes back to its first digit and stays whole.
    p = (p > digits && p < end && *p == ':') ? skip_blanks(p + 1, end) : digits;
    while (end > p && is_blank(end[-1])) end--;
    line = next;
    if (p == end) continue;
    if (header_expected) {
      // Only the first line with content can be the header. In lenient mode a line that is no
      // header falls through and is read as a step or a section.
      header_expected = false;
      int n = header_count(p, end, mode);
      if (n >= 0 || n == -1) {
        declared = n;
        continue;
      }
      if (mode == CARD_LISTING_STRICT) return false;
    }
    // In strict mode a section word ends the listing only after the declared number of steps;
    // before that it goes to the keycode lookup like any other line.
    bool all_read = mode == CARD_LISTING_LENIENT || steps == declared;
    if (all_read && opens_section(p, end)) break;
    // After "PROG 2" and two steps, a third line that opens no section fails here. The second test
    // keeps codes within its array in both modes.
    if ((mode == CARD_LISTING_STRICT && steps >= declared) || steps >= HP65_CARD_STEPS) return false;
    if (end - p > HP65_KEYCODE_TEXT_MAX) return false;
    char step[HP65_KEYCODE_TEXT_MAX + 1];
    memcpy(step, p, (size_t)(end - p));
    step[end - p] = 0;
    int code = hp65_keycode_index(step);
    if (code < 0) return false;
    codes[steps++] = (uint8_t)code;
  }
  // Catches a text with no content at all and one that ends before its declared steps.
  if (mode == CARD_LISTING_STRICT && (header_expected || steps != declared)) return false;
  *count = steps;
  return true;
}

bool hp65_card_text_valid(const char* text) {
  if (!text) return false;
  // The strict parser wants the PROG header first, so the PROTECT line has to be stepped over
  // before parsing.
  if (!strncmp(text, protect_line, sizeof protect_line - 1)) text += sizeof protect_line - 1;
  uint8_t codes[HP65_CARD_STEPS];
  int count = 0;
  return parse_card_listing(text, codes, &count, CARD_LISTING_STRICT);
}

// The label element after the label line: a card-slot element, no document type.
static bool label_element_read(const char* data, size_t len, card_info_t* info) {
  // The limit also keeps the cast of len to int below from losing anything.
  if (len >= HP65_CARD_LABEL_MAX) return false;
  xmlDoc* doc = xmlReadMemory(data, (int)len, "label.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  xmlNode* root = xmlDocGetRootElement(doc);
  card_info_t read;
  // Parsing goes into a local copy, so info changes only when the element is accepted as a whole.
  bool ok = !doc->intSubset && !doc->extSubset && is_element_named(root, "card-slot") && card_state_read_info(root, &read);
  xmlFreeDoc(doc);
  if (ok) *info = read;
  return ok;
}

bool hp65_card_read_label_memory(const char* data, size_t len, card_info_t* info) {
  if (!data || !info) return false;
  const size_t label = sizeof label_line - 1;
  for (size_t pos = 0; pos < len;) {
    const char* nl = (const char*)memchr(data + pos, '\n', len - pos);
    size_t line = nl ? (size_t)(nl - (data + pos)) + 1 : len - pos;
    const char* s = data + pos;
    // The line length includes its newline, so the label line may end in LF or CRLF but needs
    // exact text and a newline.
    bool is_label = (line == label + 1 || (line == label + 2 && s[label] == '\r')) && !memcmp(s, label_line, label) && nl;
    pos += line;
    if (is_label) return label_element_read(data + pos, len - pos, info);
    // The label line must begin within the listing's size limit; a longer text without one is
    // refused rather than searched on.
    if (pos > HP65_CARD_TEXT_MAX) return false;
  }
  return true;
}

bool hp65_card_read_label(const char* path, card_info_t* info) {
  char* data = nullptr;
  size_t size = 0;
  // The label line starts within the first 64 KiB and its element is shorter than 8 KiB.
  file_read_status_t st = file_read_all(path, HP65_CARD_TEXT_MAX + 256 + HP65_CARD_LABEL_MAX, &data, &size);
  if (st != FILE_READ_OK) return false;
  bool ok = hp65_card_read_label_memory(data, size, info);
  free(data);
  return ok;
}
