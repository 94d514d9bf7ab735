/*
 * Produces the text of the debugger's code, register, memory and return stack panels, its title
 * and status lines, and handles the value editor and the go-to field. The fill functions pass
 * finished lines to a callback together with an item number. For registers and memory that number
 * later returns through editor_for_register or editor_for_memory to become an editor_target_t,
 * which editor_caption, editor_value and editor_write then use. An item of -1 marks a line that
 * cannot be edited. HP-75 machines branch off early in most functions, because their memory is
 * addressed in bytes and their rows come from separate helpers.
 */
#include "debugger/debugger_panels.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/capricorn/hp75_machine.h"
#include "core/chips/chip.h"
#include "core/debug/debug_facts.h"
#include "core/sim/arch.h"
#include "core/sim/sim.h"
#include "core/state/register_limits.h"
#include "debugger/hp75_debug.h"
#include "debugger/report_lines.h"
#include "debugger/text_helpers.h"

namespace {

bool is_hp41(sim_t* sim) { return sim->platform == PLATFORM_COCONUT; }

// A register value as the panel shows it: 48- and 56-bit values in the
// chosen format, others as (bits + 3) / 4 hex digits.
void value_text(uint64_t v, int bits, int format, char* text, size_t size) {
  // These widths are whole calculator registers of 12 or 14 digits, the only ones the chosen
  // format applies to. Other widths stay hex, so a 10-bit value takes 3 digits.
  if (bits == 48 || bits == 56) {
    char formatted[96];
    value_format_text(v, bits / 4, format, formatted);
    snprintf(text, size, "%s", formatted);
  } else {
    snprintf(text, size, "%0*llX", (bits + 3) / 4, (unsigned long long)v);
  }
}

// "%0*llX  " then one character per bit from the highest down to bit 0.
void bits_text(uint64_t v, int bits, char* text, size_t size) {
  int n = snprintf(text, size, "%0*llX  ", (bits + 3) / 4, (unsigned long long)v);
  // A set bit shows its own number as one hex digit and a clear one a dash, so value 5 in 4 bits
  // gives "5  -2-0". Numbers repeat from bit 16 up because of the mask.
  for (int i = bits - 1; i >= 0 && n + 1 < (int)size; i--) text[n++] = (v >> i & 1) ? "0123456789ABCDEF"[i & 15] : '-';
  // n can exceed the buffer when the hex part alone did not fit, so the terminator's place is
  // limited as well.
  text[n < (int)size ? n : (int)size - 1] = 0;
}

// Sends one register row to the callback and counts it. Rows without an editable item read "name:
// value", while the others pad the name so that the values line up.
void emit(register_item_fn item_fn, void* data, const char* name, const char* value, int pad, int32_t item,
          int* count) {
  char text[320];
  if (item == -1)
    snprintf(text, sizeof text, "%s: %s", name, value);
  else
    snprintf(text, sizeof text, "%-*s %s", pad, name, value);
  item_fn(data, name, value, item, text);
  (*count)++;
}

// Carries the caller's callback and data through an HP-75 row function, which passes on a single
// pointer. The lambdas capture nothing, so they convert to plain function pointers and find their
// state here.
struct hp75_rows_t {
  panel_line_fn line;
  void* data;
  int count;
  int index;
};

struct hp75_items_t {
  register_item_fn item;
  void* data;
  int count;
};

}  // namespace

void code_panel_line(const debug_target_t* target, const code_row_t* row, bool at_pc, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  // address_label asks for at least 80 bytes.
  char label[80];
  address_label(target, row->bank, row->address, label, sizeof label);
  char glyph = breakpoint_glyph(target, row->bank, row->address);
  if (sim && hp75_debug_is_hp75(sim)) {
    char where[16];
    hp75_address_text(sim, (uint16_t)row->address, where, sizeof where);
    // The HP-75 line has no bank and puts the label before the instruction; the general line below
    // puts it last.
    snprintf(text, size, "%c%c %-7s  %-23s  %-8s %s", at_pc ? '>' : ' ', glyph, where, row->words, label, row->text);
    return;
  }
  // Banks are stored from 0 and shown from 1, so bank 0 at address 1A3 reads "1#01A3".
  snprintf(text, size, "%c%c %u#%04X  %-7s  %s  %s", at_pc ? '>' : ' ', glyph, (unsigned)row->bank + 1,
           (unsigned)row->address, row->words, row->text, label);
}

