// The Program Library window's logic: its layout, the books and rows it
// shows for a calculator, the details text, and the questions and messages
// of Load. The Win32 window only places, fills and asks what this decides.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/listing_result.h"
#include "programs/library/library_fit.h"

enum {
  LIBRARY_ID_BOOK = 2200,
  LIBRARY_ID_LIST = 2201,
  LIBRARY_ID_DETAILS = 2202,
  LIBRARY_ID_LOAD = 2203,
  LIBRARY_ID_STATUS = 2204,
  LIBRARY_ID_BOOK_LABEL = 2205,
  LIBRARY_ID_SHOW_ALL = 2206,
  LIBRARY_ID_SPLITTER = 2207,
  LIBRARY_ID_CARD_LIBRARY = 2208,
  LIBRARY_COMBO_MAX = 256,
  LIBRARY_ROWS_MAX = 2048,
  LIBRARY_BOOK_TITLE_MAX = 128,  // with the terminator
  LIBRARY_DETAILS_MAX = 8192,
  LIBRARY_PREVIEW_MAX = 1500,
  LIBRARY_MESSAGE_MAX = 12800,
  LIBRARY_STATUS_MAX = 512,
  LIBRARY_QUESTION_MAX = 2048,
  LIBRARY_MIN_WIDTH = 560,
  LIBRARY_MIN_HEIGHT = 420,
  LIBRARY_CARD_LIBRARY_COMMAND = 172
};

// --- layout ---
struct library_rect_t {
  int x, y, w, h;
};

struct library_layout_t {
  library_rect_t label, combo, show_all, list, note, card_library, splitter, details, load, status;
  bool note_shown;
};

// The HP-65 note's height from its wrapped text height.
int library_note_height(int wrapped_height);
// Places the controls in a client area of width x height; clamps the
// details height in place to 3 font heights up to H - A - 4F - 130.
void library_layout(int width, int height, int note_height, int font_height, int* details_height,
                    library_layout_t* out);
// Program, Size and Page column widths from the list's client width.
void library_columns(int list_width, int widths[3]);
// The details height while the splitter is dragged from start_y to y.
int library_splitter_drag(int start_height, int start_y, int y);

// --- the view ---
struct library_view_t {
  char model[16];  // the listing model it was built for, "" without a calculator
  int32_t room;    // the HP-41's free bytes it was built with, -1
  bool show_all_65;
  bool show_all_other;
  int book_count;
  int books[LIBRARY_COMBO_MAX];
  char book_titles[LIBRARY_COMBO_MAX][LIBRARY_BOOK_TITLE_MAX];
  int row_count;
  int rows[LIBRARY_ROWS_MAX];
  int details_height;  // 0 until first set
  int font_height;
  char status[LIBRARY_STATUS_MAX];
};

void library_view_init(library_view_t* view);
bool library_view_is_65(const library_view_t* view);
// The show-all choice of the current mode (HP-65 or the others).
bool library_view_show_all(const library_view_t* view);
void library_view_set_show_all(library_view_t* view, bool on);
// Opening again rebuilds the view for another model or changed HP-41 memory.
bool library_view_stale(const library_view_t* view, const char* model, int32_t room);
bool library_row_shown(const library_view_t* view, const program_library_t* library, int n,
                       const library_calculator_t* calc);
// Records the model and room, lists the books with shown programs and sets
// the status text.
void library_view_refresh(library_view_t* view, const program_library_t* library, const library_calculator_t* calc,
                          int32_t room);
// The rows of combo entry `entry` (none for -1).
void library_view_fill(library_view_t* view, const program_library_t* library, const library_calculator_t* calc,
                       int entry);

struct library_row_texts_t {
  char program[256];
  char size[32];
  char page[16];
};
void library_row_texts(const program_library_t* library, int n, const library_calculator_t* calc,
                       library_row_texts_t* out);

// --- details ---
// Whether Load offers the HP-41 translation of a listing.
bool library_hp41_offer(const program_library_t* library, int n, bool hp41);

typedef bool (*library_preview_fn)(void* context, int n, char* out, size_t size);

struct library_details_t {
  char text[LIBRARY_DETAILS_MAX];
  bool load_enabled;
  bool load_shown;
  char load_label[32];
};
// The details of program n (-1: no selection); `hp41` is the calculator's
// HP-41 capability, `preview` the HP-41 preview for the load offer.
void library_details(const program_library_t* library, int n, const library_calculator_t* calc, bool hp41,
                     library_preview_fn preview, void* context, library_details_t* out);

// --- Load ---
enum library_load_action_t { LIBRARY_LOAD_NOTHING = 0, LIBRARY_LOAD_WARN = 1, LIBRARY_LOAD_ASK = 2 };

struct library_load_plan_t {
  int32_t action;
  char text[LIBRARY_QUESTION_MAX];
  const char* caption;
  const char* status;   // the status line after a warning, or none
  bool yes_no_cancel;   // else OK and Cancel
  bool confirm_on_yes;  // the load's confirmation after OK or Yes (No never confirms)
  bool hp41_offer;      // after OK the preview is made again and must not change
};
void library_load_plan(const program_library_t* library, int n, const library_calculator_t* calc, bool hp41,
                       library_preview_fn preview, void* context, library_load_plan_t* out);
// After OK on the HP-41 offer: null to go on, else the status text.
const char* library_load_recheck(bool same_calculator, const char* first_preview, const char* second_preview);

struct library_load_outcome_t {
  char message[LIBRARY_MESSAGE_MAX];
  char status[LIBRARY_STATUS_MAX];
  bool failed;
};
void library_load_outcome(const listing_result_t* result, library_load_outcome_t* out);
