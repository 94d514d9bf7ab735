// What the paper, its window and the printer links know of a calculator's
// printer: its kind, the HP-41 printer's mode switch and the byte sink on the
// HP-41 printer chip.
#pragma once
#include <cstdint>

#include "programs/peripheral_services.h"

struct printer_view_t;
struct chip_t;

printer_kind_t printer_kind(const printer_view_t* view);
bool paper_has_printer(const printer_view_t* view);
bool paper_kind_is_41_style(const printer_view_t* view);
// false without a paper printer, b for a dot-line printer, a otherwise.
bool paper_kind_choose(const printer_view_t* view, bool a, bool b);

// Sets the 82143A's mode switch (0 MAN, 1 TRACE, 2 NORM; -1 only reads) and
// reads it back; -1 without an HP-41 printer chip or for another mode.
int printer_mode(printer_view_t* view, int mode);

typedef void (*printer_byte_sink_fn)(void* context, uint8_t byte);
// Attaches (or with no callback detaches) the byte sink of an HP-41 printer
// chip; false for another chip or while another sink is attached.
bool printer_set_helios_sink(chip_t* chip, printer_byte_sink_fn callback, void* context);
bool printer_helios_sink_is(chip_t* chip, printer_byte_sink_fn callback, void* context);
