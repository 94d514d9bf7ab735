// The instruction trace file: header, filter line, one line per traced
// instruction by family, register dumps and HP-IL frame lines, each line
// formatted once and written with one buffered write within the size limit.
#include "debugger/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/chips/chip.h"
#include "core/debug/disasm_style.h"
#include "core/debug/frame_trace.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/util/platform_file.h"
#include "debugger/hp75_debug.h"
#include "debugger/nut_code_lines.h"
#include "debugger/text_helpers.h"
#include "debugger/trace_cache.h"
#include "peripherals/modules/rom_names.h"

namespace {

enum : uint8_t { OP_RETURN = 0236 };
// The buffer holds TRACE_OUT_BUFFER bytes of lines; short lines go in with
// one copy of TRACE_COPY bytes, for which the buffer has room beyond that.
enum { TRACE_OUT_BUFFER = 1 << 18, TRACE_COPY = 64 };

int register_index(sim_t* sim, chip_t* cpu, const char* name) {
  return cpu ? sim_find_chip_register(sim, cpu, name) : -1;
}

// Read through the register's descriptor directly: the per-instruction
// reads need none of the request's bookkeeping.
uint64_t register_value(trace_t* t, int index) {
  uint64_t v = 0;
  if (index < 0 || !chip_register_get(t->sim, t->cpu, index, 0, &v)) return 0;
  return v;
}

bool request_valid(sim_t* sim, const trace_request_t* r) {
  return sim && r && r->path && r->path[0] && r->high >= r->low && r->high <= 0xFFFF && r->bank >= -1 &&
         r->bank <= 3 && r->limit >= 1 && r->limit <= TRACE_LIMIT_MAX && r->options <= TRACE_OPTIONS_ALL;
}

// Appends to a line being built; false once it no longer fits.
bool line_add(char* line, size_t* n, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool line_add(char* line, size_t* n, const char* format, ...) {
  if (*n >= TRACE_LINE_MAX) return false;
  va_list args;
  va_start(args, format);
  int r = vsnprintf(line + *n, TRACE_LINE_MAX - *n, format, args);
  va_end(args);
  if (r < 0 || (size_t)r >= TRACE_LINE_MAX - *n) {
    *n = TRACE_LINE_MAX;
    return false;
  }
  *n += (size_t)r;
  return true;
}

// One line per chip; a chip whose registers do not fit in one line goes on
// in further lines that repeat its name.
void dump_registers(trace_t* t, chip_t* chip) {
  char line[TRACE_LINE_MAX];
  size_t n = 0;
  const char* name = chip->descriptor && chip->descriptor->name ? chip->descriptor->name : "";
  // The name and the line end leave room for at least one element.
  if (strlen(name) > 128) name = "";
  line_add(line, &n, "  [%s]", name);
  size_t empty = n;
  int count = sim_get_register_count(t->sim, chip);
  for (int r = 0; r < count && t->file; r++) {
    const register_descriptor_t* d = sim_get_register_info(t->sim, chip, r);
    if (!d) continue;
    for (int e = 0; e < d->element_count && t->file; e++) {
      uint64_t v;
      if (!sim_read_register(t->sim, chip, r, e, &v)) continue;
      char item[160];
      snprintf(item, sizeof item, " %.100s[%d]=%llX", d->name ? d->name : "", e, (unsigned long long)v);
      if (n + strlen(item) + 1 >= TRACE_LINE_MAX && n > empty) {
        if (!trace_printf(t, "%s\n", line)) return;
        n = 0;
        line_add(line, &n, "  [%s]", name);
      }
      line_add(line, &n, "%s", item);
    }
  }
  if (t->file) trace_printf(t, "%s\n", line);
}

void dump_chips(trace_t* t) {
  if (!(t->options & (TRACE_CPU_REGISTERS | TRACE_CLOCK_REGISTERS | TRACE_IR_REGISTERS))) return;
  for (chip_t* c = sim_get_next_chip(t->sim, nullptr); c && t->file; c = sim_get_next_chip(t->sim, c)) {
    chip_kind_t kind = c->descriptor ? c->descriptor->kind : CHIP_KIND_UNKNOWN;
    bool wanted = (c == t->cpu && (t->options & TRACE_CPU_REGISTERS)) ||
                  (kind == CHIP_KIND_PHINEAS && (t->options & TRACE_CLOCK_REGISTERS)) ||
                  (kind == CHIP_KIND_BLINKY && (t->options & TRACE_IR_REGISTERS));
    if (wanted) dump_registers(t, c);
  }
}

// The decimal text of the cycle count: the one of the previous line, counted
// up in place when the count went up by less than ten (as it does from one
// traced instruction to the next), else made afresh.
[[gnu::noinline]] void count_cycles_up(trace_t* t) {
  const uint64_t cycles = t->sim->cycle_count;
  const uint64_t delta = cycles - t->cycles;
  if (t->cycles_size && cycles > t->cycles && delta < 10) {
    size_t i = t->cycles_size - 1;
    unsigned digit = (unsigned)(t->cycles_digits[i] - '0') + (unsigned)delta;
    t->cycles_digits[i] = (char)('0' + digit % 10);
    while (digit >= 10 && i > 0) {
      digit = (unsigned)(t->cycles_digits[--i] - '0') + 1;
      t->cycles_digits[i] = (char)('0' + digit % 10);
    }
    if (digit >= 10) {
      memmove(t->cycles_digits + 1, t->cycles_digits, t->cycles_size);
      t->cycles_digits[0] = '1';
      t->cycles_size++;
    }
  } else if (!t->cycles_size || cycles != t->cycles) {
    t->cycles_size = decimal_text(cycles, t->cycles_digits);
  }
  t->cycles = cycles;
}

// The same, with the last digit alone going up in line.
inline const char* cycles_text(trace_t* t, size_t* size) {
  const uint64_t delta = t->sim->cycle_count - t->cycles;
  char* last = t->cycles_size ? t->cycles_digits + t->cycles_size - 1 : nullptr;
  if (last && delta < 10 && *last + delta <= '9') {
    *last = (char)(*last + delta);
    t->cycles += delta;
  } else {
    count_cycles_up(t);
  }
  *size = t->cycles_size;
  return t->cycles_digits;
}

// Whether n more bytes of a writing trace go into the buffer without a
// flush and within the limit (else the checked write takes the line).
inline bool room_for(const trace_t* t, size_t n) {
  return t->out && t->out_used + n <= TRACE_OUT_BUFFER && t->limit - t->bytes >= (uint64_t)n;
}

// A line of a writing trace whose text can be read for TRACE_COPY bytes,
// written.
inline bool append_line(trace_t* t, const char* text, size_t n) {
  if (n > TRACE_COPY || !room_for(t, n)) return trace_write(t, text, n);
  memcpy(t->out + t->out_used, text, TRACE_COPY);
  t->out_used += n;
  t->bytes += (uint64_t)n;
  return true;
}

// A tail after the cycle count, its text readable for TRACE_COPY bytes:
// "cycles" and the tail, written.
inline bool write_with_cycles(trace_t* t, const char* tail, size_t size) {
  size_t n;
  const char* digits = cycles_text(t, &n);
  if (size > TRACE_COPY || !room_for(t, n + size)) return trace_write_pair(t, digits, n, tail, size);
  static_assert(sizeof t->cycles_digits <= TRACE_COPY, "the digits' copy stays within the buffer's room");
  char* at = t->out + t->out_used;
  memcpy(at, digits, sizeof t->cycles_digits);
  memcpy(at + n, tail, TRACE_COPY);
  t->out_used += n + size;
  t->bytes += (uint64_t)(n + size);
  return true;
}

// A byte as the machine reads it (hp75_byte), here in line: the trace reads
// every byte of every instruction it finds in its cache.
inline uint8_t machine_byte(const hp75_machine_t* m, uint16_t address) {
  const uint8_t* bank = m->banks[address >> 13];
  return bank ? bank[address & (HP75_BANK_SIZE - 1)] : 0xFF;
}

// The code a cached HP-75 line stands for: its bytes; for a return, which
// shows where it goes, the return address in their place.
uint32_t hp75_code_units(const hp75_machine_t* m, uint16_t pc, uint32_t bytes, uint16_t* code) {
  if (machine_byte(m, pc) == OP_RETURN) {
    const uint16_t sp = hp75_sp(m);
    code[0] = OP_RETURN;
    code[1] = (uint16_t)(machine_byte(m, (uint16_t)(sp - 2)) | machine_byte(m, (uint16_t)(sp - 1)) << 8);
    return 2;
  }
  if (bytes > TRACE_CACHE_CODE) bytes = TRACE_CACHE_CODE;
  for (uint32_t i = 0; i < bytes; i++) code[i] = machine_byte(m, (uint16_t)(pc + i));
  return bytes;
}

// The place of an address in the cache, none without a cache.
inline trace_cached_line_t* cache_slot(trace_t* t, uint32_t address) {
  return t->cache ? trace_cache_slot(t->cache, address) : nullptr;
}

void keep(trace_cached_line_t* slot, uint32_t address, uint64_t context, const uint16_t* code, uint32_t length,
          uint32_t next, const char* text, size_t size) {
  if (slot) trace_cache_store(slot, address, context, code, length, next, text, size);
}

hp75_machine_t* trace_machine(trace_t* t) {
  if (!t->machine || t->machine_chips != t->sim->chip_list_changes) {
    t->machine = capricorn_machine(t->sim);
    t->machine_chips = t->sim->chip_list_changes;
  }
  return t->machine;
}

// What an HP-75 line's text depends on besides its bytes: the live
// pointers, R0, the window's page and the names.
inline uint64_t hp75_context(const trace_t* t, const hp75_machine_t* m) {
  const bool labels = t->options & TRACE_MODULE_LABELS;
  return (uint64_t)m->arp | (uint64_t)m->drp << 8 | (uint64_t)m->r[0] << 16 | (uint64_t)m->rom_slot << 24 |
         (uint64_t)labels << 32 | (uint64_t)m->page_changes << 33;
}

// Whether the cached line's code is what the machine holds at pc now, read
// straight from the memory bank when the instruction lies within one.
inline bool hp75_code_current(const hp75_machine_t* m, uint16_t pc, const trace_cached_line_t* line) {
  const uint8_t* bank = m->banks[pc >> 13];
  const uint32_t at = pc & (HP75_BANK_SIZE - 1);
  if (!bank || at + line->length > HP75_BANK_SIZE || line->code[0] == OP_RETURN || bank[at] == OP_RETURN) {
    uint16_t code[TRACE_CACHE_CODE];
    return trace_cache_code_matches(line, code, hp75_code_units(m, pc, line->length, code));
  }
  for (uint32_t i = 0; i < line->length; i++)
    if (line->code[i] != bank[at + i]) return false;
  return true;
}

// The cached HP-75 line at pc, or none (the line is then made the long way).
inline const trace_cached_line_t* cached_hp75_line(trace_t* t, const hp75_machine_t* m, uint32_t pc) {
  const trace_cached_line_t* line = trace_cache_slot(t->cache, pc);
  if (!trace_cache_keeps(line, pc, hp75_context(t, m)) || !hp75_code_current(m, (uint16_t)pc, line)) return nullptr;
  return line;
}

// The HP-75 line; false when nothing was written.
bool write_hp75_line(trace_t* t) {
  hp75_machine_t* m = trace_machine(t);
  if (!m) return false;
  uint32_t pc = hp75_pc(m);
  if (pc > t->last_start && pc < t->last_end) return false;  // inside a shown instruction's prefixes
  if (pc < t->low || pc > t->high) return false;
  const bool labels = t->options & TRACE_MODULE_LABELS;
  const uint64_t context = hp75_context(t, m);
  trace_cached_line_t* line = cache_slot(t, pc);
  uint16_t code[TRACE_CACHE_CODE];
  if (line && trace_cache_keeps(line, pc, context) &&
      trace_cache_code_matches(line, code, hp75_code_units(m, (uint16_t)pc, line->length, code))) {
    t->last_start = pc;
    t->last_end = line->next;
    return write_with_cycles(t, line->text, line->size);
  }
  hp75_code_row_t row;
  if (hp75_code_rows(t->sim, (uint16_t)pc, &row, 1) != 1 || !row.valid) return false;
  t->last_start = row.address;
  t->last_end = row.continuation > row.address ? row.continuation : row.address + 1u;
  char where[16];
  hp75_address_text(t->sim, (uint16_t)pc, where, sizeof where);
  const char* label = labels ? hp75_address_name(t->sim, (uint16_t)pc) : "";
  char tail[TRACE_LINE_MAX];
  int n = snprintf(tail, sizeof tail, " %s %-23s %s%s%s\n", where, row.bytes, row.text, label[0] ? "\t;" : "", label);
  if (n < 0 || n >= (int)sizeof tail) {
    trace_end(t, "Trace line too long");
    return false;
  }
  uint32_t length = t->last_end - t->last_start;
  if (length <= TRACE_CACHE_CODE)
    keep(line, pc, context, code, hp75_code_units(m, (uint16_t)pc, length, code), t->last_end, tail, (size_t)n);
  return write_with_cycles(t, tail, (size_t)n);
}

// The words an HP-41 line is made from (word(k): the 10-bit word k places
// on within the page): a long jump or call reads the next word and, for the
// bank-switching entries, the one after; the two-word instructions 060 and
// 130 the next. Packed as the words at bits 0, 10 and 20 and their count at
// bit 30.
template <typename Word>
inline uint32_t nut_code_units(Word word) {
  const uint32_t w0 = word(0);
  if ((w0 & 3) != 1 && w0 != 0x060 && w0 != 0x130) return w0 | 1u << 30;
  const uint32_t w1 = word(1);
  if ((w0 & 3) != 1 || (w1 & 3) != 0) return w0 | w1 << 10 | 2u << 30;
  return w0 | w1 << 10 | word(2) << 20 | 3u << 30;
}

// The same from the words of a page handed over, else through the ROM
// interface.
uint32_t nut_code_units(trace_t* t, int bank, uint32_t address, const rom_word_t* words) {
  const uint32_t page = address & ~0xFFFu;
  return nut_code_units([&](uint32_t k) -> uint32_t {
    const uint32_t a = page | ((address + k) & 0xFFF);
    return words ? (uint32_t)(words[a & 0xFFF] & 0x3FF) : rom_word10(t->sim, bank, a);
  });
}

// Without module labels an HP-41 line depends only on its words (within
// the page), the bank, the options and the dialect: all of them go into
// the context its cached line is kept under, with no code units beside.
inline uint64_t nut_context(const trace_t* t, int bank, uint32_t units) {
  return t->nut_context | units | (uint64_t)bank << 32 | (uint64_t)mnemonic_style_get() << 36;
}

// The cached HP-41 line of the instruction a burst handed over, or none
// (the line is then filtered or made the long way).
inline const trace_cached_line_t* cached_nut_line(trace_t* t, const sim_trace_fetch_t* f) {
  const uint32_t address = f->address;
  if (f->page_mask != 0xFFF ||
      (t->filtered && (address < t->low || address > t->high || (t->bank >= 0 && f->bank != t->bank))))
    return nullptr;
  const rom_word_t* words = f->page;
  const uint32_t units =
      nut_code_units([&](uint32_t k) -> uint32_t { return words[(address + k) & 0xFFF] & 0x3FFu; });
  const uint64_t context = nut_context(t, f->bank, units);
  const trace_cached_line_t* line = trace_cache_slot(t->cache, address);
  return trace_cache_keeps(line, address, context) ? line : nullptr;
}

// The HP-41 line; the words come from the page the burst handed over when
// there is one (fetch), else through the ROM interface.
bool write_nut_line(trace_t* t, int bank, uint32_t address, const sim_trace_fetch_t* fetch) {
  bool cacheable = !(t->options & TRACE_MODULE_LABELS);
  const rom_word_t* words = fetch && fetch->page_mask == 0xFFF ? fetch->page : nullptr;
  const uint64_t context = nut_context(t, bank, nut_code_units(t, bank, address, words));
  trace_cached_line_t* line = cacheable ? cache_slot(t, address) : nullptr;
  if (line && trace_cache_keeps(line, address, context)) return append_line(t, line->text, line->size);
  debug_target_t target;
  target.sim = t->sim;
  char text[1024];
  if (!nut_trace_line(&target, bank, address, t->options & TRACE_OCTAL, t->options & TRACE_OPCODE, text, 512))
    return false;
  size_t n = strlen(text);
  if (t->options & TRACE_MODULE_LABELS) {
    char symbol[64];
    if (rom_symbol_at(t->sim, bank, address, symbol, sizeof symbol)) {
      snprintf(text + n, sizeof text - n, "\t;%s", symbol);
      n = strlen(text);
    }
  }
  if (bank != 0)
    snprintf(text + n, sizeof text - n, "\t;bank %u\n", (unsigned)bank + 1);
  else
    snprintf(text + n, sizeof text - n, "\n");
  n = strlen(text);
  keep(line, address, context, nullptr, 0, address + 1, text, n);
  return append_line(t, text, n);
}

bool write_plain_line(trace_t* t, int bank, uint32_t address) {
  rom_word_t word = 0;
  bool mapped = sim_read_rom(t->sim, (uint8_t)bank, address, &word);
  int carry = mapped && register_value(t, t->reg_carry) ? 1 : 0;
  uint64_t context = (uint64_t)bank | (uint64_t)carry << 2 | (uint64_t)mapped << 3 |
                     (uint64_t)(t->options & TRACE_OCTAL) << 4 | (uint64_t)mnemonic_style_get() << 16 | 2ull << 40;
  uint16_t code[1] = {(uint16_t)word};
  trace_cached_line_t* line = cache_slot(t, address);
  if (line && trace_cache_keeps(line, address, context) && trace_cache_code_matches(line, code, 1))
    return write_with_cycles(t, line->text, line->size);
  char text[512] = "(unmapped)";
  if (mapped && !sim_disassemble_at(t->sim, 0, bank, (int)address, 0, carry, 0, 0, text, sizeof text))
    snprintf(text, sizeof text, "(unmapped)");
  char where[24];
  if (t->options & TRACE_OCTAL)
    snprintf(where, sizeof where, "%u#%06oo", (unsigned)bank + 1, (unsigned)address);
  else
    snprintf(where, sizeof where, "%u#%04X", (unsigned)bank + 1, (unsigned)address);
  char tail[TRACE_LINE_MAX];
  int n = snprintf(tail, sizeof tail, " %s %03X %s\n", where, (unsigned)word, text);
  if (n < 0 || n >= (int)sizeof tail) {
    trace_end(t, "Trace line too long");
    return false;
  }
  keep(line, address, context, code, 1, address + 1, tail, (size_t)n);
  return write_with_cycles(t, tail, (size_t)n);
}

// The lines waiting in the buffer, written; false when the write fell short.
bool flush_lines(trace_t* t) {
  if (!t->out_used) return true;
  bool whole = fwrite(t->out, 1, t->out_used, t->file) == t->out_used;
  t->out_used = 0;
  return whole;
}

bool write_instruction_line(trace_t* t) {
  if (t->hp75) return write_hp75_line(t);
  // A burst may hand over the address, the bank and the page's words.
  const sim_trace_fetch_t* fetch = t->sim->trace_fetch.page ? &t->sim->trace_fetch : nullptr;
  uint32_t address;
  int bank;
  if (fetch) {
    address = fetch->address;
    bank = fetch->bank;
  } else {
    address = (uint32_t)(register_value(t, t->reg_group) * 2048 + register_value(t, t->reg_rom) * 256 +
                         register_value(t, t->reg_pc));
    bank = sim_effective_bank(t->sim, address);
  }
  if (address < t->low || address > t->high || (t->bank >= 0 && bank != t->bank)) return false;
  if (t->nut_lines && write_nut_line(t, bank, address, fetch)) return true;
  return t->file && write_plain_line(t, bank, address);
}

}  // namespace

bool trace_write(trace_t* t, const char* line, size_t n) { return trace_write_pair(t, line, n, nullptr, 0); }

bool trace_write_pair(trace_t* t, const char* first, size_t n1, const char* second, size_t n2) {
  if (!t || !t->file) return false;
  const size_t n = n1 + n2;
  if (n >= TRACE_LINE_MAX) {
    trace_end(t, "Trace line too long");
    return false;
  }
  if (t->limit - t->bytes < (uint64_t)n) {
    trace_end(t, "Trace size limit reached");
    return false;
  }
  if (t->out) {
    if (t->out_used + n > TRACE_OUT_BUFFER && !flush_lines(t)) {
      trace_end(t, "Trace write failed");
      return false;
    }
    memcpy(t->out + t->out_used, first, n1);
    if (n2) memcpy(t->out + t->out_used + n1, second, n2);
    t->out_used += n;
  } else if (fwrite(first, 1, n1, t->file) != n1 || (n2 && fwrite(second, 1, n2, t->file) != n2)) {
    trace_end(t, "Trace write failed");
    return false;
  }
  t->bytes += (uint64_t)n;
  return true;
}

bool trace_printf(trace_t* t, const char* format, ...) {
  if (!t || !t->file) return false;
  char line[TRACE_LINE_MAX];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0 || n >= TRACE_LINE_MAX) {
    trace_end(t, "Trace line too long");
    return false;
  }
  return trace_write(t, line, (size_t)n);
}

