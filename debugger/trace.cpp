// The instruction trace file: header, filter line, one line per traced
// instruction by family, register dumps and HP-IL frame lines, each line
// formatted once and written with one buffered write within the size limit.
#include "debugger/trace.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/chips/chip.h"
#include "core/debug/disasm_style.h"
#include "core/debug/frame_trace.h"
#include "core/debug/sim_recorder.h"
#include "core/sim/sim.h"
#include "core/util/platform_file.h"
#include "debugger/hp75_debug.h"
#include "debugger/nut_code_lines.h"
#include "peripherals/modules/rom_names.h"

namespace {

int register_index(sim_t* sim, chip_t* cpu, const char* name) {
  return cpu ? sim_find_chip_register(sim, cpu, name) : -1;
}

uint64_t register_value(trace_t* t, int index) {
  uint64_t v = 0;
  if (index < 0 || !sim_read_register(t->sim, t->cpu, index, 0, &v)) return 0;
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

// The HP-75 line; false when nothing was written.
bool write_hp75_line(trace_t* t) {
  uint32_t pc;
  if (!sim_current_pc(t->sim, &pc)) return false;
  if (pc > t->last_start && pc < t->last_end) return false;  // inside a shown instruction's prefixes
  if (pc < t->low || pc > t->high) return false;
  hp75_code_row_t row;
  if (hp75_code_rows(t->sim, (uint16_t)pc, &row, 1) != 1 || !row.valid) return false;
  t->last_start = row.address;
  t->last_end = row.continuation > row.address ? row.continuation : row.address + 1u;
  char where[16];
  hp75_address_text(t->sim, (uint16_t)pc, where, sizeof where);
  const char* label = (t->options & TRACE_MODULE_LABELS) ? hp75_address_name(t->sim, (uint16_t)pc) : "";
  return trace_printf(t, "%llu %s %-23s %s%s%s\n", (unsigned long long)sim_get_cycle_count(t->sim), where, row.bytes,
                      row.text, label[0] ? "\t;" : "", label);
}

bool write_nut_line(trace_t* t, int bank, uint32_t address) {
  debug_target_t target;
  target.sim = t->sim;
  char line[1024];
  if (!nut_trace_line(&target, bank, address, t->options & TRACE_OCTAL, t->options & TRACE_OPCODE, line, 512))
    return false;
  if (t->options & TRACE_MODULE_LABELS) {
    char symbol[64];
    if (rom_symbol_at(t->sim, bank, address, symbol, sizeof symbol)) {
      size_t n = strlen(line);
      snprintf(line + n, sizeof line - n, "\t;%s", symbol);
    }
  }
  if (bank != 0) return trace_printf(t, "%s\t;bank %u\n", line, (unsigned)bank + 1);
  return trace_printf(t, "%s\n", line);
}

bool write_plain_line(trace_t* t, int bank, uint32_t address) {
  rom_word_t word = 0;
  char text[512] = "(unmapped)";
  if (sim_read_rom(t->sim, (uint8_t)bank, address, &word)) {
    int carry = register_value(t, t->reg_carry) ? 1 : 0;
    if (!sim_disassemble_at(t->sim, 0, bank, (int)address, 0, carry, 0, 0, text, sizeof text))
      snprintf(text, sizeof text, "(unmapped)");
  }
  char where[24];
  if (t->options & TRACE_OCTAL)
    snprintf(where, sizeof where, "%u#%06oo", (unsigned)bank + 1, (unsigned)address);
  else
    snprintf(where, sizeof where, "%u#%04X", (unsigned)bank + 1, (unsigned)address);
  return trace_printf(t, "%llu %s %03X %s\n", (unsigned long long)sim_get_cycle_count(t->sim), where,
                      (unsigned)word, text);
}

bool write_instruction_line(trace_t* t) {
  if (hp75_debug_is_hp75(t->sim)) return write_hp75_line(t);
  uint32_t address = (uint32_t)(register_value(t, t->reg_group) * 2048 + register_value(t, t->reg_rom) * 256 +
                                register_value(t, t->reg_pc));
  int bank = sim_effective_bank(t->sim, address);
  if (address < t->low || address > t->high || (t->bank >= 0 && bank != t->bank)) return false;
  if (t->sim->platform == PLATFORM_COCONUT && write_nut_line(t, bank, address)) return true;
  return t->file && write_plain_line(t, bank, address);
}

}  // namespace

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
  if (t->limit - t->bytes < (uint64_t)n) {
    trace_end(t, "Trace size limit reached");
    return false;
  }
  if (fwrite(line, 1, (size_t)n, t->file) != (size_t)n) {
    trace_end(t, "Trace write failed");
    return false;
  }
  t->bytes += (uint64_t)n;
  return true;
}

void trace_end(trace_t* t, const char* reason) {
  if (!t || !t->file) return;
  if (t->sim && t->sim->trace_hook == trace_line_write && t->sim->trace_hook_data == t)
    sim_set_instruction_hook(t->sim, nullptr, nullptr);
  bool closed = fclose(t->file) == 0;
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
  trace_printf(t, "%llu HPIL %s %03X\n", (unsigned long long)sim_get_cycle_count(sim), received ? "RX" : "TX",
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
