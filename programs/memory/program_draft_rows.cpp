// Rows of the draft: building them, reading them from a text, entering one
// instruction and making new rows the current snapshot.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "programs/hp41/hp41_listing.h"
#include "programs/hp41/hp41_usercode.h"
#include "programs/hp65/hp65_program.h"
#include "programs/keycode/hp65_prog_listing.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_text.h"
#include "programs/keycode/step_text.h"
#include "programs/keyrun/listing_load.h"
#include "programs/memory/keycode_program.h"
#include "programs/memory/program_draft.h"
#include "programs/translate/keycode_translate.h"

namespace {

// Null is copied as an empty string. The copy comes from malloc because program_snapshot_free
// releases it with free.
char* copy_text(const char* s) {
  size_t n = strlen(s ? s : "");
  char* out = (char*)malloc(n + 1);
  if (out) memcpy(out, s ? s : "", n + 1);
  return out;
}

bool same_text(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : "") == 0; }

// Compares what the user would see as content: rows in order, header and the two flags. Labels and
// history links are left out, so the same rows under another label still count as equal.
bool same_rows(const program_snapshot_t* a, const program_snapshot_t* b) {
  if (a->rows.count != b->rows.count || a->new_program != b->new_program ||
      a->rows.display_only != b->rows.display_only || !same_text(a->header, b->header))
    return false;
  for (int i = 0; i < a->rows.count; i++)
    if (!same_text(a->rows.rows[i].keycodes, b->rows.rows[i].keycodes) ||
        !same_text(a->rows.rows[i].mnemonic, b->rows.rows[i].mnemonic))
      return false;
  return true;
}

// The hex-byte form of HP-41 bytes: "90 0A".
std::string hex_bytes(const uint8_t* bytes, size_t n) {
  std::string out;
  // Two hex digits and the terminator need three bytes.
  char tmp[4];
  for (size_t i = 0; i < n; i++) {
    snprintf(tmp, sizeof tmp, "%02X", bytes[i]);
    if (i) out += ' ';
    out += tmp;
  }
  return out;
}

// Each line of a canonical HP-41 listing, after its first blank, as a row.
bool hp41_rows_from_listing(program_snapshot_t* rows, const char* listing) {
  for (const char* p = listing; p && *p;) {
    const char* eol = strchr(p, '\n');
    std::string line(p, eol ? (size_t)(eol - p) : strlen(p));
    p = eol ? eol + 1 : nullptr;
    size_t blank = line.find(' ');
    // A line without a blank has no text after its number and is skipped; "12 RTN" becomes the row
    // "RTN".
    if (line.empty() || blank == std::string::npos) continue;
    std::string text = line.substr(blank + 1);
    size_t semi = text.find(" ;");
    // Only BYTES lines lose a trailing " ;" part. In other lines those characters may belong to
    // the text itself, so they stay.
    if (semi != std::string::npos && text.compare(0, 5, "BYTES") == 0) text.resize(semi);
    if (!program_hp41_row(rows, text.c_str())) return false;
  }
  return true;
}

