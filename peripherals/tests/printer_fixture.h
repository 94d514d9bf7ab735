// An HP-41-style machine for the printer tests: a Nut with the Helios printer
// printing onto a paper, shown under a skin of a given model.
#pragma once
#include <string>

#include "peripherals/printer/paper.h"
#include "peripherals/printer/printer_view.h"

struct sim_t;
struct chip_t;

// Binds the machine's printing chip (the Helios or the PICK) to the paper;
// the chip, none without one.
chip_t* printer_test_bind(sim_t* sim, paper_t* paper);

struct printer_fixture_t {
  sim_t* sim = nullptr;
  paper_t paper{};
  std::string model;
  printer_view_t view{};

  explicit printer_fixture_t(const char* model_name, bool with_printer = true);
  ~printer_fixture_t();
  printer_fixture_t(const printer_fixture_t&) = delete;
  printer_fixture_t& operator=(const printer_fixture_t&) = delete;
  // Sends the bytes to the printer through a Nut program (ldi, selpf 9, send).
  void print(const std::string& bytes);
  // Appends a line of dot columns to the paper as a printer would.
  void append(const uint8_t* dots, int columns);
  std::string text(int line);
};