// The caller's array must hold CODE_PANEL_ROWS rows. The result counts the disassembled rows only,
// so the closing "unmapped" line is not part of it.
int code_panel_fill(const debug_target_t* target, uint32_t address, code_row_t* rows, panel_line_fn line, void* data) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  int n = code_rows(target, address, rows, CODE_PANEL_ROWS);
  uint32_t pc = 0;
  bool have_pc = code_view_pc(target, &pc);
  // Without a program counter the bank is -1, which no row's unsigned bank can equal.
  int pc_bank = have_pc ? sim_effective_bank(sim, pc) : -1;
  for (int i = 0; i < n; i++) {
    char text[360];
    // The marker needs both address and bank to match, because the same address can hold different
    // code in another bank.
    code_panel_line(target, &rows[i], have_pc && rows[i].address == pc && rows[i].bank == pc_bank, text,
                    sizeof text);
    line(data, text, i);
  }
  if (n < CODE_PANEL_ROWS && !hp75_debug_is_hp75(sim)) {
    // Names the address where disassembly stopped: the one after the last row, or the requested
    // address when not even one row was made.
    uint32_t stop = n > 0 ? rows[n - 1].next : address;
    char text[64];
    snprintf(text, sizeof text, "   %u#%04X   unmapped", (unsigned)(sim_effective_bank(sim, stop) + 1),
             (unsigned)stop);
    line(data, text, -1);
  }
  return n;
}

const char* chip_class_name(const chip_t* chip) {
  if (!chip || !chip->descriptor) return "";
  // Several descriptor kinds share one tab name. A kind not listed falls back to the chip's own
  // name, or to empty text.
  switch ((int)chip->descriptor->kind) {
    case 1: case 2: case 9: case 17: case 19: case 20: return "CPU";
    case 3: return "Clock Driver";
    case 4: case 10: case 11: return "Cathode Driver";
    case 5: return "Anode Driver";
    case 6: case 18: case 21: return "ROM";
    case 7: case 13: case 22: return "RAM";
    case 8: return "Program Memory";
    case 12: return "ROM / Anode";
    case 14: return "ROM / RAM";
    case 15: case 25: return "Printer";
    case 16: case 26: return "Card Reader";
    case 23: case 31: return "LCD";
    case 24: return "Clock";
    case 27: return "Wand";
    case 28: return "HP-IL";
    case 29: return "Infrared";
    case 30: return "HEPAX";
    default: return chip->descriptor->name ? chip->descriptor->name : "";
  }
}

chip_t* chip_of_tab(sim_t* sim, int tab) {
  chip_t* chip = sim ? sim->first_chip : nullptr;
  // A tab is a position in the simulator's chip list, and walking past the end gives null. A
  // negative tab skips the loop and is turned away by the return below.
  for (int i = 0; chip && i < tab; i++) chip = chip->next;
  return tab < 0 ? nullptr : chip;
}

int chip_tab_count(sim_t* sim) {
  int n = 0;
  for (chip_t* chip = sim ? sim->first_chip : nullptr; chip; chip = chip->next) n++;
  return n;
}

int value_format_count(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  // The count offered while no calculator is loaded.
  if (!sim) return 4;
  // The HP-41 has one format more than its facts state.
  return debug_facts_of(sim)->value_formats + (is_hp41(sim) ? 1 : 0);
}

