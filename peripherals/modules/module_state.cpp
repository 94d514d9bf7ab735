/*
 * Restores the modules listed in a state document, and hands this and the page and X-Memory
 * functions to the state code as one table. state_modules_plug works in three passes: it settles a
 * file for each module element, removes peripherals that exclude each other on an HP-41, and loads
 * what remains. The passes pass their results on through the XML tree itself, as the first may
 * rewrite a path attribute and the second may delete elements. Modules are loaded only in the last
 * pass, so a refusal in the first two plugs nothing.
 */
#include "peripherals/modules/module_state.h"

#include <libxml/tree.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/modules/mod_header.h"
#include "core/nut/hepax.h"
#include "core/sim/sim.h"
#include "core/state/state_modules.h"
#include "core/state/state_xml.h"
#include "core/util/save_temp.h"
#include "core/util/strings.h"
#include "peripherals/modules/mod_file.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/module_place.h"
#include "peripherals/modules/port_rules.h"
#include "peripherals/modules/xmem_regions.h"

enum { MODULE_PATH_MAX = 4096, MODULE_DIGEST_TEXT = 80, MODULE_ELEMENT_NAME = 256, MODULE_SHOWN_NAME = 80 };

const uint64_t module_file_largest = MOD_HEADER_SIZE + (uint64_t)MOD_MAX_PAGES * MOD2_PAGE_SIZE;


bool module_path_openable(const char* path) {
  int64_t time = 0;
  uint64_t size = 0;
  return path && *path && is_regular_file(path) && file_size_and_time(path, &time, &size) &&
         size <= module_file_largest;
}

// A digest decides alone when there is one; the name is compared only in its absence.
static bool candidate_matches(const char* path, const char* digest, const char* name) {
  return module_path_openable(path) && module_file_matches(path, digest, digest ? nullptr : name);
}

// Length of the folder part of a path, with its last separator.
static size_t folder_length(const char* path) {
  size_t n = 0;
  for (size_t i = 0; path[i]; i++)
    if (path[i] == '/' || path[i] == '\\') n = i + 1;
  return n;
}

