/*
 * Decides what the library window shows and asks, without touching a window. library_view_refresh
 * records the calculator's model and lists the books that have programs to show; library_view_fill
 * then turns a chosen combo entry into program numbers, which the row, details and load functions
 * take. The view is the shared state: its model selects which show-all flag applies, so a refresh
 * must come before a fill. A load goes from plan to an optional recheck to the outcome's messages.
 */
#include "native/library/library_window_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/util/strings.h"

// --- layout ---

int library_note_height(int wrapped_height) { return wrapped_height < 28 ? 36 : wrapped_height + 8; }

// The lower controls are placed from the bottom edge up and the list takes the rest. With H 600, A
// 0, F 16 and D 100, the list runs from 68 to 446, the splitter starts at 446, the details fill
// 454 to 554 and Load starts at 562.
void library_layout(int width, int height, int note_height, int font_height, int* details_height,
                    library_layout_t* out) {
  int W = width, H = height, A = note_height, F = font_height;
  // In a low window the upper bound would fall below the lower one, which std::clamp does not
  // allow, so it is raised to match. H 240, A 0 and F 16 give 46, lifted to 48. Where no lift is
  // needed, the largest D leaves the list 4F + 8 high.
  int lowest = 3 * F, highest = std::max(H - A - 4 * F - 130, lowest);
  int D = std::clamp(*details_height, lowest, highest);
  *details_height = D;
  *out = library_layout_t{};
  out->label = {10, 14, 50, 20};
  out->combo = {64, 10, W - 74, 300};
  out->show_all = {10, 40, W - 20, 22};
  out->list = {10, 68, W - 20, H - D - 54 - A - 68};
  out->note_shown = A > 0;
  if (A > 0) {
    // The note sits 4 below the list and ends 4 above the splitter, which is why its height is A -
    // 8.
    int top = H - D - 54 - A + 4;
    out->note = {10, top, W - 172, A - 8};
    out->card_library = {W - 152, top, 142, 28};
  }
  out->splitter = {10, H - D - 54, W - 20, 8};
  out->details = {10, H - D - 46, W - 20, D};
  out->load = {10, H - 38, 120, 28};
  out->status = {140, H - 38, W - 150, 32};
}

// The first column takes what the integer divisions leave over, so the three add up to the list
// width: 500 gives 367, 71 and 62.
void library_columns(int list_width, int widths[3]) {
  int L = list_width;
  widths[0] = L - L / 7 - L / 8;
  widths[1] = L / 7;
  widths[2] = L / 8;
}

// Moving up enlarges the details: height 100 dragged from 446 to 426 becomes 120. The result is
// not limited here; library_layout clamps it.
int library_splitter_drag(int start_height, int start_y, int y) { return start_height + start_y - y; }

// --- the view ---

void library_view_init(library_view_t* view) {
  *view = library_view_t{};
  view->room = -1;
  view->font_height = 16;
}

bool library_view_is_65(const library_view_t* view) { return strcmp(view->model, "65") == 0; }

// The HP-65 and the other models have separate flags, so switching calculators does not carry the
// choice across.
bool library_view_show_all(const library_view_t* view) {
  return library_view_is_65(view) ? view->show_all_65 : view->show_all_other;
}

void library_view_set_show_all(library_view_t* view, bool on) {
  (library_view_is_65(view) ? view->show_all_65 : view->show_all_other) = on;
}

// A null model counts as the empty one, matching what library_view_refresh records without a
// calculator.
bool library_view_stale(const library_view_t* view, const char* model, int32_t room) {
  return strcmp(view->model, model ? model : "") != 0 || view->room != room;
}

bool library_row_shown(const library_view_t* view, const program_library_t* library, int n,
                       const library_calculator_t* calc) {
  return library_view_show_all(view) || library_program_suits(library, n, calc);
}

// A program whose fit cannot be determined is not counted as too large.
static bool too_large(const program_library_t* library, int n, const library_calculator_t* calc) {
  library_fit_t fit;
  return library_program_fit(library, n, calc, &fit) && fit.shortfall > 0;
}