// Splits a listing by slot: steps of the view's slot become rows, and steps of the other slots are
// kept as text in the header, which draft_text adds back when the draft is applied.
bool hp95c_import(program_view_t* view, program_snapshot_t* rows, const char* text) {
  auto listing = std::unique_ptr<program_listing_t>(new (std::nothrow) program_listing_t());
  if (!listing) return program_view_message(view, "Out of memory.");
  if (!parse_listing_text_default(text, "95c", listing.get(), view->message, sizeof view->message)) return false;
  if (strcmp(listing->model, "95c") != 0) {
    // Another model's program is translated into HP-95C key codes; its steps go to the view's slot.
    auto result = std::unique_ptr<listing_result_t>(new (std::nothrow) listing_result_t());
    if (!result) return program_view_message(view, "Out of memory.");
    if (!translate_listing_to(listing.get(), "95c", result.get())) return program_view_message(view, result->message);
    // With the letter cleared, each step falls back to the view's own slot below.
    for (int i = 0; i < listing->step_count; i++) listing->steps[i].letter = 0;
  }
  char own = (char)('A' + view->letter_index);
  bool seen[4] = {false, false, false, false};
  char last = 0;
  std::string others;
  int own_count = 0, numbers[4] = {0, 0, 0, 0};
  for (int i = 0; i < listing->step_count; i++) {
    listing_step_t* s = &listing->steps[i];
    char slot = s->letter ? s->letter : own;
    if (slot < 'A' || slot > 'D') return true;
    // Coming back to a slot after leaving it is refused: A, A, B is accepted, but A, B, A fails at
    // the third step.
    if (slot != last && seen[slot - 'A'])
      return program_view_message(view, "Each HP-95C slot must occupy a single block.");
    seen[slot - 'A'] = true;
    last = slot;
    // Steps are counted separately in each slot, starting at 1.
    int expected = ++numbers[slot - 'A'];
    keycode_step_t step{};
    step.number = expected;
    step.code_count = s->code_count;
    std::string codes;
    for (int c = 0; c < s->code_count; c++) {
      snprintf(step.codes[c], KEYCODE_CODE_MAX, "%s", s->codes[c]);
      codes += (c ? " " : "") + std::string(s->codes[c]);
    }
    // A number of -1 is accepted as unnumbered; any other must equal the count within its slot.
    // The codes must also be among the choices, even for slots that are not being edited.
    if ((s->number != -1 && s->number != expected) || !program_view_find_instruction(view, codes.c_str())) {
      char m[96];
      snprintf(m, sizeof m, "Invalid instruction or step number on line %d.", s->line);
      return program_view_message(view, m);
    }
    if (slot == own) {
      const program_row_t* choice = program_view_find_instruction(view, codes.c_str());
      // The row takes the choice's own spelling, since the lookup ignores case.
      if (!program_rows_append(rows, choice->keycodes, choice->mnemonic)) return program_view_message(view, "Out of memory.");
      own_count++;
    } else {
      char line[96];
      // Third step of slot B starts as "B-003", the slot-and-number form used for header lines.
      snprintf(line, sizeof line, "%c-%03d  %s\n", slot, expected, codes.c_str());
      others += line;
    }
  }
  // An empty listing passes, but one that has steps only for other slots is refused.
  if (listing->step_count > 0 && own_count == 0) return program_view_message(view, "Select a slot named in the listing.");
  // The old header is released before it is replaced. No other slots means a null header, which
  // same_text treats like an empty one.
  free(rows->header);
  rows->header = others.empty() ? nullptr : copy_text(others.c_str());
  return true;
}

// Reads codes and looks each one up by name among the choices. The lenient flag only selects the
// parser.
bool hp65_import(program_view_t* view, program_snapshot_t* rows, const char* text, bool from_calculator,
                 bool lenient) {
  uint8_t codes[HP65_STEPS] = {0};
  int n = lenient ? hp65_parse_prog_listing_lenient(text, codes) : hp65_parse_prog_listing(text, codes);
  if (n < 0) return program_view_message(view, "Invalid HP-65 program listing.");
  // A user's listing gives at most as many rows as it has steps. The calculator's own text is
  // carried on to the full HP65_STEPS, with code 0 for positions past the parsed ones.
  int total = from_calculator ? HP65_STEPS : n;
  for (int i = 0; i < total; i++) {
    const char* name = hp65_keycode_name(i < n ? codes[i] : 0);
    const program_row_t* choice = name ? program_view_find_instruction(view, name) : nullptr;
    if (!choice) break;
    if (!program_rows_append(rows, choice->keycodes, choice->mnemonic)) return program_view_message(view, "Out of memory.");
  }
  return true;
}

}  // namespace

// The key-code column is built from the parsed bytes, while the mnemonic column keeps the text as
// given. A line that yields no bytes is refused and adds no row.
bool program_hp41_row(program_snapshot_t* rows, const char* text) {
  uint8_t bytes[HP41_LINE_BYTES];
  int n = hp41_parse_listing_line(text, bytes);
  if (n <= 0) return false;
  return program_rows_append(rows, hex_bytes(bytes, (size_t)n).c_str(), text);
}

int32_t program_rows_limit(int32_t kind) {
  return kind == PROGRAM_KIND_HP41 ? PROGRAM_ROWS_HP41 : kind == PROGRAM_KIND_HP65 ? PROGRAM_ROWS_HP65 : PROGRAM_ROWS_OTHER;
}

// Returns false in all cases so that a failing function can set the reason and return in one
// statement; a success path must ignore the result. Null clears the message, and long text is cut
// to the buffer. The text must not point into the view's own message, as snprintf cannot copy
// between overlapping buffers.
bool program_view_message(program_view_t* view, const char* text) {
  if (view) snprintf(view->message, sizeof view->message, "%s", text ? text : "");
  return false;
}

