// The instruction trace: one text line per instruction executed inside an
// address range (and bank), optionally with register dumps and the HP-IL
// frames of the links, written to a file until it is stopped, reaches its
// size limit or fails to write. It listens on the simulator's trace hook
// only while it writes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct sim_t;
struct chip_t;
struct trace_cache_t;
struct hp75_machine_t;

enum trace_options_t : uint32_t {
  TRACE_CPU_REGISTERS = 1,
  TRACE_CLOCK_REGISTERS = 2,
  TRACE_IR_REGISTERS = 4,
  TRACE_OCTAL = 8,
  TRACE_HPIL_FRAMES = 16,
  TRACE_OPCODE = 32,
  TRACE_MODULE_LABELS = 64,
  TRACE_OPTIONS_ALL = 127
};

enum : uint64_t { TRACE_SESSION_LIMIT = 67108864, TRACE_LIMIT_MAX = 1ull << 30 };
enum { TRACE_STATUS_MAX = 160, TRACE_MODEL_MAX = 64, TRACE_LINE_MAX = 4096 };

struct trace_t {
  FILE* file;  // none once ended
  sim_t* sim;
  chip_t* cpu;  // the first chip
  int reg_pc, reg_group, reg_rom, reg_carry;  // -1 when absent
  uint32_t options;
  int32_t bank;  // -1 any, else 0-3
  uint32_t low, high;
  bool filtered;  // a range or bank narrows the trace
  uint64_t bytes, limit, instructions;
  char status[TRACE_STATUS_MAX];
  uint32_t last_start, last_end;  // the last traced HP-75 instruction
  char model[TRACE_MODEL_MAX];
  trace_cache_t* cache;  // owned; none when it could not be made
  // Lines wait here and go to the file in large writes; none when it could
  // not be made (each line is then written on its own).
  char* out;
  size_t out_used;
  bool hp75;  // the family's line form, found once
  // The HP-75 machine, found again when the chip list changed.
  hp75_machine_t* machine;
  uint32_t machine_chips;
  bool nut_lines;
  // HP-41 lines that can come from the cache alone (no register dumps, no
  // module labels), and what their text depends on besides the bank and
  // the dialect.
  bool nut_quick;
  bool hp75_quick;  // HP-75 lines likewise (no register dumps)
  uint64_t nut_context;
  // The cycle count of the last line and its decimal digits.
  uint64_t cycles;
  size_t cycles_size;  // 0: none yet
  char cycles_digits[24];
};

// What a trace is started with.
struct trace_request_t {
  const char* model;  // the skin's model name for the header
  const char* path;
  bool append;
  uint32_t options;
  uint64_t limit;
  int32_t bank;
  uint32_t low, high;
};

// Starts a trace of the simulator into *slot: refused (false, nothing
// changed) for bad arguments or while the trace in *slot still writes; false
// when the file cannot be opened. A finished trace in *slot is replaced.
bool trace_begin(trace_t** slot, sim_t* sim, const trace_request_t* request);
// Ends a writing trace with "Trace stopped".
void trace_halt(trace_t* trace);
// Halts and frees the record.
void trace_free(trace_t** slot);
// "Trace inactive", "Tracing (...)" or the final status, into text.
void trace_status_text(const trace_t* trace, char* text, size_t size);

// One line within the limits; false (and the trace ends) otherwise.
bool trace_write(trace_t* trace, const char* line, size_t size);
// The same for a line given in two parts.
bool trace_write_pair(trace_t* trace, const char* first, size_t first_size, const char* second, size_t second_size);
bool trace_printf(trace_t* trace, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Removes the hook, closes the file and keeps "reason (counts)".
void trace_end(trace_t* trace, const char* reason);
// The per-instruction hook (data: the trace).
void trace_line_write(sim_t* sim, void* data);
// The frame line, while the simulator's hook is a trace's with frames asked.
void trace_hpil_frame(sim_t* sim, bool received, uint16_t frame);
