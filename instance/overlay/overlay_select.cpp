// Choosing and applying keyboard overlays for a calculator window.
#include "instance/overlay/overlay_select.h"

#include <cstdio>
#include <new>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/calcdef/calcdef.h"
#include "core/modules/plugged_module.h"
#include "core/sim/arch.h"
#include "instance/calc.h"
#include "instance/face_skin/skin_state.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_catalog.h"
#include "skins/overlay/overlay.h"
#include "skins/overlay/overlay_index.h"

namespace {

// The digests of the HP-75 text-formatter ROM and of the HP-41 module that
// the advantage-tvm overlay is made for are not known here; without them
// neither is chosen automatically.
const char* const text_formatter_digest = "";
const char* const advantage_tvm_digest = "";

enum { OVERLAY_PARSE_MESSAGE = 400 };

// Gives an empty string instead of null when there is no skin or model, so the model comparison
// gets a string.
const char* model_of(const calc_t* calc) { return calc->skin && calc->skin->model ? calc->skin->model : ""; }

// Clears the automatic flag even when the removal fails, which overlay_apply does on success
// alone. The message is thrown away, hence the tiny buffer.
bool remove_automatic(calc_t* calc) {
  char msg[8];
  const bool ok = overlay_apply(calc, nullptr, 0, msg, sizeof msg);
  calc->overlay_auto = 0;
  return ok;
}

// The module file's path with its extension replaced by .vov.
std::string vov_beside(const char* path) {
  std::string p = path;
  const size_t dot = p.find_last_of('.');
  const size_t sep = p.find_last_of("/\\");
  // A dot counts only after the last separator: "pac.mod" becomes "pac.vov", while "mods.v2/pac"
  // keeps its folder name and becomes "mods.v2/pac.vov".
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) p.resize(dot);
  return p + ".vov";
}

// A missing, empty or unparsable file gives false, which lets the caller go on to its next choice.
// The text can be freed here because the overlay holds its own copy.
bool apply_module_vov(calc_t* calc, const char* module_file) {
  size_t length = 0;
  char* text = read_file_bounded(vov_beside(module_file).c_str(), OVERLAY_MAX_TEXT, &length);
  if (!text) return false;
  char msg[8];
  const bool ok = length > 0 && overlay_apply_text(calc, text, length, msg, sizeof msg);
  free(text);
  return ok;
}

}  // namespace

const char* overlay_window_family(const calc_t* calc) {
  if (!calc || !calc->sim || !calc->sim->calcdef) return nullptr;
  switch (calcdef_get_platform(calc->sim->calcdef)) {
    case PLATFORM_COCONUT: return "41";
    case PLATFORM_VOYAGER: return "voyager";
    case PLATFORM_KANGAROO: return "hp75";
    default: return nullptr;
  }
}

bool overlay_window_has_family(const calc_t* calc) { return overlay_window_family(calc) != nullptr; }

// Needs an index entry, the window's family and a matching model together; a window of another
// platform has no family, so nothing is usable there.
bool overlay_usable(const calc_t* calc, int32_t n) {
  const overlay_index_entry_t* e = overlay_index_entry(n);
  const char* family = overlay_window_family(calc);
  return e && family && strcmp(e->family, family) == 0 && overlay_models_name(e->models, model_of(calc));
}

bool overlay_group_usable(const calc_t* calc, int32_t group) {
  const char* name = overlay_group_name(group);
  for (int32_t n = 0; n < overlay_index_count(); n++)
    if (overlay_index_entry(n)->group == name && name[0] && overlay_usable(calc, n)) return true;
  return false;
}

bool overlay_many_usable(const calc_t* calc) {
  int32_t usable = 0;
  // Stops counting at the fourth usable entry, as more than three already settles the answer.
  for (int32_t n = 0; n < overlay_index_count() && usable <= 3; n++) usable += overlay_usable(calc, n);
  return usable > 3;
}

