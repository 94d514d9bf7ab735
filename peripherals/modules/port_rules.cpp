/*
 * Turns the plugged modules into one summary per port and decides from those summaries whether an
 * arrangement is allowed. A proposed plug is tried on a copy of the set, which then goes through
 * the same check as a complete arrangement, so both share one set of rules. Separately, a module
 * file can be tested for pages already occupied in the simulator, and a small backtracking search
 * spreads memory modules over the ports with as few moves as possible.
 */
#include "peripherals/modules/port_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/sim/arch.h"
#include "core/util/platform_file.h"
#include "peripherals/modules/module_place.h"
#include "peripherals/modules/module_catalog.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/printer/printer_module.h"

// The result is 0 whether or not there was room for the text, which lets a refusal write its
// message and yield false in one return statement.
int message_copy(char* message, size_t cap, const char* text) {
  if (message && cap) snprintf(message, cap, "%s", text);
  return 0;
}

bool module_port_infos(sim_t* sim, module_file_info_t ports[PORT_COUNT]) {
  memset(ports, 0, sizeof(module_file_info_t) * PORT_COUNT);
  if (!sim || sim->platform != PLATFORM_COCONUT) return false;
  for (int port = 1; port <= PORT_COUNT; port++) {
    plugged_module_t* m = module_at_port(sim, port);
    if (!m) continue;
    module_file_info_t* info = &ports[port - 1];
    // A file that cannot be probed still leaves its port marked as taken: the summary is rebuilt
    // from the plugged module itself, with no name, so later comparisons fall back on its title.
    if (module_file_probe_cached(m->path, info)) continue;
    memset(info, 0, sizeof *info);
    info->present = 1;
    if (m->name) mod_printable_text(info->title, sizeof info->title, m->name, strlen(m->name));
    info->hardware = module_hardware(m);
  }
  return true;
}

void module_display_name(const module_file_info_t* info, char* text, size_t cap) {
  if (!text || cap == 0) return;
  if (!info || !info->present) {
    snprintf(text, cap, "Empty");
    return;
  }
  const catalog_key_t* key = catalog_find(info);
  if (key && key->title[0]) {
    snprintf(text, cap, "%s", key->title);
  } else if (info->name[0]) {
    // A title that already contains the name is shown alone; otherwise name "82104A" and title
    // "Card Reader" give "82104A Card Reader".
    if (strstr(info->title, info->name))
      snprintf(text, cap, "%s", info->title);
    else
      snprintf(text, cap, "%s %s", info->name, info->title);
  } else if (!info->title[0]) {
    snprintf(text, cap, "Unnamed module");
  } else {
    snprintf(text, cap, "%s", info->title);
  }
}

bool module_info_named(const module_file_info_t* info, const char* name) {
  return info && info->present && strcmp(info->name, name) == 0;
}

bool module_is_memory(const module_file_info_t* info) {
  return module_info_named(info, "82106A") || module_info_named(info, "82181A");
}

bool module_info_same(const module_file_info_t* a, const module_file_info_t* b) {
  if (!a || !b || !a->present || !b->present) return false;
  // One name is enough to compare by name, so a named module never equals a nameless one. Titles
  // decide only between two nameless modules.
  if (a->name[0] || b->name[0]) return strcmp(a->name, b->name) == 0;
  return strcmp(a->title, b->title) == 0;
}

int module_pair_conflict(const module_file_info_t ports[PORT_COUNT], const module_file_info_t* info, int port,
                         char* message, size_t cap) {
  const char* mine = printer_module_name(info);
  if (!mine) return 0;
  for (int p = 1; p <= PORT_COUNT; p++) {
    if (p == port) continue;
    const char* other = printer_module_name(&ports[p - 1]);
    if (!other || strcmp(other, mine) == 0) continue;
    if (message && cap) snprintf(message, cap, "The %s and %s cannot be installed together.", mine, other);
    return p;
  }
  return 0;
}

static void display_name_cut(const module_file_info_t* info, char* text, size_t room) {
  module_display_name(info, text, room + 1);
}

static bool refuse(char* message, size_t cap, const char* text) { return message_copy(message, cap, text) != 0; }

