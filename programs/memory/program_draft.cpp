// The draft's life: opening a program with its choices, the edits and the
// history, a new HP-41 program, and the draft's texts.
#include "programs/memory/program_draft.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_memory.h"
#include "programs/hp41/hp41_usercode.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keycode/hp95c_program.h"
#include "programs/keycode/instruction_set.h"
#include "programs/keycode/keycode_desc.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/keyrun/listing_load.h"
#include "programs/memory/keycode_program.h"
#include "programs/memory/program_calc.h"
#include "programs/memory/program_store.h"

namespace {

// The fallback reason when opening fails without a more exact message.
const char* const lossless_failure = "Cannot read a lossless program listing.";
// More programs than fit in 8192 bytes of user code (an END takes three).
enum { HP41_PROGRAMS_MAX = 2800 };

// Fills the list of instructions the user can pick from, in a way that depends on the kind of
// program. A false return may leave part of the list behind, which program_view_open then
// releases.
bool build_choices(program_view_t* view) {
  program_snapshot_t* c = &view->choices;
  char text[64];
  switch (view->kind) {
    case PROGRAM_KIND_HP95C:
      for (int i = 0; i < HP95C_INSTRUCTIONS; i++) {
        listing_step_t step{};
        char name[HP95C_NAME_MAX];
        if (!hp95c_instruction(i, &step) || !hp95c_step_name(&step, name)) return false;
        std::string codes;
        // Joins the codes with single blanks, the form in which the rows hold them.
        for (int k = 0; k < step.code_count; k++) codes += (k ? " " : "") + std::string(step.codes[k]);
        if (!program_rows_append(c, codes.c_str(), name)) return false;
      }
      return true;
    case PROGRAM_KIND_HP65:
      for (int code = 0; code < 64; code++) {
        const char* name = hp65_keycode_name(code);
        // Codes without a name are left out, so the list can have fewer than 64 entries.
        if (!name) continue;
        keycode_step_t step{};
        // strtok needs a writable copy, and the whole name is still wanted below for the row.
        snprintf(text, sizeof text, "%s", name);
        for (char* tok = strtok(text, " "); tok && step.code_count < KEYCODE_STEP_CODES; tok = strtok(nullptr, " "))
          snprintf(step.codes[step.code_count++], KEYCODE_CODE_MAX, "%s", tok);
        char words[KEYCODE_TEXT_MAX];
        // Code 0 gets fixed words. For the others the key name stands in when no words can be
        // made.
        if (code == 0) snprintf(words, sizeof words, "NOP");
        else if (!listing_step_text("65", &step, words, sizeof words)) snprintf(words, sizeof words, "%s", name);
        if (!program_rows_append(c, name, words)) return false;
      }
      return true;
    case PROGRAM_KIND_HP41: {
      for (int i = 0; i < HP41_ASSEMBLER_NAMES; i++)
        if (!program_hp41_row(c, hp41_assembler_name(i))) return false;
      // Five prefixes with operands 00 to 99 add 500 rows, such as "RCL 00" to "XEQ 99".
      static const char* const prefixes[] = {"RCL", "STO", "LBL", "GTO", "XEQ"};
      for (const char* p : prefixes)
        for (int v = 0; v < 100; v++) {
          snprintf(text, sizeof text, "%s %02d", p, v);
          if (!program_hp41_row(c, text)) return false;
        }
      for (int d = 0; d < 10; d++) {
        snprintf(text, sizeof text, "%d", d);
        if (!program_hp41_row(c, text)) return false;
      }
      return program_hp41_row(c, "END") && program_hp41_row(c, ".END.");
    }
    default:
      // The instructions are numbered from 0 without gaps, and the first index that gives none
      // ends the list. A model that yields no instruction at all makes opening fail.
      for (int32_t i = 0;; i++) {
        keycode_step_t step{};
        if (!keycode_step_from_index(view->model, i, &step)) break;
        if (!program_row_from_keycode_step(c, view->model, &step)) return false;
      }
      return c->rows.count > 0;
  }
}

// current may stand in the middle of the history after an undo. Going back to the oldest snapshot
// first lets one forward pass release the redo side as well.
void free_history(program_view_t* view) {
  program_snapshot_t* s = view->current;
  while (s && s->older) s = s->older;
  while (s) {
    // Read before the delete, since the link is part of the snapshot being freed.
    program_snapshot_t* next = s->newer;
    program_snapshot_free(s);
    delete s;
    s = next;
  }
  view->current = nullptr;
}

// The format must hold exactly one %s, which receives the draft's size.
void size_message(program_view_t* view, const char* format) {
  char size[64], m[320];
  program_view_size_text(view, size);
  snprintf(m, sizeof m, format, size);
  program_view_message(view, m);
}

// Fills rows from the calculator and, where there is one, keeps the program's text in loaded_text.
// A false return may come without a message, and rows may then be partly filled; the caller drops
// them.
bool open_rows(program_view_t* view, program_snapshot_t* rows) {
  const program_calc_t* calc = view->calc;
  if (view->kind == PROGRAM_KIND_NONE) {
    // Kept on the heap because the program holds 512 steps, too large for a comfortable stack
    // frame.
    auto program = std::unique_ptr<keycode_program_t>(new (std::nothrow) keycode_program_t());
    auto result = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
    if (!program || !result) return false;
    if (keycode_program_read(calc, program.get(), result.get()) < 0) return program_view_message(view, result->message);
    for (int i = 0; i < program->step_count; i++)
      if (!program_row_from_keycode_step(rows, view->model, &program->steps[i])) return false;
    view->loaded_text = program_text(calc, 0, program.get());
    return true;
  }
  if (view->kind == PROGRAM_KIND_HP41) {
    // An HP-41 without programs: no rows (only its .END. is in memory).
    std::unique_ptr<program_entry_t[]> entries(new (std::nothrow) program_entry_t[HP41_PROGRAMS_MAX]);
    if (!entries) return false;
    // With no programs listed, success depends on whether memory could be read properly, so a
    // failed read is not taken for an empty calculator. loaded_text stays null, which
    // program_view_open uses to choose its message.
    if (listing_program_list(calc, entries.get(), HP41_PROGRAMS_MAX) == 0)
      return hp41_snapshot_valid(hp41_ram_snapshot(&calc->hp41).get());
  }
  view->loaded_text = program_text(calc, (size_t)view->letter_index, nullptr);
  if (view->loaded_text) return program_rows_import(view, rows, view->loaded_text, true, false);
  // Without a full program text the HP-65 falls back on its displayed words. Each line's text
  // after the first two blanks is looked up in the choices, which must therefore be built before
  // this runs.
  if (view->kind == PROGRAM_KIND_HP65) {
    char* display = listing_text(calc, 0);
    if (!display) return false;
    for (char* line = strtok(display, "\n"); line; line = strtok(nullptr, "\n")) {
      const char* words = strstr(line, "  ");
      const program_row_t* choice = words ? program_view_find_instruction(view, words + 2) : nullptr;
      // Ends at the first line that matches no instruction and keeps the rows before it.
      if (!choice) break;
      if (!program_rows_append(rows, choice->keycodes, choice->mnemonic)) break;
    }
    free(display);
    // Marks the rows as unfit for editing; program_view_edit refuses them until a listing is
    // imported.
    rows->rows.display_only = true;
    return true;
  }
  return false;
}

bool same_model(const program_view_t* view) {
  const char* model = view->calc && view->calc->keys.sim ? key_calc_model(&view->calc->keys) : nullptr;
  return model && strcmp(model, view->model) == 0;
}

// A copy of the current snapshot's rows and flags, without history links.
program_snapshot_t* copy_current(const program_view_t* view) {
  // Edits change this copy and not the current snapshot, so a failed edit costs nothing and undo
  // still finds the old rows.
  auto* copy = new (std::nothrow) program_snapshot_t();
  if (!copy) return nullptr;
  const program_snapshot_t* s = view->current;
  for (int i = 0; s && i < s->rows.count; i++)
    if (!program_rows_append(copy, s->rows.rows[i].keycodes, s->rows.rows[i].mnemonic)) {
      // Releases the rows copied so far before the object itself goes.
      program_snapshot_free(copy);
      delete copy;
      return nullptr;
    }
  if (s && s->header) copy->header = strdup(s->header);
  // Carried along so that later edits of a new program still count as one.
  copy->new_program = s && s->new_program;
  copy->rows.display_only = s && s->rows.display_only;
  return copy;
}

// For a snapshot that never joined the history; it does not touch the links of others.
void drop(program_snapshot_t* s) {
  program_snapshot_free(s);
  delete s;
}

// The rows of a key-code program as tab rows and back, for the branch renumbering.
bool renumber_rows(program_view_t* view, program_snapshot_t* rows, int32_t position, int32_t delta) {
  // The branch code works on steps and the draft holds text rows, so the rows go out as tab text,
  // come back as steps, are renumbered and are turned into rows again. The reasons for bad rows or
  // targets are written straight into the view's message.
  char* tsv = program_view_tsv(&rows->rows);
  auto program = std::unique_ptr<keycode_program_t>(new (std::nothrow) keycode_program_t());
  bool ok = tsv && program &&
            keycode_program_from_rows(view->model, tsv, program.get(), view->message, sizeof view->message) &&
            keycode_branch_renumber(view->model, program->steps, program->step_count, position, delta,
                                    view->message, sizeof view->message);
  free(tsv);
  if (!ok) return false;
  // The new rows are built apart, so a failure halfway leaves the old ones whole.
  program_snapshot_t fresh{};
  for (int i = 0; i < program->step_count; i++)
    if (!program_row_from_keycode_step(&fresh, view->model, &program->steps[i])) {
      program_snapshot_free(&fresh);
      return program_view_message(view, "Could not prepare the program edit.");
    }
  // The rows and their capacity describe one allocation and must change hands together. After the
  // swap fresh owns the old rows and frees them, while the header and the flags of the snapshot
  // stay.
  std::swap(rows->rows, fresh.rows);
  std::swap(rows->capacity, fresh.capacity);
  program_snapshot_free(&fresh);
  return true;
}

}  // namespace

