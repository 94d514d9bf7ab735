// The printer kind of a calculator, the HP-41 printer's mode switch and its
// byte sink.
#include "peripherals/printer/printer_kind.h"

#include <cstring>

#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/sim/sim.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/printer_view.h"

namespace {

// Compares whole strings with case, so "19c" matches and "19C" does not. `model` must not be null;
// printer_kind tests it first.
bool is_pick_model(const char* model) {
  static const char* const models[] = {"97", "19c", "91", "92", "95c"};
  for (const char* m : models)
    if (strcmp(model, m) == 0) return true;
  return false;
}

}  // namespace

printer_kind_t printer_kind(const printer_view_t* view) {
  if (!view || !view->sim || !view->printer_chip || !view->printer_chip->descriptor) return PRINTER_KIND_NONE;
  const char* model = view->model;
  int kind = view->printer_chip->descriptor->kind;
  // A PICK chip needs both a listed model and a "pick" character generator; lacking either, it
  // falls through to the tests below.
  if (kind == CHIP_KIND_PICK && model && is_pick_model(model) && view->sim->calcdef &&
      calcdef_get_chargen(view->sim->calcdef, "pick"))
    return PRINTER_KIND_PICK;
  // Goes by the model alone and comes before the chip kinds, so a model "10" with a Helios chip is
  // still PRINTER_KIND_HP10.
  if (model && strcmp(model, "10") == 0) return PRINTER_KIND_HP10;
  if (kind == CHIP_KIND_HELIOS || kind == CHIP_KIND_CAPRICORN_CPU) return PRINTER_KIND_DOTLINE;
  return PRINTER_KIND_NONE;
}

bool paper_has_printer(const printer_view_t* view) { return printer_kind(view) != PRINTER_KIND_NONE; }
bool paper_kind_is_41_style(const printer_view_t* view) { return printer_kind(view) == PRINTER_KIND_DOTLINE; }

bool paper_kind_choose(const printer_view_t* view, bool a, bool b) {
  printer_kind_t kind = printer_kind(view);
  if (kind == PRINTER_KIND_NONE) return false;
  return kind == PRINTER_KIND_DOTLINE ? b : a;
}

int printer_mode(printer_view_t* view, int mode) {
  // The unsigned cast checks both bounds at once: -1 to 2 become 0 to 3, 3 becomes 4, and -2 wraps
  // to a huge value.
  if (!view || !view->sim || !view->printer_chip || (unsigned)(mode + 1) > 3) return -1;
  chip_t* chip = view->printer_chip;
  if (!chip->descriptor || chip->descriptor->kind != CHIP_KIND_HELIOS) return -1;
  // Sent before the status is read, so the result is what the chip reports and not an echo of
  // `mode`.
  if (mode >= 0) sim_event(view->sim, chip, EVENT_PRINTER_MODE, mode, 0, nullptr);
  int reg = sim_find_chip_register(view->sim, chip, "status");
  uint64_t status = 0;
  if (reg < 0 || !sim_read_register(view->sim, chip, reg, 0, &status)) return -1;
  // TRACE is tested first and wins if both bits are set; neither bit means MAN.
  if (status & (1u << HELIOS_STATUS_MODE_TRACE)) return 1;
  if (status & (1u << HELIOS_STATUS_MODE_NORM)) return 2;
  return 0;
}

bool printer_set_helios_sink(chip_t* chip, printer_byte_sink_fn callback, void* context) {
  helios_t* h = helios_of_chip(chip);
  if (!h) return false;
  // Detaching clears whichever sink is attached, and succeeds also when there is none.
  if (!callback) {
    h->sink = nullptr;
    h->sink_context = nullptr;
    return true;
  }
  // Attaching the same callback a second time fails too.
  if (h->sink) return false;
  h->sink = callback;
  h->sink_context = context;
  return true;
}

bool printer_helios_sink_is(chip_t* chip, printer_byte_sink_fn callback, void* context) {
  helios_t* h = helios_of_chip(chip);
  // The context must match as well, which tells apart two users of one callback.
  return h && h->sink == callback && h->sink_context == context;
}
