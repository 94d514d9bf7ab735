// An HP-41-style instance for the printer tests: a Nut with the Helios
// printer bound to the instance's paper, shown under a skin of a given model.
#pragma once
#include <string>

#include "core/calc/calc.h"
#include "skins/kml_skin.h"

struct printer_fixture_t {
  calc_t* calc = nullptr;
  kml_skin_t skin{};
  std::string model;

  explicit printer_fixture_t(const char* model_name, bool with_printer = true);
  ~printer_fixture_t();
  // Sends the bytes to the printer through a Nut program (ldi, selpf 9, send).
  void print(const std::string& bytes);
  // Appends a line of dot columns to the paper as a printer would.
  void append(const uint8_t* dots, int columns);
  std::string text(int line);
};
