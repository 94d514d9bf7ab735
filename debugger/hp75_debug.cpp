// The HP-75 rows of the Internal Debugger, its address parser, RAM edits and
// write watches, all read from the machine record. The I/O page is never
// read for display: its reads have side effects.
#include "debugger/hp75_debug.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/capricorn_disasm.h"
#include "core/capricorn/hp75_machine.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"

namespace {

enum : uint16_t { RAM_START = 0x8000, IO_START = 0xFF00, WINDOW_START = 0x6000, WINDOW_END = 0x8000 };
// Octal, while the code panel prints bytes in hex: RTN shows as 9E, the two JSB forms as C6 and
// CE.
enum : uint8_t { OP_RTN = 0236, OP_JSB_A = 0306, OP_JSB_B = 0316 };

// Gives the machine record only when it is up, so one null test in a caller covers both a missing
// record and a machine that never started.
hp75_machine_t* machine_up(sim_t* sim) {
  hp75_machine_t* m = capricorn_machine(sim);
  return m && m->up ? m : nullptr;
}

// A slot value of 0 stands for the page HP75_PAGE_ALT, so the address prefix and the ROM slot row
// both show that id instead of 00.
uint8_t window_page(const hp75_machine_t* m) { return m->rom_slot ? m->rom_slot : (uint8_t)HP75_PAGE_ALT; }

// Where the next text goes in a bounded buffer (buffer_printf's cursor).
struct cursor_t {
  char* at;
  int left;
};
// The text must already be NUL-terminated inside size bytes, because appending starts at its NUL.
// The room left counts that NUL too: 4 characters in a 16-byte buffer leave 12.
cursor_t cursor(char* text, size_t size) {
  size_t n = strlen(text);
  return {text + n, (int)(size - n)};
}

const char* name_of(hp75_machine_t* m, uint16_t address) {
  const char* name = hp75_address_label(m, address);
  return name ? name : "";
}

// The I/O registers a memory row names, by address.
const char* io_name(uint16_t a) {
  if (a <= 0xFF01) return "global interrupt enable (FF00) / disable (FF01)";
  if (a == 0xFF02) return "keyboard";
  if (a >= 0xFF08 && a <= 0xFF0F) return "card reader";
  if (a >= 0xFF10 && a <= 0xFF17) return "HP-IL";
  if (a >= 0xFF30 && a <= 0xFF5F) return "ROM page select (even: in, odd: out)";
  if (a >= 0xFF60 && a <= 0xFF6F) return "Expansion Pod";
  if (a == 0xFF80 || a == 0xFF81) return "timer and comparator";
  if (a == 0xFF82) return "power supply status";
  return nullptr;
}

// Indexed by bit number in the flags byte: bit 0 is LSB, bit 7 is MSB.
const char* const flag_names[8] = {"LSB", "RDZ", "Z", "CY", "DCM", "OVF", "LDZ", "MSB"};

// The last register of the multi-byte group that starts at n: pairs below
// R40 (an odd register is the high half of its pair and starts none), groups
// of eight above.
int group_end(int n) {
  // Setting the low three bits gives the end of the group of eight: R52 is 42, and 42 | 7 = 47,
  // which is R57. For an odd register below R40 the result is n - 1, less than the start, and
  // parse_register_watch refuses it for that reason.
  if (n >= 32) return n | 7;
  return (n & 1) ? n - 1 : n + 1;
}

// "R" and octal digits up to 63; the text after them in *end.
bool parse_register(const char* text, int* reg, const char** end) {
  if (*text != 'R' && *text != 'r') return false;
  const char* p = text + 1;
  if (*p < '0' || *p > '7') return false;
  int n = 0;
  for (; *p >= '0' && *p <= '7'; p++) {
    n = n * 8 + (*p - '0');
    // Testing after each digit keeps a long digit string from overflowing n. R77 gives 63 and
    // passes; R100 gives 64 and fails.
    if (n > 63) return false;
  }
  *reg = n;
  *end = p;
  return true;
}

bool only_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  return *p == 0;
}

