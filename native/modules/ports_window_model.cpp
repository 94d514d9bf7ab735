/*
 * Carries the decisions behind the module ports' list and buttons, reaching the user only through
 * the ops table. Load, Move and Remove share one path: preview the change, refuse with the
 * preview's text or ask with it, make the change, then report the status and call changed. Load
 * first turns the selected item into a module file path, converting a ROM image on the way.
 * ports_window_init must run first, since the handlers use ops, data and picked without checking
 * them.
 */
#include "native/modules/ports_window_model.h"

#include <cstdio>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/port_changes.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/port_rules.h"
#include "peripherals/modules/recent_modules.h"
#include "peripherals/modules/rom_import.h"

const char* const PORTS_HELP_PLUGGED =
    "Read Card and Write Card handle HP-41 RAW program dumps. Use Card Library for HP-67/97 program cards. For WDTA, "
    "record one blank track at each prompt.";
const char* const PORTS_HELP_UNPLUGGED =
    "Plug the 82104A Card Reader into port 4 to read and write program cards and enable loading and automatic "
    "translation of HP-67/97 programs.";
const char* const PORTS_STATUS_START =
    "Changes are made with the calculator off, as on a real HP-41: memory is kept except what a removed or moved "
    "module held.";

namespace {

const char* const CAPTION = "HP-41 Modules";
// A format string: confirmed fills the %s with the preview's explanation and appends the result to
// the question.
const char* const TURNED_OFF = "\n\n%s\n\nThe calculator is turned off for the change and on again, as on a real HP-41.";
enum { PATH_MAX_BYTES = 4096, DISPLAY_NAME = 96, PLUG_MESSAGE = 600, PLUG_PREVIEW = 700, CHANGE_PREVIEW = 600 };

// The status line repeats the text so that the reason can still be read after the message box is
// closed.
void refuse(ports_window_t* w, const char* text) {
  w->ops->error(w->data, text, CAPTION);
  w->ops->status(w->data, text);
}

// Messages with one number pass 0 for b; printf evaluates and ignores arguments beyond those the
// format uses.
void status_printf(ports_window_t* w, const char* format, int a, int b) {
  char text[200];
  snprintf(text, sizeof text, format, a, b);
  w->ops->status(w->data, text);
}

// A chosen ROM image converted into a module file; false when cancelled or failed.
bool convert_rom(ports_window_t* w, char* path, size_t cap) {
  char folder[PATH_MAX_BYTES];
  if (!w->ops->converted_folder(w->data, folder, sizeof folder)) {
    w->ops->error(w->data, "There is no folder for converted ROM images. Nothing changed.", CAPTION);
    return false;
  }
  char converted[PATH_MAX_BYTES], message[600];
  rom_analysis_t analysis;
  // The first pass gives 0 as the choice. If the image can be read in two ways, it returns
  // ROM_IMPORT_QUESTION with the labels in analysis, and the import is run again with 1 for Yes or
  // 2 for No.
  int result = rom_import(path, path, folder, 0, converted, sizeof converted, &analysis, message, sizeof message);
  if (result == ROM_IMPORT_QUESTION) {
    char question[PORTS_TEXT_MAX];
    snprintf(question, sizeof question, "%s\n\nYes: %s.\nNo: %s.\nCancel: do not load it.", analysis.question_text,
             analysis.first_label, analysis.second_label);
    const int answer = w->ops->ask(w->data, question, "Load ROM Image", true);
    // Cancel, or any unexpected answer, ends quietly: the user chose it, so there is nothing to
    // report.
    if (answer != PORTS_ANSWER_YES && answer != PORTS_ANSWER_NO) return false;
    result = rom_import(path, path, folder, answer == PORTS_ANSWER_YES ? 1 : 2, converted, sizeof converted, &analysis,
                        message, sizeof message);
  }
  if (result != ROM_IMPORT_DONE) {
    refuse(w, message);
    return false;
  }
  // path is the input of both import passes, so it is replaced only after success. From here on
  // the caller sees the converted file as if it had been chosen directly.
  snprintf(path, cap, "%s", converted);
  return true;
}

// The module file the port's item stands for; false when there is none to plug.
bool item_path(ports_window_t* w, int port, int item, char* path, size_t cap) {
  // Leaves a valid empty string for the returns that find no module.
  path[0] = 0;
  if (item == PORTS_ITEM_OWN_MODULE) {
    const char* own = module_path(module_at_port(w->calc->sim, port));
    if (!own) return false;
    // Copied because plugging replaces calc->sim, and the path must not depend on the module that
    // is being replaced.
    snprintf(path, cap, "%s", own);
    return true;
  }
  if (item == PORTS_ITEM_FROM_FILE) {
    if (!w->ops->choose_file(w->data, path, cap)) return false;
    return !rom_file_name_is_rom(path) || convert_rom(w, path, cap);
  }
  // Keeps the index into catalog_keys in range and turns away negative items not handled above,
  // such as PORTS_ITEM_BROWSE.
  if (item < 0 || item >= CATALOG_ROWS) return false;
  catalog_module_path(w->catalog_root, &catalog_keys[item], path, cap);
  return path[0] != 0;
}

bool confirmed(ports_window_t* w, const char* question, const char* explanation) {
  char text[PORTS_TEXT_MAX];
  snprintf(text, sizeof text, "%s", question);
  // snprintf ends the text even when it cuts it, so used stays below the buffer size and the
  // second call has room for at least the terminator.
  const size_t used = strlen(text);
  snprintf(text + used, sizeof text - used, TURNED_OFF, explanation);
  // A two-way question: whatever is not Yes counts as No.
  return w->ops->ask(w->data, text, CAPTION, false) == PORTS_ANSWER_YES;
}

}  // namespace