// Lists a chip's registers in one of three ways: the HP-75's own rows on its first tab, a complete
// list of elements, or a short curated list for the processor. The result is the number of rows
// sent, and it is 0 for a tab without a chip.
int registers_panel_items(const debug_target_t* target, int tab, bool show_all, int format, register_item_fn item,
                          void* data) {
  sim_t* sim = debug_target_sim(target);
  chip_t* chip = chip_of_tab(sim, tab);
  if (!chip || !chip->descriptor) return 0;
  int count = 0;
  char value[256];
  // This comes before the show_all test, so that choice has no effect on the HP-75's first tab.
  if (tab == 0 && hp75_debug_is_hp75(sim)) {
    hp75_items_t rows = {item, data, 0};
    hp75_cpu_rows(
        sim,
        [](void* d, const char* label, const char* v) {
          hp75_items_t* r = (hp75_items_t*)d;
          char text[320];
          snprintf(text, sizeof text, "%-10s %s", label, v);
          r->item(r->data, label, v, -1, text);
          r->count++;
        },
        &rows);
    return rows.count;
  }
  const register_descriptor_t* regs = chip->descriptor->registers;
  const char* const* curated = debug_facts_of(sim)->panel_registers;
  // The curated list exists for the first tab only; other chips, and processors without such a
  // list, always show everything.
  if (tab != 0 || show_all || !curated) {
    for (int r = 0; r < chip->descriptor->register_count; r++) {
      for (int e = 0; e < regs[r].element_count; e++) {
        char name[64];
        if (regs[r].element_count > 1)
          snprintf(name, sizeof name, "%s[%d]", regs[r].name, e);
        else
          snprintf(name, sizeof name, "%s", regs[r].name);
        uint64_t v = 0;
        // An unreadable element keeps its row here, whereas the curated list below leaves it out.
        if (sim_read_register(sim, chip, r, e, &v))
          value_text(v, regs[r].width, format, value, sizeof value);
        else
          snprintf(value, sizeof value, "unavailable");
        // Packs the register into the low 16 bits and the element above them. Register 3, element
        // 2 becomes 3 + 2 * 65536 = 131075, which editor_for_register takes apart again.
        emit(item, data, name, value, 12, r + e * 65536, &count);
      }
    }
  } else {
    int pad = format != 0 ? 12 : 10;
    uint32_t memory = data_memory_size(target);
    for (const char* const* name = curated; *name; name++) {
      int r = sim_find_chip_register(sim, chip, *name);
      // One curated list may name registers that this chip lacks; those are passed over.
      if (r < 0) continue;
      // A RAM address means nothing on a machine without data memory.
      if (!strcmp(*name, "ram_addr") && memory == 0) continue;
      if (!strcmp(*name, "pf_addr") && !is_hp41(sim)) continue;
      uint64_t v = 0;
      if (!sim_read_register(sim, chip, r, 0, &v)) continue;
      int bits = regs[r].width;
      const char* shown = *name;
      if (!strcmp(*name, "q_sel")) {
        shown = "pointer";
        snprintf(value, sizeof value, "%0*llX%s", (bits + 3) / 4, (unsigned long long)v, v ? "  (Q)" : "  (P)");
      } else if (!strcmp(*name, "decimal")) {
        snprintf(value, sizeof value, "%0*llX%s", (bits + 3) / 4, (unsigned long long)v,
                 v ? "  (decimal)" : "  (hex)");
      } else if (!strcmp(*name, "s") || !strcmp(*name, "ext_flag")) {
        shown = !strcmp(*name, "s") ? "ST" : "FI";
        uint64_t whole = 0;
        // Flags may be stored one per element. The named read collects them into a single value;
        // if it fails, the row falls back to element 0, already in v.
        if (named_register_value(sim, chip, *name, &whole)) v = whole;
        // The number of flags is the element count when there are several elements, otherwise the
        // register's width.
        int n = regs[r].element_count > 1 ? regs[r].element_count : bits;
        bits_text(v, n, value, sizeof value);
      } else {
        value_text(v, bits, format, value, sizeof value);
      }
      // The item is the bare register index, which stands for element 0.
      emit(item, data, shown, value, pad, r, &count);
    }
    if (is_hp41(sim)) {
      int active = sim_find_chip_register(sim, chip, "active_bank");
      if (active >= 0) {
        char banks[24];
        int n = 0;
        for (int page = 0; page < 16; page++) {
          uint64_t b = 0;
          sim_read_register(sim, chip, active, page, &b);
          // One digit per page, counted from 1 as in the code panel: bank 0 shows '1' and bank 9
          // wraps to '0'. Sixteen digits, one space and the terminator fit in the 24 bytes.
          banks[n++] = (char)('0' + (int)(b + 1) % 10);
          if (page == 7) banks[n++] = ' ';
        }
        banks[n] = 0;
        // An item of -1 keeps this row out of the editor, since it combines sixteen elements.
        emit(item, data, "BK", banks, pad, -1, &count);
      }
    }
  }
  return count;
}

