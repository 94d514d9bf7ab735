/*
 * Runs a window that lists the cards of the discovered collections, previews the selected one, and
 * loads, translates or shows it on the current calculator. The shared lib structure holds the
 * selection, the picture and the background job. Filling the list ends in an evaluation of the
 * selected row, which records the card, starts or drops a job and sets the buttons; the buttons
 * then act on that recorded card. One timer polls the job and another watches for a changed
 * calculator. Closing the window only hides it, so its contents remain for the next opening.
 */
#include "native/win32/card_library_win32.h"

#include <commctrl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "instance/calc.h"
#include "instance/calc_card.h"
#include "instance/calc_card_library.h"
#include "instance/calc_skin.h"
#include "instance/card_face.h"
#include "instance/hp41_hp65_card.h"
#include "instance/hp41_card_reader.h"
#include "instance/win32/card_face_paint_win32.h"
#include "native/capabilities.h"
#include "native/capability_word.h"
#include "native/card_library_model.h"
#include "native/card_library_select.h"
#include "native/card_preview_job.h"
#include "native/main_window_state.h"
#include "native/settings.h"
#include "native/tool_window_kind.h"
#include "native/win32/child_window.h"
#include "native/win32/shell_win32.h"
#include "native/win32/tool_window_win32.h"
#include "native/win32/win32_util.h"
#include "peripherals/cards/card_collection.h"
#include "peripherals/cards/card_picture.h"
#include "peripherals/cards/card_render.h"
#include "peripherals/cards/hp41_card_preview.h"
#include "peripherals/cards/win32/card_text_gdi.h"

