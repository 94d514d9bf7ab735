/*
 * Collects formatted text in a heap buffer owned by the sim_t, then passes it on as one string.
 * log_printf appends, and log_send delivers the text and resets the buffer, so the next append
 * starts empty.
 */
#include "core/util/log_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/util/diagnostics.h"

void log_printf(sim_t* sim, const char* format, ...) {
  va_list ap, again;
  va_start(ap, format);
  va_copy(again, ap);
  int n = vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (!sim->text_buffer) sim->text_used = sim->text_free = 0;
  // text_free counts the terminator's byte, hence >=. With an empty buffer and n = 5, six bytes
  // are allocated, leaving used 5 and free 1; a following n = 3 grows the buffer to 5 + 3 + 1 = 9.
  if ((uint32_t)n >= sim->text_free) {
    char* grown = (char*)realloc(sim->text_buffer, (size_t)sim->text_used + (size_t)n + 1);
    if (!grown) {  // the text is dropped, the machine goes on
      va_end(again);
      diag_error("Memory allocation failed for the state text\n");
      return;
    }
    sim->text_buffer = grown;
    sim->text_free = (uint32_t)n + 1;
  }
  vsnprintf(sim->text_buffer + sim->text_used, sim->text_free, format, again);
  va_end(again);
  sim->text_used += (uint32_t)n;
  sim->text_free -= (uint32_t)n;
}

void log_send(sim_t* sim) {
  if (sim->text_buffer && sim->text_used && sim->text_callback)
    sim->text_callback(sim->text_user_data, sim->text_buffer);
  // Freed even when no callback is set, so the callback must copy any text it wants to keep.
  free(sim->text_buffer);
  sim->text_buffer = nullptr;
  sim->text_used = sim->text_free = 0;
}

static void log_print_reg(sim_t* sim, const char* label, const uint8_t* digits) {
  log_printf(sim, "%s", label);
  for (int i = 13; i >= 0; i--) log_printf(sim, "%x", digits[i]);
  log_printf(sim, "\n");
  log_send(sim);
}

void log_print_reg_classic(sim_t* sim, const char* label, const uint8_t* digits) { log_print_reg(sim, label, digits); }
void log_print_reg_woodstock(sim_t* sim, const char* label, const uint8_t* digits) { log_print_reg(sim, label, digits); }
void log_print_reg_nut(sim_t* sim, const char* label, const uint8_t* digits) { log_print_reg(sim, label, digits); }

void sim_set_text_callback(sim_t* sim, sim_text_fn callback, void* user_data) {
  sim->text_callback = callback;
  sim->text_user_data = user_data;
}