// "R52", "R40-R42", "R40-42": the registers, true when the text has that form.
bool parse_register_watch(const char* text, int* first, int* last) {
  const char* p;
  if (!parse_register(text, first, &p)) return false;
  if (*p == '-') {
    p++;
    const char* q = p;
    if (*q != 'R' && *q != 'r') {
      char with_r[40];
      // A second bound without its R gets one, so the same octal parser reads both forms: "R40-42"
      // ends at R42, which is 34. The 36-character limit leaves room for the R and the NUL.
      snprintf(with_r, sizeof with_r, "R%.36s", q);
      const char* e;
      if (!parse_register(with_r, last, &e) || !only_blanks(e)) return false;
    } else if (!parse_register(q, last, &p) || !only_blanks(p)) {
      return false;
    }
  } else {
    // A lone register is widened to the rest of its group, so "R52" watches R52-R57 and "R4"
    // watches R4-R5.
    if (!only_blanks(p)) return false;
    *last = group_end(*first);
  }
  // Refuses reversed ranges as well as a lone odd register below R40. An explicit range is taken
  // as typed, so "R5-R5" is accepted although "R5" is not.
  return *last >= *first && *last <= 63;
}

void watch_message(hp75_machine_t* m, uint16_t first, uint16_t last, char* message, size_t size) {
  const char* name = hp75_address_label(m, first);
  if (first == last)
    snprintf(message, size, "Watching writes to %04X%s%s", first, name ? " " : "", name ? name : "");
  else
    snprintf(message, size, "Watching writes to %04X-%04X%s%s", first, last, name ? " " : "", name ? name : "");
}

void set_message(char* message, size_t size, const char* text) {
  // Callers may pass a null message or size 0 when they only want the result.
  if (message && size) snprintf(message, size, "%s", text);
}

const char* const watch_form_message = "Enter a hex address, a name or a register (R52), with +count or -last";

}  // namespace

// Looks only at the simulator's operations table, so it can be true while the machine is not up
// and the row functions have nothing to show.
bool hp75_debug_is_hp75(sim_t* sim) { return sim && sim->ops && sim->ops->hp75_machine; }

void hp75_address_text(sim_t* sim, uint16_t address, char* text, size_t size) {
  hp75_machine_t* m = machine_up(sim);
  if (m && address >= WINDOW_START && address < WINDOW_END)
    snprintf(text, size, "%02X:%04X", window_page(m), address);
  else
    snprintf(text, size, "%04X", address);
}

const char* hp75_address_name(sim_t* sim, uint16_t address) {
  hp75_machine_t* m = machine_up(sim);
  return m ? name_of(m, address) : "";
}

// Each row begins where the previous instruction ended, so an address in the middle of an
// instruction shifts the decoding of the rows after it. One disassembler context is handed through
// all the rows.
int hp75_code_rows(sim_t* sim, uint16_t address, hp75_code_row_t* rows, int count) {
  hp75_machine_t* m = machine_up(sim);
  if (!m || !rows) return 0;
  capricorn_disasm_ctx_t ctx;
  uint16_t pc = hp75_pc(m);
  // The live machine state describes the instruction at the PC only. A listing that starts
  // elsewhere, even one that reaches the PC later, begins with an unknown context.
  if (address == pc)
    capricorn_live_context(m, &ctx);
  else
    capricorn_unknown_context(&ctx);
  uint16_t a = address;
  for (int i = 0; i < count; i++) {
    capricorn_instr_t in{};
    uint16_t next = capricorn_disassemble_machine(m, &ctx, a, &in);
    hp75_code_row_t& r = rows[i];
    // Clearing the row also makes its byte text empty, which cursor() needs to find the place for
    // the first byte.
    r = hp75_code_row_t{};
    r.address = a;
    r.continuation = next;
    r.target = in.target;
    r.target_known = in.target_known;
    // A call counts only with one of the two JSB opcodes. The length is tested first because an
    // instruction of length 0 has no first byte to compare.
    r.call = in.kind == CAPRICORN_KIND_CALL && in.length > 0 && (in.bytes[0] == OP_JSB_A || in.bytes[0] == OP_JSB_B);
    r.valid = in.length > 0;
    cursor_t bytes = cursor(r.bytes, sizeof r.bytes);
    for (int b = 0; b < in.length && b < (int)sizeof in.bytes; b++)
      buffer_printf(&bytes.at, &bytes.left, b ? " %02X" : "%02X", in.bytes[b]);
    snprintf(r.text, sizeof r.text, "%s", in.text);
    // For an RTN about to run, the word just below SP is where it goes, so the row shows it. RTNs
    // in other rows get no target, since SP may have changed by the time they run.
    if (a == pc && in.length > 0 && in.bytes[0] == OP_RTN) {
      char target[16];
      hp75_address_text(sim, hp75_word(m, (uint16_t)(hp75_sp(m) - 2)), target, sizeof target);
      cursor_t out = cursor(r.text, sizeof r.text);
      buffer_printf(&out.at, &out.left, "  -> %s", target);
    }
    a = next;
  }
  return count > 0 ? count : 0;
}

