// Planning the Overlay submenu.
#include "native/overlay_menu.h"

#include <cstring>

#include "skins/overlay/overlay_index.h"

namespace {

// Entries beyond OVERLAY_MENU_MAX are dropped silently. Only the text's pointer is kept, so a note
// must live as long as the planned menu.
void add(overlay_menu_t* m, overlay_menu_kind_t kind, int32_t id, const char* text) {
  if (m->count < OVERLAY_MENU_MAX) m->entries[m->count++] = {kind, id, text, false};
}

}  // namespace

void overlay_menu_key(const calc_t* calc, overlay_menu_key_t* key) {
  // The zeros also end the usable string: it has one place more than OVERLAY_FLAGS_MAX, and its
  // length later gives the number of entries.
  memset(key, 0, sizeof *key);
  // The limit also keeps entry commands apart from Browse: with 998 entries the last one is 4001 +
  // 997 = 4998, just below 4999.
  const int32_t n = overlay_index_count() < OVERLAY_FLAGS_MAX ? overlay_index_count() : OVERLAY_FLAGS_MAX;
  for (int32_t i = 0; i < n; i++) key->usable[i] = overlay_usable(calc, i) ? 'y' : 'n';
  key->candidate_count = overlay_auto_candidates(calc, key->candidates, OVERLAY_AUTO_MAX);
}

bool overlay_menu_key_equal(const overlay_menu_key_t& a, const overlay_menu_key_t& b) {
  // The counts are compared before the candidates, so memcmp reads only places that are filled in
  // both keys.
  return strcmp(a.usable, b.usable) == 0 && a.candidate_count == b.candidate_count &&
         memcmp(a.candidates, b.candidates, sizeof(int32_t) * size_t(a.candidate_count)) == 0;
}

void overlay_menu_plan(const calc_t* calc, const char* note, overlay_menu_t* m) {
  m->count = 0;
  overlay_menu_key(calc, &m->key);
  add(m, OVERLAY_MENU_ITEM, OVERLAY_CMD_DEFAULT, "&Default");
  const int32_t n = int32_t(strlen(m->key.usable));
  const bool grouped = overlay_many_usable(calc);
  for (int32_t i = 0; i < n; i++) {
    const overlay_index_entry_t* e = overlay_index_entry(i);
    // When grouped, only entries without a group stand at the top level; the others follow in
    // their submenus.
    if (m->key.usable[i] == 'y' && (!grouped || !e->group)) add(m, OVERLAY_MENU_ITEM, OVERLAY_CMD_ENTRY + i, e->title);
  }
  for (int32_t g = 0; grouped && g < overlay_group_count(); g++) {
    // Skipped so that no empty submenu appears.
    if (!overlay_group_usable(calc, g)) continue;
    const char* name = overlay_group_name(g);
    add(m, OVERLAY_MENU_GROUP, 0, name);
    for (int32_t i = 0; i < n; i++) {
      const overlay_index_entry_t* e = overlay_index_entry(i);
      // This compares pointers, not characters: an entry is found only if it holds the very
      // pointer that overlay_group_name returns.
      if (m->key.usable[i] == 'y' && e->group == name) add(m, OVERLAY_MENU_ITEM, OVERLAY_CMD_ENTRY + i, e->title);
    }
    add(m, OVERLAY_MENU_GROUP_END, 0, nullptr);
  }
  if (m->key.candidate_count > 0) add(m, OVERLAY_MENU_SEPARATOR, 0, nullptr);
  for (int32_t j = 0; j < m->key.candidate_count; j++)
    add(m, OVERLAY_MENU_ITEM, OVERLAY_CMD_AUTO + j, overlay_index_entry(m->key.candidates[j])->title);
  if (note && note[0]) add(m, OVERLAY_MENU_NOTE, 0, note);
  add(m, OVERLAY_MENU_SEPARATOR, 0, nullptr);
  add(m, OVERLAY_MENU_ITEM, OVERLAY_CMD_BROWSE, "&Browse...");
  overlay_menu_checks(calc, m);
}

// Uses the candidates stored in the menu's key, so each automatic item is judged by the entry it
// was planned for. With selection 3, item 4004 is checked, and so is an automatic item whose
// candidate is 3.
void overlay_menu_checks(const calc_t* calc, overlay_menu_t* m) {
  const int32_t selection = overlay_menu_selection(calc);
  for (int32_t k = 0; k < m->count; k++) {
    overlay_menu_entry_t& e = m->entries[k];
    if (e.kind != OVERLAY_MENU_ITEM) continue;
    if (e.id == OVERLAY_CMD_DEFAULT)
      e.checked = selection == -1;
    else if (e.id >= OVERLAY_CMD_AUTO)
      e.checked = selection >= 0 && m->key.candidates[e.id - OVERLAY_CMD_AUTO] == selection;
    else if (e.id >= OVERLAY_CMD_ENTRY && e.id < OVERLAY_CMD_BROWSE)
      e.checked = e.id - OVERLAY_CMD_ENTRY == selection;
  }
}

int32_t overlay_menu_command_entry(const calc_t* calc, int32_t id) {
  if (id == OVERLAY_CMD_DEFAULT) return -1;
  if (id == OVERLAY_CMD_BROWSE) return -2;
  if (id >= OVERLAY_CMD_ENTRY && id < OVERLAY_CMD_BROWSE) return id - OVERLAY_CMD_ENTRY < overlay_index_count() ? id - OVERLAY_CMD_ENTRY : -3;
  if (id >= OVERLAY_CMD_AUTO && id < int32_t(OVERLAY_CMD_AUTO) + int32_t(OVERLAY_AUTO_MAX)) {
    int32_t candidates[OVERLAY_AUTO_MAX];
    // The candidates are worked out anew for the calculator. With two of them, 5101 gives the
    // second and 5102 gives -3.
    const int32_t n = overlay_auto_candidates(calc, candidates, OVERLAY_AUTO_MAX);
    return id - OVERLAY_CMD_AUTO < n ? candidates[id - OVERLAY_CMD_AUTO] : -3;
  }
  return -3;
}