// Frees any earlier draft before looking at the calculator, so even a failed open loses it. The
// view must therefore be initialised or previously opened, never raw memory.
bool program_view_open(program_view_t* view, const program_calc_t* calc, int32_t index) {
  if (!view) return false;
  program_view_free(view);
  const char* model = calc && calc->keys.sim ? key_calc_model(&calc->keys) : nullptr;
  if (!model || !model[0]) return program_view_message(view, "No calculator is loaded.");
  view->calc = calc;
  snprintf(view->model, sizeof view->model, "%s", model);
  view->letter_index = index;
  view->kind = listing_program_model(calc);
  if (view->kind == PROGRAM_KIND_NONE) {
    const char* listing_model = key_calc_listing_model(&calc->keys);
    // Key-code models switch to the listing's model name, because the key-code functions are
    // called with view->model.
    if (listing_model) snprintf(view->model, sizeof view->model, "%s", listing_model);
  }
  // Cleared so that an empty message after a failure shows that no exact reason was given.
  view->message[0] = 0;
  // Must come before open_rows, which may search these choices.
  if (!build_choices(view)) {
    program_snapshot_free(&view->choices);
    return program_view_message(view, lossless_failure);
  }
  auto* rows = new (std::nothrow) program_snapshot_t();
  if (!rows || !open_rows(view, rows)) {
    if (rows) drop(rows);
    if (!view->message[0]) program_view_message(view, lossless_failure);
    return false;
  }
  // From here the view owns the rows as the first snapshot of its history.
  view->current = rows;
  if (rows->rows.display_only) {
    program_view_message(view, "Display-only HP-65 words. Import a PROG listing to replace this program.");
  } else if (view->kind == PROGRAM_KIND_HP95C) {
    if (rows->rows.count == 0) {
      char m[64];
      snprintf(m, sizeof m, "Program %c is empty.", (char)('A' + index));
      program_view_message(view, m);
    } else {
      size_message(view, "%s. Edits stay here until Apply.");
    }
  } else if (view->kind == PROGRAM_KIND_HP41 && !view->loaded_text) {
    program_view_message(view, "No programs in memory. Insert before .END. or import a listing.");
  } else if (view->kind != PROGRAM_KIND_NONE) {
    size_message(view, "%s. Edits stay here until Apply.");
  } else {
    listing_model_info_t info{};
    listing_model_info(view->model, &info);
    char capacity[48], m[320];
    // A capacity of 0 is worded as memory shared with the registers, not as zero steps.
    if (info.capacity > 0) snprintf(capacity, sizeof capacity, "%d steps", info.capacity);
    else snprintf(capacity, sizeof capacity, "shared with the storage registers");
    snprintf(m, sizeof m, "%d steps. Program memory: %s. Branches: %s. %s", rows->rows.count, capacity,
             info.branch_kind ? info.branch_kind : "labels", info.note ? info.note : "");
    program_view_message(view, m);
  }
  return true;
}

