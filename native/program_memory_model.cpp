/*
 * Computes what the Program Memory window shows and moves, without touching a window. The layout
 * and state functions are pure: they clear their output and fill it from the input struct alone.
 * The text functions convert between the draft, the editor and the clipboard, and the row and
 * choice functions read a program_view_t, pairing an HP-55 prefix key with the step after it. The
 * raw export is the one that reaches into the calculator, and it refuses while the draft and
 * calculator memory may differ.
 */
#include "native/program_memory_model.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/util/utf8_decode.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/step_text.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_draft.h"

namespace {

// A row of buttons from x across width: separators (17-pixel gaps) after
// the buttons named in `group_end`, 6-pixel gaps elsewhere; each button's
// width is its weight's share of what the gaps leave.
void button_row(int x, int y, int width, const int* weights, const bool* group_end, int n, pm_rect_t* out) {
  int gaps = 0, total = 0;
  for (int i = 0; i < n; i++) {
    total += weights[i];
    // The last button adds no gap here, so its group_end flag has no effect on the widths.
    if (i + 1 < n) gaps += group_end[i] ? 17 : 6;
  }
  int room = width - gaps > 0 ? width - gaps : 0;
  int at = x;
  for (int i = 0; i < n; i++) {
    // Division rounds down, so a row can end a few pixels short: six equal buttons in 390 pixels
    // with 52 of gaps share 338, get 56 each and leave 2.
    int w = total ? room * weights[i] / total : 0;
    out[i] = {at, y, w, 24};
    at += w + (group_end[i] ? 17 : 6);
  }
}

}  // namespace

void program_memory_layout(const pm_layout_in_t* in, pm_layout_t* out) {
  *out = pm_layout_t{};
  const int width = in->width, height = in->height;
  int top = 6;
  if (in->picker) {
    out->label = {6, 6, 52, 24};
    // Either way a 6-pixel margin remains: 64 + width - 152 ends 6 before the New button at width
    // - 82, and 64 + width - 70 ends 6 before the window's edge.
    int w = width - (in->new_button ? 152 : 70);
    out->picker = {64, 6, w > 50 ? w : 50, 24};
    if (in->new_button) out->new_button = {width - 82, 6, 76, 24};
    top = 36;
  }
  static const int top_weights[PMW_TOP_BUTTONS] = {1, 1, 1, 1, 1, 1};
  static const bool top_ends[PMW_TOP_BUTTONS] = {true, false, false, true, false, false};
  button_row(6, top, width - 12, top_weights, top_ends, PMW_TOP_BUTTONS, out->top);
  top += 30;
  if (in->text_shown) {
    int cancel = (width - 64) / 6;
    // Convert gets a sixth of the row like Cancel, or its text plus 12 pixels if that is wider; it
    // is placed from the right edge, so it grows to the left.
    int convert = in->convert_text_width + 12 > cancel ? in->convert_text_width + 12 : cancel;
    out->cancel = {6, top, cancel, 24};
    out->convert = {width - 6 - convert, top, convert, 24};
    top += 30;
  }
  out->status = {6, height - 19, width - 12, 16};
  out->chooser = {6, height - 76, width - 12, 250};
  static const int weights[PMW_BOTTOM_BUTTONS] = {72, 91, 91, 91, 58, 58, 75};
  static const bool group_end[PMW_BOTTOM_BUTTONS] = {true, false, false, true, false, true, false};
  button_row(6, height - 46, width - 12, weights, group_end, PMW_BOTTOM_BUTTONS, out->bottom);
  // A separator stands 7 pixels right of the button that ends a group.
  int n = 0;
  // Two group ends in the top row and three in the bottom row fill the PMW_SEPARATORS entries
  // exactly. Another true flag in either table needs a larger array.
  for (int i = 0; i < PMW_TOP_BUTTONS; i++)
    if (top_ends[i]) out->separators[n++] = {out->top[i].x + out->top[i].width + 7, out->top[i].y + 3, 2, 18};
  for (int i = 0; i < PMW_BOTTOM_BUTTONS; i++)
    if (group_end[i])
      out->separators[n++] = {out->bottom[i].x + out->bottom[i].width + 7, out->bottom[i].y + 3, 2, 18};
  // The list ends at height - 82, 6 pixels above the chooser at height - 76. Below 40 pixels it
  // stops shrinking and runs over the controls under it.
  int list_height = height - top - 82 > 40 ? height - top - 82 : 40;
  out->list = {6, top, width - 12, list_height};
  out->columns[0] = in->picker ? 66 : 46;
  out->columns[1] = 150;
  // With or without a picker the three columns add up to width - 36, which is 24 less than the
  // list's width. The 20 makes up for the narrower first column.
  out->columns[2] = width - 252 + (in->picker ? 0 : 20);
}

