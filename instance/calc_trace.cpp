// The window's trace record over the debugger's trace.
#include "instance/calc_trace.h"

#include "debugger/trace.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"

bool trace_start(calc_t* calc, const char* path, bool append, uint32_t options, uint64_t limit, int32_t bank,
                 uint32_t low, uint32_t high) {
  if (!calc || !calc->sim) return false;
  trace_request_t request = {
      .model = calc_skin_model(calc),
      .path = path,
      .append = append,
      .options = options,
      .limit = limit,
      .bank = bank,
      .low = low,
      .high = high,
  };
  // The record is passed by address so that trace_begin can set the window's pointer. The request
  // lives on this stack frame, and its strings stay the caller's.
  return trace_begin(&calc->trace, calc->sim, &request);
}

void trace_stop(calc_t* calc) {
  if (calc) trace_halt(calc->trace);
}

void trace_destroy(calc_t* calc) {
  if (calc) trace_free(&calc->trace);
}

// Without a calculator a null record goes on, so the wording still comes from trace_status_text.
void trace_status(calc_t* calc, char* text, size_t size) { trace_status_text(calc ? calc->trace : nullptr, text, size); }
