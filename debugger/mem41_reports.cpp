/*
 * Builds plain-text reports on calculator RAM in caller-supplied buffers, appending through
 * report_printf, whose running length also reveals truncation. The two HP-41 reports get the
 * X-Memory directory from list_files and carry on when the walk fails, printing its status or
 * leaving out the file labels. The blocks report groups registers by the kinds in a RAM map; the
 * register report follows register numbers and then lists the plugged modules. Two reports return
 * a status and treat a full buffer as an error, while the blocks report returns the full length of
 * its text.
 */
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "debugger/cpu_report.h"
#include "debugger/mem41_memory.h"
#include "debugger/report_lines.h"
#include "debugger/voyager_display.h"

namespace {

enum { FLAG_COUNT = 56, MAX_FILES = 256, IR_ENABLE_REG = 46 };

// The caller's array needs 4 bytes. Types outside 0 to 3 give a bare "@", and type 0 adds a dot to
// stay distinct from them.
char type_letter_text(uint32_t type, char* text) {
  const char* letters = type == 0 ? "@." : type == 1 ? "P" : type == 2 ? "D" : type == 3 ? "A" : "@";
  snprintf(text, 4, "%s", letters);
  return text[0];
}

// The X-Memory files, or none with the status of the walk.
struct file_list_t {
  std::unique_ptr<mem41_xmem_file_t[]> files;
  int count = 0;
  mem41_status_t status = MEM41_OK;
};

// Walks the directory twice, first without an array for the count, then to fill an array of that
// size. A failed allocation returns MEM41_TOO_MANY with count still set and files null, so callers
// must check before indexing.
file_list_t list_files(const debug_target_t* target) {
  file_list_t list;
  list.status = mem41_list_xmem(target, nullptr, 0, &list.count);
  if (list.status != MEM41_OK || list.count == 0) return list;
  list.files.reset(new (std::nothrow) mem41_xmem_file_t[list.count]);
  if (!list.files) {
    list.status = MEM41_TOO_MANY;
    return list;
  }
  list.status = mem41_list_xmem(target, list.files.get(), list.count, &list.count);
  return list;
}

void register_note(report_text_t* t, const mem41_ram_map_t* map, const file_list_t& files, int n) {
  static const char status_letters[] = "TZYXLMNOPQRabcde";
  int kind = map->kind[n];
  uint64_t v = map->value[n];
  // The letter string has 16 entries, so this relies on status registers being numbered 0 to 15.
  if (kind == MEM41_KIND_STATUS) report_printf(t, " (%c)", status_letters[n]);
  // Data registers count from the curtain: with the curtain at 0x100, register 0x105 prints as
  // R05.
  if (kind == MEM41_KIND_DATA) report_printf(t, " (R%02u)", (unsigned)(n - (int)map->curtain));
  if (kind == MEM41_KIND_BUFFER && n < MEM41_MAIN_END && map->block_length[n]) {
    // The ID is the leftmost byte of the 56-bit register, bits 48 to 55.
    unsigned id = (unsigned)(v >> 48) & 0xFF;
    if (id == 0xF0)
      report_printf(t, " (Key assignment)");
    else
      report_printf(t, " (buffer ID %02X: %s; %u regs)", id, mem41_buffer_owner((int)id), map->block_length[n]);
  }
  for (int i = 0; i < files.count; i++) {
    const mem41_xmem_file_t& f = files.files[i];
    if ((int)f.header == n) report_printf(t, " (X-Memory file %s; type %d; %u regs)", f.name, (int)f.type, f.size);
    if (f.has_checksum && (int)f.checksum_register == n)
      report_printf(t, " (checksum %02X=%02X%s)", f.computed, f.stored, f.checksum_ok ? " ok" : " MISMATCH");
  }
}

}  // namespace

// vsnprintf returns the length the whole text needs, and used grows by it even when the text is
// cut. So used >= capacity means truncation, and a null buffer simply measures.
void report_printf(report_text_t* text, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* at = text->buffer && text->used < text->capacity ? text->buffer + text->used : nullptr;
  int n = vsnprintf(at, at ? text->capacity - text->used : 0, format, ap);
  va_end(ap);
  if (n > 0) text->used += (size_t)n;
}

