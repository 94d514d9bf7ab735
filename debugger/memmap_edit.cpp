// The memory map as text, and the edits of a register or a module row typed
// in the Nut RAM Editor.
#include <cstdio>
#include <cstring>

#include "core/sim/sim.h"
#include "debugger/memmap.h"
#include "debugger/register_edit.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/port_rules.h"
#include "peripherals/modules/rom_names.h"

namespace {

const char hex_only[] = "Use hexadecimal digits 0-9 and A-F only.";
const char row_words[] =
    "A row holds exactly 8 words of 3 hexadecimal digits each, such as 000 3FF 1A2 0C4 000 000 000 000.";

// Gives 0 to 15 for a digit in either case and -1 for other characters; both parsers reject -1
// before a digit is shifted into a value.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// The page of the module page list that holds the 8-word row at the address.
bool find_page(const debug_target_t* target, int page_index, int address, module_page_ref_t* page) {
  if (!debug_target_sim(target)) return false;
  module_page_ref_t pages[MODULE_PAGE_LIST_MAX];
  int count = module_page_list(target->sim, pages);
  if (page_index < 0 || page_index >= count) return false;
  // Page numbers count blocks of 4096 words: address 0x8010 on page 8 gives offset 0x10. The last
  // offset allowed is 4088, since a row of 8 words from there ends at 4095, the last word of the
  // page.
  int offset = address - 4096 * pages[page_index].page;
  if (offset < 0 || offset > 4088) return false;
  *page = pages[page_index];
  return true;
}

}  // namespace

// Writes the low 56 bits as 7 bytes, highest first: 0x0123456789ABCD becomes 01 23 45 67 89 AB CD,
// a form that memmap_parse_register reads back. Bits 56 to 63 are not shown.
std::string memmap_register_bytes(uint64_t value) {
  char text[24];
  int n = 0;
  for (int b = 6; b >= 0; b--)
    n += snprintf(text + n, sizeof text - (size_t)n, b ? "%02X " : "%02X", (unsigned)(value >> (8 * b)) & 0xFF);
  return text;
}

std::string memmap_row_words(const uint16_t words[8]) {
  // Eight words of 3 digits with 7 spaces take 31 characters; even 4-digit values would take 39,
  // so the terminator still fits.
  char text[40];
  int n = 0;
  for (int i = 0; i < 8; i++) n += snprintf(text + n, sizeof text - (size_t)n, i < 7 ? "%03X " : "%03X", words[i]);
  return text;
}

// Turns each row into one line of five tab-separated fields: level, kind, address, value and text.
// A row of a kind other than R or W gets a dash for address and value, so these fields are not
// left empty.
std::string memmap_rows_text(const debug_target_t* target, const std::vector<memmap_row_t>& rows) {
  int width = debug_target_sim(target) && target->sim->platform == PLATFORM_COCONUT ? 3 : 2;
  std::string text;
  for (const memmap_row_t& r : rows) {
    char address[24] = "-";
    std::string value = "-";
    if (r.kind == 'R') {
      snprintf(address, sizeof address, "%0*X", width, (unsigned)r.address);
      value = memmap_register_bytes(r.value);
    } else if (r.kind == 'W') {
      snprintf(address, sizeof address, "%d:%04X", r.page_index, (unsigned)r.address);
      value = memmap_row_words(r.words);
    }
    char head[48];
    snprintf(head, sizeof head, "%d\t%c\t%s\t", r.level, r.kind, address);
    text += head + value + "\t" + r.text + "\n";
  }
  return text;
}

std::string memmap_text(const debug_target_t* target) {
  std::vector<memmap_row_t> rows;
  if (!memmap_build(target, &rows)) return "";
  return memmap_rows_text(target, rows);
}

// Blanks may stand anywhere between the digits, and *value is written only when the text is valid.
// Null text counts as empty and so fails the digit count.
bool memmap_parse_register(const char* text, uint64_t* value, char* message, size_t capacity) {
  uint64_t v = 0;
  int digits = 0;
  for (const char* p = text ? text : ""; *p; p++) {
    if (blank(*p)) continue;
    int d = hex_value(*p);
    if (d < 0) return message_copy(message, capacity, hex_only);
    // Digits past the fourteenth are counted but not shifted in, so overlong input fails the count
    // below.
    if (++digits <= 14) v = v << 4 | (uint64_t)d;
  }
  if (digits != 14)
    return message_copy(message, capacity,
                        "A register holds exactly 14 hexadecimal digits (7 bytes), such as 01 23 45 67 89 AB CD.");
  *value = v;
  return true;
}