bool hp75_memory_row(sim_t* sim, uint16_t address, char* text, size_t size) {
  if (!text || size == 0) return false;
  text[0] = 0;
  // Clears the low four bits, so 8307 shows the row from 8300.
  uint16_t row = (uint16_t)(address & 0xFFF0);
  char where[16];
  hp75_address_text(sim, row, where, sizeof where);
  hp75_machine_t* m = machine_up(sim);
  // This still counts as a row: the text says why there are no bytes, and the result is true.
  if (!m) {
    snprintf(text, size, "%s  ROMs missing", where);
    return true;
  }
  if (row >= IO_START) {
    const char* name = nullptr;
    // Names are looked up by address alone, so no register is touched. The first one found in the
    // 16 addresses labels the row.
    for (int i = 0; i < 16 && !name; i++) name = io_name((uint16_t)(row + i));
    snprintf(text, size, "%-7s  I/O, not read here%s%s", where, name ? ": " : "", name ? name : "");
    return true;
  }
  // Memory is mapped in 8 KB banks, so the top three address bits pick the entry: 8300 >> 13 is 4.
  // Without a bank the row shows "--" in place of each byte.
  bool mapped = m->banks[row >> 13] != nullptr;
  snprintf(text, size, "%-7s ", where);
  cursor_t out = cursor(text, size);
  char chars[17] = {0};
  for (int i = 0; i < 16; i++) {
    uint8_t b = hp75_byte(m, (uint16_t)(row + i));
    // A wider gap before the ninth byte splits the row into two halves of eight.
    const char* gap = i == 8 ? "  " : " ";
    if (mapped)
      buffer_printf(&out.at, &out.left, "%s%02X", gap, b);
    else
      buffer_printf(&out.at, &out.left, "%s--", gap);
    // The top bit is dropped for the character column, so C1 shows as "A" just like 41. Control
    // codes and 7F become dots; the seventeenth element of chars stays 0 and ends the text.
    uint8_t c = b & 0x7F;
    chars[i] = c >= 0x20 && c != 0x7F ? (char)c : '.';
  }
  buffer_printf(&out.at, &out.left, "  %s", mapped ? chars : "(nothing here)");
  // Names follow the row with the last hex digit of their address: a name at 8305 shows as "5:"
  // and the name.
  for (int i = 0; i < 16; i++) {
    const char* name = hp75_address_label(m, (uint16_t)(row + i));
    if (name) buffer_printf(&out.at, &out.left, "  %X:%s", i, name);
  }
  return true;
}

