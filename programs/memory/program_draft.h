// The Program Memory draft: the editable copy of one program with its
// history of snapshots for undo and redo, the instructions that can be
// chosen, and the text commands that drive it by name. Nothing reaches the
// calculator until apply.
#pragma once
#include <cstddef>
#include <cstdint>

#include "programs/keycode/program_view.h"

struct program_calc_t;
struct keycode_step_t;

enum { PROGRAM_ROWS_HP41 = 2304, PROGRAM_ROWS_HP65 = 100, PROGRAM_ROWS_OTHER = 512 };

// --- the draft ---
bool program_view_open(program_view_t* view, const program_calc_t* calc, int32_t index);
// operation "insert", "delete" or "replace" at a row (-1 for none).
bool program_view_edit(program_view_t* view, const char* operation, int32_t index, const char* text);
bool program_view_new_program(program_view_t* view, const char* name);
bool program_view_undo(program_view_t* view, bool redo);
// The label that undo or redo would take back; empty when none.
const char* program_view_undo_label(const program_view_t* view, bool redo);
const char* program_view_new_name(const program_view_t* view);
// The export and the edit form of the current snapshot (free with free()).
char* program_view_export_text(const program_view_t* view);
char* program_view_edit_text(const program_view_t* view);
// Edited text in export form (free with free()), none with the reason in the message.
char* program_view_export_edited_text(program_view_t* view, const char* text);
// Replace the draft by the steps of a listing.
bool program_view_import(program_view_t* view, const char* text);
bool program_view_convert_text(program_view_t* view, const char* text);
// Writes the draft to the calculator (key-code models: through a recovery file at path).
bool program_view_apply(program_view_t* view, const char* recovery_path);
void program_view_free(program_view_t* view);
// The calculator still runs the model the draft was opened for.
bool program_view_same_model(const program_view_t* view);
// The text commands; the result is freed by the caller, none on failure.
char* program_view_command(program_view_t* view, const program_calc_t* calc, const char* command, int32_t index,
                           const char* text);

// --- the pieces the draft is made of ---
bool program_view_message(program_view_t* view, const char* text);
bool program_rows_append(program_snapshot_t* rows, const char* keycodes, const char* mnemonic);
void program_snapshot_free(program_snapshot_t* rows);
const program_row_t* program_view_find_instruction(const program_view_t* view, const char* keycodes);
// An HP-41 row: the bytes of one listing line in hex and the line as its words.
bool program_hp41_row(program_snapshot_t* rows, const char* text);
bool program_row_from_keycode_step(program_snapshot_t* rows, const char* model, const keycode_step_t* step);
// Rows from a text: the calculator's own (from_calculator) or the user's.
bool program_rows_import(program_view_t* view, program_snapshot_t* rows, const char* text, bool from_calculator,
                         bool lenient);
// Makes new rows (allocated with new) the current snapshot; takes them over.
bool program_draft_commit(program_view_t* view, program_snapshot_t* rows, const char* label, int32_t index);
// The row of one instruction text (a choice, "=" and an HP-41 line, hex
// bytes, or a key-code step); false when the text is none of them.
bool program_memory_enter_instruction(program_view_t* view, program_snapshot_t* rows, const char* text);
bool program_memory_import_listing(program_view_t* view, const char* text, bool lenient);
bool program_memory_apply(program_view_t* view, const char* recovery_path);
int32_t program_rows_limit(int32_t kind);
