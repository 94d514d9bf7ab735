/*
 * Works out whether a library program suits a calculator and whether it fits the memory, with
 * advice when it does not. library_program_fit clears the result, checks the model and then goes
 * by format: HP-75 programs return without figures, HP-41 programs compare bytes with the
 * memory_info callback's figures, and the rest compare steps with the model's capacity. The
 * helpers write only into the caller's library_fit_t.
 */
#include "programs/library/library_fit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/strings.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/listing_models.h"

void library_fit_clear(library_fit_t* fit) {
  *fit = library_fit_t{};
  // -1 means no figure is known, since 0 is a real amount of free memory.
  fit->need = -1;
  fit->have = -1;
}

bool library_program_suits(const program_library_t* library, int n, const library_calculator_t* calc) {
  const library_program_t* p = program_library_program(library, n);
  if (!p || !calc || !calc->running) return false;
  if (program_suits_model(library, n, calc->model)) return true;
  // This card-reader case goes beyond program_suits_model, which is all library_program_fit tests,
  // so such a program suits the HP-41 but gets no figures.
  return strcmp(p->format, "listing") == 0 && model_is_hp67_or_97(p->model) && calc->card_reader_module;
}

namespace {

void steps_fit(const library_program_t* p, int32_t capacity, library_fit_t* fit) {
  fit->kind = LIBRARY_FIT_STEPS;
  fit->need = p->steps;
  fit->have = capacity;
  // An exact fit counts as fitting: shortfall stays 0 and both texts stay as cleared.
  if (p->steps <= capacity) return;
  fit->shortfall = p->steps - capacity;
  snprintf(fit->short_text, sizeof fit->short_text, "needs %d more steps", fit->shortfall);
  snprintf(fit->long_text, sizeof fit->long_text, "Too large: %d steps; this model holds %d. Needs %d more steps.",
           p->steps, capacity, fit->shortfall);
}

// Too large for the free bytes: what could be freed, and how.
void bytes_short(const library_program_t* p, const char* model, const hp41_memory_info_t& m, library_fit_t* fit) {
  int32_t bytes = p->bytes, free_now = m.free_bytes, free_most = m.bytes_to_top, size = m.data_registers;
  char* pos = fit->long_text;
  int left = (int)sizeof fit->long_text;
  fit->shortfall = bytes - free_now;
  // Rounds up to whole 7-byte registers: 7 bytes short gives 13 / 7 = 1, 8 bytes short gives 14 /
  // 7 = 2.
  fit->registers = (fit->shortfall + 6) / 7;
  snprintf(fit->short_text, sizeof fit->short_text, "needs %d more bytes", fit->shortfall);
  // When even bytes_to_top is below the program's size, no SIZE setting is enough, so this branch
  // returns before the advice to load again.
  if (free_most < bytes) {
    buffer_printf(&pos, &left,
                  "Not enough program memory: %d bytes; %d free at most (SIZE 000). Needs %d more bytes (%d registers)",
                  bytes, free_most, fit->shortfall, fit->registers);
    if (free_most <= free_now)
      buffer_printf(&pos, &left, ", beyond what SIZE or other programs hold.");
    else
      buffer_printf(&pos, &left, "; a smaller SIZE or removed programs could free up to %d bytes.",
                    free_most - free_now);
    if (strcmp(model, "41c") == 0)
      buffer_printf(&pos, &left, " Plug HP 82106A memory modules into the Modules window, or use an HP-41CV or CX.");
    else
      buffer_printf(&pos, &left, " This HP-41 takes no more memory modules.");
    return;
  }
  buffer_printf(&pos, &left,
                "Not enough program memory: %d bytes, %d free at SIZE %d. Needs %d more bytes (%d registers).", bytes,
                free_now, size, fit->shortfall, fit->registers);
  // With fewer data registers than are lacking, a smaller SIZE cannot free enough alone. Otherwise
  // the new SIZE is exact: SIZE 020 with 12 registers lacking gives SIZE 008.
  if (size < fit->registers) {
    buffer_printf(&pos, &left, " Remove unused programs");
    if (size > 0) buffer_printf(&pos, &left, ", set a smaller SIZE");
  } else {
    buffer_printf(&pos, &left, " Set SIZE %03d or smaller", size - fit->registers);
    // What the programs hold: all that SIZE 000 frees beyond the free bytes and the data registers.
    int32_t program_bytes = free_most - free_now - 7 * size;
    // Removing programs is suggested only when they hold more than the data registers do. With
    // 1000 bytes at most, 100 free and SIZE 050, programs hold 1000 - 100 - 350 = 550, more than
    // 350.
    if (program_bytes > 7 * size) buffer_printf(&pos, &left, ", or remove unused programs");
  }
  buffer_printf(&pos, &left, " and load again.");
}

// Fits now; the example's SIZE may still want more registers than loading leaves.
void bytes_fit(const library_program_t* p, const hp41_memory_info_t& m, library_fit_t* fit) {
  if (!p->size[0]) return;
  // Only whole free registers count: 76 free bytes, 20 data registers and 12 needed leave 10 + 20
  // - 12 = 18. An example at SIZE 025 then lacks 7, noted in registers while shortfall stays 0.
  int32_t size_left = m.free_bytes / 7 + m.data_registers - m.registers_needed;
  int32_t example = atoi(p->size);
  if (size_left >= example) return;
  fit->registers = example - size_left;
  snprintf(
      fit->long_text, sizeof fit->long_text,
      "Fits now (%d bytes free). Its example sets SIZE %03d, which needs %d more register%s than the program would "
      "leave (SIZE %03d at most): the example may not run as printed.",
      m.free_bytes, example, fit->registers, fit->registers == 1 ? "" : "s", size_left);
}

}  // namespace

bool library_program_fit(const program_library_t* library, int n, const library_calculator_t* calc,
                         library_fit_t* fit) {
  // Cleared before any test, so the caller can read the fit even after a false return.
  library_fit_clear(fit);
  const library_program_t* p = program_library_program(library, n);
  if (!p || !calc || !calc->running || !program_suits_model(library, n, calc->model)) return false;
  if (program_format_is_hp75(p->format)) return true;
  if (program_format_is_hp41(p->format)) {
    hp41_memory_info_t m{};
    if (p->bytes <= 0 || !calc->memory_info || !calc->memory_info(calc->context, p->bytes, &m)) return false;
    fit->kind = LIBRARY_FIT_BYTES;
    fit->need = p->bytes;
    fit->have = m.free_bytes;
    if (p->bytes > m.free_bytes)
      bytes_short(p, calc->model, m, fit);
    else
      bytes_fit(p, m, fit);
    return true;
  }
  int32_t capacity = keycode_capacity(calc->model);
  if (capacity <= 0 || p->steps <= 0) return false;
  steps_fit(p, capacity, fit);
  return true;
}
