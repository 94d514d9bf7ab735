/*
 * Sets up a simulated machine whose printing chip hands its lines to a paper through a callback,
 * and lets tests put lines there by program or by hand and read them back as text.
 */
#include "peripherals/tests/printer_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/printer/printed_line.h"
#include "core/sim/sim.h"
#include "peripherals/printer/paper_lines.h"

chip_t* printer_test_bind(sim_t* sim, paper_t* paper) {
  chip_t* chip = chip_lookup_kind(sim, CHIP_KIND_HELIOS);
  if (!chip) chip = chip_lookup_kind(sim, CHIP_KIND_PICK);
  if (chip) chip_set_output(chip, paper_append_line_cb, paper);
  return chip;
}

printer_fixture_t::printer_fixture_t(const char* model_name, bool with_printer) : model(model_name) {
  sim = nut_test_sim(PLATFORM_COCONUT);
  if (with_printer) helios_create(sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
  paper_alloc(&paper);
  view.sim = sim;
  // Comes after helios_create, since the lookup can only find a chip that already exists.
  view.printer_chip = printer_test_bind(sim, &paper);
  view.model = model.c_str();
  view.paper = &paper;
}

printer_fixture_t::~printer_fixture_t() {
  // The simulator goes first because its chip still holds the paper's address as callback data.
  sim_quit(sim);
  paper_free(&paper);
}

void printer_fixture_t::print(const std::string& bytes) { ASSERT_TRUE(nut_test_print(sim, bytes)); }

void printer_fixture_t::append(const uint8_t* dots, int columns) {
  printed_line_t* line = printed_line_new((uint32_t)columns);
  memcpy(printed_line_dots(line), dots, (size_t)columns);
  paper_append_line_cb(sim, view.printer_chip, &paper, line);
}

std::string printer_fixture_t::text(int line) {
  char buffer[256];
  int n = paper_line_text(&view, line, buffer, sizeof buffer);
  // A negative count becomes a marker text, so a failed read differs from an empty line.
  return n < 0 ? std::string("<-1>") : std::string(buffer, (size_t)n);
}