void trace_end(trace_t* t, const char* reason) {
  if (!t || !t->file) return;
  if (t->sim && t->sim->trace_hook == trace_line_write && t->sim->trace_hook_data == t)
    sim_set_instruction_hook(t->sim, nullptr, nullptr);
  bool flushed = flush_lines(t);
  bool closed = fclose(t->file) == 0 && flushed;
  t->file = nullptr;
  snprintf(t->status, sizeof t->status, "%s (%llu instructions, %zu bytes)", closed ? reason : "Trace write failed",
           (unsigned long long)t->instructions, (size_t)t->bytes);
}

namespace {

// The line made (or found) from the machine, then the register dumps: out
// of the short way's line, which then needs few registers.
[[gnu::noinline]] void write_line_long_way(trace_t* t) {
  if (write_instruction_line(t)) t->instructions++;
  if (t->file) dump_chips(t);
}

// An HP-75 line from the cache when it holds it, else the long way: apart
// from the HP-41's short way, whose registers it would otherwise take.
[[gnu::noinline]] void write_hp75_quick(trace_t* t) {
  const hp75_machine_t* m = t->machine;
  if (m && t->machine_chips == t->sim->chip_list_changes) {
    // A prefix of the instruction just shown, or an address outside the
    // range: no line (and no register dumps in a trace that takes this way).
    const uint32_t pc = hp75_pc(m);
    if ((pc > t->last_start && pc < t->last_end) || pc < t->low || pc > t->high) return;
    if (const trace_cached_line_t* line = cached_hp75_line(t, m, pc)) {
      t->last_start = pc;
      t->last_end = line->next;
      if (write_with_cycles(t, line->text, line->size)) t->instructions++;
      return;
    }
  }
  write_line_long_way(t);
}

// A cached line that the buffer does not take as it stands.
[[gnu::noinline]] void write_cached_line(trace_t* t, const trace_cached_line_t* line) {
  if (trace_write(t, line->text, line->size)) t->instructions++;
}

}  // namespace

