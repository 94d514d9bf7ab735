/*
 * Turns PC key codes into calculator key codes and feeds the resulting presses and releases to the
 * key queue. A lookup asks the overlay board first, then the built-in map of the skin's model, and
 * the skin's scancode blocks only when there is no map or the map leaves its common keys to them.
 * The reverse lookup collects candidate PC keys and sends each through the same forward lookup, so
 * both directions agree. Where the machine's service table has a function of its own for a task,
 * that function replaces this path.
 */
#include "instance/calc_keymap.h"

#include "instance/calc.h"
#include "instance/calc_keys.h"
#include "instance/hit_test.h"
#include "instance/key_state.h"
#include "instance/machine_services.h"
#include "instance/overlay/overlay_select.h"
#include "programs/keymap/keymap.h"
#include "skins/kml_skin.h"
#include "skins/overlay/overlay.h"

#include <cstring>

namespace {

// Blocks and commands share one visit count for a whole search, so a looped or overlong list ends
// in failure instead of running on.
enum { SCAN_VISIT_MAX = 1024, SCAN_DEPTH_MAX = 32 };

struct scan_walk_t {
  const calc_t* calc;
  int32_t block;
  int visited;
  int32_t* codes;
  int count;
};

// Matching is wider for two codes: 13 also takes the KML return and keypad enter numbers, and 8
// the KML backspace.
bool block_matches(int32_t number, int32_t pc_code) {
  if (number == pc_code) return true;
  if (pc_code == 13) return number == PC_KEY_KML_RETURN || number == PC_KEY_KML_KP_ENTER;
  if (pc_code == 8) return number == PC_KEY_KML_BACKSPACE;
  return false;
}

// Walks a command list: map commands add their key, an ifpressed command
// is entered through its first branch.
bool walk(scan_walk_t* w, const kml_command_t* list, int depth) {
  if (depth > SCAN_DEPTH_MAX) return false;
  for (const kml_command_t* c = list; c; c = c->next) {
    if (++w->visited > SCAN_VISIT_MAX) return false;
    // A map command with value 0 applies in whatever block it stands, one with a number only in
    // that block. Targets without a button on the skin are passed over.
    if (c->kind == KML_CMD_MAP && (c->value == 0 || c->value == w->block) && skin_has_key(w->calc, c->map_target)) {
      if (w->count >= KEYMAP_CODES_MAX) return false;
      w->codes[w->count++] = c->map_target;
    } else if (c->kind == KML_CMD_IFPRESSED) {
      if (!walk(w, c->then_list, depth + 1)) return false;
    }
  }
  return true;
}

bool scan_search(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count, bool* matched) {
  scan_walk_t w = {calc, 0, 0, codes, 0};
  *matched = false;
  for (const kml_scancode_t* s = calc->skin->scancodes_head; s; s = s->next) {
    if (++w.visited > SCAN_VISIT_MAX) return false;
    // The search goes on after a match, so several blocks for one key add up their keys in list
    // order.
    if (!block_matches(s->key, pc_code)) continue;
    *matched = true;
    w.block = s->key;
    if (!walk(&w, s->commands, 0)) return false;
  }
  *count = w.count;
  return true;
}

bool is_topcat(const calc_t* calc) { return calc->sim && calc->sim->platform == PLATFORM_TOPCAT; }

}  // namespace

bool skin_has_key(const calc_t* calc, int32_t code) {
  if (!calc || !calc->skin) return false;
  const kml_skin_t* skin = calc->skin;
  for (int i = 0; i < skin->button_count && i < 256; i++)
    if (skin->buttons[i] && skin_button_code(skin->buttons[i]) == code) return true;
  return false;
}