bool hp75_cpu_rows(sim_t* sim, hp75_row_fn row, void* data) {
  hp75_machine_t* m = machine_up(sim);
  if (!m || !row) return false;
  // The same two buffers serve nearly every row, so a callback that wants to keep the texts must
  // copy them before it returns.
  char label[16], value[128];
  for (int g = 0; g < 8; g++) {
    snprintf(label, sizeof label, "R%02o", g * 8);
    value[0] = 0;
    cursor_t out = cursor(value, sizeof value);
    for (int i = 0; i < 8; i++) buffer_printf(&out.at, &out.left, i ? " %02X" : "%02X", m->r[g * 8 + i]);
    row(data, label, value);
  }
  uint16_t pc = hp75_pc(m);
  hp75_address_text(sim, pc, value, sizeof value);
  if (const char* name = hp75_address_label(m, pc)) {
    cursor_t out = cursor(value, sizeof value);
    buffer_printf(&out.at, &out.left, "  %s", name);
  }
  row(data, "PC (R4)", value);
  snprintf(value, sizeof value, "%04X", hp75_sp(m));
  row(data, "SP (R6)", value);
  const struct {
    const char* label;
    uint8_t pointer;
  } pointers[] = {{"ARP", m->arp}, {"DRP", m->drp}};
  for (const auto& p : pointers) {
    // The mask keeps the pointer within the 64 registers whatever its upper bits hold.
    int reg = p.pointer & 63;
    capricorn_register_text(reg, value, sizeof value);
    cursor_t out = cursor(value, sizeof value);
    // A pointer of 1 is followed through R0, whose low six bits give the register used: with 2A in
    // R0 the row adds " = R52" and shows the bytes from there.
    if (reg == 1) {
      reg = m->r[0] & 63;
      buffer_printf(&out.at, &out.left, " = R%o", reg);
    }
    // The loop below includes both ends, so the length is added without subtracting 1. The limit
    // of 63 stops a group near the top from reading past the last register.
    int end = reg + (int)capricorn_len_for((uint32_t)reg);
    if (end > 63) end = 63;
    buffer_printf(&out.at, &out.left, "  (");
    for (int i = reg; i <= end; i++) buffer_printf(&out.at, &out.left, i > reg ? " %02X" : "%02X", m->r[i]);
    buffer_printf(&out.at, &out.left, ")");
    row(data, p.label, value);
  }
  snprintf(value, sizeof value, "%X", m->e);
  row(data, "E", value);
  snprintf(value, sizeof value, "%02X", m->flags);
  cursor_t flags = cursor(value, sizeof value);
  bool first = true;
  // Lists the set flags from the highest bit down. Only the first one gets two blanks, to set the
  // names off from the hex value.
  for (int bit = 7; bit >= 0; bit--) {
    if (!(m->flags >> bit & 1)) continue;
    buffer_printf(&flags.at, &flags.left, "%s%s", first ? "  " : " ", flag_names[bit]);
    first = false;
  }
  row(data, "Flags", value);
  uint8_t slot = window_page(m);
  snprintf(value, sizeof value, "%02X%s", slot,
           slot == HP75_PAGE_ALT   ? "  (system ROM 3)"
           : slot == HP75_PAGE_MEL ? "  (system ROM 4)"
                                   : "");
  row(data, "ROM slot", value);
  row(data, "Interrupts", m->interrupts ? "enabled" : "disabled");
  // Deep sleep is tested first and is the state shown when both sleep flags are set.
  row(data, "CPU", m->deep_sleep    ? "off (deep sleep)"
                   : m->light_sleep ? "light sleep (waits for a key or the timer)"
                                    : "awake");
  return true;
}

// Lists up to eight words, newest first. Nothing checks that a word really is a return address, so
// data pushed on the stack appears here too.
bool hp75_return_stack_rows(sim_t* sim, hp75_stack_row_fn row, void* data) {
  hp75_machine_t* m = machine_up(sim);
  if (!m || !row) return false;
  uint16_t sp = hp75_sp(m);
  for (int i = 0; i < 8; i++) {
    // The entry is a signed int so that a small SP goes negative and ends the loop instead of
    // wrapping to a high address. With SP at 8010 the rows run from 800E down to 8000.
    int entry = (int)sp - 2 - 2 * i;
    if (entry < RAM_START) break;
    uint16_t word = hp75_word(m, (uint16_t)entry);
    const char* name = hp75_address_label(m, word);
    char where[8], value[48];
    snprintf(where, sizeof where, "%04X", (unsigned)entry);
    snprintf(value, sizeof value, "%04X%s%s", word, name ? "  " : "", name ? name : "");
    row(data, i, where, value);
  }
  return true;
}