void library_view_refresh(library_view_t* view, const program_library_t* library, const library_calculator_t* calc,
                          int32_t room) {
  // The model is stored before the loop because library_row_shown reads it to pick the show-all
  // flag.
  str_copy_bounded(view->model, calc && calc->model ? calc->model : "", sizeof view->model);
  view->room = room;
  view->book_count = 0;
  // Old rows are dropped along with the old books; library_view_fill has to run again for the new
  // combo entries.
  view->row_count = 0;
  int shown_total = 0, large_total = 0;
  for (int b = 0; b < program_library_book_count(library) && view->book_count < LIBRARY_COMBO_MAX; b++) {
    int shown = 0;
    for (int n = 0; n < program_library_program_count(library); n++) {
      if (program_library_program(library, n)->book != b || !library_row_shown(view, library, n, calc)) continue;
      shown++;
      // The bool adds 0 or 1, and hidden programs have already been skipped, so this total is part
      // of the shown one.
      large_total += too_large(library, n, calc);
    }
    // Books without shown programs get no entry, so a combo position is not a book number;
    // view->books maps one to the other.
    if (!shown) continue;
    shown_total += shown;
    str_copy_bounded(view->book_titles[view->book_count], program_library_book(library, b)->title,
                     LIBRARY_BOOK_TITLE_MAX);
    // The bounded copy can stop inside a multi-byte character, and the partial one at the end has
    // to go.
    utf8_cut_partial(view->book_titles[view->book_count]);
    view->books[view->book_count++] = b;
  }
  // buffer_printf moves pos and left along, so the pieces of the sentence join up in one buffer.
  char* pos = view->status;
  int left = (int)sizeof view->status;
  if (!library) {
    buffer_printf(&pos, &left, "No Program Library found beside vantrel.exe (programs\\library.xml).");
  } else if (view->book_count > 0) {
    buffer_printf(&pos, &left, "%d book%s, %d programs for %s", view->book_count, view->book_count == 1 ? "" : "s",
                  shown_total, library_view_show_all(view) ? "all models" : "this calculator");
    if (large_total) buffer_printf(&pos, &left, ", %d of them too large for its memory as it is", large_total);
    buffer_printf(&pos, &left, ".");
  } else if (!library_view_show_all(view) && library_view_is_65(view)) {
    buffer_printf(&pos, &left, "Select Show programs for all models to browse compatible listings.");
  } else {
    buffer_printf(&pos, &left, "The library has no listings for this calculator.");
  }
}

void library_view_fill(library_view_t* view, const program_library_t* library, const library_calculator_t* calc,
                       int entry) {
  view->row_count = 0;
  // No selection or an entry past the listed books leaves the rows empty, as the count is already
  // zero.
  if (entry < 0 || entry >= view->book_count) return;
  int book = view->books[entry];
  for (int n = 0; n < program_library_program_count(library) && view->row_count < LIBRARY_ROWS_MAX; n++)
    if (program_library_program(library, n)->book == book && library_row_shown(view, library, n, calc))
      view->rows[view->row_count++] = n;
}

void library_row_texts(const program_library_t* library, int n, const library_calculator_t* calc,
                       library_row_texts_t* out) {
  *out = library_row_texts_t{};
  const library_program_t* p = program_library_program(library, n);
  // An unknown program number leaves the three texts empty.
  if (!p) return;
  char title[200];
  if (!program_title_text(p, title, sizeof title)) str_copy_bounded(title, p->title, sizeof title);
  library_fit_t fit;
  library_program_fit(library, n, calc, &fit);
  // The fit's short remark follows the title after a dash, written as its UTF-8 bytes.
  if (fit.short_text[0])
    snprintf(out->program, sizeof out->program, "%s \xE2\x80\x94 %s", title, fit.short_text);
  else
    snprintf(out->program, sizeof out->program, "%s", title);
  unsigned figure = 0;
  const char* unit = "";
  // HP-75 files are tested ahead of the general HP-75 case, so they are measured in bytes while
  // listings count lines. A zero figure leaves the column blank.
  if (program_format_is_hp41(p->format) || program_format_is_hp75_file(p->format)) {
    figure = (unsigned)p->bytes;
    unit = "bytes";
  } else if (program_format_is_hp75(p->format)) {
    figure = (unsigned)p->steps;
    unit = "lines";
  } else {
    figure = (unsigned)p->steps;
    unit = "steps";
  }
  if (figure) snprintf(out->size, sizeof out->size, "%u %s", figure, unit);
  str_copy_bounded(out->page, p->page, sizeof out->page);
}

// --- details ---