// Adds copies of both strings, so the caller keeps its own. On failure the rows already present
// are unchanged.
bool program_rows_append(program_snapshot_t* rows, const char* keycodes, const char* mnemonic) {
  if (!rows) return false;
  if (rows->rows.count == rows->capacity) {
    // Capacity goes 16, 32, 64 and so on.
    int32_t capacity = rows->capacity ? rows->capacity * 2 : 16;
    // The result goes to a separate pointer because a failed realloc leaves the old array
    // allocated, and it must still be reachable.
    auto* grown = (program_row_t*)realloc(rows->rows.rows, sizeof(program_row_t) * (size_t)capacity);
    if (!grown) return false;
    rows->rows.rows = grown;
    rows->capacity = capacity;
  }
  char* k = copy_text(keycodes);
  char* m = copy_text(mnemonic);
  // Either copy may have failed; free accepts null, so both are released alike. The count rises
  // only after this test, so no half-built row is ever counted.
  if (!k || !m) {
    free(k);
    free(m);
    return false;
  }
  rows->rows.rows[rows->rows.count++] = {k, m};
  return true;
}

// Frees what the snapshot holds but not the snapshot itself, which its owner deletes. The final
// reset clears pointers and count, so a second call finds nothing to free; it also clears the
// history links, so read those first.
void program_snapshot_free(program_snapshot_t* rows) {
  if (!rows) return;
  for (int i = 0; i < rows->rows.count; i++) {
    free(rows->rows.rows[i].keycodes);
    free(rows->rows.rows[i].mnemonic);
  }
  free(rows->rows.rows);
  free(rows->header);
  *rows = program_snapshot_t{};
}

// Returns the first choice with these key codes, ignoring case. The pointer refers into the view's
// choices and must not be freed or kept after they change.
const program_row_t* program_view_find_instruction(const program_view_t* view, const char* keycodes) {
  if (!view || !keycodes) return nullptr;
  for (int i = 0; i < view->choices.rows.count; i++)
    if (strcasecmp(view->choices.rows.rows[i].keycodes, keycodes) == 0) return &view->choices.rows.rows[i];
  return nullptr;
}

bool program_row_from_keycode_step(program_snapshot_t* rows, const char* model, const keycode_step_t* step) {
  std::string codes;
  for (int i = 0; i < step->code_count; i++) codes += (i ? " " : "") + std::string(step->codes[i]);
  // User mode becomes a last word of the key codes: codes "11" and "12" give "11 12 u".
  if (step->user) codes += " u";
  char text[KEYCODE_TEXT_MAX];
  // When no listing text can be made for the step, the text it carries is used.
  if (!listing_step_text(model, step, text, sizeof text)) snprintf(text, sizeof text, "%s", step->text);
  return program_rows_append(rows, codes.c_str(), text);
}

// Fills rows by the model's kind. A false result can leave some rows already added, so the caller
// must still free the snapshot.
bool program_rows_import(program_view_t* view, program_snapshot_t* rows, const char* text, bool from_calculator,
                         bool lenient) {
  if (!view || !rows) return false;
  switch (view->kind) {
    case PROGRAM_KIND_HP95C:
      return hp95c_import(view, rows, text);
    case PROGRAM_KIND_HP65:
      return hp65_import(view, rows, text, from_calculator, lenient);
    case PROGRAM_KIND_HP41: {
      // The calculator's own listing is split into rows directly. A user's listing goes through
      // bytes and back to canonical text first, so that differing spellings end up as the same
      // rows.
      if (from_calculator) return hp41_rows_from_listing(rows, text) || program_view_message(view, "Invalid listing.");
      std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[HP41_MAX_CODE]);
      if (!bytes) return program_view_message(view, "Out of memory.");
      size_t n = hp41_read_listing(text, bytes.get(), HP41_MAX_CODE, view->message, sizeof view->message);
      if (n == 0) return false;
      char* canonical = hp41_listing_canonical(bytes.get(), n);
      if (!canonical) return program_view_message(view, "Invalid listing.");
      bool ok = hp41_rows_from_listing(rows, canonical);
      free(canonical);
      return ok || program_view_message(view, "Invalid listing.");
    }
    // Remaining kinds are handled as key-code models, driven by the model name.
    default: {
      auto program = std::unique_ptr<keycode_program_t>(new (std::nothrow) keycode_program_t());
      if (!program) return program_view_message(view, "Out of memory.");
      if (!keycode_program_from_listing(view->model, text, program.get(), view->message, sizeof view->message))
        return false;
      for (int i = 0; i < program->step_count; i++)
        if (!program_row_from_keycode_step(rows, view->model, &program->steps[i]))
          return program_view_message(view, "Out of memory.");
      return true;
    }
  }
}