void program_memory_states(const pm_state_in_t* in, pm_states_t* out) {
  *out = pm_states_t{};
  const char* undo = in->undo_label ? in->undo_label : "";
  const char* redo = in->redo_label ? in->redo_label : "";
  const bool hidden = !in->text_shown;
  out->undo = hidden && in->loaded && undo[0];
  out->redo = hidden && in->loaded && redo[0];
  snprintf(out->undo_tip, sizeof out->undo_tip, "%s%s%s", "Undo", undo[0] ? " " : "", undo);
  snprintf(out->redo_tip, sizeof out->redo_tip, "%s%s%s", "Redo", redo[0] ? " " : "", redo);
  out->change = out->remove = in->loaded && in->row_selected;
  out->insert = out->apply = out->chooser = in->loaded;
  out->reload = out->edit_text = hidden;
  out->export_all = in->hp41;
  // An undo label means there is a step to take back, and a new program is offered only when there
  // is none.
  out->new_program = in->hp41 && in->loaded && !undo[0];
  // Switching programs is locked while the draft holds an unapplied edit or the text editor is
  // shown.
  out->picker = hidden && !in->edited && in->picker_entries > 0;
}

// Works in two passes: the first counts UTF-16 units and lone LFs for the limit and the
// allocation, the second copies. "a\nb\r\n" has 5 units and 1 lone LF, so it counts as 6 and takes
// 7 bytes with the terminator.
char* program_editor_text(const char* text) {
  if (!text) return nullptr;
  size_t n = strlen(text);
  if (!utf8_valid(text, n)) return nullptr;
  size_t units = 0, lone = 0;
  for (size_t i = 0; i < n;) {
    uint32_t cp = 0;
    int len = utf8_decode_one((const unsigned char*)text + i, n - i, &cp);
    units += cp >= 0x10000 ? 2 : 1;
    if (cp == '\n' && (i == 0 || text[i - 1] != '\r')) lone++;
    i += (size_t)len;
  }
  // The added CRs count too, so a text within the limit before conversion can still be refused.
  if (units + lone > PMW_EDITOR_MAX) return nullptr;
  char* out = (char*)malloc(n + lone + 1);
  if (!out) return nullptr;
  size_t at = 0;
  // Going byte by byte is enough, since in valid UTF-8 no byte of a longer sequence equals LF or
  // CR.
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out[at++] = '\r';
    out[at++] = text[i];
  }
  out[at] = 0;
  return out;
}

bool program_clipboard_text(const uint16_t* units, size_t available, std::string* out) {
  out->clear();
  // Every unit takes at most 3 UTF-8 bytes (a surrogate pair 4 for 2 units).
  const size_t max_units = PMW_CLIPBOARD_MAX / 2;
  // 512 KiB is 262144 units, so the buffer holds 786433 bytes with the terminator. It is on the
  // heap because that is too much for a stack frame.
  std::vector<char> text(max_units * 3 + 1);
  size_t length = 0;
  if (!utf16_block_to_utf8(units, available, max_units, text.data(), text.size(), &length)) return false;
  out->assign(text.data(), length);
  return true;
}

const char* program_hp55_prefix(const program_view_t* view, int row) {
  const program_snapshot_t* s = view ? view->current : nullptr;
  if (!s || row < 0 || row >= s->rows.count || view->kind != PROGRAM_KIND_NONE || !model_is_hp55(view->model))
    return nullptr;
  const char* codes = s->rows.rows[row].keycodes;
  // Returns literals, not the row's own text, so the result stays valid after the view changes.
  return !strcmp(codes, "31") ? "31" : !strcmp(codes, "32") ? "32" : nullptr;
}

