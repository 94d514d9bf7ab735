// The printer kind of a calculator, the HP-41 printer's mode switch and its
// byte sink.
#include "peripherals/printer/printer_kind.h"

#include <cstring>

#include "core/calc/calc.h"
#include "core/calcdef/calcdef.h"
#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "skins/kml_skin.h"

namespace {

const char* model_of(const calc_t* calc) { return calc && calc->skin ? calc->skin->model : nullptr; }

bool is_pick_model(const char* model) {
  static const char* const models[] = {"97", "19c", "91", "92", "95c"};
  for (const char* m : models)
    if (strcmp(model, m) == 0) return true;
  return false;
}

}  // namespace

printer_kind_t printer_kind(const calc_t* calc) {
  if (!calc || !calc->sim || !calc->printer_chip || !calc->printer_chip->descriptor) return PRINTER_KIND_NONE;
  const char* model = model_of(calc);
  int kind = calc->printer_chip->descriptor->kind;
  if (kind == CHIP_KIND_PICK && model && is_pick_model(model) && calc->sim->calcdef &&
      calcdef_get_chargen(calc->sim->calcdef, "pick"))
    return PRINTER_KIND_PICK;
  if (model && strcmp(model, "10") == 0) return PRINTER_KIND_HP10;
  if (kind == CHIP_KIND_HELIOS || kind == CHIP_KIND_CAPRICORN_CPU) return PRINTER_KIND_DOTLINE;
  return PRINTER_KIND_NONE;
}

bool paper_has_printer(const calc_t* calc) { return printer_kind(calc) != PRINTER_KIND_NONE; }
bool paper_kind_is_41_style(const calc_t* calc) { return printer_kind(calc) == PRINTER_KIND_DOTLINE; }

bool paper_kind_choose(const calc_t* calc, bool a, bool b) {
  printer_kind_t kind = printer_kind(calc);
  if (kind == PRINTER_KIND_NONE) return false;
  return kind == PRINTER_KIND_DOTLINE ? b : a;
}

int printer_mode(calc_t* calc, int mode) {
  if (!calc || !calc->sim || !calc->printer_chip || (unsigned)(mode + 1) > 3) return -1;
  chip_t* chip = calc->printer_chip;
  if (!chip->descriptor || chip->descriptor->kind != CHIP_KIND_HELIOS) return -1;
  if (mode >= 0) sim_event(calc->sim, chip, EVENT_PRINTER_MODE, mode, 0, nullptr);
  int reg = sim_find_chip_register(calc->sim, chip, "status");
  uint64_t status = 0;
  if (reg < 0 || !sim_read_register(calc->sim, chip, reg, 0, &status)) return -1;
  if (status & (1u << HELIOS_STATUS_MODE_TRACE)) return 1;
  if (status & (1u << HELIOS_STATUS_MODE_NORM)) return 2;
  return 0;
}

bool printer_set_helios_sink(chip_t* chip, printer_byte_sink_fn callback, void* context) {
  helios_t* h = helios_of_chip(chip);
  if (!h) return false;
  if (!callback) {
    h->sink = nullptr;
    h->sink_context = nullptr;
    return true;
  }
  if (h->sink) return false;
  h->sink = callback;
  h->sink_context = context;
  return true;
}

bool printer_helios_sink_is(chip_t* chip, printer_byte_sink_fn callback, void* context) {
  helios_t* h = helios_of_chip(chip);
  return h && h->sink == callback && h->sink_context == context;
}
