/*
 * Finds a calculator's key map by model name and searches it by PC key or by label, with the first
 * match winning. The layout mode is one setting for the whole process, but the searches do not
 * read it: callers pass the mode in. Label searches report failure as INT32_MIN, so 0 and other
 * negative codes remain usable.
 */
#include "programs/keymap/keymap.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "programs/keymap/text_sink.h"

namespace {

keymap_mode_t g_mode = KEYMAP_SEMANTIC;

// Compares whole words, so "15c" does not match "15c-192". The n > 0 test keeps an empty word from
// matching the empty stretch after trailing blanks.
bool word_listed(const char* list, const char* word) {
  size_t n = strlen(word);
  for (const char* p = list; *p;) {
    while (*p == ' ') p++;
    const char* end = p;
    while (*end && *end != ' ') end++;
    if ((size_t)(end - p) == n && n > 0 && memcmp(p, word, n) == 0) return true;
    p = end;
  }
  return false;
}

}  // namespace

keymap_mode_t keymap_mode_get() { return g_mode; }
// Any value other than KEYMAP_ALPHABETIC is stored as semantic.
void keymap_mode_set(keymap_mode_t mode) { g_mode = mode == KEYMAP_ALPHABETIC ? KEYMAP_ALPHABETIC : KEYMAP_SEMANTIC; }

const keymap_t* keymap_model_find(const char* model) {
  if (!model || !*model) return nullptr;
  for (const keymap_t& map : keymap_builtin)
    if (word_listed(map.models, model)) return &map;
  return nullptr;
}

// A map marked single uses its alphabetic column in both modes. The map must not be null.
const int32_t* keymap_entry_keys(const keymap_t* map, const keymap_entry_t* entry, int mode) {
  return map->single || mode == KEYMAP_ALPHABETIC ? entry->alphabetic : entry->semantic;
}

bool keymap_find_pc_key(const keymap_t* map, int mode, int32_t pc_code, int32_t* code) {
  if (!map) return false;
  if (pc_code == PC_KEY_KML_RETURN || pc_code == PC_KEY_KML_KP_ENTER) pc_code = 13;
  if (pc_code == PC_KEY_KML_BACKSPACE) pc_code = 8;
  // Letters are folded to lower case, so the maps must list them that way to be found.
  if (pc_code >= 'A' && pc_code <= 'Z') pc_code += 'a' - 'A';
  const bool alphabetic = mode == KEYMAP_ALPHABETIC;
  for (int i = 0; i < map->entry_count; i++) {
    const keymap_entry_t* entry = &map->entries[i];
    const int32_t* keys = alphabetic ? entry->alphabetic : entry->semantic;
    // The key list ends at its first 0, so keys placed after a gap are not seen.
    for (int k = 0; k < KEYMAP_PC_KEYS && keys[k] != 0; k++) {
      if (keys[k] == pc_code) {
        // A null code asks only whether the key is mapped; on failure *code keeps its old value.
        if (code) *code = entry->code;
        return true;
      }
    }
  }
  return false;
}

int32_t keymap_code_by_name(const keymap_t* map, const char* label) {
  if (!map || !label) return INT32_MIN;
  for (int i = 0; i < map->entry_count; i++)
    if (strcmp(map->entries[i].label, label) == 0) return map->entries[i].code;
  return INT32_MIN;
}

int32_t keymap_decimal_point_code(const keymap_t* map) {
  int32_t code = keymap_code_by_name(map, ".");
  // Tries the plain point first and falls back on the bullet label.
  return code != INT32_MIN ? code : keymap_code_by_name(map, "•");
}

int32_t keymap_digit_code(const keymap_t* map, int digit) {
  if (digit < 0 || digit > 9) return INT32_MIN;
  const char label[2] = {(char)('0' + digit), 0};
  return keymap_code_by_name(map, label);
}

const int32_t keymap_common_pc_keys[KEYMAP_COMMON_PC_KEYS] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
                                                              '-', '+', '*', '/', '.', ',', 13,  127, 8};

// One labelled digit is enough for false; a null map also gives false.
bool keymap_common_keys_from_skin(const keymap_t* map) {
  if (!map) return false;
  for (int d = 0; d <= 9; d++)
    if (keymap_digit_code(map, d) != INT32_MIN) return false;
  return true;
}

bool keymap_is_common_pc_key(int32_t pc_code) {
  // Folds the same alternate codes as keymap_find_pc_key, so both agree on Enter and Backspace.
  if (pc_code == PC_KEY_KML_RETURN || pc_code == PC_KEY_KML_KP_ENTER) pc_code = 13;
  if (pc_code == PC_KEY_KML_BACKSPACE) pc_code = 8;
  for (int32_t key : keymap_common_pc_keys)
    if (key == pc_code) return true;
  return false;
}

bool key_label_is_digit_entry(const char* label) {
  if (!label) return false;
  if (strcmp(label, "EEX") == 0) return true;
  // Accepts a single byte only, so "10" and the multi-byte "•" are refused.
  return label[0] && !label[1] && ((label[0] >= '0' && label[0] <= '9') || label[0] == '.');
}

const char* key_label_skip_prefix(const char* text) {
  // Strips one prefix and returns a pointer into text: "f LBL" gives "LBL". Null comes back as
  // null.
  if (text && (text[0] == 'f' || text[0] == 'g' || text[0] == 'h') && text[1] == ' ') return text + 2;
  return text;
}