void ports_window_init(ports_window_t* window, calc_t* calc, const ports_window_ops_t* ops, void* data,
                       const char* catalog_root) {
  window->calc = calc;
  window->ops = ops;
  window->data = data;
  // Only the pointer is kept, so the string must live as long as the window model; the same goes
  // for calc, ops and data.
  window->catalog_root = catalog_root;
  for (int& row : window->picked) row = -1;
}

void ports_port_text(calc_t* calc, int port, char* text, size_t cap) {
  module_file_info_t ports[PORT_COUNT];
  // The port range is tested before ports[port - 1] is read, so a null calc or a port outside 1 to
  // PORT_COUNT ends as "Empty".
  if (calc && module_port_infos(calc->sim, ports) && port >= 1 && port <= PORT_COUNT && ports[port - 1].present)
    module_display_name(&ports[port - 1], text, cap < (size_t)DISPLAY_NAME ? cap : (size_t)DISPLAY_NAME);
  else
    snprintf(text, cap, "Empty");
}

bool ports_card_reader_plugged(calc_t* calc) {
  module_file_info_t ports[PORT_COUNT];
  if (!calc || !module_port_infos(calc->sim, ports)) return false;
  // Looks through every port, not just the port 4 that the help text recommends.
  for (const module_file_info_t& p : ports)
    if (module_info_named(&p, "82104A")) return true;
  return false;
}

const char* ports_card_reader_help(bool plugged) { return plugged ? PORTS_HELP_PLUGGED : PORTS_HELP_UNPLUGGED; }

int ports_fill_choices(ports_window_t* w, int port, const char* recent, ports_choice_t* out, int cap) {
  // The two fixed entries need a place each, so a list shorter than 2 gets nothing.
  if (!out || cap < 2 || port < 1 || port > PORT_COUNT) return 0;
  module_file_info_t ports[PORT_COUNT];
  module_port_infos(w->calc ? w->calc->sim : nullptr, ports);
  const int model = hp41_model_index(calc_skin_model(w->calc));
  const module_file_info_t* own = &ports[port - 1];
  // One place more than catalog_port_choices may fill, for the row picked in the browser.
  int rows[PORT_CHOICES_MAX + 1];
  int count = catalog_port_choices(own, recent, rows, PORT_CHOICES_MAX);
  const int picked = w->picked[port - 1];
  bool have_picked = false;
  for (int i = 0; i < count; i++) have_picked |= rows[i] == picked;
  // Added only when it is not among the candidates already, so the picked row is not listed twice;
  // -1 means nothing was picked.
  if (picked >= 0 && !have_picked) rows[count++] = picked;

  int n = 0;
  out[n++] = {"Browse Modules...", PORTS_ITEM_BROWSE};
  // Stops one short of cap to keep the last place for "From file...". With cap 130, at most 128
  // candidates follow the first entry.
  for (int i = 0; i < count && n < cap - 1; i++) {
    const int row = rows[i];
    // The next free place. n moves on only once it is filled, so a skipped row leaves no gap.
    ports_choice_t& c = out[n];
    if (row == PORT_CHOICE_OWN_MODULE) {
      ports_port_text(w->calc, port, c.text, sizeof c.text);
      c.item = PORTS_ITEM_OWN_MODULE;
      n++;
      continue;
    }
    char path[PATH_MAX_BYTES];
    module_file_info_t info;
    catalog_module_path(w->catalog_root, &catalog_keys[row], path, sizeof path);
    // A row whose file is missing or is no module is dropped, even when it was picked in the
    // browser.
    if (!module_file_probe_cached(path, &info)) continue;
    bool offer;
    // The module already in this port is tested first, so an HP row is not offered again there
    // even when picked. Otherwise a picked row is always offered, and one with a pair conflict
    // stays listed even if the plug rules refuse it. Being listed is no permission:
    // ports_load_clicked previews the change before making it.
    if (own->present && module_info_same(own, &info))
      offer = !catalog_modules[row].hp;
    else
      offer = row == picked || port_rules_plug(model, ports, port, &info, nullptr, 0) ||
              module_pair_conflict(ports, &info, port, nullptr, 0) != 0;
    if (!offer) continue;
    module_display_name(&info, c.text, sizeof c.text);
    c.item = row;
    n++;
  }
  out[n++] = {"From file...", PORTS_ITEM_FROM_FILE};
  return n;
}