// The selection is 0 for none, -1 for a text and index + 1 for an entry. A null overlay skips the
// family check, so removal isn't tied to a keyboard. Success clears overlay_auto, so an automatic
// choice must set the flag after this call, not before.
bool overlay_apply(calc_t* calc, overlay_t* overlay, int32_t selection, char* msg, size_t size) {
  const char* family = overlay_window_family(calc);
  if (overlay && (!family || strcmp(overlay->family, family) != 0)) {
    const char* name = strcmp(overlay->family, "41") == 0     ? "HP-41"
                       : strcmp(overlay->family, "hp75") == 0 ? "HP-75"
                                                              : "Voyager (HP-10C to HP-16C)";
    snprintf(msg, size, "This overlay is for the %s keyboard, not this calculator's.", name);
    overlay_free(overlay);
    return false;
  }
  if (!skin_apply_overlay(calc, overlay, msg, size)) return false;
  // Recorded after the skin took the overlay; a failed attempt leaves the earlier selection and
  // flag in place.
  calc->overlay_selection = selection;
  calc->overlay_auto = 0;
  return true;
}

bool overlay_apply_index(calc_t* calc, int32_t n, char* msg, size_t size) {
  if (n < 0) return overlay_apply(calc, nullptr, 0, msg, size);
  const overlay_index_entry_t* e = overlay_index_entry(n);
  if (!e || !overlay_usable(calc, n)) {
    snprintf(msg, size, "No such overlay.");
    return false;
  }
  size_t length = 0;
  char* text = read_file_bounded(e->path, OVERLAY_MAX_TEXT, &length);
  if (!text) {
    snprintf(msg, size, "Cannot read %s (an overlay is at most 8 MB of text).", e->path);
    return false;
  }
  // The parser writes to a buffer of its own so that the path can be put in front of its message
  // in msg.
  char parse_msg[OVERLAY_PARSE_MESSAGE];
  overlay_t* overlay = overlay_parse(text, length, parse_msg, sizeof parse_msg);
  free(text);
  if (!overlay) {
    snprintf(msg, size, "%s: %s", e->path, parse_msg);
    return false;
  }
  // Shifted by one because 0 stands for no overlay: entry 0 is stored as 1, and
  // overlay_menu_selection takes the one off again.
  return overlay_apply(calc, overlay, n + 1, msg, size);
}

bool overlay_apply_text(calc_t* calc, const char* text, size_t length, char* msg, size_t size) {
  overlay_t* overlay = overlay_parse(text, length, msg, size);
  if (!overlay) return false;
  try {
    // Copied before the overlay is handed over, while it still belongs to this function; that is
    // also why the failure branch frees it. This copy is what overlay_state_text later returns.
    overlay->source_text.assign(text, length);
  } catch (const std::bad_alloc&) {
    overlay_free(overlay);
    snprintf(msg, size, "Out of memory.");
    return false;
  }
  return overlay_apply(calc, overlay, -1, msg, size);
}

// Goes through ports 1 to 4, finds the plugged module's catalog row and looks up the overlay files
// named there. Results come in port order, and those beyond capacity are dropped without notice.
int32_t overlay_auto_candidates(const calc_t* calc, int32_t* list, int32_t capacity) {
  const char* family = overlay_window_family(calc);
  if (!family) return 0;
  int32_t count = 0;
  if (strcmp(family, "hp75") == 0) {
    // The text formatter's ROM is recognised by its digest, which is unset.
    (void)text_formatter_digest;
    return 0;
  }
  if (strcmp(family, "41") != 0) return 0;
  for (int port = 1; port <= 4; port++) {
    const plugged_module_t* m = module_at_port(calc->sim, port);
    const char* path = m ? module_path(m) : nullptr;
    module_file_info_t info{};
    if (!path || !module_file_probe(path, &info)) continue;
    const int row = catalog_index(&info);
    if (row < 0 || row >= CATALOG_ROWS || !catalog_modules[row].overlay_files) continue;
    const std::string files = catalog_modules[row].overlay_files;
    // Splits at commas. For "a.vov,b.vov", 11 characters long, the items start at 0 and 6, then
    // start becomes 12 and the loop ends. A trailing comma yields an empty last item, which the
    // length check discards.
    for (size_t start = 0; start <= files.size();) {
      size_t end = files.find(',', start);
      if (end == std::string::npos) end = files.size();
      const std::string item = files.substr(start, end - start);
      start = end + 1;
      // Five characters is the shortest name with its extension, such as "a.vov"; the index is
      // then searched for "a".
      if (item.size() < 5 || item.size() > 259 || item.compare(item.size() - 4, 4, ".vov") != 0) continue;
      const int32_t n = overlay_index_find(item.substr(0, item.size() - 4).c_str());
      bool listed = false;
      // Two modules may suggest the same overlay, which is listed once.
      for (int32_t i = 0; i < count; i++) listed = listed || list[i] == n;
      if (n >= 0 && !listed && overlay_usable(calc, n) && count < capacity) list[count++] = n;
    }
  }
  return count;
}

