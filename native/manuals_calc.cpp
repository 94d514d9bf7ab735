// What the calculator in the window passes to the manuals choice: its model,
// the card pac of the card in the reader and the installed modules or ROMs.
#include <cstdio>
#include <cstring>

#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/hp75_modules_command.h"
#include "native/manuals.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/port_rules.h"

namespace {

// A pac name counts only while the slot holds a card or an HP-65 text. No copy is made, so the
// result must be used before the slot changes.
const char* card_pac(const calc_t* calc) {
  const card_slot_t& slot = calc->card_slot;
  bool holds = slot.card || slot.hp65_text;
  return holds && slot.inserted.pac[0] ? slot.inserted.pac : nullptr;
}

// Fills the names without gaps in port order, which manuals_select then keeps for the menu. Models
// other than these four get no names.
int installed_files(calc_t* calc, const char* model, char files[MANUAL_FILES_MAX][MANUAL_FILE_NAME_MAX]) {
  int n = 0;
  if (!strcmp(model, "41c") || !strcmp(model, "41cv") || !strcmp(model, "41cx")) {
    module_file_info_t ports[PORT_COUNT];
    if (!calc->sim || !module_port_infos(calc->sim, ports)) return 0;
    for (int p = 0; p < PORT_COUNT; p++) {
      if (!ports[p].present) continue;
      const catalog_key_t* key = catalog_find(&ports[p]);
      // The catalog's file name wins over the port's own. Nothing here bounds n, so PORT_COUNT
      // must stay within MANUAL_FILES_MAX.
      snprintf(files[n++], MANUAL_FILE_NAME_MAX, "%s", key && key->file ? key->file : ports[p].file_name);
    }
  } else if (!strcmp(model, "75c") && calc->sim) {
    for (int port = 1; port <= 3; port++) {
      // An expansion pod takes the place of whatever module name port 3 would report.
      const char* name = port == 3 && hp75_expansion_pod_kb(calc) > 0 ? "EXPPOD.BIN"
                                                                       : hp75_port_module_name(calc->sim, port);
      if (name && *name) snprintf(files[n++], MANUAL_FILE_NAME_MAX, "%s", name);
    }
  }
  return n;
}

}  // namespace

int manuals_menu_entries(calc_t* calc, manual_entry_t* out, int capacity) {
  const char* model = calc && calc->skin ? calc_skin_model(calc) : nullptr;
  if (!model || !*model) return 0;
  char files[MANUAL_FILES_MAX][MANUAL_FILE_NAME_MAX];
  int n = installed_files(calc, model, files);
  // These pointers lead into the local buffer; that is enough because the entries keep only
  // catalog titles and links, not file names.
  const char* names[MANUAL_FILES_MAX];
  for (int i = 0; i < n; i++) names[i] = files[i];
  return manuals_select(model, card_pac(calc), names, n, out, capacity);
}