void ports_load_clicked(ports_window_t* w, int port, bool has_item, int item) {
  if (!w->calc) return;
  if (!has_item) {
    status_printf(w, "Choose a module for port %d first.", port, 0);
    return;
  }
  if (item == PORTS_ITEM_BROWSE) {
    w->ops->open_browser(w->data, port);
    return;
  }
  char path[PATH_MAX_BYTES];
  // No message here: a cancelled dialog needs none, and convert_rom has shown its own errors.
  if (!item_path(w, port, item, path, sizeof path)) return;
  module_file_info_t info;
  if (!module_file_probe(path, &info)) {
    w->ops->error(w->data, "This file is not an HP-41 module (MOD1 or MOD2).", CAPTION);
    return;
  }
  char name[DISPLAY_NAME];
  module_display_name(&info, name, sizeof name);
  char explanation[PLUG_PREVIEW];
  // Comes before the question, so the user is not asked to confirm a change that would be refused.
  // A ROM image is already converted by now, and its file stays in the folder if the user then
  // says No.
  if (!port_change_preview(w->calc, PORT_CHANGE_PLUG, port, 0, path, explanation, sizeof explanation)) {
    refuse(w, explanation);
    return;
  }
  const bool occupied = module_at_port(w->calc->sim, port) != nullptr;
  // An empty port is filled without a question only if the preview's text is exactly
  // PORT_NOTHING_LOST; replacing a module asks even then.
  if (occupied || strcmp(explanation, PORT_NOTHING_LOST) != 0) {
    char question[PORTS_TEXT_MAX];
    if (occupied)
      snprintf(question, sizeof question, "Replace the module in port %d with %s?", port, name);
    else
      snprintf(question, sizeof question, "Plug %s into port %d?", name, port);
    if (!confirmed(w, question, explanation)) return;
  }
  char message[PLUG_MESSAGE];
  if (!module_plug_into_port(w->calc, path, port, message, sizeof message)) {
    refuse(w, message);
    return;
  }
  char text[PORTS_TEXT_MAX];
  snprintf(text, sizeof text, "%s is in port %d.", name, port);
  w->ops->status(w->data, text);
  // The row is looked up from the file's own information, not from item, which may be one of the
  // negative PORTS_ITEM_* values.
  w->ops->remember(w->data, catalog_index(&info));
  // Cleared before changed, so that a refresh which refills the list no longer finds the row as
  // picked.
  w->picked[port - 1] = -1;
  w->ops->changed(w->data);
}

void ports_move_clicked(ports_window_t* w, int port, int target) {
  if (!w->calc || target == 0) return;
  char explanation[CHANGE_PREVIEW];
  if (!port_change_preview(w->calc, PORT_CHANGE_MOVE, port, target, nullptr, explanation, sizeof explanation)) {
    refuse(w, explanation);
    return;
  }
  char question[PORTS_TEXT_MAX];
  snprintf(question, sizeof question, "Move the module in port %d to port %d%s?", port, target,
           module_at_port(w->calc->sim, target) ? " (the two modules swap ports)" : "");
  // Unlike Load, Move and Remove ask each time, also when the explanation says that nothing is
  // lost.
  if (!confirmed(w, question, explanation)) return;
  char message[PLUG_MESSAGE];
  if (!module_move_to_port(w->calc, port, target, message, sizeof message)) {
    refuse(w, message);
    return;
  }
  status_printf(w, "Moved from port %d to port %d.", port, target);
  w->ops->changed(w->data);
}

void ports_remove_clicked(ports_window_t* w, int port) {
  if (!w->calc) return;
  char explanation[CHANGE_PREVIEW];
  if (!port_change_preview(w->calc, PORT_CHANGE_REMOVE, port, 0, nullptr, explanation, sizeof explanation)) {
    refuse(w, explanation);
    return;
  }
  char question[PORTS_TEXT_MAX];
  snprintf(question, sizeof question, "Remove the module in port %d?", port);
  if (!confirmed(w, question, explanation)) return;
  char message[PLUG_MESSAGE];
  if (!module_remove_from_port(w->calc, port, message, sizeof message)) {
    refuse(w, message);
    return;
  }
  status_printf(w, "Port %d is empty.", port, 0);
  w->ops->changed(w->data);
}