std::string program_row_mnemonic(const program_view_t* view, int row) {
  const program_snapshot_t* s = view ? view->current : nullptr;
  if (!s || row < 0 || row >= s->rows.count) return "";
  // For row 0 this asks for row -1, which the range check there answers with none.
  const char* prefix = program_hp55_prefix(view, row - 1);
  char text[64];
  if (prefix && hp55_step_text(s->rows.rows[row].keycodes, prefix, text, sizeof text)) return text;
  return s->rows.rows[row].mnemonic;
}

std::string program_choice_text(const program_view_t* view, int i, const char* prefix) {
  if (!view || i < 0 || i >= view->choices.rows.count) return "";
  const program_row_t& r = view->choices.rows.rows[i];
  char text[64];
  bool after = prefix && hp55_step_text(r.keycodes, prefix, text, sizeof text);
  return std::string(r.keycodes) + ": " + (after ? text : r.mnemonic);
}

bool program_choice_matches(const char* entry, const char* typed) {
  if (!typed || !typed[0]) return true;
  if (!entry) return false;
  size_t n = strlen(typed);
  // Tries every start in the entry and compares until the typed text is used up. The end of the
  // entry stops the inner loop, so nothing past it is read.
  for (const char* p = entry; *p; p++) {
    size_t i = 0;
    while (i < n && p[i] && tolower((unsigned char)p[i]) == tolower((unsigned char)typed[i])) i++;
    if (i == n) return true;
  }
  return false;
}

// A chosen entry wins over typed text on every model. With nothing typed the HP-41 result is just
// "=", and *reason is written only on failure.
bool program_cell_instruction(bool hp41, const char* chosen_codes, const char* typed, std::string* out,
                              const char** reason) {
  out->clear();
  if (chosen_codes) {
    *out = chosen_codes;
    return true;
  }
  if (!hp41) {
    *reason = "Choose an instruction from the filtered list.";
    return false;
  }
  *out = std::string("=") + (typed ? typed : "");
  return true;
}

bool program_memory_raw_bytes(const program_view_t* view, bool text_shown, bool all, std::vector<uint8_t>* out,
                              const char** reason) {
  out->clear();
  if (!view || !view->calc || view->kind != PROGRAM_KIND_HP41) {
    *reason = all ? "Could not export the programs." : "Could not export the program.";
    return false;
  }
  // Bytes come from calculator memory, not from the draft, so an export now would miss what the
  // user sees on screen.
  if (text_shown || (view->current && view->current->older)) {
    *reason = "Apply or Reload first: a .raw file holds the programs as they are in calculator memory.";
    return false;
  }
  const hp41_calc_t* calc = &view->calc->hp41;
  hp41_release_keys(calc);
  // Sized for the largest result first, then cut to the bytes written; 0 bytes leaves out empty
  // and counts as failure.
  out->resize(HP41_MAX_CODE);
  size_t n = all ? hp41_all_program_bytes(calc, out->data(), out->size())
                 : hp41_program_bytes(calc, (size_t)view->letter_index, out->data(), out->size());
  out->resize(n);
  if (n == 0) *reason = all ? "No HP-41 programs to export." : "This program cannot be written as .raw.";
  return n > 0;
}

void program_export_name(const char* entry, char* out, size_t size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (!entry || strcmp(entry, ".END.") == 0) return;
  // The name ends at the first " (", so "A/B (12)" becomes "A_B". Longer names are cut to size - 1
  // bytes.
  const char* end = strstr(entry, " (");
  size_t n = end ? (size_t)(end - entry) : strlen(entry);
  if (n >= size) n = size - 1;
  for (size_t i = 0; i < n; i++) {
    unsigned char c = (unsigned char)entry[i];
    out[i] = c < 32 || c == 127 || strchr("\\/:*?\"<>|", c) ? '_' : (char)c;
  }
  out[n] = 0;
}