// Hex is tried before names, so a name made only of hex digits reads as a number: "ADD" is 0ADD.
// Text that starts like a number but goes on otherwise is looked up as a name.
bool hp75_parse_address(sim_t* sim, const char* text, uint16_t* address) {
  hp75_machine_t* m = machine_up(sim);
  if (!m || !text || !address) return false;
  while (*text == ' ' || *text == '\t') text++;
  const char* p = text;
  uint32_t v = 0;
  for (; isxdigit((unsigned char)*p); p++) {
    v = v * 16 + (uint32_t)(isdigit((unsigned char)*p) ? *p - '0' : toupper((unsigned char)*p) - 'A' + 10);
    // Stopping here keeps v from overflowing and leaves it above FFFF, which rejects the hex
    // reading below and sends the text to the name lookup.
    if (v > 0xFFFF) break;
  }
  if (p > text && v <= 0xFFFF) {
    const char* q = p;
    if (*q == 'H' || *q == 'h') q++;
    if (only_blanks(q)) {
      *address = (uint16_t)v;
      return true;
    }
  }
  char name[HP75_NAME_LEN + 1];
  snprintf(name, sizeof name, "%s", text);
  size_t n = strlen(name);
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) name[--n] = 0;
  if (n == 0) return false;
  // The lookup also reports a page, which is dropped: callers get the 16-bit address only.
  int page = -1;
  return hp75_label_address(m, name, address, &page);
}

bool hp75_installed_ram(sim_t* sim, uint32_t address) {
  hp75_machine_t* m = machine_up(sim);
  // ram_end is the first address past the RAM. The 32-bit parameter lets callers test a sum
  // without wrapping it first.
  return m && address >= RAM_START && address < m->ram_end;
}

bool hp75_set_watch(sim_t* sim, const char* text, char* message, size_t size) {
  hp75_machine_t* m = machine_up(sim);
  if (!m) {
    set_message(message, size, "The HP-75's ROMs are missing");
    return false;
  }
  if (!text) text = "";
  while (*text == ' ' || *text == '\t') text++;
  int r1, r2;
  // The register form is tried first, so text such as "R52" never reaches the address or name
  // lookup.
  if (parse_register_watch(text, &r1, &r2)) {
    // One bit per register, so watching a register twice changes nothing and registers use no slot
    // of the address table. The 64-bit 1 is needed for shifts above 31.
    for (int r = r1; r <= r2; r++) m->register_watches |= 1ull << r;
    if (message && size) snprintf(message, size, "Watching writes to R%o-R%o", r1, r2);
    return true;
  }
  char first_part[32];
  snprintf(first_part, sizeof first_part, "%s", text);
  char* split = nullptr;
  // The last + or - splits the text, so an earlier one stays in the first part. The sign is then
  // overwritten with NUL, which ends the first part while split + 1 still points at the second.
  for (char* p = first_part; *p; p++)
    if (*p == '+' || *p == '-') split = p;
  char op = split ? *split : 0;
  if (split) *split = 0;
  uint16_t first, last;
  if (!hp75_parse_address(sim, first_part, &first)) {
    set_message(message, size, watch_form_message);
    return false;
  }
  if (op == '+') {
    const char* c = split + 1;
    while (*c == ' ') c++;
    char* end = nullptr;
    // Conversion starts only on a digit, so a second sign is refused. Otherwise end stays null,
    // and the test below checks that before it reads through end.
    long count = isdigit((unsigned char)*c) ? strtol(c, &end, 10) : 0;
    if (count < 1 || count > 256 || !end || !only_blanks(end)) {
      set_message(message, size, "The count after + is decimal, 1 to 256");
      return false;
    }
    // The count includes the first address: 8300+16 ends at 830F.
    last = (uint16_t)(first + count - 1);
    if ((uint32_t)first + (uint32_t)count - 1 > 0xFFFF) last = 0;  // wraps: below the first, refused next
  } else if (op == '-') {
    if (!hp75_parse_address(sim, split + 1, &last)) {
      set_message(message, size, "Enter the last address after -");
      return false;
    }
  } else {
    last = first;
  }
  // RAM is one unbroken span, so testing both ends and their order covers every address between
  // them.
  if (!hp75_installed_ram(sim, first) || !hp75_installed_ram(sim, last) || last < first) {
    set_message(message, size, "Write watches are on installed RAM (8000 up)");
    return false;
  }
  if (m->watch_count >= HP75_WATCHES) {
    if (message && size) snprintf(message, size, "%d address ranges are watched already: clear them first", HP75_WATCHES);
    return false;
  }
  // Ranges are not compared with those already there, so the same range entered twice takes two
  // entries.
  m->watch_first[m->watch_count] = first;
  m->watch_last[m->watch_count] = last;
  m->watch_count++;
  if (message && size) watch_message(m, first, last, message, size);
  return true;
}