mem41_status_t mem41_flags_report(const debug_target_t* target, char* buffer, size_t size) {
  if (buffer && size) buffer[0] = 0;
  mem41_status_t status = mem41_check_target(target, buffer);
  if (status != MEM41_OK || size == 0) return status != MEM41_OK ? status : MEM41_TOO_MANY;
  report_text_t t = {buffer, size, 0};
  report_printf(&t, "HP-41 memory report\r\nFlags set:");
  for (int n = 0; n < FLAG_COUNT; n++) {
    uint8_t set = 0;
    // A flag that cannot be read is left out like a clear one and does not fail the report.
    if (mem41_read_flag(target, n, &set) == MEM41_OK && set) report_printf(&t, " %u", (unsigned)n);
  }
  report_printf(&t, "\r\n");
  char alpha[MEM41_ALPHA_MAX + 1];
  if (mem41_read_alpha(target, alpha) == MEM41_OK) report_printf(&t, "ALPHA: \"%s\"\r\n", alpha);
  mem41_status_t result = MEM41_OK;
  file_list_t files = list_files(target);
  // The missing array tells a failed allocation from other failures. It changes the result,
  // whereas other walk failures are printed and the report can still succeed.
  if (files.status == MEM41_TOO_MANY && !files.files) {
    report_printf(&t, "X-Memory: out of memory\r\n");
    result = MEM41_TOO_MANY;
  } else if (files.status != MEM41_OK) {
    report_printf(&t, "X-Memory: %s\r\n", mem41_status_text(files.status));
  } else if (files.count == 0) {
    report_printf(&t, "X-Memory: no files\r\n");
  }
  for (int i = 0; files.files && i < files.count; i++) {
    const mem41_xmem_file_t& f = files.files[i];
    char letter[4];
    type_letter_text(f.type, letter);
    report_printf(&t, "X-Memory %03x: %-7s %s %u regs", f.header, f.name, letter, f.size);
    if (f.has_checksum)
      report_printf(&t, ", checksum %02x=%02x%s", f.computed, f.stored, f.checksum_ok ? " ok" : " MISMATCH");
    report_printf(&t, "\r\n");
  }
  // used leaves out the terminator, so a text of exactly size characters has already lost its last
  // one.
  if (t.used >= size) {
    buffer[size - 1] = 0;
    return MEM41_TOO_MANY;
  }
  return result;
}