bool library_hp41_offer(const program_library_t* library, int n, bool hp41) {
  // Just the plain "listing" format qualifies, and then only on a calculator with the HP-41
  // capability.
  const library_program_t* p = program_library_program(library, n);
  return p && hp41 && strcmp(p->format, "listing") == 0;
}

namespace {

// The text starts with a line break because library_details appends it straight after the
// preceding field; an empty result therefore adds no blank line. HP-41 formats are left to
// hp41_text.
void format_text(const library_program_t* p, char* out, size_t size) {
  out[0] = 0;
  if (program_format_is_hp75_file(p->format)) {
    snprintf(out, size, "\r\nFormat: HP-75 LEX file, loaded as the file %s\r\nLength: %u bytes", p->name,
             (unsigned)p->bytes);
  } else if (program_format_is_hp75(p->format)) {
    snprintf(out, size, "\r\nFormat: HP-75 BASIC program, typed in as the file %s\r\nLines: %u", p->name,
             (unsigned)p->steps);
  } else if (!program_format_is_hp41(p->format) && p->steps) {
    snprintf(out, size, "\r\nSteps: %u", (unsigned)p->steps);
  }
}

void hp41_text(const library_program_t* p, char* out, size_t size) {
  out[0] = 0;
  if (!program_format_is_hp41(p->format)) return;
  char length[48] = "";
  if (p->bytes) snprintf(length, sizeof length, "\r\nLength: %u bytes", (unsigned)p->bytes);
  // The length and modules parts carry their own line breaks and vanish when there is nothing to
  // tell, while a missing SIZE is spelled out as "none".
  snprintf(out, size, "\r\nFormat: HP-41 program, imported into program memory\r\nSIZE: %s%s%s%s",
           p->size[0] ? p->size : "none", length, p->modules[0] ? "\r\nModules: " : "", p->modules);
}

}  // namespace

void library_details(const program_library_t* library, int n, const library_calculator_t* calc, bool hp41,
                     library_preview_fn preview, void* context, library_details_t* out) {
  out->text[0] = 0;
  const library_program_t* p = program_library_program(library, n);
  // Without a selection the Load button stays visible but disabled, and the text is empty.
  out->load_enabled = p != nullptr;
  out->load_shown = true;
  str_copy_bounded(out->load_label, "Load", sizeof out->load_label);
  if (!p) return;
  const library_book_t* b = program_library_book(library, p->book);
  char title[200];
  if (!program_title_text(p, title, sizeof title)) str_copy_bounded(title, p->title, sizeof title);
  bool hp75_file = program_format_is_hp75_file(p->format);
  // HP-75 files get neither the worked example nor its line break, so the edition is followed
  // directly by the credit.
  const char* example_lead = hp75_file ? "" : (p->page[0] ? "Worked example: page " : "No worked example in the book");
  const char* example_page = hp75_file || !p->page[0] ? "" : p->page;
  char format[256], hp41_part[320], fit_text[300] = "";
  format_text(p, format, sizeof format);
  hp41_text(p, hp41_part, sizeof hp41_part);
  library_fit_t fit;
  library_program_fit(library, n, calc, &fit);
  if (fit.long_text[0]) snprintf(fit_text, sizeof fit_text, "\r\n\r\n%s", fit.long_text);
  char* pos = out->text;
  int left = (int)sizeof out->text;
  buffer_printf(&pos, &left,
                "%s\r\n\r\nBook: %s\r\nHP part number: %s\r\nEdition: %s\r\n%s%s%sCredit: %s\r\n%s: %s\r\nListing: %s "
                "(for the %s)%s%s%s%s",
                title, b->title, b->part, b->edition, example_lead, example_page, hp75_file ? "" : "\r\n", b->credit,
                hp75_file ? "Manual" : "Transcription", b->source, p->file, p->model,
                p->as_printed ? "\r\nRemark: As printed by HP" : "", format, hp41_part, fit_text);
  if (!p->note.empty()) buffer_printf(&pos, &left, "\r\n\r\nNote: %s", p->note.c_str());
  if (!library_hp41_offer(library, n, hp41)) return;
  // The buffer starts empty so that a null preview function, or one that writes nothing, still
  // leaves a valid string to append below.
  char text[LIBRARY_PREVIEW_MAX] = "";
  if (preview && preview(context, n, text, sizeof text)) {
    str_copy_bounded(out->load_label, "Load into HP-41", sizeof out->load_label);
  } else {
    // A refused preview hides Load and puts its message in the details, so the user sees why the
    // listing cannot be translated.
    out->load_shown = false;
    buffer_printf(&pos, &left, "\r\n\r\n%s", text);
  }
}

