// Building the memory map: sections by the calculator's own layout, notes
// from the register report, then the rows of the tree.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "debugger/mem41_memory.h"
#include "debugger/memmap.h"
#include "debugger/memmap_notes.h"
#include "debugger/register_report.h"
#include "debugger/report_lines.h"
#include "debugger/text_helpers.h"
#include "peripherals/modules/rom_names.h"

namespace {

// These are UTF-8 byte sequences. Each stays a separate literal so that a following letter is not
// read as part of the last hex escape.
#define EN_DASH "\xE2\x80\x93"
#define SIGMA "\xCE\xA3"
#define SQUARED "\xC2\xB2"
#define INTEGRAL "\xE2\x88\xAB"

// A module page is 512 rows of 8 words, 4096 words in all.
enum { PAGE_ROWS = 512 };

unsigned byte_of(uint64_t v, int i) { return (unsigned)(v >> (8 * i)) & 0xFF; }
unsigned bits_of(uint64_t v, int first, int count) { return (unsigned)((v >> first) & ((1ull << count) - 1)); }

// The attribute lets the compiler check arguments against the format, which is parameter 3. A note
// longer than MEMMAP_NOTE_MAX is cut.
void note(memmap_store_t* map, int n, const char* format, ...) __attribute__((format(printf, 3, 4)));
void note(memmap_store_t* map, int n, const char* format, ...) {
  char text[MEMMAP_NOTE_MAX + 1];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  memmap_add_note(map, n, text);
}

// Turns the kinds in the RAM map into sections, then adds notes for the stack, data, buffer,
// statistics and file registers. Trouble with the X-Memory listing merely leaves out the file
// notes and does not fail the map.
void hp41_sections(const debug_target_t* target, memmap_store_t* map, const mem41_ram_map_t& ram) {
  // Indexed by register kind, so the order must match the MEM41_KIND values.
  static const char* const titles[] = {"Unknown", "Status (first page)", "IR-Memory", "X-Functions",
                                       "Buffers", "Free registers",      "PRGM",      "Data",
                                       "X-Memory 1", "X-Memory 2"};
  for (int top = MEMMAP_REGISTERS - 1; top >= 0;) {
    if (!map->present[top]) {
      top--;
      continue;
    }
    int low = top;
    while (low > 0 && map->present[low - 1] && ram.kind[low - 1] == ram.kind[top]) low--;
    int kind = ram.kind[top];
    // The last argument marks a section that never folds its empty registers; here that is the
    // status section.
    memmap_set_region(map, low, top, titles[kind], kind == MEM41_KIND_STATUS);
    top = low - 1;
  }
  static const char* const letters[16] = {"T", "Z", "Y", "X", "L", "M", "N", "O",
                                          "P", "Q", "R", "a", "b", "c", "d", "e"};
  for (int n = 0; n < 16; n++) memmap_add_note(map, n, letters[n]);
  for (int n = 0; n < MEMMAP_REGISTERS; n++) {
    if (ram.kind[n] == MEM41_KIND_DATA) note(map, n, "R%02u", (unsigned)(n - (int)ram.curtain));
    // The bound comes first so that block_length is not read for registers at or past
    // MEM41_MAIN_END.
    if (n < MEM41_MAIN_END && ram.kind[n] == MEM41_KIND_BUFFER && ram.block_length[n]) {
      unsigned id = byte_of(ram.value[n], 6);
      if (id == 0xF0)
        memmap_add_note(map, n, "Key assignment");
      else
        note(map, n, "Buffer %02X (%s), %u registers", id, mem41_buffer_owner((int)id), ram.block_length[n]);
    }
  }
  if (ram.pointers_sane) {
    static const char* const stats[6] = {SIGMA "x", SIGMA "x" SQUARED, SIGMA "y", SIGMA "y" SQUARED, SIGMA "xy",
                                         "n (" SIGMA ")"};
    // The leftmost three hexadecimal digits of register 13 give the first statistics register.
    // Twelve bits reach 4095, so the loop below checks the bound and the kind before labelling.
    int sigma = (int)bits_of(ram.value[13], 44, 12);
    for (int i = 0; i < 6; i++)
      if (sigma + i < MEMMAP_REGISTERS && ram.kind[sigma + i] == MEM41_KIND_DATA)
        memmap_add_note(map, sigma + i, stats[i]);
  }
  int count = 0;
  // The first call counts, the second fills; an empty or unavailable directory ends here with the
  // other notes in place.
  if (mem41_list_xmem(target, nullptr, 0, &count) != MEM41_OK || count == 0) return;
  std::unique_ptr<mem41_xmem_file_t[]> files(new (std::nothrow) mem41_xmem_file_t[count]);
  if (!files || mem41_list_xmem(target, files.get(), count, &count) != MEM41_OK) return;
  static const char* const types[4] = {"other", "program", "data", "ASCII"};
  for (int i = 0; i < count; i++)
    note(map, (int)files[i].header, "File %s (%s, %u registers)", files[i].name, types[files[i].type & 3],
         files[i].size);
}

// Rebuilds the 15C layout from the pointers in registers 21 and 22. Data, matrices, free space and
// program go upwards from data_start; the optional complex stack, SOLVE and integration registers
// lie between e and data_start.
void hp15c_sections(sim_t* sim, memmap_store_t* map) {
  uint64_t r21 = map->value[21], r22 = map->value[22], r25 = map->value[25], r26 = map->value[26];
  int data_start = (int)byte_of(r21, 6);
  int pointers[6];
  for (int i = 0; i < 6; i++) {
    pointers[i] = (int)byte_of(r21, 5 - i);
    // One byte cannot hold 256, the position just past the last register, so it is stored as 0.
    if (pointers[i] == 0) pointers[i] = 256;
  }
  int program = (int)byte_of(r22, 0);
  // e becomes the first installed register from 32 up, the floor for the movable sections.
  int e = 32;
  while (e < MEMMAP_REGISTERS && !map->present[e]) e++;
  bool rising = true;
  for (int i = 1; i < 6; i++) rising = rising && pointers[i] >= pointers[i - 1];
  // Pointers that fall, or a program start below the last matrix end, would give reversed ranges,
  // so such a layout gets none of these sections.
  if (data_start >= e && rising && !(program != 0 && program < pointers[5])) {
    if (program != 0) memmap_set_region(map, program, 255, "PRGM", 0);
    // A program pointer of 0 means no program, and the free range then runs to 255. With
    // pointers[5] = 240 and program = 248, registers 240 to 247 are free.
    memmap_set_region(map, pointers[5], (program ? program : 256) - 1, "Free (uncommitted)", 0);
    // Matrix k fills pointers[k] up to pointers[k + 1] - 1, with k = 0 for A and 4 for E.
    for (int k = 4; k >= 0; k--) {
      uint64_t dims = k < 3 ? r25 : r26;
      // Each matrix has 16 bits of dimensions, rows above columns. The shift is 40, 24 and 8 for
      // A, B and C, then 40 and 24 again for D and E in register 26.
      int shift = 40 - 16 * (k % 3);
      unsigned rows = bits_of(dims, shift + 8, 8), cols = bits_of(dims, shift, 8);
      char title[64];
      snprintf(title, sizeof title, "Matrix %c (%u\xC3\x97%u)", 'A' + k, rows, cols);
      int first = pointers[k], last = pointers[k + 1] - 1;
      memmap_set_region(map, first, last, title, 0);
      // Testing cols avoids a division by zero for an undimensioned matrix.
      for (int n = first; cols && n <= last; n++) {
        unsigned i = (unsigned)(n - first);
        // Elements are stored by rows: with 3 columns, i = 4 is row 4 / 3 + 1 = 2, column 4 % 3 +
        // 1 = 2, noted as "a2,2" for matrix A. Registers beyond rows times cols get no element
        // note.
        if (i < rows * cols) note(map, n, "%c%u,%u", 'a' + k, i / cols + 1, i % cols + 1);
      }
    }
    memmap_set_region(map, data_start, pointers[0] - 1, "Data", 0);
  }
  int u = data_start;
  bool special = true;
  uint64_t s = 0;
  named_register_value(sim, sim->first_chip, "s", &s);
  // Bit 3 of s selects the complex stack, the five registers just below data_start. If they do not
  // fit above e, the SOLVE and integration sections are dropped as well.
  if ((s >> 3) & 1) {
    if (data_start < e + 5) {
      special = false;
    } else {
      u = data_start - 5;
      memmap_set_region(map, u, u + 4, "Imaginary stack (Complex mode)", 1);
      static const char* const im[5] = {"Im Last X", "Im T", "Im Z", "Im Y", "Im X"};
      for (int i = 0; i < 5; i++) memmap_add_note(map, u + i, im[i]);
    }
  }
  // u is the lowest register taken from above, so the five SOLVE registers must end below it.
  if (special && u >= e + 5) {
    memmap_set_region(map, e, e + 4, "SOLVE", 1);
    static const char* const solve[5] = {"SOLVE: previous estimate", "SOLVE: latest estimate",
                                         "SOLVE: f(previous estimate)", "SOLVE: f(latest estimate)",
                                         "SOLVE: next estimate (the root when done)"};
    for (int i = 0; i < 5; i++) memmap_add_note(map, e + i, solve[i]);
    // Integration needs SOLVE's 5 registers and 18 more. With e = 32, SOLVE has 32 to 36,
    // integration has 37 to 54, and u must be at least 55.
    if (u >= e + 23) {
      memmap_set_region(map, e + 5, e + 22, INTEGRAL " (with SOLVE's five: 23 registers)", 1);
      memmap_add_note(map, e + 6, INTEGRAL ": uncertainty (left in Y)");
      memmap_add_note(map, e + 8, INTEGRAL ": lower limit");
      memmap_add_note(map, e + 9, INTEGRAL ": upper limit");
      memmap_add_note(map, e + 11, INTEGRAL ": sample points");
    }
    // This range spans the whole gap below data_start, including the sections set just above.
    memmap_set_region(map, e, data_start - 1, "Special (SOLVE, " INTEGRAL ", complex)", 0);
  }
  memmap_add_note(map, 20, "Program line count (BCD, low digits)");
  memmap_add_note(map, 21, "Pointers: data start; ends of data and matrices A" EN_DASH "E");
  memmap_add_note(map, 22, "Program end: lowest program register, lines in it");
  memmap_add_note(map, 23, "Current program line: register, byte");
  memmap_add_note(map, 25, "Matrix A, B, C dimensions");
  memmap_add_note(map, 26, "Matrix D, E dimensions");
  memmap_set_region(map, 19, 31, "Scratch", 0);
  memmap_set_region(map, 16, 18, "Data/Index", 1);
}

// Chooses the layout by the first three letters of the model name in lower case. An unknown model
// still gets the stack and display sections at the end.
void voyager_sections(const debug_target_t* target, memmap_store_t* map) {
  sim_t* sim = target->sim;
  const char* model = sim->calcdef ? calcdef_get_model(sim->calcdef) : "";
  char head[4] = {0};
  for (int i = 0; i < 3 && model && model[i]; i++) head[i] = (char)tolower((unsigned char)model[i]);
  if (strcmp(head, "15c") == 0) {
    hp15c_sections(sim, map);
  } else if (strcmp(head, "12c") == 0) {
    // p is 0 to 31, so 0xE0 | p equals 224 + p. With p = 24 the data registers are 224 to 247 and
    // the program has 248 to 254.
    int p = (int)bits_of(map->value[254], 8, 5);
    memmap_set_region(map, 255, 255, "Scratch", 0);
    memmap_set_region(map, 0xE0 | p, 254, "PRGM", 0);
    memmap_set_region(map, 224, 223 + p, "Data", 0);
    memmap_add_note(map, 231, "Nj");
  } else if (strcmp(head, "10c") == 0) {
    int p = (int)bits_of(map->value[251], 8, 5);
    // Outside 16 to 28 the pointer is taken as no program, and 252 makes the PRGM range empty.
    // With p = 20 the program has 244 to 251 and data 240 to 243.
    int program = p >= 16 && p <= 28 ? 224 + p : 252;
    memmap_set_region(map, 252, 255, "Stack", 1);
    memmap_set_region(map, program, 251, "PRGM", 0);
    memmap_set_region(map, 240, program >= 251 ? 249 : program - 1, "Data", 0);
  } else if (strcmp(head, "11c") == 0 || strcmp(head, "16c") == 0) {
    bool hp16c = head[1] == '6';
    int base = hp16c && strstr(model, "extended") ? 77 : 224;
    int program = (int)byte_of(map->value[254], 0);
    // An out-of-range pointer falls back to 253, which leaves the program range 253 to 252 empty.
    if (program < base || program > 253) program = 253;
    memmap_add_note(map, 254, "Program end: lowest program register, lines in it");
    memmap_add_note(map, 255, "Current program line: register, byte");
    memmap_set_region(map, 254, 255, "Scratch", 0);
    memmap_set_region(map, 253, 253, "Index", 1);
    memmap_set_region(map, program, 252, "PRGM", 0);
    // The 16C gets no free section. On the 11C data takes at most 20 registers: with program =
    // 250, data is 224 to 243 and 244 to 249 are free.
    int free_begin = hp16c || program - base < 21 ? program : base + 20;
    memmap_set_region(map, free_begin, program - 1, "Free", 0);
    memmap_set_region(map, base, free_begin - 1, "Data", 0);
  }
  memmap_set_region(map, 3, 15, "Display/Scratch", 0);
  memmap_set_region(map, 0, 2, "Stack", 1);
}

// "nibble %u" or "nibbles %u–%u", highest first.
void nibble_text(int register_bit, int width, char* text, size_t size) {
  // Nibble 0 is the rightmost digit: bit 8 with width 12 gives low = 2 and high = 19 / 4 = 4, so
  // "nibbles 4–2".
  int low = register_bit / 4, high = (register_bit + width - 1) / 4;
  if (low == high)
    snprintf(text, size, "nibble %u", (unsigned)low);
  else
    snprintf(text, size, "nibbles %u" EN_DASH "%u", (unsigned)high, (unsigned)low);
}

// Goes through the register report in reverse, from displayed fields to the RAM bits that supply
// them, and notes the field on each RAM register. Sources outside RAM are skipped.
void report_field_notes(const debug_target_t* target, memmap_store_t* map) {
  register_report_t report = register_stack_report(target, true);
  for (const register_row_t& row : report.rows) {
    for (int i = 0; i < row.source_count; i++) {
      const register_source_t& s = row.sources[i];
      if (s.kind != SOURCE_RAM) continue;
      if (row.flag_row) {
        memmap_add_note(map, s.ram_register, "Flags");
        continue;
      }
      // A field that fills the whole 56-bit register needs no position, just its label.
      if (s.register_bit == 0 && s.width >= 56 && s.value_bit == 0) {
        memmap_add_note(map, s.ram_register, row.label);
        continue;
      }
      bool nibbles = s.register_bit % 4 == 0 && s.width % 4 == 0;
      // A value spread over several sources, or one not starting at its bit 0, also says which of
      // its bits are here. For instance value_bit 8, register_bit 0 and width 8 gives "bits 8–15
      // (nibbles 1–0)".
      bool range = row.source_count > 1 || s.value_bit != 0;
      unsigned first = (unsigned)s.value_bit, last = (unsigned)(s.value_bit + s.width - 1);
      char field[40];
      nibble_text(s.register_bit, s.width, field, sizeof field);
      if (nibbles && range)
        note(map, s.ram_register, "%s bits %u" EN_DASH "%u (%s)", row.label, first, last, field);
      else if (nibbles)
        note(map, s.ram_register, "%s (%s)", row.label, field);
      else if (range)
        note(map, s.ram_register, "%s (bits %u" EN_DASH "%u)", row.label, first, last);
      else
        memmap_add_note(map, s.ram_register, row.label);
    }
  }
}

// Gives installed registers still without a region (-1) to Scratch sections, so it must run after
// the layout has claimed its own.
void scratch_sections(memmap_store_t* map) {
  for (int top = MEMMAP_REGISTERS - 1; top >= 0;) {
    if (!map->present[top] || map->region[top] != -1) {
      top--;
      continue;
    }
    int low = top;
    while (low > 0 && map->present[low - 1] && map->region[low - 1] == -1) low--;
    memmap_set_region(map, low, top, "Scratch", 0);
    top = low - 1;
  }
}

// Starts from a zeroed row, so page_index, words and keep hold 0 unless the caller sets them. Text
// that is too long is cut.
memmap_row_t make_row(int level, char kind, int address, uint64_t value, const char* text) {
  memmap_row_t row = {};
  row.level = level;
  row.kind = kind;
  row.address = address;
  row.value = value;
  snprintf(row.text, sizeof row.text, "%s", text ? text : "");
  return row;
}

// A zero register folds when it has no note or its note starts like a plain number, such as "R05",
// "R.1" or "a1,2". Other notes, such as "Flags", keep it visible.
bool foldable(const memmap_store_t* map, int n, bool keep) {
  if (keep || map->value[n] != 0) return false;
  const char* t = map->note[n];
  if (!t[0]) return true;
  bool digit1 = t[1] >= '0' && t[1] <= '9';
  return (t[0] == 'R' && (digit1 || t[1] == '.')) || (t[0] >= 'a' && t[0] <= 'e' && digit1);
}

// Writes a heading for each run of installed registers in the same region, then its registers from
// the highest down.
void register_rows(const memmap_store_t* map, int width, std::vector<memmap_row_t>* rows) {
  for (int top = MEMMAP_REGISTERS - 1; top >= 0;) {
    if (!map->present[top]) {
      top--;
      continue;
    }
    int region = map->region[top];
    int low = top;
    while (low > 0 && map->present[low - 1] && map->region[low - 1] == region) low--;
    const char* title = region >= 0 ? map->regions[region].label : "Scratch";
    bool keep = region >= 0 && map->regions[region].value;
    char text[MEMMAP_ROW_TEXT + 1];
    if (low == top)
      snprintf(text, sizeof text, "%s (%0*X)", title, width, (unsigned)top);
    else
      snprintf(text, sizeof text, "%s (%0*X" EN_DASH "%0*X)", title, width, (unsigned)top, width, (unsigned)low);
    memmap_row_t g = make_row(0, 'G', top, 0, text);
    g.keep = keep;
    rows->push_back(g);
    for (int n = top; n >= low;) {
      int end = n;
      while (end >= low && foldable(map, end, keep)) end--;
      // Two or more foldable registers become a run row with its members at level 2; a single one
      // stays an ordinary row. If 10 to 8 fold and 7 does not, end is 7 and the text is "3 empty
      // registers (00A–008)" at width 3.
      if (n - end >= 2) {
        snprintf(text, sizeof text, "%d empty registers (%0*X" EN_DASH "%0*X)", n - end, width, (unsigned)n, width,
                 (unsigned)(end + 1));
        rows->push_back(make_row(1, 'E', n, 0, text));
        for (int k = n; k > end; k--) rows->push_back(make_row(2, 'R', k, map->value[k], map->note[k]));
        n = end;
        continue;
      }
      rows->push_back(make_row(1, 'R', n, map->value[n], map->note[n]));
      n--;
    }
    top = low - 1;
  }
}

// Reads a whole page before adding its rows. On a failed read the rows of earlier pages stay in
// the list, and memmap_build clears them.
bool module_rows(sim_t* sim, std::vector<memmap_row_t>* rows) {
  module_page_ref_t pages[MODULE_PAGE_LIST_MAX];
  int count = module_page_list(sim, pages);
  for (int p = 0; p < count; p++) {
    const module_page_ref_t& page = pages[p];
    uint16_t words[PAGE_ROWS][8];
    for (int r = 0; r < PAGE_ROWS; r++)
      if (!module_page_row(sim, &page, 8 * r, words[r])) return false;
    // A Latin-1 character can take two bytes in UTF-8, hence twice the name length.
    char name[2 * MODULE_NAME_MAX + 4];
    latin1_to_utf8_printable(module_name(page.module), name, sizeof name);
    char where[48];
    // Slots 0 to 3 are shown as banks 1 to 4.
    if (page.slot >= 0 && page.slot <= 3)
      snprintf(where, sizeof where, "%X (bank %u)", (unsigned)page.page, (unsigned)page.slot + 1);
    else
      snprintf(where, sizeof where, "%X (hidden under the HEPAX ROM)", (unsigned)page.page);
    char text[MEMMAP_ROW_TEXT + 1];
    snprintf(text, sizeof text, "%s: RAM page %s%s", name[0] ? name : "Module", where,
             page.write_enable ? "" : ", write-protected");
    rows->push_back(make_row(0, 'M', 4096 * page.page, 0, text));
    auto word_row = [&](int level, int r) {
      memmap_row_t w = make_row(level, 'W', 4096 * page.page + 8 * r, 0, "");
      // The index refers to the list from module_page_list, so a row edit can find its page again.
      w.page_index = p;
      memcpy(w.words, words[r], sizeof w.words);
      return w;
    };
    auto zero = [&](int r) {
      for (uint16_t w : words[r])
        if (w) return false;
      return true;
    };
    for (int r = PAGE_ROWS - 1; r >= 0;) {
      int end = r;
      while (end >= 0 && zero(end)) end--;
      // Zero rows fold by the same rule as registers. On page 8, rows 511 and 510 alone give "2
      // empty rows (8FFF–8FF0)".
      if (r - end >= 2) {
        int base = 4096 * page.page;
        snprintf(text, sizeof text, "%d empty rows (%04X" EN_DASH "%04X)", r - end, (unsigned)(base + 8 * r + 7),
                 (unsigned)(base + 8 * (end + 1)));
        memmap_row_t e = make_row(1, 'E', base + 8 * r, 0, text);
        e.page_index = p;
        rows->push_back(e);
        for (int k = r; k > end; k--) rows->push_back(word_row(2, k));
        r = end;
        continue;
      }
      rows->push_back(word_row(1, r));
      r--;
    }
  }
  return true;
}

}  // namespace