void overlay_auto_select(calc_t* calc) {
  const char* family = overlay_window_family(calc);
  if (!skin_has_face(calc) || !family || strcmp(family, "41") != 0) return;
  // An overlay without the automatic flag is the user's and stays. A user who chose none has no
  // overlay here, so an automatic one may still be applied.
  if (calc->overlay && !calc->overlay_auto) return;
  // The lowest port that yields an overlay wins; within a port, the file beside the module is
  // tried first.
  for (int port = 1; port <= 4; port++) {
    const plugged_module_t* m = module_at_port(calc->sim, port);
    const char* path = m ? module_path(m) : nullptr;
    if (!path) continue;
    if (apply_module_vov(calc, path)) {
      // Set after applying, since overlay_apply has just cleared it.
      calc->overlay_auto = 1;
      return;
    }
    const char* digest = module_digest(m);
    const int32_t tvm = overlay_index_find("41/application-pacs/advantage-tvm");
    char msg[8];
    if (advantage_tvm_digest[0] && digest && strcmp(digest, advantage_tvm_digest) == 0 && tvm >= 0 &&
        overlay_apply_index(calc, tvm, msg, sizeof msg)) {
      calc->overlay_auto = 1;
      return;
    }
  }
  // No port gave an overlay, so one left from an earlier module set is taken off.
  if (calc->overlay_auto) remove_automatic(calc);
}

void overlay_restore(calc_t* calc, const char* name, const char* text) {
  if (!skin_has_face(calc) || !overlay_window_has_family(calc)) return;
  char msg[512];
  bool applied = text && overlay_apply_text(calc, text, strlen(text), msg, sizeof msg);
  const int32_t n = overlay_index_find(name);
  if (!applied && n >= 0) applied = overlay_apply_index(calc, n, msg, sizeof msg);
  // Without this, an overlay shown before the restore would remain although the state names none
  // that can be applied.
  if (!applied && calc->overlay) overlay_apply(calc, nullptr, 0, msg, sizeof msg);
  // Returns early when a stored overlay was just applied, because that one counts as the user's.
  overlay_auto_select(calc);
}

// Null also when the entry has gone from the index. A text overlay has a negative selection, so
// its name is null and its text is saved instead.
const char* overlay_state_name(const calc_t* calc) {
  if (!calc || calc->overlay_auto || calc->overlay_selection < 0) return nullptr;
  if (calc->overlay_selection == 0) return "none";
  const overlay_index_entry_t* e = overlay_index_entry(calc->overlay_selection - 1);
  return e ? e->name : nullptr;
}

const char* overlay_state_text(const calc_t* calc) {
  if (!calc || !calc->overlay || calc->overlay_auto || calc->overlay->source_text.empty()) return nullptr;
  return calc->overlay->source_text.c_str();
}

// Stored 0 becomes -1 and stored 3 becomes 2. An automatic overlay read from a module's own file
// also reports -2, as it was applied as text.
int32_t overlay_menu_selection(const calc_t* calc) {
  if (!calc) return -1;
  if (calc->overlay_selection < 0) return -2;
  return calc->overlay_selection - 1;
}

char orientation_lock_get(const calc_t* calc) { return calc ? calc->orientation_lock : 0; }