// Insert puts the new row before index, delete ignores text, and any other operation replaces the
// row at index. All checks and the whole change are finished on a copy before it is committed to
// the history.
bool program_view_edit(program_view_t* view, const char* operation, int32_t index, const char* text) {
  if (!view || !view->current || !operation) return false;
  if (view->current->rows.display_only)
    return program_view_message(view, "Import a complete PROG listing to replace display-only words.");
  int32_t count = view->current->rows.count;
  bool insert = strcmp(operation, "insert") == 0, remove = strcmp(operation, "delete") == 0;
  // An insert without a usable position goes to the end, but in an HP-41 program it stays before a
  // closing END. With 5 rows and END last, the index becomes 4.
  if (insert && (index < 0 || index > count)) {
    index = count;
    if (view->kind == PROGRAM_KIND_HP41 && count > 0) {
      const char* last = view->current->rows.rows[count - 1].mnemonic;
      if (strcmp(last, "END") == 0 || strcmp(last, ".END.") == 0) index = count - 1;
    }
  }
  if (!insert && (index < 0 || index >= count)) return program_view_message(view, "Select a step.");
  if (insert && count + 1 > program_rows_limit(view->kind))
    return program_view_message(view, "Program memory is full. Remove a step first.");
  program_snapshot_t entered{};
  // The text must give exactly one row; text that yields several is refused here.
  if (!remove && (!program_memory_enter_instruction(view, &entered, text) || entered.rows.count != 1)) {
    program_snapshot_free(&entered);
    return program_view_message(view, "Invalid instruction.");
  }
  program_snapshot_t* rows = copy_current(view);
  if (!rows) {
    program_snapshot_free(&entered);
    return program_view_message(view, "Could not prepare the program edit.");
  }
  bool addresses = view->kind == PROGRAM_KIND_NONE && keycode_has_addresses(view->model);
  // Done while the rows still have their old numbering; index counts from 0 and step numbers from
  // 1, hence the added 1. A replacement moves no steps and needs none of this. A refusal, such as
  // deleting a step that is branched to, leaves its reason in the message.
  if (addresses && (insert || remove) && !renumber_rows(view, rows, index + 1, insert ? 1 : -1)) {
    program_snapshot_free(&entered);
    drop(rows);
    return false;
  }
  program_rows_t* r = &rows->rows;
  if (remove) {
    free(r->rows[index].keycodes);
    free(r->rows[index].mnemonic);
    // The strings are freed first, since the move overwrites their pointers. Deleting index 1 of 5
    // rows moves 3 rows down.
    memmove(r->rows + index, r->rows + index + 1, sizeof(program_row_t) * (size_t)(r->count - index - 1));
    r->count--;
  } else if (insert) {
    // Appending an empty row makes the array grow by one. Its strings are freed at once because
    // the slot is about to be overwritten.
    if (!program_rows_append(rows, "", "")) {
      program_snapshot_free(&entered);
      drop(rows);
      return program_view_message(view, "Could not prepare the program edit.");
    }
    free(r->rows[r->count - 1].keycodes);
    free(r->rows[r->count - 1].mnemonic);
    // count already includes the new slot: inserting at index 1 into 5 rows makes it 6, and 4 rows
    // move up.
    memmove(r->rows + index + 1, r->rows + index, sizeof(program_row_t) * (size_t)(r->count - 1 - index));
    r->rows[index] = entered.rows.rows[0];
    // The row's strings now belong to the draft. A count of 0 keeps the cleanup below from freeing
    // them a second time.
    entered.rows.count = 0;
  } else {
    free(r->rows[index].keycodes);
    free(r->rows[index].mnemonic);
    r->rows[index] = entered.rows.rows[0];
    entered.rows.count = 0;
  }
  program_snapshot_free(&entered);
  return program_draft_commit(view, rows, operation, index);
}