// Accepts either 24 digits without a blank, cut into groups of 3, or 8 groups parted by blanks.
// The first pass rejects foreign characters, so the later calls of hex_value cannot return -1.
bool memmap_parse_row(const char* text, uint16_t words[8], char* message, size_t capacity) {
  const char* p = text ? text : "";
  bool has_blanks = false;
  for (const char* q = p; *q; q++) {
    if (blank(*q))
      has_blanks = true;
    else if (hex_value(*q) < 0)
      return message_copy(message, capacity, hex_only);
  }
  int count = 0;
  unsigned values[8];
  if (!has_blanks) {
    size_t n = strlen(p);
    if (n != 24) return message_copy(message, capacity, row_words);
    for (int i = 0; i < 8; i++)
      values[i] = (unsigned)(hex_value(p[3 * i]) << 8 | hex_value(p[3 * i + 1]) << 4 | hex_value(p[3 * i + 2]));
    count = 8;
  } else {
    while (*p) {
      while (blank(*p)) p++;
      if (!*p) break;
      unsigned v = 0;
      int digits = 0;
      for (; *p && !blank(*p); p++, digits++) v = v << 4 | (unsigned)hex_value(*p);
      // The count is tested before the store, so a ninth group is refused instead of being written
      // past values[7].
      if (digits > 3 || count == 8) return message_copy(message, capacity, row_words);
      values[count++] = v;
    }
    if (count != 8) return message_copy(message, capacity, row_words);
  }
  for (int i = 0; i < 8; i++) {
    // Three digits can reach FFF but a word ends at 3FF, so 400 is refused here. By then words may
    // already hold earlier values of the row, so callers may use it only after true.
    if (values[i] > 0x3FF) return message_copy(message, capacity, "A word is 10 bits: 000 to 3FF.");
    words[i] = (uint16_t)values[i];
  }
  return true;
}

bool memmap_write_register(const debug_target_t* target, int reg, const char* text, char* message, size_t capacity) {
  if (!memedit_supported(target)) return message_copy(message, capacity, "This calculator has no Nut RAM.");
  uint64_t old = 0;
  if (reg < 0 || reg >= 1024 || !sim_read_ram(target->sim, reg, &old))
    return message_copy(message, capacity, "That register is not installed.");
  uint64_t value = 0;
  if (!memmap_parse_register(text, &value, message, capacity)) return false;
  if (!sim_write_ram_logged(target->sim, reg, &value))
    return message_copy(message, capacity, "The calculator's memory could not be written.");
  // A redraw needs one of these registers to have really changed on the Coconut platform, with bit
  // 3 of register 14 clear. Register 14 is read after the write, so an edit of register 14 itself
  // is judged by its new bits.
  bool shown = reg == 3 || (reg >= 5 && reg <= 8) || reg == 14;
  uint64_t flags = 0;
  if (target->sim->platform == PLATFORM_COCONUT && shown && value != old &&
      sim_read_ram(target->sim, 14, &flags) && !((flags >> 3) & 1))
    display_redraw(target);
  return true;
}

bool memmap_read_row(const debug_target_t* target, int page_index, int address, uint16_t out[8]) {
  module_page_ref_t page;
  if (!find_page(target, page_index, address, &page)) return false;
  return module_page_row(target->sim, &page, address - 4096 * page.page, out);
}

bool memmap_write_row(const debug_target_t* target, int page_index, int address, const char* text, char* message,
                      size_t capacity) {
  const char gone[] = "That module RAM is no longer plugged in.";
  module_page_ref_t page;
  if (!find_page(target, page_index, address, &page)) return message_copy(message, capacity, gone);
  uint16_t words[8], old[8];
  if (!memmap_parse_row(text, words, message, capacity)) return false;
  int first = address - 4096 * page.page;
  // The old words are read before the first write, because undoing a failed write needs them.
  if (!module_page_row(target->sim, &page, first, old)) return message_copy(message, capacity, gone);
  for (int i = 0; i < 8; i++) {
    if (module_page_write(target->sim, page.module, page.index, first + i, words[i])) continue;
    // Words already written are put back in reverse order: a failure at word 5 rewrites words 4
    // down to 0 from old.
    for (int j = i - 1; j >= 0; j--) module_page_write(target->sim, page.module, page.index, first + j, old[j]);
    return message_copy(message, capacity, "The module's memory could not be written.");
  }
  return true;
}