void hp75_clear_watches(sim_t* sim) {
  // Takes the record even when the machine is not up, so watches can be cleared in that state too.
  // The hit flag goes with them.
  hp75_machine_t* m = capricorn_machine(sim);
  if (!m) return;
  m->watch_count = 0;
  m->register_watches = 0;
  m->watch_hit = false;
}

bool hp75_watch_list(sim_t* sim, char* text, size_t size) {
  if (!text || size == 0) return false;
  text[0] = 0;
  hp75_machine_t* m = machine_up(sim);
  if (!m) return false;
  int count = m->watch_count > HP75_WATCHES ? HP75_WATCHES : m->watch_count;
  cursor_t out = cursor(text, size);
  for (int i = 0; i < count; i++) {
    // The cursor writes into text itself, so its first character tells whether a separator is
    // needed.
    const char* sep = text[0] ? ", " : "";
    if (m->watch_first[i] == m->watch_last[i])
      buffer_printf(&out.at, &out.left, "%s%04X", sep, m->watch_first[i]);
    else
      buffer_printf(&out.at, &out.left, "%s%04X-%04X", sep, m->watch_first[i], m->watch_last[i]);
  }
  for (int r = 0; r < HP75_REGISTERS;) {
    if (!(m->register_watches >> r & 1)) {
      r++;
      continue;
    }
    // Neighbouring set bits merge into one range, even if they were added separately: bits 42 to
    // 47 print as "R52-R57".
    int end = r;
    while (end + 1 < HP75_REGISTERS && (m->register_watches >> (end + 1) & 1)) end++;
    const char* sep = text[0] ? ", " : "";
    if (end == r)
      buffer_printf(&out.at, &out.left, "%sR%o", sep, r);
    else
      buffer_printf(&out.at, &out.left, "%sR%o-R%o", sep, r, end);
    r = end + 1;
  }
  if (!text[0]) snprintf(text, size, "none");
  return true;
}

bool hp75_write_bytes(sim_t* sim, uint16_t address, const char* text) {
  hp75_machine_t* m = machine_up(sim);
  if (!m || !text || sim_running(sim) || !hp75_installed_ram(sim, address)) return false;
  // All bytes are parsed and checked here before the first one is written, so a mistake late in
  // the text leaves RAM unchanged.
  uint8_t bytes[HP75_WRITE_BYTES_MAX];
  int n = 0;
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == ',' || *p == '\t') p++;
    if (!*p) break;
    if (!isxdigit((unsigned char)*p) || n == HP75_WRITE_BYTES_MAX) return false;
    uint32_t v = 0;
    for (; isxdigit((unsigned char)*p); p++) {
      v = v * 16 + (uint32_t)(isdigit((unsigned char)*p) ? *p - '0' : toupper((unsigned char)*p) - 'A' + 10);
      // The limit is on the value, not the digit count: "0041" is accepted as 41, "1FF" is
      // refused.
      if (v > 0xFF) return false;
    }
    if (*p && *p != ' ' && *p != ',' && *p != '\t') return false;
    bytes[n++] = (uint8_t)v;
  }
  // The sum may equal ram_end, since that is one past the last byte written. Empty input is
  // refused as well.
  if (n == 0 || (uint32_t)address + (uint32_t)n > m->ram_end) return false;
  for (int i = 0; i < n; i++) hp75_debug_write(m, (uint16_t)(address + i), bytes[i]);
  return true;
}
