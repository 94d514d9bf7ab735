// The one Program Memory window's state and the pieces its files share:
// the window itself, its file commands, its in-place cell editors and its
// New Program dialog.
#pragma once
#include <windows.h>

#include <string>

#include "programs/keycode/program_view.h"
#include "programs/memory/program_calc.h"

enum { PMW_SEPARATOR_COUNT = 5 };

struct program_memory_window_t {
  HWND window = nullptr;
  HWND list = nullptr, picker = nullptr, picker_label = nullptr, new_button = nullptr, chooser = nullptr,
       status = nullptr, editor = nullptr, cancel = nullptr, convert = nullptr, tooltip = nullptr;
  HWND separators[PMW_SEPARATOR_COUNT] = {};
  HWND cell = nullptr;  // the open in-place editor
  int cell_row = -1;
  bool cell_combo = false;
  bool cell_closing = false;
  bool text_shown = false;
  bool picker_extra = false;  // the picker holds the draft's new program
  HFONT font = nullptr;
  char model[16] = "";
  bool loaded = false;
  program_calc_t calc;
  program_view_t view{};
};

extern program_memory_window_t pm;

std::wstring pm_wide(const char* text);
void pm_status(const char* text);
// A control's whole text as UTF-8; false when it cannot be.
bool pm_window_text(HWND control, std::string* out);
int pm_selected_row();
// Refills the list with a row selected and made visible (-1 none), and
// updates every control's state.
void pm_fill_list(int select);
void pm_update_controls();
// The picker's programs reread, with one selected.
void pm_fill_picker(int select);
void pm_open_program(int index);
void pm_show_editor(bool shown);
void pm_layout();

// Import..., Export..., Export All...
void pm_import_file();
void pm_export_draft();
void pm_export_all();

// The in-place editors over the list's cells.
void pm_cell_open(int row, bool combo);
void pm_cell_close(bool apply);
// Messages the window passes on: true when taken, *result then set.
bool pm_cell_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

// The New Program dialog; true when a program was started.
bool pm_new_program_dialog();