int registers_panel_fill(const debug_target_t* target, int tab, bool show_all, int format, panel_line_fn line,
                         void* data) {
  // Reduces the five callback arguments of registers_panel_items to the three a plain line needs.
  struct sink_t {
    panel_line_fn line;
    void* data;
  } sink = {line, data};
  int count = registers_panel_items(
      target, tab, show_all, format,
      [](void* d, const char*, const char*, int32_t item, const char* text) {
        sink_t* k = (sink_t*)d;
        k->line(k->data, text, item);
      },
      &sink);
  chip_t* chip = chip_of_tab(debug_target_sim(target), tab);
  // The note appears only for a tab that has a chip, and it is not counted in the result.
  if (count == 0 && chip && chip->descriptor) line(data, "No exposed registers", -1);
  return count;
}

void memory_panel_caption(const debug_target_t* target, uint32_t start, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  uint32_t memory = data_memory_size(target);
  if (sim && hp75_debug_is_hp75(sim)) {
    // A page here is 256 bytes, so a start of 8000 is page 32768 / 256 + 1 = 129.
    snprintf(text, size, "Memory  |  %04X-%04X  (page %u of 256; RAM 8000 up)", start, start + 255, start / 256 + 1);
    return;
  }
  if (memory == 0)
    snprintf(text, size, "Data memory");
  else
    snprintf(text, size, "Data memory  |  page %u of %u", start / 16 + 1, (memory + 15) / 16);
}

// Shows one page from the start address: 256 bytes in rows of 16 on the HP-75, sixteen registers
// elsewhere. The result is the number of lines sent.
int memory_panel_fill(const debug_target_t* target, uint32_t start, int format, panel_line_fn line, void* data) {
  sim_t* sim = debug_target_sim(target);
  if (!sim) return 0;
  int count = 0;
  if (hp75_debug_is_hp75(sim)) {
    // The 32-bit counter lets the last page end at 10000; a 16-bit one would wrap to 0 and keep
    // going.
    for (uint32_t a = start; a < start + 256 && a < 0x10000; a += 16) {
      char text[128];
      if (!hp75_memory_row(sim, (uint16_t)a, text, sizeof text)) continue;
      // Only rows in installed RAM carry their address as the item, so others can be read but not
      // selected for editing.
      line(data, text, hp75_installed_ram(sim, a) ? (int32_t)a : -1);
      count++;
    }
    return count;
  }
  uint32_t memory = data_memory_size(target);
  // Sends one explanatory line and counts it, so the panel is not left blank.
  if (memory == 0) {
    line(data, "No addressable data RAM", -1);
    return 1;
  }
  for (uint32_t n = start; n < start + 16 && n < memory; n++) {
    char text[200];
    uint64_t v = 0;
    // A gap in the RAM still takes a line, which keeps the line's position equal to its offset
    // from start.
    if (!sim_read_ram(sim, (int)n, &v)) {
      snprintf(text, sizeof text, "%03X   uninstalled", n);
      line(data, text, -1);
    } else {
      char value[96];
      value_format_text(v, 14, format, value);
      bool alpha = false, display_copy = false, raw = false;
      const char* label = ram_register_label(sim, (int)n, &alpha, &display_copy, &raw);
      snprintf(text, sizeof text, "%03X   %s   %s", n, value, label ? label : "");
      line(data, text, (int32_t)n);
    }
    count++;
  }
  return count;
}