// --- Load ---

void library_load_plan(const program_library_t* library, int n, const library_calculator_t* calc, bool hp41,
                       library_preview_fn preview, void* context, library_load_plan_t* out) {
  *out = library_load_plan_t{};
  out->caption = "Program Library";
  const library_program_t* p = program_library_program(library, n);
  // The cleared plan already means LIBRARY_LOAD_NOTHING, so a missing program or a calculator that
  // is not running ends here without a question.
  if (!p || !calc || !calc->running) return;
  library_fit_t fit;
  // Memory is checked before the preview is made, so a program that is too large gets the warning
  // about its shortfall whatever its format.
  if (library_program_fit(library, n, calc, &fit) && fit.shortfall > 0) {
    out->action = LIBRARY_LOAD_WARN;
    str_copy_bounded(out->text, fit.long_text, sizeof out->text);
    out->status = "The program was not loaded; see the message.";
    return;
  }
  out->action = LIBRARY_LOAD_ASK;
  if (library_hp41_offer(library, n, hp41)) {
    char text[LIBRARY_PREVIEW_MAX] = "";
    bool ok = preview && preview(context, n, text, sizeof text);
    str_copy_bounded(out->text, text, sizeof out->text);
    // The refusal's text becomes a warning in place of a question; status stays null, unlike in
    // the shortfall case.
    if (!ok) {
      out->action = LIBRARY_LOAD_WARN;
      return;
    }
    out->caption = "Load into HP-41";
    // Tells the caller to compare this question's text with a fresh preview through
    // library_load_recheck.
    out->hp41_offer = true;
  } else if (program_format_is_hp41(p->format)) {
    snprintf(out->text, sizeof out->text,
             "Import \"%s\" into program memory?\n\nSIZE %s; the program is appended to the catalog.", p->title,
             p->size[0] ? p->size : "none");
  } else if (program_format_is_hp75(p->format)) {
    // Both wordings take the title once and the file name twice, so the argument order must suit
    // either format string.
    snprintf(out->text, sizeof out->text,
             program_format_is_hp75_file(p->format)
                 ? "Load \"%s\" into the HP-75 as the file %s?\n\nA file named %s in the HP-75 is replaced."
                 : "Type \"%s\" into the HP-75 as the file %s?\n\nA file named %s in the HP-75 is replaced.",
             p->title, p->name, p->name);
  } else if (strcmp(calc->model, "65") == 0) {
    snprintf(out->text, sizeof out->text,
             "Load \"%s\" on the HP-65?\n\nSet the calculator to RUN. Loading replaces its entire program memory.",
             p->title);
    // The load cannot avoid replacing the memory, so OK itself serves as the confirmation.
    out->confirm_on_yes = true;
  } else {
    snprintf(out->text, sizeof out->text,
             "Key in \"%s\"?\n\nClear program memory (CLEAR PRGM) before keying in the listing?\n\nYes: clear first.  "
             "No: key it in at the top of program memory.",
             p->title);
    // Yes and No both load here and differ in whether memory is cleared first, so Cancel is needed
    // as a third answer.
    out->yes_no_cancel = true;
    out->confirm_on_yes = true;
  }
}

// The previews are compared as text, so a change that shows up in the description stops the load,
// as does a missing preview or another calculator.
const char* library_load_recheck(bool same_calculator, const char* first_preview, const char* second_preview) {
  if (same_calculator && first_preview && second_preview && strcmp(first_preview, second_preview) == 0) return nullptr;
  return "Calculator memory or modules changed. Review the listing again.";
}

void library_load_outcome(const listing_result_t* result, library_load_outcome_t* out) {
  *out = library_load_outcome_t{};
  out->failed = result->status != 0;
  char* pos = out->message;
  int left = (int)sizeof out->message;
  buffer_printf(&pos, &left, "%s", result->message);
  // The read-back is added for a failed load only; after success the message stands alone.
  if (out->failed && result->readback[0])
    buffer_printf(&pos, &left, "\n\nRead back from the calculator:\n%s", result->readback);
  // The status line repeats the result's message after success, but a failure gets a short pointer
  // because the full text is in the message.
  str_copy_bounded(out->status, out->failed ? "The listing was not keyed in; see the message." : result->message,
                   sizeof out->status);
}