namespace {

// 1 a block matched, 0 none matched, -1 a bound was passed.
int scancode_lookup(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count) {
  *count = 0;
  if (!calc || !calc->skin) return 0;
  bool matched = false;
  if (!scan_search(calc, pc_code, codes, count, &matched)) return -1;
  // A letter without a block of its own is tried in lower case: 'A' (65) is looked up again as 'a'
  // (97). A block that matched but gave no key stops this second try.
  if (!matched && pc_code >= 'A' && pc_code <= 'Z') {
    if (!scan_search(calc, pc_code + ('a' - 'A'), codes, count, &matched)) return -1;
  }
  return matched ? 1 : 0;
}

}  // namespace

bool kml_scancode_keys(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count) {
  return scancode_lookup(calc, pc_code, codes, count) == 1;
}

namespace {

// Leaves out the keys that an overlay's board hides.
void drop_hidden_keys(const calc_t* calc, int32_t* codes, int* count) {
  int kept = 0;
  for (int i = 0; i < *count; i++)
    if (!overlay_hides_key(calc, codes[i])) codes[kept++] = codes[i];
  *count = kept;
}

bool model_or_skin_codes(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count) {
  if (const keymap_t* map = keymap_model_find(calc->skin->model)) {
    int32_t code = 0;
    if (keymap_find_pc_key(map, keymap_mode_get(), pc_code, &code)) {
      // Code 255 is the printer key, which keymap_pc_key_event handles apart, so the platform is
      // tested and not the skin. An entry that is not usable still ends the lookup, with no keys.
      const bool usable = code == 255 ? is_topcat(calc) : skin_has_key(calc, code);
      if (usable) codes[(*count)++] = code;
      return true;
    }
    // The common keys of a map that leaves them to the skin come from the
    // skin's own bindings; nothing else of the skin is consulted.
    if (keymap_common_keys_from_skin(map) && keymap_is_common_pc_key(pc_code))
      return scancode_lookup(calc, pc_code, codes, count) >= 0;
    return true;
  }
  // No block for the key is a success with no keys; passing a bound is not.
  return scancode_lookup(calc, pc_code, codes, count) >= 0;
}

}  // namespace

bool keymap_pc_key_codes(const calc_t* calc, int32_t pc_code, int32_t* codes, int* count) {
  *count = 0;
  if (!calc || !calc->skin) return true;
  // A board button's own character comes first.
  const int32_t button = int32_t(overlay_char_key(calc->overlay, pc_code));
  // The board's key counts only if the skin has it and the board does not hide it; otherwise the
  // lookup goes on as if there were no such button.
  if (button != 0 && skin_has_key(calc, button) && !overlay_hides_key(calc, button)) {
    codes[(*count)++] = button;
    return true;
  }
  const bool ok = model_or_skin_codes(calc, pc_code, codes, count);
  drop_hidden_keys(calc, codes, count);
  return ok;
}

bool keymap_has_key_for(const calc_t* calc, int32_t pc_code) {
  if (!calc || !calc->skin) return false;
  if (const auto has_pc_key = calc_machine(calc)->has_pc_key) return has_pc_key(pc_code);
  int32_t codes[KEYMAP_CODES_MAX];
  int count = 0;
  return keymap_pc_key_codes(calc, pc_code, codes, &count) && count > 0;
}

void keymap_pc_key_event(calc_t* calc, int32_t id, int32_t pc_code, bool down) {
  if (!calc || !calc->skin || !calc->sim) return;
  if (const auto pc_key_event = calc_machine(calc)->pc_key_event) {
    pc_key_event(calc, id, pc_code, down);
    return;
  }
  // While the printer key is held, repeats of its PC key are swallowed here, and only the key-up
  // with the same id lets it go.
  if (calc->pc_printer_held && calc->pc_printer_id == id) {
    if (!down) {
      calc->pc_printer_held = 0;
      printer_key_up(calc);
    }
    return;
  }
  // A release goes by id and never looks the key up again, so it ends the right presses even if
  // the mapping mode changed while the key was down.
  if (!down) {
    keys_pc_key_up(calc, id);
    return;
  }
  // An auto-repeated key-down is dropped whether its first press is already in the queue or still
  // deferred.
  if (keys_has_id(calc, id)) return;
  for (int i = 0; i < calc->deferred_count; i++)
    if (calc->deferred[i].id == id) return;
  int32_t codes[KEYMAP_CODES_MAX];
  int count = 0;
  if (!keymap_pc_key_codes(calc, pc_code, codes, &count)) {
    calc_release_all_keys(calc);
    return;
  }
  if (count == 1 && codes[0] == 255) {
    if (!calc->pc_printer_held) {
      printer_key_down(calc);
      calc->pc_printer_held = 1;
      calc->pc_printer_id = id;
    }
    return;
  }
  // All keys of a press go in or none: with 2 free places and 3 codes nothing is pressed, so no
  // chord arrives in part.
  if (CALC_KEY_QUEUE_MAX - calc->key_queue_length < count) return;
  for (int i = 0; i < count; i++) keys_press(calc, id, codes[i]);
}