int return_stack_fill(const debug_target_t* target, panel_line_fn line, void* data) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !sim->first_chip) return 0;
  if (hp75_debug_is_hp75(sim)) {
    hp75_rows_t rows = {line, data, 0, 0};
    hp75_return_stack_rows(
        sim,
        [](void* d, int, const char* address, const char* value) {
          hp75_rows_t* r = (hp75_rows_t*)d;
          char text[160];
          snprintf(text, sizeof text, "%s  %s", address, value);
          r->line(r->data, text, -1);
          r->count++;
        },
        &rows);
    return rows.count;
  }
  const debug_facts_t* facts = debug_facts_of(sim);
  // Return registers that keep only the offset within a ROM.
  bool offsets = facts->return_address_bits != 0;
  // Two levels are assumed when the simulator has no operations table.
  int levels = sim->ops ? sim->ops->return_stack_levels : 2;
  const char* reg = facts->return_register ? facts->return_register : "stack";
  uint64_t sp = 0;
  // The pointer matters only for a two-level stack whose pointer register can be read; otherwise
  // elements are shown in storage order.
  bool two_level = levels == 2 && facts->return_pointer &&
                   named_register_element(sim, sim->first_chip, facts->return_pointer, 0, &sp);
  for (int i = 0; i < levels; i++) {
    // Puts the next return address first. With sp = 0 the order is element 1 then 0; with sp = 1
    // it is 0 then 1. The level is at most 1 here, so the unsigned subtraction cannot go below
    // zero.
    int e = two_level ? (int)((sp + 1 - (uint64_t)i) % 2) : i;
    uint64_t v = 0;
    // The result is ignored, so an unreadable level shows the zero set above.
    named_register_element(sim, sim->first_chip, reg, e, &v);
    char text[64];
    snprintf(text, sizeof text, "%-6s %0*X%s", i == 0 ? "next" : "older", offsets ? 2 : 4, (unsigned)v,
             offsets ? "   (offset in ROM)" : "");
    line(data, text, i);
  }
  return levels;
}

bool editor_for_register(const debug_target_t* target, int tab, bool show_all, int32_t item, editor_target_t* out) {
  sim_t* sim = debug_target_sim(target);
  chip_t* chip = chip_of_tab(sim, tab);
  *out = {};
  // Placeholder rows and a running simulator give no editor, and the target has already been
  // cleared by then.
  if (!chip || item < 0 || sim_running(sim)) return false;
  // Undoes the packing of registers_panel_items: 131075 gives register 3, element 2. Both are then
  // checked against the chip, as the item may come from another tab's list.
  int reg = item & 0xFFFF, element = item >> 16;
  if (reg >= chip->descriptor->register_count) return false;
  const register_descriptor_t* d = &chip->descriptor->registers[reg];
  if (element >= d->element_count) return false;
  // The curated view shows these flags combined in one row, so they can be edited only in the full
  // list.
  if (tab == 0 && !show_all && !strcmp(d->name, "ext_flag")) return false;
  *out = {EDITOR_REGISTER, tab, reg, element, 0, d->width};
  return true;
}

bool editor_for_memory(const debug_target_t* target, int32_t item, editor_target_t* out) {
  sim_t* sim = debug_target_sim(target);
  *out = {};
  if (!sim || item < 0 || sim_running(sim)) return false;
  // The 128 bits are the sixteen bytes of a row. That exceeds what editor_parse_value accepts, so
  // editor_write handles this kind before parsing a number.
  if (hp75_debug_is_hp75(sim))
    *out = {EDITOR_HP75_BYTES, 0, 0, 0, (uint32_t)item, 128};
  else
    *out = {EDITOR_RAM, 0, 0, 0, (uint32_t)item, 56};
  return true;
}