void trace_line_write(sim_t* sim, void* data) {
  trace_t* t = (trace_t*)data;
  if (!t || !t->file || t->sim != sim) return;
  if (t->nut_quick && sim->trace_fetch.page) {
    if (const trace_cached_line_t* line = cached_nut_line(t, &sim->trace_fetch)) {
      if (line->size > TRACE_COPY || !room_for(t, line->size)) return write_cached_line(t, line);
      memcpy(t->out + t->out_used, line->text, TRACE_COPY);
      t->out_used += line->size;
      t->bytes += line->size;
      t->instructions++;
      return;
    }
  }
  if (t->hp75_quick) return write_hp75_quick(t);
  write_line_long_way(t);
}

void trace_hpil_frame(sim_t* sim, bool received, uint16_t frame) {
  if (!sim || sim->trace_hook != trace_line_write) return;
  trace_t* t = (trace_t*)sim->trace_hook_data;
  if (!t || !(t->options & TRACE_HPIL_FRAMES)) return;
  trace_printf(t, "%llu HPIL %s %03X\n", (unsigned long long)sim->cycle_count, received ? "RX" : "TX",
               (unsigned)(frame & 0x7FF));
}

bool trace_begin(trace_t** slot, sim_t* sim, const trace_request_t* r) {
  if (!slot || !request_valid(sim, r) || (*slot && (*slot)->file)) return false;
  trace_t* t = (trace_t*)calloc(1, sizeof(trace_t));
  if (!t) return false;
  t->file = platform_file_open_write(r->path, r->append);
  if (!t->file) {
    free(t);
    return false;
  }
  // The trace also runs without its cache and its buffer.
  t->cache = (trace_cache_t*)calloc(1, sizeof(trace_cache_t));
  t->out = (char*)malloc(TRACE_OUT_BUFFER + TRACE_COPY);
  t->hp75 = hp75_debug_is_hp75(sim);
  t->nut_lines = sim->platform == PLATFORM_COCONUT;
  const uint32_t dumps = TRACE_CPU_REGISTERS | TRACE_CLOCK_REGISTERS | TRACE_IR_REGISTERS;
  t->nut_quick = t->nut_lines && t->cache && t->out && !(r->options & (TRACE_MODULE_LABELS | dumps));
  t->hp75_quick = t->hp75 && t->cache && t->out && !(r->options & dumps);
  // Beside the words, bank and dialect (bits 0-37): the line kind at bit
  // 40 (the plain lines' is bit 41) and the two options at bits 43 and 45.
  t->nut_context = 1ull << 40 | (uint64_t)(r->options & (TRACE_OCTAL | TRACE_OPCODE)) << 40;
  t->filtered = r->bank != -1 || r->low != 0 || r->high != 0xFFFF;
  t->sim = sim;
  t->cpu = sim_get_next_chip(sim, nullptr);
  t->reg_pc = register_index(sim, t->cpu, "pc");
  t->reg_group = register_index(sim, t->cpu, "group");
  t->reg_rom = register_index(sim, t->cpu, "rom");
  t->reg_carry = register_index(sim, t->cpu, "carry");
  t->options = r->options;
  t->bank = r->bank;
  t->low = r->low;
  t->high = r->high;
  t->limit = r->limit;
  snprintf(t->model, sizeof t->model, "%s", r->model ? r->model : "");
  trace_free(slot);
  *slot = t;
  sim_set_frame_tracer(trace_hpil_frame);
  sim_set_instruction_hook(sim, trace_line_write, t);
  trace_printf(t, "# Vantrel instruction trace; model=%s; options=%u; addresses use bank 1..4\n", t->model,
               (unsigned)t->options);
  if (t->filtered) {
    char bank[16] = "any";
    if (t->bank >= 0) snprintf(bank, sizeof bank, "%d", (int)t->bank + 1);
    trace_printf(t, "# Instruction filter %04X-%04X, bank %s\n", (unsigned)t->low, (unsigned)t->high, bank);
  }
  return t->file != nullptr;
}

void trace_halt(trace_t* t) { trace_end(t, "Trace stopped"); }

void trace_free(trace_t** slot) {
  if (!slot || !*slot) return;
  trace_halt(*slot);
  free((*slot)->cache);
  free((*slot)->out);
  free(*slot);
  *slot = nullptr;
}

void trace_status_text(const trace_t* t, char* text, size_t size) {
  if (!text || size == 0) return;
  if (!t)
    snprintf(text, size, "Trace inactive");
  else if (t->file)
    snprintf(text, size, "Tracing (%llu instructions, %zu bytes)", (unsigned long long)t->instructions,
             (size_t)t->bytes);
  else
    snprintf(text, size, "%s", t->status);
}
