#include "peripherals/tests/printer_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/chips/chip.h"
#include "core/nut/helios_printer.h"
#include "core/nut/testsupport/nut_test_sim.h"
#include "core/printer/printed_line.h"
#include "peripherals/printer/paper.h"
#include "peripherals/printer/paper_lines.h"

printer_fixture_t::printer_fixture_t(const char* model_name, bool with_printer) : model(model_name) {
  calc = calc_alloc();
  calc->sim = nut_test_sim(PLATFORM_COCONUT);
  if (with_printer) helios_create(calc->sim, nullptr, CHIP_KIND_HELIOS, 0, 0);
  skin.model = model.data();
  calc->skin = &skin;
  calc_bind_chips(calc);
}

printer_fixture_t::~printer_fixture_t() { calc_destroy(calc); }

void printer_fixture_t::print(const std::string& bytes) { ASSERT_TRUE(nut_test_print(calc->sim, bytes)); }

void printer_fixture_t::append(const uint8_t* dots, int columns) {
  printed_line_t* line = printed_line_new((uint32_t)columns);
  memcpy(printed_line_dots(line), dots, (size_t)columns);
  paper_append_line_cb(calc->sim, calc->printer_chip, calc, line);
}

std::string printer_fixture_t::text(int line) {
  char buffer[256];
  int n = paper_line_text(calc, line, buffer, sizeof buffer);
  return n < 0 ? std::string("<-1>") : std::string(buffer, (size_t)n);
}