void editor_caption(const debug_target_t* target, const editor_target_t* editor, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  switch (editor->kind) {
    case EDITOR_HP75_BYTES: snprintf(text, size, "Bytes from %04X (hex)", editor->address); return;
    case EDITOR_RAM: snprintf(text, size, "RAM %03X (hex)", editor->address); return;
    case EDITOR_REGISTER: {
      chip_t* chip = chip_of_tab(sim, editor->tab);
      snprintf(text, size, "%s[%d] (hex)", chip ? chip->descriptor->registers[editor->reg].name : "?",
               editor->element);
      return;
    }
    default: snprintf(text, size, "Select a register or RAM word to edit"); return;
  }
}

void editor_value(const debug_target_t* target, const editor_target_t* editor, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  // A failed read leaves the text empty.
  text[0] = 0;
  uint64_t v = 0;
  if (editor->kind == EDITOR_HP75_BYTES) {
    char row[128];
    if (hp75_memory_row(sim, (uint16_t)editor->address, row, sizeof row)) snprintf(text, size, "%s", row);
    return;
  }
  if (editor->kind == EDITOR_RAM && sim_read_ram(sim, (int)editor->address, &v))
    snprintf(text, size, "%014llX", (unsigned long long)v);
  if (editor->kind == EDITOR_REGISTER && sim_read_register(sim, chip_of_tab(sim, editor->tab), editor->reg,
                                                           editor->element, &v))
    snprintf(text, size, "%0*llX", (editor->width + 3) / 4, (unsigned long long)v);
}

// Accepts hex digits with an optional 0x and nothing else, not even spaces. The value is stored
// only on success, so a rejected text leaves the caller's variable as it was.
bool editor_parse_value(const char* text, int width, uint64_t* value) {
  if (!text || width < 1 || width > 64) return false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  size_t n = strlen(text);
  // Also rejects a bare "0x", which has no digits left. Up to 39 digits allow leading zeros beyond
  // the 16 that matter.
  if (n == 0 || n > 39) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < n; i++) {
    int c = tolower((unsigned char)text[i]);
    if (!isxdigit(c)) return false;
    // Tested before each multiplication: with any of the top four bits set, another digit would
    // push them out.
    if (v >> 60) return false;  // would overflow 64 bits
    v = v * 16 + (uint64_t)(isdigit(c) ? c - '0' : c - 'a' + 10);
  }
  // For 10 bits, 3FF passes and 400 fails. Width 64 must skip the test because shifting by the
  // full width is undefined in C++.
  if (width < 64 && (v >> width) != 0) return false;
  *value = v;
  return true;
}

bool editor_write(const debug_target_t* target, const editor_target_t* editor, const char* text, char* status,
                  size_t size) {
  sim_t* sim = debug_target_sim(target);
  // Goes first because the text is a row of bytes and not one number; hp75_write_bytes does the
  // checking.
  if (sim && editor->kind == EDITOR_HP75_BYTES) {
    bool ok = hp75_write_bytes(sim, (uint16_t)editor->address, text);
    snprintf(status, size, "%s", ok ? "Bytes written" : "Write rejected: hex bytes, into RAM, while stopped");
    return ok;
  }
  uint64_t v = 0;
  // The running state is tested again here, since the simulator may have been started after the
  // editor target was chosen.
  bool ok = sim && !sim_running(sim) && editor_parse_value(text, editor->width, &v);
  if (ok && editor->kind == EDITOR_RAM) {
    ok = sim_write_ram_logged(sim, (int)editor->address, &v);
  } else if (ok && editor->kind == EDITOR_REGISTER) {
    chip_t* chip = chip_of_tab(sim, editor->tab);
    // The value must also suit the register's own limits, which can be tighter than its width. The
    // checks run left to right, so nothing is written unless they pass.
    ok = chip && register_value_valid(sim, chip, chip->descriptor->registers[editor->reg].name, v) &&
         sim_write_register(sim, chip, editor->reg, editor->element, &v);
  } else {
    ok = false;
  }
  snprintf(status, size, "%s", ok ? "Value written" : "Write rejected: check the hexadecimal value and register range");
  return ok;
}

