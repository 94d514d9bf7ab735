/*
 * Turns the key codes of one program step into words. A single HP-55 code is first offered to that
 * model's own wording, then the joined codes are looked up in the model's table of whole steps,
 * and last the text is built from the key legends: prefix, name, operands. When no legend fits,
 * the step is written plainly as digits and key labels. Table, legend and plain texts share one
 * bounded buffer, whose failure flag stops later appends.
 */
#include "programs/keycode/step_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "programs/keycode/instruction_words.h"
#include "programs/keycode/keycode_step.h"
#include "programs/keycode/listing_models.h"
#include "programs/keycode/listing_text.h"
#include "programs/keymap/keymap.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool decimal(const char* c) { return c && *c && strspn(c, "0123456789") == strlen(c); }
bool eq(const char* a, const char* b) { return a && b && strcmp(a, b) == 0; }

// The legend entry of a code: by its decimal value, else through the PC key
// map's key of that label.
const key_legend_t* code_legend(const listing_model_t* row, const char* model, const char* code) {
  // A code of up to three digits is tried as a key number first; if the row has no legend for it,
  // the label search below still runs.
  if (decimal(code) && strlen(code) < 4)
    if (const key_legend_t* k = listing_model_legend(row, atoi(code))) return k;
  const keymap_t* map = keymap_model_find(model);
  if (!map || !code) return nullptr;
  char single[2] = {0, 0};
  const char* text = code;
  // A digit code is compared by value, so "05" looks for the label "5".
  if (keycode_digit(code) >= 0) single[0] = (char)('0' + keycode_digit(code)), text = single;
  for (int i = 0; i < map->entry_count; i++)
    if (map->entries[i].label && strcmp(map->entries[i].label, text) == 0)
      return listing_model_legend(row, map->entries[i].code);
  return nullptr;
}

// The PC key map's label of a key code (the last matching key), or null.
const char* map_label(const char* model, const char* code) {
  const keymap_t* map = keymap_model_find(model);
  // The length limit keeps atoi within range; codes with a sign or a letter have no label here.
  if (!map || !decimal(code) || strlen(code) > 4) return nullptr;
  const char* label = nullptr;
  for (int i = 0; i < map->entry_count; i++)
    if (map->entries[i].code == atoi(code)) label = map->entries[i].label;
  return label;
}

// len excludes the terminating zero. Once ok is false it stays false and add writes nothing more.
struct text_t {
  char* out;
  size_t size;
  size_t len;
  bool ok;
};
void add(text_t* t, const char* format, const char* a, int v = 0) {
  if (!t->ok) return;
  int w = a ? snprintf(t->out + t->len, t->size - t->len, format, a) : snprintf(t->out + t->len, t->size - t->len, format, v);
  // Equality is a failure too, since the terminator needs a byte: "GTO 05" needs a size of 7. len
  // stays at the last complete piece.
  if (w < 0 || (size_t)w >= t->size - t->len) {
    t->ok = false;
    return;
  }
  t->len += (size_t)w;
}

bool plain_form(const char* model, const char* const* codes, int count, text_t* t) {
  for (int i = 0; i < count; i++) {
    if (i) add(t, "%s", " ");
    int v = keycode_digit(codes[i]);
    const char* label = map_label(model, codes[i]);
    if (v >= 0) add(t, "%d", nullptr, v);
    else add(t, "%s", label ? label : codes[i]);
  }
  return t->len > 0;
}

bool starts(const char* s, const char* p) { return strncmp(s, p, strlen(p)) == 0; }

}  // namespace

