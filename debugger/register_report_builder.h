// The builder of the register report, shared by the files that add its
// rows: the family rows, the model tables and the row value formats.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "debugger/register_report.h"

struct chip_t;
struct sim_t;

struct report_builder_t {
  const debug_target_t* target = nullptr;
  sim_t* sim = nullptr;
  chip_t* chip = nullptr;      // the processor chip (the first chip)
  const char* model = "";      // the skin's model name
  const char* definition_model = "";
  int32_t platform = 0;
  voyager_display_t display = {};
  uint8_t grouping = 0;
  uint8_t floating = 0;
  uint8_t window_rows = 0;
  int32_t window = 0;
  uint8_t status0 = 0;
  char section = 'S';
  std::string display_text;
  register_row_t current = {};  // flags and sources of the row being built
  bool rows_wanted = false;
  register_report_t* out = nullptr;
};

bool model_is(const report_builder_t* r, const char* list);
bool ram_value(report_builder_t* r, int n, uint64_t* value);
bool named_value(report_builder_t* r, const char* name, uint64_t* value);

void report_append_row(report_builder_t* r, const char* label, const char* value);
void report_section(report_builder_t* r, char section);
void report_add_source(report_builder_t* r, uint8_t kind, int ram_register, const char* name, int value_bit,
                       int register_bit, int width);
void report_value_row(report_builder_t* r, const char* label, const uint64_t value[2]);
void report_ram_row(report_builder_t* r, const char* label, int n);
void report_named_row(report_builder_t* r, const char* label, const char* name);
void report_flag_row(report_builder_t* r, int n, bool state);
void report_stat_rows(report_builder_t* r, int first, const int offsets[6], int limit);

// The text of a 128-bit value for a row, at most REGISTER_ROW_TEXT bytes.
void register_row_text(const report_builder_t* r, const uint64_t value[2], char* text);

// Display state and rows of the Classic, Woodstock and Spice models.
void classic_display_mode(report_builder_t* r);
void classic_rows(report_builder_t* r);
// Rows of the HP-41 and the Voyagers.
void nut_rows(report_builder_t* r);