// Takes ownership of the rows whether or not they become current, so the caller must not touch
// them afterwards. The history is a linked list: older leads to undo states, newer to redo states.
bool program_draft_commit(program_view_t* view, program_snapshot_t* rows, const char* label, int32_t index) {
  // Equal rows are dropped and reported as success. No undo entry is made, and the redo states
  // stay.
  if (view->current && same_rows(view->current, rows)) {
    program_snapshot_free(rows);
    delete rows;
    char m[64];
    snprintf(m, sizeof m, "The draft already contains this %s.", index < 0 ? "listing" : "step");
    program_view_message(view, m);
    return true;
  }
  // Rows are indexed from 0 but shown from 1: label "delete" with index 4 reads "delete step 5". A
  // negative index means the whole listing, and the label stands alone.
  if (index < 0) snprintf(rows->label, sizeof rows->label, "%s", label);
  else snprintf(rows->label, sizeof rows->label, "%s step %d", label, index + 1);
  if (view->current) {
    // A change made after an undo drops the states that could have been redone. The next link is
    // read before the free, which clears it.
    for (program_snapshot_t* s = view->current->newer; s;) {
      program_snapshot_t* next = s->newer;
      program_snapshot_free(s);
      delete s;
      s = next;
    }
    view->current->newer = rows;
  }
  rows->older = view->current;
  rows->newer = nullptr;
  view->current = rows;
  char size[64], m[320];
  program_view_size_text(view, size);
  snprintf(m, sizeof m, "Pending %s. %s. Apply writes the draft to the calculator.", rows->label, size);
  program_view_message(view, m);
  return true;
}

bool program_memory_enter_instruction(program_view_t* view, program_snapshot_t* rows, const char* text) {
  // Line breaks would make more than one listing line, and tabs would clash with the tab-separated
  // form of the rows.
  if (!text || !text[0] || strpbrk(text, "\r\n\t")) return program_view_message(view, "Enter one instruction.");
  for (int i = 0; i < view->choices.rows.count; i++) {
    const program_row_t* c = &view->choices.rows.rows[i];
    // Key codes or mnemonic may be typed, in any case; a match here wins over the parsing below.
    if (strcasecmp(c->keycodes, text) == 0 || strcasecmp(c->mnemonic, text) == 0)
      return program_rows_append(rows, c->keycodes, c->mnemonic);
  }
  if (view->kind == PROGRAM_KIND_HP41) {
    uint8_t bytes[HP41_LINE_BYTES];
    // "=" marks a listing line, while other text is taken as hex bytes: "90 0A" is parsed as
    // "BYTES 90 0A".
    std::string line = text[0] == '=' ? std::string(text + 1) : "BYTES " + std::string(text);
    if (line.size() > HP41_LINE_MAX) return false;
    int n = hp41_parse_listing_line(line.c_str(), bytes);
    if (n <= 0 || !hp41_is_single_step(bytes, (size_t)n)) return false;
    char* plain = hp41_listing_plain(bytes, (size_t)n);
    if (!plain) return false;
    std::string one = plain;
    free(plain);
    // The plain listing must be exactly one line, ending in its only line break.
    if (one.empty() || one.back() != '\n' || one.find('\n') != one.size() - 1) return false;
    one.pop_back();
    size_t blank = one.find(' ');
    // The part up to the first blank is dropped, so the mnemonic holds the instruction without its
    // line number.
    return blank != std::string::npos && program_rows_append(rows, hex_bytes(bytes, (size_t)n).c_str(), one.c_str() + blank + 1);
  }
  // The limit of 64 characters leaves 82 of the 160 bytes below for the model name.
  if (view->kind != PROGRAM_KIND_NONE || strlen(text) > 64) return false;
  char listing_text[160];
  snprintf(listing_text, sizeof listing_text, "model: %s\n01  %s\n", view->model, text);
  auto program = std::unique_ptr<keycode_program_t>(new (std::nothrow) keycode_program_t());
  // A local buffer takes the parser's reason, so the view's message is not changed by a failed
  // parse.
  char m[256];
  if (!program || !keycode_program_from_listing(view->model, listing_text, program.get(), m, sizeof m) ||
      program->step_count != 1)
    return false;
  return program_row_from_keycode_step(rows, view->model, &program->steps[0]);
}

// Builds a complete new snapshot beside the current one, so a listing that fails leaves the draft
// as it was.
bool program_memory_import_listing(program_view_t* view, const char* text, bool lenient) {
  if (!view || !view->current || !text || strlen(text) > 262144)
    return program_view_message(view, "Invalid or oversized listing.");
  // Set beforehand as the reason for failures that give none of their own; a more exact message
  // replaces it.
  program_view_message(view, "Invalid listing.");
  auto* rows = new (std::nothrow) program_snapshot_t();
  if (!rows) return false;
  if (!program_rows_import(view, rows, text, false, lenient)) {
    program_snapshot_free(rows);
    delete rows;
    return false;
  }
  // Must be set before the commit, which compares this flag and then owns the rows. It also keeps
  // an imported listing for a new HP-41 program on the append path when applied.
  rows->new_program = view->current->new_program;
  return program_draft_commit(view, rows, "import listing", -1);
}
