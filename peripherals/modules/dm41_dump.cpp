/*
 * Turns DM41 dump text into register arrays and back, and loads such arrays into a simulated
 * HP-41. Loading goes in steps: dm41_parse checks the text alone, dm41_regions_needed compares the
 * result with the calculator, and dm41_write stores it without testing the outcome of its writes.
 * dm41_format goes the other way, from calculator to text. The CPU registers are found by name on
 * the first chip, in the order of dm41_cpu_names, which also indexes the dump's cpu arrays.
 */
#include "peripherals/modules/dm41_dump.h"

#include <cstring>

#include "core/chips/chip.h"
#include "core/sim/sim.h"
#include "core/state/register_limits.h"
#include "core/util/strbuf.h"
#include "peripherals/modules/xmem_regions.h"

const char* const dm41_cpu_names[DM41_CPU_COUNT] = {"a", "b", "c", "m", "n", "g", "s"};

namespace {

// CPU_G and CPU_S are positions in dm41_cpu_names and must follow its order. Fourteen digits are
// 56 bits in hexadecimal, but only 14 bits for S, which is written in binary.
enum { CPU_G = 5, CPU_S = 6, VALUE_DIGITS = 14, G_DIGITS = 2, ROW_REGISTERS = 4 };

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Tokens point into the text and have no NUL of their own, so users need the length.
struct token_reader_t {
  const char* text;
  size_t length;
  size_t pos;
  // The next token, or false at the end.
  bool next(const char** start, size_t* n) {
    while (pos < length && is_space(text[pos])) pos++;
    if (pos >= length) return false;
    *start = text + pos;
    while (pos < length && !is_space(text[pos])) pos++;
    *n = (size_t)(text + pos - *start);
    return true;
  }
};

// "a:" .. "s:" in either case: the CPU register's index, else -1.
int cpu_label(const char* token, size_t n) {
  if (n != 2 || token[1] != ':') return -1;
  const char c = (char)(token[0] | 0x20);
  for (int i = 0; i < DM41_CPU_COUNT; i++)
    if (c == dm41_cpu_names[i][0]) return i;
  return -1;
}

chip_t* first_chip(sim_t* sim) { return sim_get_next_chip(sim, nullptr); }

}  // namespace

bool parse_fixed_digits(const char* text, size_t length, int base, uint64_t* value) {
  // Looks at up to length + 1 characters, so a longer text is refused, not cut. The result holds
  // at most 16 hexadecimal digits; the longest run used here has 14.
  if (!text || strnlen(text, length + 1) != length) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < length; i++) {
    const int d = digit_value(text[i]);
    if (d < 0 || d >= base) return false;
    v = v * (uint64_t)base + (uint64_t)d;
  }
  *value = v;
  return true;
}

// Starts from a zeroed dump and fills it token by token, so after a failure it can hold part of
// the text.
bool dm41_parse(const char* text, size_t length, dm41_dump_t* dump) {
  memset(dump, 0, sizeof *dump);
  if (!text || length == 0 || length > DM41_FILE_MAX || memchr(text, 0, length)) return false;
  token_reader_t in{text, length, 0};
  const char* token;
  size_t n;
  if (!in.next(&token, &n) || n != 4 || memcmp(token, "DM41", 4) != 0) return false;
  // Values are checked on a copy so that a digit run never reads past its token.
  char value[VALUE_DIGITS + 1];
  auto value_of = [&](size_t digits, int base, uint64_t* out) {
    const char* t;
    size_t len;
    if (!in.next(&t, &len) || len != digits) return false;
    memcpy(value, t, len);
    value[len] = '\0';
    return parse_fixed_digits(value, digits, base, out);
  };
  while (in.next(&token, &n)) {
    // A label ends in a colon, which no row address can, so "a:" is register A and "a" is row 00A.
    const int cpu = cpu_label(token, n);
    if (cpu >= 0) {
      if (dump->cpu_given[cpu]) return false;
      const size_t digits = cpu == CPU_G ? G_DIGITS : VALUE_DIGITS;
      if (!value_of(digits, cpu == CPU_S ? 2 : 16, &dump->cpu[cpu])) return false;
      dump->cpu_given[cpu] = 1;
      continue;
    }
    if (n < 1 || n > 3) return false;
    memcpy(value, token, n);
    value[n] = '\0';
    uint64_t address = 0;
    if (!parse_fixed_digits(value, n, 16, &address) || address > DM41_LAST_ROW) return false;
    for (int k = 0; k < ROW_REGISTERS; k++) {
      // The last row 3FC reaches 3FC + 3 = 3FF, the end of the array. Rows need not start at a
      // multiple of four; rows 000 and 002 clash at register 002 and are refused.
      const int reg = (int)address + k;
      if (dump->ram_given[reg] || !value_of(VALUE_DIGITS, 16, &dump->ram[reg])) return false;
      dump->ram_given[reg] = 1;
    }
  }
  return true;
}

