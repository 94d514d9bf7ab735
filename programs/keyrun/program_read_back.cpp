/*
 * Reads a stored program by keying: go to step 0, single-step, and turn each displayed step into a
 * line of text. The shadow variant works on a copy of the memory, so the keys go to the shadow
 * instead of the calculator itself. For a long program on a 15C-192 shadow, read_split lists the
 * first part, shifts the remaining bytes to the top of program memory and lists them as if they
 * were a new program. That rewriting is why it must be given a shadow and not the running
 * calculator.
 */
#include "programs/keyrun/program_read_back.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/calcdef/calcdef.h"
#include "core/sim/processor_ops.h"
#include "core/sim/sim.h"
#include "programs/keyrun/key_runner.h"
#include "programs/keyrun/memory_snapshot.h"

namespace {

// The 15C-192's program bytes: their count in register 22, the bytes from
// register 255 downwards, 7 a register, low byte first.
enum {
  HP15C192_COUNT_REGISTER = 22,
  HP15C192_RETURN_REGISTER = 23,
  HP15C192_TOP_REGISTER = 255,
  HP15C192_BYTES_MAX = 1792,
};

void set_run(key_runner_t* r) {
  if (!key_runner_set_mode(r, false)) key_runner_set_mode(r, false);
}

bool is_step(const display_step_t* s, char letter, int number) {
  return s->number == number && (!letter || s->letter == letter);
}

// Appends "line\n"; false when it does not fit.
bool append_line(char* out, size_t size, size_t* used, const char* line) {
  int n = snprintf(out + *used, size - *used, "%s\n", line);
  // A line that does not fit is cut off again at its start, so out ends with a whole line.
  if (n < 0 || (size_t)n >= size - *used) {
    out[*used] = 0;
    return false;
  }
  *used += (size_t)n;
  return true;
}

uint8_t register_byte(uint64_t value, int k) { return (uint8_t)(value >> (8 * k)); }

// The low byte is the lowest register in use and the next four bits the bytes used in it: 0x3FE
// gives 3 + 7 * (255 - 254) = 10.
int byte_count_of(uint64_t reg22) {
  if ((reg22 & 0xFFF) == 0) return 0;
  return (int)((reg22 >> 8) & 0xF) + 7 * (int)(255 - (reg22 & 0xFF));
}

// Reads the 15C-192's long program in two passes; -1 on failure, 0 when it
// is short enough for one pass (nothing read then).
int read_split(const key_calc_t* shadow, int steps, char* out, size_t size, bool* single) {
  sim_t* sim = shadow->sim;
  *single = false;
  uint64_t reg22 = 0;
  if (!sim_read_ram(sim, HP15C192_COUNT_REGISTER, &reg22)) return -1;
  int count = byte_count_of(reg22);
  if (count < READ_BACK_SPLIT_STEPS) {
    *single = true;
    return 0;
  }
  // 1792 is 256 registers of 7 bytes, so the address below cannot drop under 0.
  if (count > HP15C192_BYTES_MAX) return -1;
  std::vector<uint8_t> bytes((size_t)count);
  for (int i = 0; i < count; i++) {
    uint64_t v = 0;
    if (!sim_read_ram(sim, HP15C192_TOP_REGISTER - i / 7, &v)) return -1;
    bytes[(size_t)i] = register_byte(v, i % 7);
  }
  int first = program_read_back(shadow, 'A', READ_BACK_FIRST_PASS, 0, out, size);
  if (first != READ_BACK_FIRST_PASS) return -1;
  int used = 0;
  // Finds where the first pass ended: a low nibble of F marks a two-byte step, so 1F 23 45 is two
  // steps in three bytes.
  for (int s = 0; s < READ_BACK_FIRST_PASS && used < count; s++) used += (bytes[(size_t)used] & 0x0F) == 0x0F ? 2 : 1;
  if (used > count) used = count;
  int rest = count - used;
  for (int r = 0; r * 7 < rest; r++) {
    uint64_t v = 0;
    for (int k = 0; k < 7 && r * 7 + k < rest; k++) v |= (uint64_t)bytes[(size_t)(used + r * 7 + k)] << (8 * k);
    if (!sim_write_ram_logged(sim, HP15C192_TOP_REGISTER - r, &v)) return -1;
  }
  if (rest > 0) {
    // Encodes rest the way byte_count_of reads it: 10 bytes give 9 % 7 + 1 = 3 and 255 - 9 / 7 =
    // 254, hence 0x3FE. Counting from rest - 1 makes a full register 7 bytes, not 0.
    uint64_t v = reg22 & ~(uint64_t)0xFFF;
    v |= (uint64_t)((rest - 1) % 7 + 1) << 8;
    v |= (uint64_t)(255 - (rest - 1) / 7);
    uint64_t zero = 0;
    if (!sim_write_ram_logged(sim, HP15C192_COUNT_REGISTER, &v) ||
        !sim_write_ram_logged(sim, HP15C192_RETURN_REGISTER, &zero))
      return -1;
  }
  size_t length = strlen(out);
  // The shifted program counts from step 1 again; the offset makes its lines continue the first
  // pass's numbering.
  int second = program_read_back(shadow, 'A', steps - READ_BACK_FIRST_PASS, READ_BACK_FIRST_PASS, out + length,
                                 size - length);
  return second < 0 ? -1 : READ_BACK_FIRST_PASS + second;
}

}  // namespace