// The second character is read only if the first is a separator, so an empty path is fine.
static bool is_network_path(const char* path) {
  return (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\');
}

// The module file of one module element: the path itself (with a digest),
// else its file name beside the chosen file or in the modules folders above
// the definition's folder. A file found elsewhere replaces the path attribute.
static bool module_file_find(sim_t* sim, xmlNode* element, const char* chosen_path, char* msg, size_t cap) {
  char path[MODULE_PATH_MAX], digest[MODULE_DIGEST_TEXT], name[MODULE_ELEMENT_NAME];
  if (!fetch_attr(element, "path", path, sizeof path)) return refuse_with(msg, cap, "A module element has no path.");
  bool has_digest = fetch_attr(element, "sha256", digest, sizeof digest);
  bool has_name = fetch_attr(element, "name", name, sizeof name);
  const char* want_digest = has_digest ? digest : nullptr;
  const char* want_name = has_name ? name : nullptr;
  // The stored path is opened as it stands only if a digest can confirm the file and it does not
  // lead to a network share. In other cases only its file name is used, in the folders below.
  if (has_digest && !is_network_path(path) && candidate_matches(path, want_digest, want_name)) return true;
  const char* file = path + folder_length(path);
  // What is left after the last separator must be a plain file name: empty names, names starting
  // with a dot (which covers ".."), and names with a colon, as in a Windows drive prefix, are not
  // searched for.
  if (*file && *file != '.' && !strchr(file, ':')) {
    const char* definition = sim_get_definition_path(sim);
    struct {
      const char* base;
      const char* middle;
    } places[] = {{chosen_path, ""}, {definition, "../modules/"}, {definition, "../../modules/"}};
    // The folders are tried in this order and the first match wins. With the definition
    // /a/defs/x.xml and the file M.mod the second candidate is /a/defs/../modules/M.mod. A place
    // without a base path is skipped.
    for (const auto& place : places) {
      if (!place.base) continue;
      char candidate[MODULE_PATH_MAX];
      int n = snprintf(candidate, sizeof candidate, "%.*s%s%s", (int)folder_length(place.base), place.base,
                       place.middle, file);
      // A candidate that did not fit is skipped, since the cut text would name a different file.
      if (n < 1 || n >= (int)sizeof candidate) continue;
      if (candidate_matches(candidate, want_digest, want_name)) {
        // The later passes read only this attribute, so the file found must be written back to the
        // element.
        xmlSetProp(element, (const xmlChar*)"path", (const xmlChar*)candidate);
        return true;
      }
    }
  }
  return refuse_with(msg, cap, "The module file %s cannot be found.", path);
}

static bool module_port_of(const xmlNode* element, int* port) {
  uint64_t value = 0;
  if (!xml_attr_number(element, "port", 10, &value, false) || value < 1 || value > PORT_COUNT) return false;
  *port = (int)value;
  return true;
}

// Each module element has a port 1 to 4 of its own and a path; elements[p - 1] is port p's.
static bool module_elements_by_port(xmlNode* root, xmlNode* elements[PORT_COUNT], char* msg, size_t cap) {
  // The array borrows nodes of the tree and owns none. A null entry means an empty port, which is
  // also how a second element for the same port is noticed.
  memset(elements, 0, sizeof(xmlNode*) * PORT_COUNT);
  for (xmlNode* n = root->children; n; n = n->next) {
    if (!is_element_named(n, "module")) continue;
    int port = 0;
    if (!module_port_of(n, &port) || elements[port - 1] || !xmlHasProp(n, (const xmlChar*)"path"))
      return refuse_with(msg, cap, "Each module element needs a path and a port from 1 to 4 of its own.");
    elements[port - 1] = n;
  }
  return true;
}

// Appends behind the text already there, so the notice must be terminated beforehand;
// state_modules_plug empties it. Text beyond the capacity is cut without an error.
static void notice_append(char* notice, size_t cap, const char* format, ...) {
  size_t used = strlen(notice);
  if (used + 1 >= cap) return;
  va_list args;
  va_start(args, format);
  vsnprintf(notice + used, cap - used, format, args);
  va_end(args);
}

// The 82143A printer, the 82160A HP-IL module and the 82242A infrared
// printer module exclude each other: the lowest port keeps its module, the
// others are left out of the document with a notice.
static bool conflicts_resolve(xmlNode* root, char* notice, size_t notice_cap, char* msg, size_t cap) {
  xmlNode* elements[PORT_COUNT];
  if (!module_elements_by_port(root, elements, msg, cap)) return false;
  module_file_info_t accepted[PORT_COUNT];
  memset(accepted, 0, sizeof accepted);
  // Going up through the ports makes the lowest one win whatever the order in the document. Each
  // module is compared with the accepted ones only, so one that was left out cannot push out
  // another.
  for (int port = 1; port <= PORT_COUNT; port++) {
    xmlNode* element = elements[port - 1];
    char path[MODULE_PATH_MAX];
    module_file_info_t info;
    // An element whose file cannot be opened or probed stays in the document and takes no part in
    // the comparison; modules_plug deals with it.
    if (!element || !fetch_attr(element, "path", path, sizeof path) || !module_path_openable(path) ||
        !module_file_probe(path, &info))
      continue;
    int kept = module_pair_conflict(accepted, &info, port, nullptr, 0);
    if (!kept) {
      accepted[port - 1] = info;
      continue;
    }
    char kept_name[MODULE_SHOWN_NAME], left_name[MODULE_SHOWN_NAME];
    module_display_name(&accepted[kept - 1], kept_name, sizeof kept_name);
    module_display_name(&info, left_name, sizeof left_name);
    // An empty notice marks the first conflict, so the sentence about the kept module is written
    // once while each module left out adds its own.
    if (!notice[0])
      notice_append(notice, notice_cap, "Kept the %s in port %d, the lowest-numbered conflicting port.", kept_name, kept);
    notice_append(notice, notice_cap,
                  " Left out the %s from port %d because these peripherals cannot be installed together.", left_name,
                  port);
    // xmlFreeNode does not detach a node, so without the unlink the tree would keep a pointer to
    // freed memory. The loop runs over the port array and is not disturbed by the removal.
    xmlUnlinkNode(element);
    xmlFreeNode(element);
  }
  return true;
}

// Clears each pointer after freeing it, so a second call on the same record does no harm.
static void hepax_saved_free(hepax_saved_pages_t* saved) {
  for (int i = 0; i < HEPAX_ROM_BANKS; i++) {
    free(saved->pages[i]);
    saved->pages[i] = nullptr;
  }
}

// Plugs every module element in document order; a HEPAX whose ROM stands in
// the way is moved off its page for the pass and put back after it.
static bool modules_plug(sim_t* sim, xmlNode* root, char* msg, size_t cap) {
  bool used[PORT_COUNT] = {false, false, false, false};
  hepax_saved_pages_t saved;
  memset(&saved, 0, sizeof saved);
  // Page -1 marks that no HEPAX page has been taken yet; 0 would be a page number.
  saved.page = -1;
  bool taken = false, ok = true;
  for (xmlNode* n = root->children; n && ok; n = n->next) {
    if (!is_element_named(n, "module")) continue;
    int port = 0;
    char path[MODULE_PATH_MAX], digest[MODULE_DIGEST_TEXT];
    // Ports are checked again here because conflicts_resolve, which also checks them, runs only
    // for the HP-41.
    if (!module_port_of(n, &port) || used[port - 1] || !fetch_attr(n, "path", path, sizeof path)) {
      ok = refuse_with(msg, cap, "Each module element needs a path and a port from 1 to 4 of its own.");
      break;
    }
    used[port - 1] = true;
    if (!module_path_openable(path)) {
      ok = refuse_with(msg, cap, "The module file %s is not a module file.", path);
      break;
    }
    plugged_module_t* m = module_load(sim, path, port);
    // The HEPAX is moved only after a load has failed, and at most once per pass: it then stays
    // away for the modules that follow. The failed load is repeated once with the page free.
    if (!m && !taken && sim_find_chip(sim, "HEPAX")) {
      taken = hepax_take_pages(sim, &saved);
      if (!taken) {
        ok = refuse_with(msg, cap, "The HEPAX pages could not make room for the module in port %d.", port);
        break;
      }
      m = module_load(sim, path, port);
    }
    if (!m) ok = refuse_with(msg, cap, "The module file %s could not be plugged into port %d.", path, port);
    else if (fetch_attr(n, "sha256", digest, sizeof digest) && strcmp(digest, module_digest(m)) != 0)
      ok = refuse_with(msg, cap, "The module file %s has changed since the state was saved.", path);
  }
  // The restore is tried even after a failed plug, so it stands before the test of ok; that test
  // keeps the first error message from being overwritten.
  if (taken && !hepax_restore_pages(sim, &saved) && ok) ok = refuse_with(msg, cap, "The HEPAX pages could not be put back.");
  hepax_saved_free(&saved);
  return ok;
}

static bool state_modules_plug(sim_t* sim, xmlNode* root, const char* chosen_path, char* notice, size_t notice_cap,
                               char* msg, size_t cap) {
  if (notice && notice_cap) notice[0] = 0;
  // Every element must have its file before the next pass starts, because the conflict check
  // probes the files through the settled paths.
  for (xmlNode* n = root->children; n; n = n->next)
    if (is_element_named(n, "module") && !module_file_find(sim, n, chosen_path, msg, cap)) return false;
  if (sim->platform == PLATFORM_COCONUT && !conflicts_resolve(root, notice, notice_cap, msg, cap)) return false;
  return modules_plug(sim, root, msg, cap);
}

static const state_module_ops_t ops = {
    .page_info = module_page_info,
    .page_read = module_page_read,
    .page_write = module_page_write,
    .page_set_write = module_page_set_write,
    .xmem_count = memory_module_count,
    .xmem_install = memory_modules_install,
    .plug = state_modules_plug,
};

const state_module_ops_t* module_state_ops() { return &ops; }
