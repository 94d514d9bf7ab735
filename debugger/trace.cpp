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
enum { TRACE_OUT_BUFFER = 1 << 18 };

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
const char* cycles_text(trace_t* t, size_t* size) {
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
  *size = t->cycles_size;
  return t->cycles_digits;
}

// A cached tail after the cycle count: "cycles" and the tail, written.
bool write_with_cycles(trace_t* t, const char* tail, size_t size) {
  size_t n;
  const char* digits = cycles_text(t, &n);
  return trace_write_pair(t, digits, n, tail, size);
}

// The code a cached HP-75 line stands for: its bytes; for a return, which
// shows where it goes, the return address in their place.
uint32_t hp75_code_units(hp75_machine_t* m, uint16_t pc, uint32_t bytes, uint16_t* code) {
  if (hp75_byte(m, pc) == OP_RETURN) {
    code[0] = OP_RETURN;
    code[1] = hp75_word(m, (uint16_t)(hp75_sp(m) - 2));
    return 2;
  }
  if (bytes > TRACE_CACHE_CODE) bytes = TRACE_CACHE_CODE;
  for (uint32_t i = 0; i < bytes; i++) code[i] = hp75_byte(m, (uint16_t)(pc + i));
  return bytes;
}

trace_cached_line_t* cached(trace_t* t, uint32_t address, uint64_t context) {
  return t->cache ? trace_cache_find(t->cache, address, context) : nullptr;
}

void keep(trace_t* t, uint32_t address, uint64_t context, const uint16_t* code, uint32_t length, uint32_t next,
          const char* text, size_t size) {
  if (t->cache)
    trace_cache_store(trace_cache_place(t->cache, address, context), address, context, code, length, next, text, size);
}

// The HP-75 line; false when nothing was written.
bool write_hp75_line(trace_t* t) {
  hp75_machine_t* m = capricorn_machine(t->sim);
  if (!m) return false;
  uint32_t pc = hp75_pc(m);
  if (pc > t->last_start && pc < t->last_end) return false;  // inside a shown instruction's prefixes
  if (pc < t->low || pc > t->high) return false;
  // The text depends on the live pointers, R0, the window's page and the names.
  bool labels = t->options & TRACE_MODULE_LABELS;
  uint64_t context = (uint64_t)m->arp | (uint64_t)m->drp << 8 | (uint64_t)m->r[0] << 16 | (uint64_t)m->rom_slot << 24 |
                     (uint64_t)labels << 32 | (uint64_t)m->page_changes << 33;
  trace_cached_line_t* line = cached(t, pc, context);
  uint16_t code[TRACE_CACHE_CODE];
  if (line && trace_cache_hit(line, code, hp75_code_units(m, (uint16_t)pc, line->length, code))) {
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
    keep(t, pc, context, code, hp75_code_units(m, (uint16_t)pc, length, code), t->last_end, tail, (size_t)n);
  return write_with_cycles(t, tail, (size_t)n);
}

bool write_nut_line(trace_t* t, int bank, uint32_t address) {
  // Without module labels the line depends only on the three words there
  // (within the page), the options and the dialect.
  bool cacheable = !(t->options & TRACE_MODULE_LABELS);
  uint64_t context = (uint64_t)bank | (uint64_t)(t->options & (TRACE_OCTAL | TRACE_OPCODE)) << 2 |
                     (uint64_t)mnemonic_style_get() << 16 | 1ull << 40;
  // The words the text is made from: a long jump or call reads the next
  // word and, for the bank-switching entries, the one after; the two-word
  // instructions 060 and 130 the next.
  uint16_t code[3];
  uint32_t page = address & ~0xFFFu, length = 1;
  code[0] = rom_word10(t->sim, bank, address);
  if ((code[0] & 3) == 1 || code[0] == 0x060 || code[0] == 0x130) {
    code[length++] = rom_word10(t->sim, bank, page | ((address + 1) & 0xFFF));
    if ((code[0] & 3) == 1 && (code[1] & 3) == 0) code[length++] = rom_word10(t->sim, bank, page | ((address + 2) & 0xFFF));
  }
  trace_cached_line_t* line = cacheable ? cached(t, address, context) : nullptr;
  if (line && trace_cache_hit(line, code, length)) return trace_write(t, line->text, line->size);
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
  if (cacheable) keep(t, address, context, code, length, address + 1, text, n);
  return trace_write(t, text, n);
}

bool write_plain_line(trace_t* t, int bank, uint32_t address) {
  rom_word_t word = 0;
  bool mapped = sim_read_rom(t->sim, (uint8_t)bank, address, &word);
  int carry = mapped && register_value(t, t->reg_carry) ? 1 : 0;
  uint64_t context = (uint64_t)bank | (uint64_t)carry << 2 | (uint64_t)mapped << 3 |
                     (uint64_t)(t->options & TRACE_OCTAL) << 4 | (uint64_t)mnemonic_style_get() << 16 | 2ull << 40;
  uint16_t code[1] = {(uint16_t)word};
  trace_cached_line_t* line = cached(t, address, context);
  if (line && trace_cache_hit(line, code, 1)) return write_with_cycles(t, line->text, line->size);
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
  keep(t, address, context, code, 1, address + 1, tail, (size_t)n);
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
  uint32_t address = (uint32_t)(register_value(t, t->reg_group) * 2048 + register_value(t, t->reg_rom) * 256 +
                                register_value(t, t->reg_pc));
  int bank = sim_effective_bank(t->sim, address);
  if (address < t->low || address > t->high || (t->bank >= 0 && bank != t->bank)) return false;
  if (t->nut_lines && write_nut_line(t, bank, address)) return true;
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

void trace_line_write(sim_t* sim, void* data) {
  trace_t* t = (trace_t*)data;
  if (!t || !t->file || t->sim != sim) return;
  if (write_instruction_line(t)) t->instructions++;
  if (t->file) dump_chips(t);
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
  t->out = (char*)malloc(TRACE_OUT_BUFFER);
  t->hp75 = hp75_debug_is_hp75(sim);
  t->nut_lines = sim->platform == PLATFORM_COCONUT;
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
  if (t->bank != -1 || t->low != 0 || t->high != 0xFFFF) {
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