// Interprets the go-to field and tells the caller what to show, without moving a panel itself. The
// result starts cleared, and on bad input only its status text is filled. The HP-75 handles
// watches, pages, code and memory addresses; other machines resolve a page or a register number in
// data memory.
void debugger_go(const debug_target_t* target, int mode, const char* text, go_result_t* result) {
  *result = {};
  sim_t* sim = debug_target_sim(target);
  if (!sim || !text) return;
  uint32_t memory = data_memory_size(target);
  if (hp75_debug_is_hp75(sim)) {
    uint32_t a = 0;
    if (mode == GO_WATCH) {
      while (*text == ' ') text++;
      // Compares five letters regardless of case, so longer text starting with "clear" also
      // removes the watches.
      if (!strncasecmp(text, "clear", 5)) {
        hp75_clear_watches(sim);
        snprintf(result->status, sizeof result->status, "Write watches cleared");
      } else {
        hp75_set_watch(sim, text, result->status, sizeof result->status);
      }
      char list[160];
      if (hp75_watch_list(sim, list, sizeof list)) {
        size_t n = strlen(result->status);
        // Appends the watch list to the message already there, within the space that is left.
        snprintf(result->status + n, sizeof result->status - n, " (watched: %s)", list);
      }
      result->ok = true;
      return;
    }
    if (mode == GO_PAGE) {
      char* end = nullptr;
      long page = strtol(text, &end, 10);
      // strtol would accept leading spaces and a sign, so the first character must be a digit, and
      // *end rules out anything after the number. Page 129 then gives 128 * 256 = 8000 hex.
      if (!isdigit((unsigned char)text[0]) || *end || page < 1 || page > 256) {
        snprintf(result->status, sizeof result->status, "Enter a decimal page from 1 to 256");
        return;
      }
      a = (uint32_t)(page - 1) * 256;
    } else if (!code_address_parse(target, text, &a)) {
      snprintf(result->status, sizeof result->status, "Enter a hex address or a known name");
      return;
    }
    result->ok = true;
    // A code address makes the code panel follow and leaves the memory panel alone.
    if (mode == GO_CODE) {
      result->follow_code = true;
      result->code_address = a;
      const char* name = hp75_address_name(sim, (uint16_t)a);
      snprintf(result->status, sizeof result->status, "Code at %04X%s%s", a, name[0] ? "  " : "", name);
      return;
    }
    result->show_memory = true;
    // The page start and the row to select: 8123 opens page 8100 and selects row 8120.
    result->memory_start = a & 0xFF00;
    result->select = a & 0xFFF0;
    snprintf(result->status, sizeof result->status, "%04X", mode == GO_PAGE ? a : a);
    return;
  }
  uint32_t n = 0;
  if (mode == GO_PAGE) {
    char* end = nullptr;
    // strtoul reports overflow through errno but never clears it, so an old error would reject
    // good input.
    errno = 0;
    unsigned long page = strtoul(text, &end, 10);
    // Rounds up so that a partly filled last page counts: 40 registers make 3 pages. Without data
    // memory there are none, and every number is refused.
    uint32_t pages = (memory + 15) / 16;
    if (!isdigit((unsigned char)text[0]) || *end || errno || page < 1 || page > pages) {
      snprintf(result->status, sizeof result->status, "Enter a decimal page in the displayed range");
      return;
    }
    n = (uint32_t)(page - 1) * 16;
  } else {
    char* end = nullptr;
    errno = 0;
    unsigned long v = strtoul(text, &end, 16);
    // The comparison uses the full parsed value, before it is narrowed to 32 bits.
    if (!isxdigit((unsigned char)text[0]) || *end || errno || v >= memory) {
      snprintf(result->status, sizeof result->status, "Address outside data memory (hex)");
      return;
    }
    n = (uint32_t)v;
  }
  result->ok = result->show_memory = true;
  // Rounds down to a page of sixteen: 2A (42) opens the page at 32 and selects 42.
  result->memory_start = n / 16 * 16;
  result->select = n;
}