// Starts an HP-41 program made of an optional label and an END. It exists only as a draft until it
// is applied, and an empty name gives a program without a label.
bool program_view_new_program(program_view_t* view, const char* name) {
  if (!view || !view->current) return false;
  if (view->kind != PROGRAM_KIND_HP41) return program_view_message(view, "New programs are available on the HP-41 series.");
  // An older snapshot means there are edits that a new program would mix with.
  if (view->current->older)
    return program_view_message(view, "Apply, Undo, or Reload the current edits before starting a new program.");
  const char* n = name ? name : "";
  // Line breaks and tabs would split the label line, so they are refused before it is built.
  if (strlen(n) > 28 || strpbrk(n, "\r\n\t")) return program_view_message(view, "Enter an HP-41 program name of 1 to 7 characters.");
  if (strpbrk(n, ",.:")) return program_view_message(view, "A program name cannot contain a comma, period, or colon.");
  if (strpbrk(n, ";\\")) return program_view_message(view, "Use HP-41 Alpha characters in the program name.");
  // The 3 extra bytes leave room for the END after the longest label line.
  uint8_t code[HP41_LINE_BYTES + 3];
  int length = 0;
  std::string label = std::string("LBL \"") + n + "\"";
  if (n[0]) {
    length = hp41_parse_listing_line(label.c_str(), code);
    // A global label takes 4 bytes and one more for each character, so a name of one character
    // needs 5 and anything less is no usable label.
    if (length < 5) return program_view_message(view, "Enter an HP-41 program name of 1 to 7 characters.");
  }
  // These three bytes are the END that the draft shows as "C0 00 0D".
  code[length++] = 0xC0;
  code[length++] = 0x00;
  code[length++] = 0x0D;
  // Asked before any rows are made, so a refusal leaves the draft as it was with the reason in the
  // message.
  if (!hp41_append_program(&view->calc->hp41, code, (size_t)length, false, view->message, sizeof view->message))
    return false;
  auto* rows = new (std::nothrow) program_snapshot_t();
  bool ok = rows != nullptr;
  if (ok && n[0]) ok = program_hp41_row(rows, label.c_str());
  if (ok) ok = program_rows_append(rows, "C0 00 0D", "END");
  if (!ok) {
    if (rows) drop(rows);
    return program_view_message(view, "Could not start the program draft.");
  }
  rows->new_program = true;
  snprintf(view->new_name, sizeof view->new_name, "%s", n[0] ? n : "(unnamed)");
  // The index of -1 says that no single row was edited.
  return program_draft_commit(view, rows, "new program", -1);
}