// Rules about a single module are settled inside the port loop; the counts and masks gathered
// there serve the rules about the whole set afterwards. The first broken rule ends the check, so
// the order of the tests decides which message appears. On success the message is emptied.
bool port_rules_check(int model, const module_file_info_t ports[PORT_COUNT], char* message, size_t cap) {
  int count_106 = 0, mask_106 = 0, count_181 = 0, parity_181 = 0, count_170 = 0;
  char name[80];
  char text[256];
  for (int port = 1; port <= PORT_COUNT; port++) {
    const module_file_info_t* r = &ports[port - 1];
    if (!r->present) continue;
    if (module_pair_conflict(ports, r, port, message, cap)) return false;
    if (module_info_named(r, "82104A") && port != 4)
      return refuse(message, cap, "The 82104A Card Reader fits only in port 4.");
    if (r->fixed_port && r->fixed_port != port) {
      display_name_cut(r, name, 79);
      snprintf(text, sizeof text, "%s has fixed addresses: it fits only in port %u.", name, (unsigned)r->fixed_port);
      return refuse(message, cap, text);
    }
    bool is_106 = module_info_named(r, "82106A"), is_170 = module_info_named(r, "82170A");
    if ((model == 2 || model == 3) && (is_106 || is_170))
      return refuse(message, cap,
                    model == 2 ? "The HP-41CV has full memory built in: it takes no 82106A or 82170A memory module."
                               : "The HP-41CX has full memory built in: it takes no 82106A or 82170A memory module.");
    if (model == 3 && module_info_named(r, "82180A"))
      return refuse(message, cap, "The HP-41CX has the Extended Functions built in: it takes no 82180A.");
    if (model == 3 && module_info_named(r, "82182A"))
      return refuse(message, cap, "The HP-41CX has the Time module built in: it takes no 82182A.");
    if (is_106) {
      count_106++;
      mask_106 |= 1 << (port - 1);
    }
    if (module_info_named(r, "82181A")) {
      count_181++;
      // Odd ports set bit 2 and even ports bit 1, so two modules give 3 only when one is in an odd
      // and one in an even port: 1 and 4 give 3, while 1 and 3 give 2 and are refused.
      parity_181 |= (port & 1) ? 2 : 1;
    }
    if (is_170) count_170++;
    if (!module_is_memory(r) && !is_170)
      for (int lower = 1; lower < port; lower++)
        if (module_info_same(r, &ports[lower - 1])) {
          display_name_cut(r, name, 79);
          snprintf(text, sizeof text, "%s is already in port %d; a module can be plugged in only once.", name, lower);
          return refuse(message, cap, text);
        }
  }
  if (count_170 > 1) return refuse(message, cap, "Only one 82170A Quad Memory Module can be plugged in.");
  if (count_106 > 0 && (count_170 & 1))
    return refuse(message, cap, "82106A Memory Modules cannot be used with the 82170A Quad Memory Module.");
  if (count_181 > 2) return refuse(message, cap, "At most two 82181A Extended Memory Modules can be plugged in.");
  if (count_181 == 2 && parity_181 != 3)
    return refuse(message, cap,
                  "Two 82181A Extended Memory Modules must not be one above the other: use ports 1 and 2, 3 and 4, "
                  "1 and 4, or 2 and 3 (82181A instructions 82181-90001 pp. 1, 15; 82180A manual pp. 8, 20).");
  // The used ports must be the lowest ones: two modules in ports 1 and 2 give mask 3, equal to (1
  // << 2) - 1, but ports 1 and 3 give mask 5.
  if (count_106 > 0 && mask_106 != (1 << count_106) - 1)
    return refuse(message, cap,
                  "82106A Memory Modules go in port 1, then 2, 3 and 4, with no gap; remove them from the highest "
                  "port first (82106A guide 82106-90006; HP-41C/41CV Operating Manual p. 20).");
  message_copy(message, cap, "");
  return true;
}

bool port_rules_plug(int model, const module_file_info_t ports[PORT_COUNT], int port, const module_file_info_t* info,
                     char* message, size_t cap) {
  if (port < 1 || port > PORT_COUNT || !info || !info->present)
    return refuse(message, cap, "Choose a module and a port from 1 to 4.");
  if (module_pair_conflict(ports, info, port, message, cap)) return false;
  // Searching here first makes the message name the port of the module already plugged. With that
  // module in port 3 and the new one meant for port 1, the full check would meet the pair at port
  // 3 and name port 1 instead.
  if (!module_is_memory(info) && !module_info_named(info, "82170A"))
    for (int p = 1; p <= PORT_COUNT; p++) {
      if (p == port || !module_info_same(info, &ports[p - 1])) continue;
      char name[80], text[256];
      display_name_cut(info, name, 79);
      snprintf(text, sizeof text, "%s is already in port %d; a module can be plugged in only once.", name, p);
      return refuse(message, cap, text);
    }
  module_file_info_t copy[PORT_COUNT];
  memcpy(copy, ports, sizeof copy);
  copy[port - 1] = *info;
  return port_rules_check(model, copy, message, cap);
}