bool dm41_format(sim_t* sim, strbuf_t* out) {
  strbuf_append_str(out, "DM41\n");
  for (int base = 0; base < DM41_REGISTERS; base += ROW_REGISTERS) {
    uint64_t row[ROW_REGISTERS] = {};
    bool any = false;
    for (int k = 0; k < ROW_REGISTERS; k++) {
      // A register that cannot be read is written as 0 and does not by itself bring out its row.
      if (!sim_read_ram(sim, base + k, &row[k])) row[k] = 0;
      any = any || row[k] != 0;
    }
    if (any)
      strbuf_appendf(out, "%03x  %014llx  %014llx  %014llx  %014llx\n", base, (unsigned long long)row[0],
                     (unsigned long long)row[1], (unsigned long long)row[2], (unsigned long long)row[3]);
  }
  chip_t* cpu = first_chip(sim);
  for (int i = 0; i < DM41_CPU_COUNT; i++) {
    const int reg = cpu ? sim_find_chip_register(sim, cpu, dm41_cpu_names[i]) : -1;
    uint64_t v = 0;
    if (reg < 0 || !sim_read_register(sim, cpu, reg, 0, &v)) return false;
    strbuf_appendf(out, "%c: ", dm41_cpu_names[i][0] - 'a' + 'A');
    if (i == CPU_S) {
      char bits[VALUE_DIGITS + 2];
      // Bit 13 comes first, so v = 5 ends in 101 after eleven zeros.
      for (int b = 0; b < VALUE_DIGITS; b++) bits[b] = (v >> (VALUE_DIGITS - 1 - b)) & 1 ? '1' : '0';
      bits[VALUE_DIGITS] = '\n';
      bits[VALUE_DIGITS + 1] = '\0';
      strbuf_append_str(out, bits);
    } else if (i == CPU_G) {
      strbuf_appendf(out, "%02llx\n", (unsigned long long)v);
    } else {
      strbuf_appendf(out, "%014llx\n", (unsigned long long)v);
    }
  }
  return out->ok;
}

int dm41_regions_needed(sim_t* sim, const dm41_dump_t* dump) {
  if (!hp41_xmem_capable(sim)) return -1;
  int needed = memory_module_count(sim);
  if (needed < 0) return -1;
  // Starts from the modules already installed and only rises. A given register in region i needs
  // regions 0 to i, even if its value is 0: one in the region of index 1 makes the result at least
  // 2.
  for (int i = 0; i < XMEM_REGION_COUNT; i++) {
    const xmem_region_t& region = xmem_regions[i];
    for (int r = region.first; r < region.first + region.count; r++)
      if (dump->ram_given[r] && needed < i + 1) needed = i + 1;
  }
  chip_t* cpu = first_chip(sim);
  for (int i = 0; i < DM41_CPU_COUNT; i++) {
    if (!dump->cpu_given[i]) return -1;
    const int reg = sim_find_chip_register(sim, cpu, dm41_cpu_names[i]);
    const register_descriptor_t* info = reg >= 0 ? sim_get_register_info(sim, cpu, reg) : nullptr;
    if (!info || info->element_count != 1 || !register_value_valid(sim, cpu, dm41_cpu_names[i], dump->cpu[i]))
      return -1;
  }
  // dm41_write uses these two lookups without testing them, so they have to succeed here.
  if (sim_find_chip_register(sim, cpu, "pc") < 0 || sim_find_chip_register(sim, cpu, "awake") < 0) return -1;
  for (int r = 0; r < DM41_REGISTERS; r++) {
    uint64_t v = 0;
    // Only a non-zero value without a register to go to needs a region; zeros can be dropped.
    if (!dump->ram[r] || sim_read_ram(sim, r, &v)) continue;
    bool inside = false;
    for (int i = 0; i < needed; i++)
      inside = inside || (r >= xmem_regions[i].first && r < xmem_regions[i].first + xmem_regions[i].count);
    if (!inside) return -1;
  }
  return needed;
}

void dm41_write(sim_t* sim, const dm41_dump_t* dump) {
  for (int r = 0; r < DM41_REGISTERS; r++) {
    uint64_t present = 0;
    if (!sim_read_ram(sim, r, &present)) continue;
    // A register that the dump leaves out is cleared, so old memory does not mix with the loaded
    // one.
    const uint64_t v = dump->ram_given[r] ? dump->ram[r] : 0;
    sim_write_ram_logged(sim, r, &v);
  }
  chip_t* cpu = first_chip(sim);
  for (int i = 0; i < DM41_CPU_COUNT; i++)
    sim_write_register(sim, cpu, sim_find_chip_register(sim, cpu, dm41_cpu_names[i]), 0, &dump->cpu[i]);
  const uint64_t zero = 0;
  sim_write_register(sim, cpu, sim_find_chip_register(sim, cpu, "pc"), 0, &zero);
  sim_write_register(sim, cpu, sim_find_chip_register(sim, cpu, "awake"), 0, &zero);
}