// A snapshot's label names the edit that produced it. After an insert and a delete, with the
// delete undone, undo reads "insert" from the current snapshot and redo reads "delete" from the
// newer one. The first snapshot has nothing to undo.
const char* program_view_undo_label(const program_view_t* view, bool redo) {
  if (!view || !view->current) return "";
  if (redo) return view->current->newer ? view->current->newer->label : "";
  return view->current->older ? view->current->label : "";
}

bool program_view_undo(program_view_t* view, bool redo) {
  const char* label = program_view_undo_label(view, redo);
  // The empty label doubles as the test for the end of the history, so the pointer taken below is
  // not null.
  if (!label[0]) return false;
  std::string what = label;
  view->current = redo ? view->current->newer : view->current->older;
  char size[64], m[320];
  // Taken after the move, so that the message can give the size of the draft now shown.
  program_view_size_text(view, size);
  snprintf(m, sizeof m, "%s %s. %s.", redo ? "Redid" : "Undid", what.c_str(), size);
  program_view_message(view, m);
  return true;
}

// Follows the current snapshot: undoing the new program hides its name, and redoing it brings the
// name back.
const char* program_view_new_name(const program_view_t* view) {
  return view && view->current && view->current->new_program ? view->new_name : "";
}

char* program_view_export_text(const program_view_t* view) { return program_view_export(view, false); }

