// What the listing writers read of a Program Memory view: its model, kind,
// program letter and rows.
#pragma once
#include <cstddef>
#include <cstdint>

struct program_calc_t;

enum program_kind_t { PROGRAM_KIND_NONE = 0, PROGRAM_KIND_HP41 = 1, PROGRAM_KIND_HP95C = 2, PROGRAM_KIND_HP65 = 3 };

struct program_row_t {
  char* keycodes;  // "42 21 11", possibly ending in " u"
  char* mnemonic;  // "LBL A"
};

struct program_rows_t {
  program_row_t* rows;
  int32_t count;
  bool display_only;  // read from the display, not from a complete listing
};

// One state of the draft: its rows, the text of the HP-95C's other slots (the
// header text), the edit that made it and its neighbours in the history.
struct program_snapshot_t {
  program_rows_t rows;
  int32_t capacity;
  char* header;      // owned, may be null
  char label[48];    // "insert step 5"; empty for the state read from the calculator
  bool new_program;  // an HP-41 program that is not in memory yet
  program_snapshot_t* older;
  program_snapshot_t* newer;
};

struct program_view_t {
  const program_calc_t* calc;
  char model[32];
  int32_t letter_index;  // the program: HP-41 program number, HP-95C 0 to 3 for A to D
  int32_t kind;          // program_kind_t; other values are key-code models
  program_snapshot_t* current;
  program_snapshot_t choices;  // every instruction the chooser offers, as rows
  char* loaded_text;           // the program's text as read from the calculator (owned)
  bool keep_recovery_file;
  char new_name[29];
  char message[320];
};

// The export text of a view (free with free()); null for display-only or no rows, or on failure.
char* program_view_export(const program_view_t* view, bool without_header);
// The tab-separated rows (free with free()); null on failure.
char* program_view_tsv(const program_rows_t* rows);
// "N steps", and for an HP-41 view ", N bytes"; at most 64 bytes.
void program_view_size_text(const program_view_t* view, char out[64]);