int program_read_back(const key_calc_t* calc, char letter, int steps, int offset, char* out, size_t size) {
  if (!calc || !calc->sim || !*key_calc_model(calc) || !out || !size) return -1;
  out[0] = 0;
  const keycode_desc_t* desc = keycode_model_find(key_calc_model(calc));
  if (!desc || !key_calc_running(calc)) return -1;
  key_calc_release_all_keys(calc);
  key_runner_t r;
  key_runner_init(&r, calc, desc, 0, 0);
  key_runner_wake(&r);
  if (steps <= 0) {
    key_calc_repaint(calc);
    return r.stopped ? -1 : 0;
  }
  set_run(&r);
  key_runner_wake(&r);
  if (desc->top_in_run) {
    key_runner_goto_top(&r, letter);
    key_runner_set_mode(&r, true);
  } else {
    key_runner_set_mode(&r, true);
    key_runner_goto_top(&r, letter);
  }
  const char wanted = desc->letters ? letter : 0;
  display_step_t step{};
  // Without step 0 on the display the step count would be off, so nothing is read and the result
  // is -1.
  const bool at_top = key_runner_read_step(&r, &step) && is_step(&step, wanted, 0);
  int read = 0;
  size_t used = 0;
  for (; at_top && read < steps && !r.stopped; read++) {
    key_runner_keys(&r, desc->sst_keys);
    if (!key_runner_read_step(&r, &step) || !is_step(&step, wanted, read + 1)) break;
    // The calculator's own number has been checked by now; the offset changes the text only.
    step.number = read + 1 + offset;
    char text[DISPLAY_STEP_TEXT];
    display_step_format(&step, text);
    if (!append_line(out, size, &used, text)) break;
  }
  if (!r.stopped) {
    set_run(&r);
    if (desc->top_in_run) key_runner_goto_top(&r, letter);
  }
  key_calc_repaint(calc);
  return at_top && !r.stopped ? read : -1;
}

int program_read_back_self(const key_calc_t* calc, int steps, char* out, size_t size) {
  return program_read_back(calc, 'A', steps, 0, out, size);
}

int program_read_back_shadow(const key_calc_t* calc, int steps, char* out, size_t size) {
  if (!calc || !calc->sim || !calc->ops || !calc->ops->shadow_open || !calc->ops->shadow_close || !out || !size)
    return -1;
  out[0] = 0;
  key_calc_t shadow;
  if (!calc->ops->shadow_open(calc->owner, &shadow)) return -1;
  int result = -1;
  if (memory_copy(calc->sim, shadow.sim, calc->sim->ops && calc->sim->ops->copy_chip_registers)) {
    const char* model = calc->sim->calcdef ? calcdef_get_model(calc->sim->calcdef) : nullptr;
    // Stays true unless read_split takes the program over; a failed split keeps -1 and is not
    // retried in one pass.
    bool single = true;
    if (steps >= READ_BACK_SPLIT_STEPS && model && !strcmp(model, "15C-192"))
      result = read_split(&shadow, steps, out, size, &single);
    if (single) result = program_read_back(&shadow, 'A', steps, 0, out, size);
  }
  calc->ops->shadow_close(&shadow);
  return result;
}
