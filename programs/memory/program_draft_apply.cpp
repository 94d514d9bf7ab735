// Writing the draft to the calculator, and the draft's text commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"
#include "programs/memory/keycode_program.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_draft.h"
#include "programs/memory/program_store.h"

namespace {

// The draft's text followed by its header text (the other HP-95C slots).
std::string draft_text(const program_view_t* view) {
  // A null export counts as empty text, so the header part is still added.
  char* text = program_view_export(view, false);
  std::string out = text ? text : "";
  free(text);
  if (view->current->header) out += view->current->header;
  return out;
}

// Opens the view again from the calculator after a write, so the draft shows what is now stored.
// The message and the recovery flag are saved first because the open works on the same view and
// may replace both. The flag is put back either way; the message only on success, so a failed open
// keeps its own reason.
bool reopen(program_view_t* view, int32_t index) {
  std::string message = view->message;
  bool keep = view->keep_recovery_file;
  bool ok = program_view_open(view, view->calc, index);
  view->keep_recovery_file = keep;
  if (ok) program_view_message(view, message.c_str());
  return ok;
}

bool apply_new_hp41(program_view_t* view) {
  std::string text = draft_text(view);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[HP41_MAX_CODE]);
  if (!bytes) return program_view_message(view, "Out of memory.");
  // Zero length means the listing could not be read; the reader was given the view's message
  // buffer for the reason.
  size_t length = hp41_read_listing(text.c_str(), bytes.get(), HP41_MAX_CODE, view->message, sizeof view->message);
  if (length == 0) return false;
  enum { PROGRAMS_MAX = 2800 };  // more than fit in 8192 bytes of user code
  std::unique_ptr<program_entry_t[]> entries(new (std::nothrow) program_entry_t[PROGRAMS_MAX]);
  if (!entries) return program_view_message(view, "Out of memory.");
  // Count before appending: with three programs at indexes 0 to 2, the count 3 is the index at
  // which the appended one is reopened.
  size_t count = hp41_list_programs(&view->calc->hp41, entries.get(), PROGRAMS_MAX);
  if (!hp41_append_program(&view->calc->hp41, bytes.get(), length, true, view->message, sizeof view->message))
    return false;
  program_view_message(view, "Applied the new program.");
  return reopen(view, (int32_t)count);
}

// Guards against overwriting a program that was edited on the calculator since the draft was
// loaded. A view without loaded text passes only for an HP-41 program that still yields no text;
// otherwise both texts must exist and match byte for byte.
bool unchanged_on_calculator(program_view_t* view) {
  char* now = program_text(view->calc, (size_t)view->letter_index, nullptr);
  bool same;
  if (!view->loaded_text) same = view->kind == PROGRAM_KIND_HP41 && !now;
  else same = now && strcmp(now, view->loaded_text) == 0;
  free(now);
  return same;
}

// Turns the rows into tab-separated text, that text into a key-code program, and writes the
// program with the recovery file at the given path.
bool apply_keycode(program_view_t* view, const char* recovery_path) {
  char* tsv = program_view_tsv(&view->current->rows);
  auto program = std::unique_ptr<keycode_program_t>(new (std::nothrow) keycode_program_t());
  auto result = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
  bool ok = tsv && program && result &&
            keycode_program_from_rows(view->model, tsv, program.get(), view->message, sizeof view->message);
  free(tsv);
  if (!ok) return false;
  bool restore_failed = false;
  uint32_t status = keycode_program_apply(view->calc, program.get(), recovery_path, result.get(), &restore_failed);
  // Recorded before the status is tested, so a failed write also leaves the flag telling whether
  // the restore failed.
  view->keep_recovery_file = restore_failed;
  program_view_message(view, result->message);
  if (status != 0) return false;
  return reopen(view, view->letter_index);
}

}  // namespace

// Chooses the way to write. A new HP-41 program is appended and a key-code model has its own path,
// so neither reaches the display-only and unchanged tests below, which protect a program that is
// replaced in place.
bool program_memory_apply(program_view_t* view, const char* recovery_path) {
  if (!view || !view->current || !view->calc || !program_view_same_model(view)) return false;
  if (view->current->new_program && view->kind == PROGRAM_KIND_HP41) return apply_new_hp41(view);
  if (view->kind == PROGRAM_KIND_NONE) return apply_keycode(view, recovery_path);
  if (view->current->rows.display_only)
    return program_view_message(view, "Import a complete PROG listing to replace display-only words.");
  if (!unchanged_on_calculator(view))
    return program_view_message(view, "Program changed on the calculator. Reload before applying.");
  std::string text = draft_text(view);
  if (!program_write_text(view->calc, (size_t)view->letter_index, text.c_str(), view->message, sizeof view->message))
    return false;
  // The default text goes in only when the message is empty here, so a note already there survives
  // the reopen.
  if (!view->message[0]) program_view_message(view, "Applied the draft.");
  return reopen(view, view->letter_index);
}

char* program_view_command(program_view_t* view, const program_calc_t* calc, const char* command, int32_t index,
                           const char* text) {
  if (!view || !command) return nullptr;
  // Row-changing commands answer with the current rows as text, or null when the operation failed;
  // the reason can then be fetched with "message".
  auto tsv = [&](bool ok) { return ok && view->current ? program_view_tsv(&view->current->rows) : nullptr; };
  // These two come before the calculator check: "message" must still work after a mismatch, and
  // "open" is what ties the view to a calculator.
  if (strcmp(command, "message") == 0) return strdup(view->message);
  if (strcmp(command, "open") == 0) return tsv(program_view_open(view, calc, index));
  if (!calc || view->calc != calc || !program_view_same_model(view)) return nullptr;
  if (strcmp(command, "index") == 0) {
    char out[16];
    snprintf(out, sizeof out, "%d", view->letter_index);
    return strdup(out);
  }
  if (strcmp(command, "new-name") == 0) return strdup(program_view_new_name(view));
  if (strcmp(command, "new") == 0) return tsv(program_view_new_program(view, text));
  if (strcmp(command, "choices") == 0) return program_view_tsv(&view->choices.rows);
  if (strcmp(command, "export") == 0) return program_view_export_text(view);
  if (strcmp(command, "edit-text") == 0) return program_view_edit_text(view);
  if (strcmp(command, "export-edited-text") == 0) return program_view_export_edited_text(view, text);
  if (strcmp(command, "undo-label") == 0) return strdup(program_view_undo_label(view, false));
  if (strcmp(command, "redo-label") == 0) return strdup(program_view_undo_label(view, true));
  if (strcmp(command, "import") == 0) return tsv(program_view_import(view, text));
  if (strcmp(command, "convert-text") == 0) return tsv(program_view_convert_text(view, text));
  // For this command the text argument carries the recovery path.
  if (strcmp(command, "apply") == 0) return tsv(program_view_apply(view, text));
  if (strcmp(command, "undo") == 0) return tsv(program_view_undo(view, false));
  if (strcmp(command, "redo") == 0) return tsv(program_view_undo(view, true));
  // Any other word is passed on as the edit operation, so a new command name must be tested above
  // this line.
  return tsv(program_view_edit(view, command, index, text));
}