// Returns the length of the full text, so a null buffer measures it and a result of size or more
// means it was cut.
size_t mem41_ram_blocks_report(const debug_target_t* target, bool hide_zero, char* buffer, size_t size) {
  report_text_t t = {buffer, buffer ? size : 0, 0};
  if (buffer && size) buffer[0] = 0;
  std::unique_ptr<mem41_ram_map_t> map(new (std::nothrow) mem41_ram_map_t);
  if (!map || !mem41_ram_map(target, map.get())) {
    report_printf(&t, "RAM block reports apply to HP-41 (Coconut) models.\r\n");
    return t.used;
  }
  report_printf(&t, "HP-41 RAM blocks%s\r\n", hide_zero ? " (zero registers hidden; Status retained)" : "");
  report_printf(&t, "Curtains: Data=%03X END=%03X; installed main RAM=", map->curtain, map->end_register);
  // main_end is one past the last register: 192 (0C0) means no main RAM, and 512 prints 0C0..1FF.
  if (map->main_end <= 192)
    report_printf(&t, "none\r\n");
  else
    report_printf(&t, "0C0..%03X\r\n", map->main_end - 1);
  if (!map->pointers_sane)
    report_printf(&t, "Unknown main-memory layout: invalid or uninitialized curtain pointers.\r\n");
  else if (map->buffers_sane)
    report_printf(&t, "First free register after buffers: %03X\r\n", map->first_free);
  else
    report_printf(&t, "Unknown buffer/free layout: invalid buffer length or boundary.\r\n");
  file_list_t files = list_files(target);
  // This comparison depends on the order of the status values; those up to MEM41_NOT_SUPPORTED add
  // no line.
  if (files.status > MEM41_NOT_SUPPORTED)
    report_printf(&t, "X-Memory labels unavailable: %s.\r\n", mem41_status_text(files.status));
  // After a failed allocation count is still set while the array is null, so register_note would
  // index a null pointer without this reset.
  if (files.status != MEM41_OK) files.count = 0;
  unsigned hidden = 0;
  // Goes from the highest register down, taking as one block the neighbours that are present and
  // of the same kind. A missing register ends a block.
  for (int top = MEM41_REGISTERS - 1; top >= 0;) {
    if (!map->present[top]) {
      top--;
      continue;
    }
    int low = top;
    while (low > 0 && map->present[low - 1] && map->kind[low - 1] == map->kind[top]) low--;
    int kind = map->kind[top];
    report_printf(&t, "\r\n[%s %03X..%03X]\r\n", mem41_kind_name(kind), (unsigned)low, (unsigned)top);
    if (kind == MEM41_KIND_IR_MEMORY) {
      const char* state = !map->present[IR_ENABLE_REG]              ? "enable state unknown"
                          : (map->value[IR_ENABLE_REG] >> 6) & 1 ? "enabled"
                                                                    : "disabled";
      report_printf(&t, "IR RAM: %s\r\n", state);
    }
    for (int n = top; n >= low; n--) {
      // Status registers are printed even when zero. The block heading is already out, so a block
      // of zeros still shows its range.
      if (hide_zero && map->value[n] == 0 && kind != MEM41_KIND_STATUS) {
        hidden++;
        continue;
      }
      report_printf(&t, "%03X: %014llX", (unsigned)n, (unsigned long long)map->value[n]);
      register_note(&t, map.get(), files, n);
      report_printf(&t, "\r\n");
    }
    top = low - 1;
  }
  if (hide_zero) report_printf(&t, "\r\n%u zero registers hidden.\r\n", hidden);
  if (buffer && size && t.used >= size) buffer[size - 1] = 0;
  return t.used;
}

mem41_status_t ram_registers_report(const debug_target_t* target, char* buffer, size_t size) {
  sim_t* sim = debug_target_sim(target);
  if (!sim || !buffer || size == 0) return MEM41_OUT_OF_RANGE;
  report_text_t t = {buffer, size, 0};
  buffer[0] = 0;
  report_printf(&t, "RAM registers (packed hexadecimal digits)\r\n");
  // Without the presence callback a failed read says nothing about installation, so such registers
  // are skipped silently.
  bool knows_presence = sim->ops && sim->ops->get_ram_address_present;
  int count = sim_get_max_ram(sim);
  // Stops once the buffer is full, since the result can then only be MEM41_TOO_MANY.
  for (int n = 0; n < count && t.used < size; n++) {
    uint64_t v;
    if (!sim_read_ram(sim, n, &v)) {
      if (knows_presence) report_printf(&t, "%03X  not installed\r\n", (unsigned)n);
      continue;
    }
    bool alpha_ok, display_copy, raw;
    const char* label = ram_register_label(sim, n, &alpha_ok, &display_copy, &raw);
    char value[72] = "";
    // raw wins over display_copy, and a register without a label keeps an empty value column.
    if (label && raw)
      snprintf(value, sizeof value, "raw 0x%014llX", (unsigned long long)v);
    else if (label && display_copy)
      bcd_register_text(v, value);
    else if (label)
      hp_register_text(v, alpha_ok, value);
    report_printf(&t, "%03X  %014llX%s%s  %s\r\n", (unsigned)n, (unsigned long long)v, label ? "  " : "",
                  label ? label : "", value);
  }
  for (plugged_module_t* m = sim_get_next_module(sim, nullptr); m; m = sim_get_next_module(sim, m))
    report_printf(&t, "Port %d: %s\r\n", module_port(m), module_name(m) ? module_name(m) : "");
  if (t.used >= size) {
    buffer[size - 1] = 0;
    return MEM41_TOO_MANY;
  }
  return MEM41_OK;
}