void debugger_title(const debug_target_t* target, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  const calcdef_t* def = sim ? sim_get_calcdef(sim) : nullptr;
  const char* model = def ? calcdef_get_model(def) : nullptr;
  // The skin's model name stands in when the definition has none, and empty text when both are
  // missing.
  if (!model || !model[0]) model = target && target->skin_model ? target->skin_model : "";
  char upper[64];
  size_t i = 0;
  // Stops one short of the array for the terminator, so a very long name is cut. The cast keeps
  // toupper within its defined range for negative characters.
  for (; model[i] && i + 1 < sizeof upper; i++) upper[i] = (char)toupper((unsigned char)model[i]);
  upper[i] = 0;
  snprintf(text, size, "HP-%s Internal Debugger", upper);
}

uint64_t hp75_instruction_count(const debug_target_t* target) {
  sim_t* sim = debug_target_sim(target);
  hp75_machine_t* m = sim && hp75_debug_is_hp75(sim) ? capricorn_machine(sim) : nullptr;
  // Other machines report 0, so callers need no test of their own.
  return m ? m->instructions : 0;
}

void debugger_status_line(const debug_target_t* target, const char* message, uint64_t cycle_baseline,
                          uint64_t instruction_baseline, char* text, size_t size) {
  sim_t* sim = debug_target_sim(target);
  // Without a calculator the line is just the message.
  if (!sim) {
    snprintf(text, size, "%s", message ? message : "");
    return;
  }
  const char* state = sim_running(sim) ? "Running (live RAM)" : "Paused";
  if (hp75_debug_is_hp75(sim)) {
    // Stays 0 when no program counter can be found, as the result of the call is not checked.
    uint32_t pc = 0;
    code_view_pc(target, &pc);
    char where[16];
    hp75_address_text(sim, (uint16_t)pc, where, sizeof where);
    const char* name = hp75_address_name(sim, (uint16_t)pc);
    uint64_t count = hp75_instruction_count(target);
    snprintf(text, size, "%s   |   PC %s%s%s   |   %llu instructions (+%llu)   |   %s", state, where, name[0] ? " " : "",
             name, (unsigned long long)count,
             (unsigned long long)(count >= instruction_baseline ? count - instruction_baseline : 0),
             message ? message : "");
    return;
  }
  uint32_t pc = 0;
  code_view_pc(target, &pc);
  uint64_t cycles = sim_get_cycle_count(sim);
  // A counter below its baseline shows +0, where the unsigned difference would be enormous.
  uint64_t since = cycles >= cycle_baseline ? cycles - cycle_baseline : 0;
  const arch_info_t* info = get_arch_info(sim->arch);
  const calcdef_t* def = sim_get_calcdef(sim);
  double hz = def ? calcdef_get_clock_frequency(def) : 0;
  // Converts word cycles to clock periods and then to milliseconds: 100 cycles of 56 periods at
  // 360000 Hz take 100 * 56 * 1000 / 360000 = 15.556 ms. An unknown clock or architecture gives 0.
  double ms = hz > 0 && info ? (double)since * info->cycles_per_word * 1000.0 / hz : 0;
  snprintf(text, size, "%s   |   PC %u#%04X   |   Cycle %llu (+%llu, %.3f ms)   |   %s",
           state, (unsigned)(sim_effective_bank(sim, pc) + 1),
           (unsigned)pc, (unsigned long long)cycles, (unsigned long long)since, ms, message ? message : "");
}