bool module_page_clash_text(sim_t* sim, const char* path, char* message, size_t cap) {
  if (message && cap) message[0] = 0;
  module_file_info_t info;
  if (!sim || !module_file_probe(path, &info)) return false;
  FILE* f = platform_file_open_read(path);
  mod_header_t h;
  if (!f || !mod_read_header(f, &h)) {
    if (f) fclose(f);
    return false;
  }
  char title[51];
  memcpy(title, h.title, 50);
  title[50] = 0;
  mod_page_t* page = (mod_page_t*)malloc(sizeof(mod_page_t));
  bool clash = false;
  for (int i = 0; page && i < h.page_count && !clash; i++) {
    if (!mod_read_page(f, &h, page)) break;
    // Only ROM pages meant for pages 0 to 7 can clash here. Banks count from 1 in the file and
    // from 0 in the simulator, hence the subtraction in the lookup.
    if (page->page >= 8 || page->ram || page->bank < 1 || page->bank > 4) continue;
    int p = forth41_page(sim, title, page->page);
    plugged_module_t* owner = nullptr;
    if (!sim_get_page_info(sim, (uint8_t)(page->bank - 1), (uint8_t)p, &owner, nullptr, nullptr)) continue;
    char name[96], text[400];
    module_display_name(&info, name, sizeof name);
    int port = module_port(owner);
    if (owner && port >= 1 && port <= 4)
      snprintf(text, sizeof text,
               "%s needs page %02X inside the calculator, which the module in port %d uses. Nothing changed.", name, p,
               port);
    else
      snprintf(text, sizeof text,
               "%s needs page %02X inside the calculator, and this calculator's own ROM uses it. Nothing changed.", name,
               p);
    message_copy(message, cap, text);
    clash = true;
  }
  free(page);
  fclose(f);
  return clash;
}

namespace {

// State of the placement search: ports is the trial assignment and best_ports the cheapest
// complete one so far, both holding port numbers from 1. required holds the memory regions each
// module has to end up with.
struct placement_search_t {
  const module_file_info_t* records;
  const int* preferred;
  int count;
  unsigned required[PORT_COUNT];
  int ports[PORT_COUNT];
  int best_ports[PORT_COUNT];
  int best_cost;
};

// Places module k and recurses for the rest. A branch that has reached the best cost is dropped,
// so of equally cheap placements the first one found stays. Nothing needs undoing on return,
// because the masks are passed by value and ports[k] is overwritten by the next try.
void placement_step(placement_search_t* s, int k, unsigned taken_ports, unsigned mask, int cost) {
  if (cost >= s->best_cost) return;
  if (k == s->count) {
    s->best_cost = cost;
    memcpy(s->best_ports, s->ports, sizeof s->ports);
    return;
  }
  const module_file_info_t* r = &s->records[k];
  int q = s->preferred[k] >= 1 && s->preferred[k] <= PORT_COUNT ? s->preferred[k] : 1;
  for (int i = 0; i < PORT_COUNT; i++) {
    // Starts at the preferred port and wraps round: a preference of 3 tries 3, 4, 1, 2. A
    // preference outside 1 to 4 starts at 1 and costs one move whichever port is found.
    int d = (q - 1 + i) % PORT_COUNT + 1;
    if (taken_ports & (1u << d)) continue;
    if (r->fixed_port && r->fixed_port != d) continue;
    unsigned regions = module_memory_regions(r->mem_modules, r->xmem_modules, r->name, d, mask);
    if (regions != s->required[k]) continue;
    s->ports[k] = d;
    placement_step(s, k + 1, taken_ports | (1u << d), mask | regions, cost + (d != s->preferred[k]));
  }
}

}  // namespace

int memory_module_placement(const module_file_info_t* records, const int* preferred, int count, unsigned present,
                            int* ports) {
  if (!records || !preferred || !ports || count < 0 || count > PORT_COUNT) return -1;
  placement_search_t s{};
  s.records = records;
  s.preferred = preferred;
  s.count = count;
  // At most four modules can each cost 1, so 5 stands above every real cost, and still being 5
  // after the search means that no placement exists.
  s.best_cost = 5;
  unsigned running = present;
  for (int k = 0; k < count; k++) {
    // Regions are handed out in list order before any port is tried, each module taking the next
    // free ones after those already present and those of its predecessors.
    s.required[k] = memory_regions_next_free(records[k].mem_modules, records[k].xmem_modules, running);
    running |= s.required[k];
  }
  placement_step(&s, 0, 0, present, 0);
  if (s.best_cost == 5) return -1;
  memcpy(ports, s.best_ports, sizeof(int) * (size_t)count);
  return s.best_cost;
}