namespace {

enum {
  ID_LIST = 2100,
  ID_LOAD = 2102,
  ID_ALL_MODELS = 2105,
  ID_PICTURES = 2107,
  ID_SHOW = 2108,
  ID_SEARCH = 2111,
  ID_STATUS = 2130,
  ID_PREVIEW = 2140,
  // This timer runs only while a job is pending; the next one runs while the window is shown.
  TIMER_JOB = 16705,
  TIMER_CHECK = 16706,
  JOB_POLL_MS = 35,
  CHECK_MS = 500,
  WIDTH = 790,
  HEIGHT = 560,
  MIN_HEIGHT = 400,
  TEXT_MAX = 1024,
  // Sent to the main window after a load attempt. The number lies in the range from WM_APP up,
  // which Windows leaves to applications.
  MSG_FIT_FACE = 0x8029,
};
// Width divided by height: a card 645 pixels wide is 100 high.
constexpr double CARD_ASPECT = 6.45;
const wchar_t* const CLASS_NAME = L"VantrelCardLibrary";
const wchar_t* const PREVIEW_CLASS = L"VantrelCardPreview";

// State of the single library window, used from the window's thread. The worker is handed only its
// job and does not reach in here.
struct library_t {
  HWND window = nullptr;
  HWND main = nullptr;
  HFONT font = nullptr;
  // Indexes of the selected card, changed together; both are -1 when nothing is selected.
  int collection = -1, card = -1;
  // The class the rows were last built for. When it differs from model_class_now, the list is out
  // of date.
  int model_class = CARD_CLASS_NONE;
  bool all_models = false;
  bool pictures = true;
  // Set while fill replaces the rows, so that the list's own notifications do not evaluate a
  // half-built list.
  bool filling = false;
  card_picture_t picture{};
  bool picture_valid = false;
  // Draws the card as text even if a picture is loaded. A click flips it, and preview_load sets it
  // again from the pictures option.
  bool text_mode = false;
  // The reader key at the last evaluation; the check timer compares it with the present one to
  // notice a change on an HP-41.
  uint64_t context_key = 0;
  // The window's own reference to the job, null when there is none.
  card_preview_job_t* job = nullptr;
};
library_t lib;

calc_t* current() { return main_window_state.calc; }

// Null clears the line, and so does a text that cannot be converted.
void status_text(const char* text) {
  wchar_t wide[TEXT_MAX];
  if (!win32_utf8_to_wide(text ? text : "", wide, TEXT_MAX)) wide[0] = 0;
  SetDlgItemTextW(lib.window, ID_STATUS, wide);
}

void set_text(int id, const char* text) {
  wchar_t wide[64];
  if (!win32_utf8_to_wide(text, wide, 64)) wide[0] = 0;
  SetDlgItemTextW(lib.window, id, wide);
}

const card_collection_t* selected_collection() { return lib.collection >= 0 ? card_library_collection(lib.collection) : nullptr; }
const card_library_entry_t* selected_card() { return card_collection_entry(selected_collection(), lib.card); }

int model_class_now() {
  calc_t* calc = current();
  return calc ? card_library_model_class(calc_capabilities(calc), calc_skin_model(calc)) : CARD_CLASS_NONE;
}

// --- the preview job ---
const char* job_run(void* job) { return hp41_translate_job_run(static_cast<hp41_translate_job_t*>(job)); }
void job_free(void* job) { hp41_translate_job_free(static_cast<hp41_translate_job_t*>(job)); }
const card_preview_job_ops_t job_ops = {.run = job_run, .free = job_free};

// Runs on a thread pool thread, so it works from the job it is given and leaves lib alone.
void CALLBACK job_worker(PTP_CALLBACK_INSTANCE, void* context) {
  card_preview_job_run(static_cast<card_preview_job_t*>(context));
}

// Gives up only the window's reference. The worker has one of its own, so a job that is still
// running can be let go here without waiting for it.
void job_release() {
  if (!lib.job) return;
  if (lib.window) KillTimer(lib.window, TIMER_JOB);
  card_preview_job_unref(lib.job);
  lib.job = nullptr;
}

// A job belongs to the simulator, collection and card it was created for. If one of them differs,
// its result must not be used for the present selection.
bool job_fits(calc_t* calc) {
  return lib.job && calc && lib.job->simulator == calc->sim && lib.job->collection == lib.collection &&
         lib.job->card == lib.card;
}

// Creates the job and queues its worker; false when queuing failed.
bool job_start(calc_t* calc) {
  char path[CARD_PATH_MAX];
  void* prepared = nullptr;
  if (card_entry_path(selected_collection(), lib.card, path, sizeof path))
    prepared = hp41_translate_job_new(calc, path);
  // The new job carries two references, one for the worker and one for the window. If no path
  // could be built, prepared is still null and is passed on as such.
  lib.job = card_preview_job_new(prepared, &job_ops, calc->sim, lib.collection, lib.card);
  if (!lib.job) return false;
  TP_CALLBACK_ENVIRON environment;
  InitializeThreadpoolEnvironment(&environment);
  // Tells the pool that this callback may take long, so that it does not count on getting the
  // thread back soon.
  SetThreadpoolCallbackRunsLong(&environment);
  if (!TrySubmitThreadpoolCallback(job_worker, lib.job, &environment)) {
    card_preview_job_unref(lib.job);  // the worker's
    card_preview_job_unref(lib.job);  // the window's
    lib.job = nullptr;
    return false;
  }
  // The worker sends no message when it ends; the window finds out by polling.
  SetTimer(lib.window, TIMER_JOB, JOB_POLL_MS, nullptr);
  return true;
}

// --- the preview ---
void preview_load() {
  // The old picture is released before the structure is loaded again. With no card, no path or a
  // failed load, picture_valid stays false and the card is painted as text.
  card_picture_clear(&lib.picture);
  lib.picture_valid = false;
  lib.text_mode = !lib.pictures;
  char path[CARD_PATH_MAX];
  if (selected_card() && card_entry_path(selected_collection(), lib.card, path, sizeof path))
    lib.picture_valid = card_picture_load(path, &lib.picture);
  InvalidateRect(GetDlgItem(lib.window, ID_PREVIEW), nullptr, FALSE);
}

// Fits the largest card of the fixed shape into the client area and centres it. An area of 645 by
// 200 gives a card of 645 by 100 at top 50. In one of 645 by 40 the height is the limit: the card
// becomes 258 by 40 at left 193.
RECT card_rect(const RECT& client) {
  int w = client.right, h = (int)std::lround(client.right / CARD_ASPECT);
  if (h > client.bottom) {
    h = client.bottom;
    w = (int)std::lround(h * CARD_ASPECT);
  }
  RECT r;
  r.left = (client.right - w) / 2;
  r.top = (client.bottom - h) / 2;
  r.right = r.left + w;
  r.bottom = r.top + h;
  return r;
}

// Renders the picture at exactly the size of r. On failure nothing has been drawn yet, so the
// caller can fall back to text.
bool paint_picture(HDC dc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<uint32_t> pixels((size_t)w * (size_t)h);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF has red in its low byte, while these pixels have it in bits 16 to 23, so the
  // channels are reassembled with full alpha. RGB(1, 2, 3) is 0x00030201 as a COLORREF and becomes
  // 0xFF010203 here.
  const uint32_t background = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  if (!card_picture_render_plain(&lib.picture, pixels.data(), w, h, background)) return false;
  BITMAPINFO info = card_bitmap_info(w, h);
  SetDIBitsToDevice(dc, r.left, r.top, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
  return true;
}

// Lays the card out in units of its own size: m is a tenth of the height, o a sixtieth of the
// width. On a card of 600 by 100 both are 10, so the name and title row runs from y 10 to 30 and
// the label boxes from y 40 to 90.
void paint_text(HDC dc, const RECT& r, const card_library_entry_t* card) {
  const int w = r.right - r.left, h = r.bottom - r.top, m = h / 10, o = w / 60;
  // The outline clip, text colour and background mode set below last only until the matching
  // RestoreDC, so they do not affect later drawing in dc.
  const int saved = SaveDC(dc);
  card_face_clip_outline(dc, card_window_rect_t{r.left, r.top, r.right, r.bottom}, card->kind == CARD_KIND_HP65, 3);
  HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
  FillRect(dc, &r, black);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HFONT font = card_font_create(3 * h / 10 - m);
  if (font) {
    HGDIOBJ old = SelectObject(dc, font);
    char name[64];
    snprintf(name, sizeof name, "[%.47s]", card_display_name(card));
    RECT row = {r.left + 2 * o, r.top + m, r.right - 2 * o, r.top + 3 * h / 10};
    card_text_draw_gdi(dc, name, &row, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // DT_CALCRECT draws nothing and shrinks the rectangle to the text. The title can then end one
    // gap before the name: with the row ending at 580, a name 80 wide and a gap of 10, it stops at
    // 490 and gets an ellipsis if it is longer.
    RECT measured = row;
    card_text_draw_gdi(dc, name, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    RECT title = row;
    title.right = row.right - (measured.right - measured.left) - o;
    char text[96];
    snprintf(text, sizeof text, "%.95s", card->title);
    card_text_draw_gdi(dc, text, &title, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The font must be out of the context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(font);
  }
  for (int k = 0; k < CARD_LABELS; k++) {
    // Both edges are worked out from k instead of adding up a rounded width, so rounding errors do
    // not grow along the row. On a card 600 wide the first box spans 10 to 121 and the second 126
    // to 237.
    RECT box = {r.left + o + k * (w - 2 * o) / 5, r.top + 3 * h / 10 + m,
                r.left + o + (k + 1) * (w - 2 * o) / 5 - w / 120, r.bottom - o};
    card_label_draw_gdi(dc, box, (box.bottom - box.top) / 3, card->labels[k]);
  }
  RestoreDC(dc, saved);
}

LRESULT CALLBACK preview_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erasing as done, since WM_PAINT fills the whole client area itself; erasing
      // here as well would make it flicker.
      return 1;
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, lib.picture_valid ? IDC_HAND : IDC_ARROW));
      return TRUE;
    case WM_LBUTTONUP:
      if (lib.picture_valid) {
        lib.text_mode = !lib.text_mode;
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
      const card_library_entry_t* card = selected_card();
      RECT r = card_rect(client);
      // Below 8 by 2 pixels no card is drawn, which also keeps the pixel buffer of paint_picture
      // from being empty.
      if (card && r.right - r.left > 7 && r.bottom - r.top > 1) {
        // Text is painted in text mode, when no picture was loaded, and when rendering the picture
        // fails.
        if (!(lib.picture_valid && !lib.text_mode && paint_picture(dc, r))) paint_text(dc, r, card);
      }
      EndPaint(window, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

// --- the list ---
HWND list() { return GetDlgItem(lib.window, ID_LIST); }

void set_cell(HWND view, int row, int column, const char* text) {
  wchar_t wide[600];
  if (!win32_utf8_to_wide(text, wide, 600)) wide[0] = 0;
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = wide;
  SendMessageW(view, LVM_SETITEMTEXTW, (WPARAM)row, (LPARAM)&item);
}

// The filter handed to the row query; data is the calculator that fill put into that query.
bool card_fits(void* data, const card_library_entry_t* card) {
  calc_t* calc = static_cast<calc_t*>(data);
  return card_loadable(calc, card) || card_translatable(calc, card);
}

void select_evaluate();

// Rebuilds the rows from the search text, the model and the All models option, and selects the old
// card again if it is still listed. False means that the rows could not be worked out; the list
// and the selection are then untouched, so the caller can take its change back.
bool fill() {
  calc_t* calc = current();
  wchar_t typed[CARD_LIBRARY_SEARCH_MAX + 1];
  GetDlgItemTextW(lib.window, ID_SEARCH, typed, CARD_LIBRARY_SEARCH_MAX + 1);
  // A UTF-16 unit needs at most three bytes in UTF-8, so four for each leaves room for the longest
  // text the field can give.
  char utf8[4 * CARD_LIBRARY_SEARCH_MAX + 4], search[CARD_LIBRARY_SEARCH_MAX + 1];
  if (!wide_to_utf8(typed, utf8, sizeof utf8)) utf8[0] = 0;
  card_library_search_text(utf8, search);
  std::vector<const card_collection_t*> collections;
  for (int i = 0; i < card_library_count(); i++) collections.push_back(card_library_collection(i));
  int model_class = model_class_now();
  // Without a calculator there is no model to choose by, so all models are asked for.
  card_library_query_t query{calc ? calc_skin_model(calc) : nullptr, model_class, lib.all_models || !calc, search,
                             card_fits, calc};
  std::vector<uint32_t> rows;
  if (!card_library_rows(collections.data(), (int)collections.size(), &query, &rows)) return false;
  lib.filling = true;
  const int old_collection = lib.collection, old_card = lib.card;
  // Forgetting the selection makes select_evaluate treat the row chosen below as a new card and
  // load its preview again.
  lib.collection = lib.card = -1;
  lib.model_class = model_class;
  HWND view = list();
  // Drawing is off while the rows are replaced, so the list does not repaint for each one; it is
  // invalidated once at the end.
  SendMessageW(view, WM_SETREDRAW, FALSE, 0);
  SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
  // Stays at the first row unless the previously selected card turns up again.
  int keep = 0;
  char pac[CARD_PAC_LABEL_MAX];
  for (size_t i = 0; i < rows.size(); i++) {
    const card_collection_t* c = collections[card_library_packed_collection(rows[i])];
    const card_library_entry_t* card = &c->cards[card_library_packed_card(rows[i])];
    if (!card_entry_pac_label(card, query.all_models ? nullptr : query.model, pac, sizeof pac)) pac[0] = 0;
    wchar_t wide[CARD_PAC_LABEL_MAX];
    if (!win32_utf8_to_wide(pac, wide, CARD_PAC_LABEL_MAX)) wide[0] = 0;
    LVITEMW item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = (int)i;
    item.pszText = wide;
    // Each row carries its packed collection and card, so a selection can be traced back without
    // knowing how the rows were built.
    item.lParam = (LPARAM)rows[i];
    SendMessageW(view, LVM_INSERTITEMW, 0, (LPARAM)&item);
    set_cell(view, (int)i, 1, card_display_name(card));
    set_cell(view, (int)i, 2, card->title);
    set_cell(view, (int)i, 3, card_library_kind_text(card));
    if (rows[i] == card_library_pack(old_collection, old_card)) keep = (int)i;
  }
  if (!rows.empty()) {
    ListView_SetItemState(view, keep, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(view, keep, FALSE);
  }
  SendMessageW(view, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(view, nullptr, TRUE);
  lib.filling = false;
  // Notifications were ignored during the rebuild, so the new selection is evaluated once here,
  // after filling has been cleared.
  select_evaluate();
  if (rows.empty()) status_text(card_library_empty_text(search));
  return true;
}

// Brings lib, the preview job, the buttons and the status line in step with the selected row. It
// is called from list notifications, both timers and the refresh, often with the same row still
// selected, so the picture is loaded again only when the card has changed.
void select_evaluate() {
  if (lib.filling || !lib.window) return;
  calc_t* calc = current();
  HWND view = list();
  int row = ListView_GetNextItem(view, -1, LVNI_SELECTED);
  if (row < 0) {
    if (lib.card >= 0) {
      lib.collection = lib.card = -1;
      EnableWindow(GetDlgItem(lib.window, ID_LOAD), FALSE);
      EnableWindow(GetDlgItem(lib.window, ID_SHOW), FALSE);
      preview_load();
    }
    job_release();
    return;
  }
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendMessageW(view, LVM_GETITEMW, 0, (LPARAM)&item);
  const uint32_t packed = (uint32_t)item.lParam;
  // The -1 is tested by itself, so that no packed value can be mistaken for the selection already
  // in place.
  if (card_library_pack(lib.collection, lib.card) != packed || lib.card < 0) {
    lib.collection = card_library_packed_collection(packed);
    lib.card = card_library_packed_card(packed);
    preview_load();
  }
  const card_collection_t* collection = selected_collection();
  const bool listed = card_library_listed(lib.collection);
  // Stored at each evaluation on an HP-41, so that the check timer asks for another only after the
  // key has changed again.
  if (calc && (calc_capabilities(calc) & CAP_HP41)) lib.context_key = hp41_reader_context_key(calc);
  const bool wanted = card_library_wants_job(calc, collection, lib.card, listed);
  // An unwanted or outdated job has to go first, because job_start overwrites lib.job without
  // releasing it.
  if (lib.job && (!wanted || !job_fits(calc))) job_release();
  if (wanted && !lib.job && !job_start(calc)) {
    status_text("The card reader preview could not start.");
    EnableWindow(GetDlgItem(lib.window, ID_LOAD), FALSE);
    return;
  }
  card_selection_view_t view_state;
  card_library_evaluate(calc, collection, lib.card, listed, lib.job != nullptr, card_preview_job_done(lib.job),
                        card_preview_job_result(lib.job), &view_state);
  set_text(ID_LOAD, view_state.button);
  EnableWindow(GetDlgItem(lib.window, ID_LOAD), view_state.button_enabled);
  EnableWindow(GetDlgItem(lib.window, ID_SHOW), view_state.show_enabled);
  status_text(view_state.status);
}

// --- the buttons ---
void after_card_change(calc_t* calc) {
  // The old picture choice is dropped in any case and made again only if a card is in the slot.
  card_face_picture_clear();
  if (calc && card_slot_info(calc)) card_face_picture_select(calc);
  InvalidateRect(lib.main, nullptr, FALSE);
}

// A translatable card takes the confirmed translation at the end; another loadable card is loaded
// directly. The calculator and indexes are copied at the start because a message box keeps
// dispatching messages, timers included. After a confirmation the copies are compared with the
// live values before anything is loaded.
void load_card() {
  calc_t* calc = current();
  const card_collection_t* collection = selected_collection();
  const card_library_entry_t* card = selected_card();
  if (!calc || !card) return;
  const int collection_index = lib.collection, card_index = lib.card;
  const bool listed = card_library_listed(collection_index);
  char message[TEXT_MAX] = "";
  const bool hp41 = (calc_capabilities(calc) & CAP_HP41) != 0;
  if (!card_translatable(calc, card)) {
    if (!card_loadable(calc, card)) return status_text("This card is not compatible with the current calculator.");
    if (hp41 && (calc_capabilities(calc) & CAP_CARD_MODULE)) {
      const char* caption = card_needs_translation(collection, card_index) ? "Translate card" : "Load card";
      if (!hp41_read_card_ready(calc, collection, card_index, message, sizeof message)) {
        message_box_utf8(lib.window, message, caption, MB_OK | MB_ICONWARNING);
        return;
      }
      if (message_box_utf8(lib.window, message, caption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
      // The question is worked out a second time after OK. If its text is no longer what the user
      // agreed to, the card is not loaded.
      char again[TEXT_MAX] = "";
      if (current() != calc || lib.collection != collection_index || lib.card != card_index ||
          !hp41_read_card_ready(calc, collection, card_index, again, sizeof again) || strcmp(again, message) != 0)
        return status_text("Calculator memory or modules changed. Select the card again.");
    }
    calc_release_all_keys(calc);
    // The load is done with the simulator started. One that was stopped before is stopped again,
    // whether or not the load succeeded.
    const bool was_running = sim_running(calc->sim);
    if (!was_running) sim_start(calc->sim);
    const bool ok = card_load_library(calc, collection, card_index, message, sizeof message);
    if (!was_running) sim_stop(calc->sim);
    if (ok) {
      after_card_change(calc);
      card_band_layout_t band;
      // An HP-41 reports the load in its own message. For other calculators the text depends on
      // whether the skin has a band where the labels can appear.
      if (!hp41) {
        status_text(card_face_band(calc, &band)
                        ? "Card loaded. Labels appear immediately above A-E."
                        : "Card loaded. This skin has no safe A-E card band; the card shows here in the Card Library.");
      } else {
        status_text(message);
      }
    } else {
      card_library_refresh();
      message_box_utf8(lib.window, message, "Load card", MB_OK | MB_ICONERROR);
    }
    SendMessageW(lib.main, MSG_FIT_FACE, 0, 0);
    return;
  }
  // An HP-65 card translated for this calculator.
  card_preview_job_t* job = nullptr;
  // Only an unlisted card on an HP-41 relies on the worker's result. Until a job for this very
  // card is done, the button does nothing.
  if (hp41 && !listed) {
    if (!job_fits(calc) || !card_preview_job_done(lib.job)) return;
    job = lib.job;
    // The extra reference keeps the job and its result text alive while the message box is open,
    // when a timer may release lib.job.
    card_preview_job_ref(job);
  }
  const char* preview = job ? card_preview_job_result(job) : nullptr;
  char key[65] = "";
  // Fills in the question to show and the key that is handed on to the step that applies the
  // translation.
  const bool ready = card_translation_preview(calc, collection, card_index, listed, preview, key, message, sizeof message);
  if (!ready) {
    status_text(message);
  } else {
    char caption[96];
    snprintf(caption, sizeof caption, "Translate %.63s", card_display_name(card));
    // Besides the OK, the calculator, the card and any job behind the preview must still be the
    // ones the question was about.
    if (message_box_utf8(lib.window, message, caption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK && current() == calc &&
        lib.collection == collection_index && lib.card == card_index && (!job || job == lib.job)) {
      const bool ok = hp41 ? hp41_translate_apply(calc, collection, card_index, listed, preview, key, message,
                                                  sizeof message)
                           : card_translation_load(calc, collection, card_index, listed, key, message, sizeof message);
      if (ok) {
        // The refresh clears the face's card picture, so it must run before after_card_change,
        // which chooses the new one.
        card_library_refresh();
        after_card_change(calc);
      }
      // Written last, because the evaluation within the refresh may set the status line itself.
      status_text(message);
    }
  }
  if (job) card_preview_job_unref(job);
}

void show_card() {
  calc_t* calc = current();
  char message[320];
  if (card_show_library(calc, selected_collection(), lib.card, message, sizeof message)) {
    after_card_change(calc);
    // Chosen here in any case, since after_card_change does so only with a card in the slot.
    card_face_picture_select(calc);
  }
  status_text(message);
}

// Saves the option and applies it at once to the card in the preview, which also undoes a switch
// made by clicking. The main window is redrawn too, as its card picture has been cleared.
void pictures_changed() {
  lib.pictures = IsDlgButtonChecked(lib.window, ID_PICTURES) == BST_CHECKED;
  settings_card_preview_saved(lib.pictures);
  status_text(lib.pictures ? "Cards start as their drawn diagram. Click a card to switch it to its labels as text and back."
                           : "Cards start as text. Click a card to show its drawn diagram.");
  lib.text_mode = !lib.pictures;
  card_face_picture_clear();
  InvalidateRect(GetDlgItem(lib.window, ID_PREVIEW), nullptr, FALSE);
  InvalidateRect(lib.main, nullptr, FALSE);
}

// --- layout ---
void layout() {
  RECT c;
  GetClientRect(lib.window, &c);
  const int W = c.right, H = c.bottom;
  // The preview takes the height its width calls for, but at most a third of the window. In a
  // client area of 790 by 560 it is 119 high and starts at y 373; the list then gets 297 pixels,
  // from y 70 to 367.
  int P = (int)std::lround((W - 20) / CARD_ASPECT);
  if (P > H / 3) P = H / 3;
  HWND preview = GetDlgItem(lib.window, ID_PREVIEW);
  RECT old;
  GetWindowRect(preview, &old);
  // The preview's old place is noted in client coordinates before the move, to find out afterwards
  // what it has uncovered.
  MapWindowPoints(nullptr, lib.window, (POINT*)&old, 2);
  struct place {
    int id, x, y, w, h;
  } places[] = {
      {ID_SEARCH, 66, 10, W - 206, 24},
      {ID_ALL_MODELS, W - 130, 10, 120, 24},
      {ID_LIST, 10, 70, W - 20, H - P - 144 > 40 ? H - P - 144 : 40},
      {ID_PREVIEW, 10, H - P - 68, W - 20, P},
      {ID_SHOW, W - 300, H - 48, 140, 30},
      {ID_LOAD, W - 150, H - 48, 140, 30},
      {ID_STATUS, 10, H - 56, W - 310, 48},
  };
  HDWP batch = BeginDeferWindowPos(7);
  for (const place& p : places) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The contents of these two depend on their size, so their old pixels must not be copied to
    // the new place.
    if (p.id == ID_PREVIEW || p.id == ID_STATUS) flags |= SWP_NOCOPYBITS;
    // On failure DeferWindowPos returns null and the batch is gone, so the remaining controls are
    // skipped and the batch is not ended.
    if (batch) batch = DeferWindowPos(batch, GetDlgItem(lib.window, p.id), nullptr, p.x, p.y, p.w, p.h, flags);
  }
  if (batch) EndDeferWindowPos(batch);
  HRGN uncovered = CreateRectRgnIndirect(&old);
  HRGN now = CreateRectRgn(10, H - P - 68, W - 10, H - 68);
  // Only what the preview covered before and does not cover now needs erasing, which spares the
  // rest of the window a repaint.
  CombineRgn(uncovered, uncovered, now, RGN_DIFF);
  InvalidateRgn(lib.window, uncovered, TRUE);
  DeleteObject(uncovered);
  DeleteObject(now);
}

void make_controls() {
  HWND w = lib.window;
  new_child_window(w, "STATIC", "&Search", 0, 10, 10, 54, 24, -1);
  HWND search = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 66,
                                10, 560, 24, w, (HMENU)(INT_PTR)ID_SEARCH, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(search, EM_SETLIMITTEXT, CARD_LIBRARY_SEARCH_MAX, 0);
  new_child_window(w, "BUTTON", "Card pictures (click a card to switch it to text)", BS_AUTOCHECKBOX | WS_TABSTOP, 10,
                   38, 420, 24, ID_PICTURES);
  new_child_window(w, "BUTTON", "All models", BS_AUTOCHECKBOX | WS_TABSTOP, 650, 10, 120, 24, ID_ALL_MODELS);
  // LVS_SHOWSELALWAYS keeps the chosen row marked while a button or the search field has the
  // focus.
  HWND view = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 10,
                              70, 750, 300, w, (HMENU)(INT_PTR)ID_LIST, GetModuleHandleW(nullptr), nullptr);
  ListView_SetExtendedListViewStyle(view, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const wchar_t* names[] = {L"Pac", L"Card", L"Title", L"Calculator"};
  const int widths[] = {100, 100, 410, 110};
  for (int i = 0; i < 4; i++) {
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = (LPWSTR)names[i];
    col.cx = widths[i];
    SendMessageW(view, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&col);
  }
  CreateWindowExW(0, PREVIEW_CLASS, L"Selected card", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 350, 750, 116, w,
                  (HMENU)(INT_PTR)ID_PREVIEW, GetModuleHandleW(nullptr), nullptr);
  new_child_window(w, "BUTTON", "Show card", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 470, 480, 140, 30, ID_SHOW);
  new_child_window(w, "BUTTON", "Load card", BS_PUSHBUTTON | WS_TABSTOP, 620, 480, 140, 30, ID_LOAD);
  new_child_window(w, "STATIC", "", 0, 10, 475, 750, 55, ID_STATUS);
  // These two are created directly and not through new_child_window, so they are given the font
  // here.
  for (int id : {ID_SEARCH, ID_LIST}) SendMessageW(GetDlgItem(w, id), WM_SETFONT, (WPARAM)lib.font, FALSE);
}

void open_status() {
  const char* message = card_library_message();
  if (message && message[0]) {
    wchar_t wide[TEXT_MAX];
    // This message is converted from the system's ANSI code page, not from UTF-8, and therefore
    // bypasses status_text.
    if (MultiByteToWideChar(CP_ACP, 0, message, -1, wide, TEXT_MAX) > 0) SetDlgItemTextW(lib.window, ID_STATUS, wide);
  } else if (card_library_count() == 0) {
    status_text("No cards found. Put card collections in the cards folder beside vantrel.exe and restart.");
  }
}

LRESULT CALLBACK library_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SHOWWINDOW:
      // The check runs only while the window is visible; card_library_open catches up on changes
      // made while it was hidden.
      if (wparam) SetTimer(window, TIMER_CHECK, CHECK_MS, nullptr);
      else KillTimer(window, TIMER_CHECK);
      break;
    case WM_TIMER:
      if (wparam == TIMER_JOB) {
        if (card_preview_job_done(lib.job)) {
          // Stopped before the evaluation, because that may start another job and with it this
          // same timer.
          KillTimer(window, TIMER_JOB);
          select_evaluate();
        }
      } else if (wparam == TIMER_CHECK) {
        // Another calculator in the window, or the HP-41's reader or memory changed.
        calc_t* calc = current();
        // fill ends in an evaluation of its own, so a changed class needs nothing further.
        if (model_class_now() != lib.model_class) fill();
        else if (calc && (calc_capabilities(calc) & CAP_HP41) && hp41_reader_context_key(calc) != lib.context_key)
          select_evaluate();
      }
      return 0;
    case WM_SIZE:
      // A minimised window has no client area worth laying out.
      if (wparam != SIZE_MINIMIZED) layout();
      return 0;
    case WM_GETMINMAXINFO:
      ((MINMAXINFO*)lparam)->ptMinTrackSize = {WIDTH, MIN_HEIGHT};
      return 0;
    case WM_CLOSE:
      // The message is not passed on, as the default handling would destroy the window. The list
      // and search text stay, while a pending job is given up.
      job_release();
      ShowWindow(window, SW_HIDE);
      return 0;
    case WM_DESTROY:
      // Must come before lib.window is cleared, because the release needs the handle to stop the
      // job timer.
      job_release();
      lib.window = nullptr;
      return 0;
    case WM_NOTIFY: {
      const NMHDR* header = (const NMHDR*)lparam;
      if (header->idFrom == ID_LIST && header->code == LVN_ITEMCHANGED) select_evaluate();
      return 0;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case ID_LOAD:
          load_card();
          return 0;
        case ID_SHOW:
          show_card();
          return 0;
        case ID_PICTURES:
          pictures_changed();
          return 0;
        case ID_ALL_MODELS: {
          // Kept so that the option and its box can go back together if the list cannot be
          // rebuilt.
          const bool before = lib.all_models;
          lib.all_models = IsDlgButtonChecked(window, ID_ALL_MODELS) == BST_CHECKED;
          if (!fill()) {
            lib.all_models = before;
            CheckDlgButton(window, ID_ALL_MODELS, before ? BST_CHECKED : BST_UNCHECKED);
          }
          return 0;
        }
        case ID_SEARCH:
          // The field also reports focus changes and the like; only changed text calls for new
          // rows.
          if (HIWORD(wparam) == EN_CHANGE) fill();
          return 0;
      }
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool register_classes() {
  static bool done = false;
  if (done) return true;
  WNDCLASSW c = {};
  c.lpfnWndProc = library_proc;
  c.hInstance = GetModuleHandleW(nullptr);
  c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  c.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  c.lpszClassName = CLASS_NAME;
  if (!RegisterClassW(&c)) return false;
  // This class gets no background brush, since preview_proc paints its whole area.
  WNDCLASSW p = {};
  p.lpfnWndProc = preview_proc;
  p.hInstance = GetModuleHandleW(nullptr);
  p.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  p.lpszClassName = PREVIEW_CLASS;
  if (!RegisterClassW(&p)) return false;
  done = true;
  return true;
}

}  // namespace

void card_library_open(HWND main_window, HFONT font) {
  if (lib.window) {
    // The check timer was off while the window was hidden, so the calculator may be another one by
    // now. With the same class the rows still hold and the selection alone is evaluated.
    if (model_class_now() == lib.model_class) select_evaluate();
    else fill();
    ShowWindow(lib.window, SW_SHOW);
    SetForegroundWindow(lib.window);
    return;
  }
  if (!register_classes()) return;
  lib.main = main_window;
  lib.font = font;
  lib.window = tool_window_create(main_window, TOOL_CARD_LIBRARY, CLASS_NAME, "Card Library", CW_USEDEFAULT,
                                  CW_USEDEFAULT, WIDTH, HEIGHT, WS_CLIPCHILDREN, nullptr);
  if (!lib.window) return;
  child_window_set_font(font);
  make_controls();
  // The stored flag stands for text, so pictures are on when it is clear.
  lib.pictures = (settings_active.flags & SETTINGS_CARD_PREVIEWS_TEXT) == 0;
  CheckDlgButton(lib.window, ID_PICTURES, lib.pictures ? BST_CHECKED : BST_UNCHECKED);
  // The collections must be found before fill can list them. open_status follows fill, so that its
  // message is not overwritten by the evaluation.
  card_library_discover(shell.program_folder);
  fill();
  layout();
  open_status();
  ShowWindow(lib.window, SW_SHOW);
  SetForegroundWindow(lib.window);
}

// Drops the face's card picture and brings the window up to date with as little work as will do: a
// new model class rebuilds the list, while a pending job or an HP-41 needs only the selection
// evaluated. A hidden window is updated as well.
void card_library_refresh() {
  card_face_picture_clear();
  if (lib.window) {
    calc_t* calc = current();
    if (model_class_now() != lib.model_class) fill();
    else if (lib.job || (calc && (calc_capabilities(calc) & CAP_HP41))) select_evaluate();
  }
  if (lib.main) InvalidateRect(lib.main, nullptr, FALSE);
}

void card_library_destroy() {
  card_face_picture_clear();
  card_picture_clear(&lib.picture);
  if (lib.window) DestroyWindow(lib.window);
  // Destroying the window has already released the job through WM_DESTROY; this call covers the
  // case where there was no window left.
  job_release();
  // Back to the initial values, so that a later opening builds a new window.
  lib = library_t{};
}