bool memedit_supported(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  return sim && (sim->platform == PLATFORM_COCONUT || sim->platform == PLATFORM_VOYAGER);
}

// Runs in a fixed order: read RAM, lay out sections, add field notes, fill the gaps with Scratch,
// then write rows. The rows are cleared first, so an early failure leaves none from a previous
// map.
bool memmap_build(const debug_target_t* target, std::vector<memmap_row_t>* rows) {
  rows->clear();
  if (!memedit_supported(target) || !target->sim->calcdef) return false;
  std::unique_ptr<memmap_store_t> map(new (std::nothrow) memmap_store_t);
  if (!map) return false;
  memmap_clear(map.get());
  for (int n = 0; n < MEMMAP_REGISTERS; n++) {
    // An unreadable register is stored as 0, so the layout code can read pointer registers without
    // testing presence.
    map->present[n] = sim_read_ram(target->sim, n, &map->value[n]);
    if (!map->present[n]) map->value[n] = 0;
  }
  bool hp41 = target->sim->platform == PLATFORM_COCONUT;
  if (hp41) {
    std::unique_ptr<mem41_ram_map_t> ram(new (std::nothrow) mem41_ram_map_t);
    if (!ram || !mem41_ram_map(target, ram.get())) return false;
    hp41_sections(target, map.get(), *ram);
  } else {
    voyager_sections(target, map.get());
  }
  report_field_notes(target, map.get());
  scratch_sections(map.get());
  // HP-41 register numbers take three hexadecimal digits, Voyager numbers two.
  register_rows(map.get(), hp41 ? 3 : 2, rows);
  if (hp41 && !module_rows(target->sim, rows)) {
    // Register rows are already in the list at this point, so a module failure has to remove them
    // to keep false meaning no rows.
    rows->clear();
    return false;
  }
  return true;
}