char* program_view_edit_text(const program_view_t* view) {
  // An HP-41 without programs starts with an empty text.
  if (view && view->current && view->current->rows.count == 0 && view->kind == PROGRAM_KIND_HP41) return strdup("");
  return program_view_export(view, false);
}

// Checks the edited text and returns it as a new string for the caller to free, or null when it
// cannot be read. The draft's rows are not changed.
char* program_view_export_edited_text(program_view_t* view, const char* text) {
  if (!view || !text) return nullptr;
  if (view->kind == PROGRAM_KIND_HP41) return strdup(text);
  if (view->kind == PROGRAM_KIND_HP65) {
    // A shallow copy that differs only in its current snapshot lets the usual export write these
    // rows. It shares its other pointers with the view, so only the local rows are freed.
    program_view_t copy = *view;
    program_snapshot_t rows{};
    copy.current = &rows;
    char* out = program_rows_import(view, &rows, text, false, true) ? program_view_export(&copy, false) : nullptr;
    program_snapshot_free(&rows);
    return out;
  }
  // Skips the three bytes of a UTF-8 byte order mark, which are then also missing from the
  // returned text.
  if (strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
  auto listing = std::unique_ptr<program_listing_t>(new (std::nothrow) program_listing_t());
  if (!listing) return nullptr;
  // The first try gives no model, so a text that passes is returned as it stands. The second
  // supplies the view's model, and a text that needs it gets a model line in front.
  if (parse_listing(text, listing.get(), view->message, sizeof view->message, true, nullptr)) return strdup(text);
  if (!parse_listing(text, listing.get(), view->message, sizeof view->message, true, view->model)) return nullptr;
  // The added words, newline and closing zero take 9 bytes, within the 16 allowed.
  size_t size = strlen(text) + strlen(view->model) + 16;
  char* out = (char*)malloc(size);
  if (out) snprintf(out, size, "model: %s\n%s", view->model, text);
  return out;
}

bool program_view_import(program_view_t* view, const char* text) {
  return program_memory_import_listing(view, text, false);
}

bool program_view_convert_text(program_view_t* view, const char* text) {
  return program_memory_import_listing(view, text, true);
}

bool program_view_apply(program_view_t* view, const char* recovery_path) {
  if (!view) return false;
  // Cleared first, so that an old message is not mistaken for the reason of this failure.
  view->message[0] = 0;
  bool ok = program_memory_apply(view, recovery_path);
  if (!ok) {
    // Every failure ends up with a message that starts with "Error: ", and one that already has
    // the prefix does not get it twice.
    if (!view->message[0]) {
      program_view_message(view, "Error: Could not apply this program.");
    } else if (strncmp(view->message, "Error: ", 7) != 0) {
      char m[320];
      // 7 characters of prefix, up to 312 of message and the closing zero fill exactly 320 bytes.
      snprintf(m, sizeof m, "Error: %.312s", view->message);
      program_view_message(view, m);
    }
  }
  return ok;
}

// Leaves the kind, the model name and the message alone, and the view can be opened again. The
// pointers it clears itself are set to null, so no later use finds freed memory through them.
void program_view_free(program_view_t* view) {
  if (!view) return;
  free_history(view);
  program_snapshot_free(&view->choices);
  free(view->loaded_text);
  view->loaded_text = nullptr;
  view->keep_recovery_file = false;
  view->new_name[0] = 0;
  view->calc = nullptr;
}

// Compares the model now loaded with the one named in the draft; without a loaded calculator the
// answer is false.
bool program_view_same_model(const program_view_t* view) { return view && same_model(view); }