bool keycode_step_text(const char* model, const char* const* codes, int count, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  const listing_model_t* row = listing_model_find(model);
  if (!row || !codes || count < 1) return false;
  for (int i = 0; i < count; i++)
    if (!codes[i]) return false;
  text_t t{out, size, 0, true};
  // This writes straight into out and leaves t at length 0, so after a false result the later
  // steps overwrite from the start.
  if (model_is_hp55(model) && count == 1 && hp55_step_text(codes[0], nullptr, out, size)) return true;
  if (row->table) {
    char joined[64] = "";
    size_t n = 0;
    bool pad = model_is_hp67_or_97(model);
    for (int i = 0; i < count && n < 28; i++) {
      // The HP-67/97 tables hold digits as two characters, so the codes 22 and 5 are joined as "22
      // 05" before the exact comparison.
      int w = snprintf(joined + n, sizeof joined - n, "%s%s%s", i ? " " : "", pad && is_digit(codes[i][0]) && !codes[i][1] ? "0" : "", codes[i]);
      if (w < 0 || (size_t)w >= sizeof joined - n) break;
      n += (size_t)w;
    }
    for (int32_t i = 0; i < row->table_count; i++)
      if (strcmp(row->table[i].codes, joined) == 0) {
        add(&t, "%s", row->table[i].mnemonic);
        return t.ok && t.len > 0;
      }
  }
  const char* prefix_word = nullptr;
  const char* name = nullptr;
  int operands = 1;
  const key_legend_t* first = code_legend(row, model, codes[0]);
  if (count >= 2 && decimal(codes[0])) {
    int v = atoi(codes[0]);
    // The test for a nonzero v keeps the code 00 from matching a prefix field that is 0. The
    // result also indexes legend[], where 0 is the unshifted name.
    int shift = v && v == row->prefix_f ? 1 : v && v == row->prefix_g ? 2 : v && v == row->prefix_h ? 3 : 0;
    if (shift) {
      const key_legend_t* k = code_legend(row, model, codes[1]);
      if (!k || !k->legend[shift][0]) {
        out[0] = 0;
        return plain_form(model, codes, count, &t) && t.ok;
      }
      prefix_word = shift == 1 ? "f" : shift == 2 ? "g" : "h";
      name = k->legend[shift];
      // Operands start after the shifted key: in 42 21 11 the first two codes give "f LBL" and
      // only 11 is left.
      operands = 2;
    }
  }
  if (!name) {
    if (!first || !first->legend[0][0]) return plain_form(model, codes, count, &t) && t.ok;
    name = first->legend[0];
  }
  // Only three-byte names qualify, so "x=0" becomes "x=0?" while a name with a multi-byte sign is
  // left as it is.
  bool question = strlen(name) == 3 && name[0] == 'x' && strchr("<>=!", name[1]) && (name[2] == 'y' || name[2] == '0');
  bool branch = starts(name, "GTO") || starts(name, "GSB") || starts(name, "LBL") || starts(name, "XEQ") ||
                eq(name, "SOLVE") || eq(name, "INTEGRATE");
  bool two_digit = (eq(row->models, "25 25c") || eq(row->models, "33e 33c")) && (eq(name, "GTO") || eq(name, "GSB"));
  bool hyperbolic = eq(name, "HYP") || eq(name, "HYP-1");
  if (prefix_word) add(&t, "%s ", prefix_word);
  add(&t, "%s", name);
  if (question) add(&t, "%s", "?");
  for (int i = operands; i < count; i++) {
    const char* c = codes[i];
    add(&t, "%s", " ");
    int v = keycode_digit(c);
    if (v < 0 && decimal(c) && strlen(c) <= 2 && atoi(c) <= 9) v = atoi(c);
    // Digits are numbers, not keys: 5 after GTO gives "05" on the two_digit models and "5"
    // elsewhere. A code such as 11 goes on to the key lookups.
    if (v >= 0) {
      add(&t, two_digit ? "%02d" : "%d", nullptr, v);
      continue;
    }
    if (branch) {
      const keymap_t* map = keymap_model_find(model);
      const char* second = nullptr;
      if (map && decimal(c) && strlen(c) <= 4)
        for (int k = 0; k < map->entry_count; k++)
          if (map->entries[k].code == atoi(c) && map->entries[k].letter) second = map->entries[k].letter;
      add(&t, "%s", second ? second : c);
      continue;
    }
    const key_legend_t* k = code_legend(row, model, c);
    const char* u = k ? k->legend[0] : "";
    const char* f = k ? k->legend[1] : "";
    if (k && hyperbolic && (eq(u, "SIN") || eq(u, "COS") || eq(u, "TAN"))) add(&t, "%s", u);
    else if (k && (eq(f, "I") || eq(f, "(i)"))) add(&t, "%s", f);
    else if (k && ((u[0] && strchr("+-*/", u[0])) || eq(u, "−") || eq(u, "×") || eq(u, "÷"))) add(&t, "%s", u);
    else add(&t, "%s", c);
  }
  return t.len > 0;
}