namespace {

enum { CANDIDATES_MAX = 512 };

struct candidates_t {
  int32_t codes[CANDIDATES_MAX];
  int count;
  // Keeps the first place of a repeated code, which fixes the order of the answers; codes beyond
  // the capacity are dropped.
  void add(int32_t code) {
    if (count >= CANDIDATES_MAX) return;
    for (int i = 0; i < count; i++)
      if (codes[i] == code) return;
    codes[count++] = code;
  }
};

void gather_candidates(const calc_t* calc, candidates_t* c) {
  if (const keymap_t* map = keymap_model_find(calc->skin->model)) {
    for (int i = 0; i < map->entry_count; i++) {
      const int32_t* keys = keymap_entry_keys(map, &map->entries[i], keymap_mode_get());
      for (int k = 0; k < KEYMAP_PC_KEYS && keys[k] != 0; k++) c->add(keys[k]);
    }
    if (keymap_common_keys_from_skin(map))
      for (int32_t key : keymap_common_pc_keys) c->add(key);
    return;
  }
  for (const kml_scancode_t* s = calc->skin->scancodes_head; s; s = s->next) {
    int32_t key = s->key;
    // The KML numbers are folded into 13 and 8, the codes under which block_matches finds these
    // blocks again.
    if (key == PC_KEY_KML_RETURN || key == PC_KEY_KML_KP_ENTER) key = 13;
    if (key == PC_KEY_KML_BACKSPACE) key = 8;
    c->add(key);
  }
}

}  // namespace

int keymap_pc_keys_for(const calc_t* calc, int32_t code, int32_t* out, int capacity) {
  if (!calc || !calc->skin || capacity <= 0) return 0;
  if (const auto pc_keys_for = calc_machine(calc)->pc_keys_for) return pc_keys_for(code, out, capacity);
  // One static list serves every call and is emptied by resetting its count.
  static candidates_t candidates;
  candidates.count = 0;
  gather_candidates(calc, &candidates);
  int n = 0;
  for (int i = 0; i < candidates.count && n < capacity; i++) {
    const int32_t pc = candidates.codes[i];
    bool types = false;
    int32_t codes[KEYMAP_CODES_MAX];
    int count = 0;
    // A candidate counts only if the full lookup yields the wanted code, so hidden keys and
    // missing buttons are left out here too.
    if (keymap_pc_key_codes(calc, pc, codes, &count))
      for (int k = 0; k < count && !types; k++) types = codes[k] == code;
    if (types) out[n++] = pc;
  }
  return n;
}

int keymap_key_hints(const calc_t* calc, int32_t code, char out[32]) {
  memset(out, 0, 32);
  int32_t keys[8];
  const int count = keymap_pc_keys_for(calc, code, keys, 8);
  int names = 0;
  for (int i = 0; i < count && names < 2; i++) {
    char name[16];
    if (!pc_key_short_name(keys[i], name, sizeof name)) continue;
    // Two PC codes can share a short name, and the second hint is kept only if it differs from the
    // first.
    if (names == 1 && strcmp(name, out) == 0) continue;
    memcpy(out + 16 * names, name, sizeof name);
    names++;
  }
  return names;
}
