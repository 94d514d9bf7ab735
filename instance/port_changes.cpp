/*
 * Previews and carries out module changes in the four ports. The preview works on copies of the
 * port entries: change_ports builds the new set and marks the ports that lose their module, the
 * live modules there give a mask of lost memory regions, and the explain functions turn that mask
 * into sentences. The changes themselves edit a list of module files and hand it to a rebuild. Two
 * paths load into the running machine instead: plug_running, when no list can be made, and
 * module_plug_first_free. Both release the keys and stop the simulator before loading.
 */
#include "instance/port_changes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/modules/plugged_module.h"
#include "core/sim/sim.h"
#include "core/util/strings.h"
#include "debugger/mem41_memory.h"
#include "instance/calc.h"
#include "instance/calc_skin.h"
#include "instance/hp41_rebuild.h"
#include "instance/overlay/overlay_select.h"
#include "peripherals/modules/module_load.h"
#include "peripherals/modules/port_rules.h"

const char* const PORT_NOTHING_LOST = "Nothing in memory is lost.";

namespace {

const char* const NOT_HP41 = "Modules plug into an HP-41.";
const char* const CHOOSE_PORT = "Choose a port from 1 to 4.";
const char* const NOT_MODULE = "This file is not an HP-41 module (MOD1 or MOD2).";
const char* const CHOOSE_MOVE = "Choose an occupied port and a different port to move it to.";
const char* const CANNOT_REBUILD = "This configuration cannot be rebuilt. Nothing changed.";
const char* const REFUSED_CLASH =
    "The calculator refused this module (its pages may clash with a module already plugged in). Nothing changed.";

enum { XMEM_FILES_MAX = 64, XMEM_NAMES_MAX = 200, MAIN_MEMORY_FIRST = 256, MAIN_MEMORY_LAST = 511 };

// Callers return this result as their own refusal, so it relies on message_copy answering 0.
bool refuse_copy(char* text, size_t cap, const char* sentence) { return message_copy(text, cap, sentence) != 0; }

bool valid_port(int port) { return port >= 1 && port <= PORT_COUNT; }

bool coconut(const calc_t* calc) { return calc && calc->sim && calc->sim->platform == PLATFORM_COCONUT; }

int model_index(const calc_t* calc) { return hp41_model_index(calc_skin_model(calc)); }

// The highest main-memory register present, reading up from 256.
int main_memory_top(sim_t* sim) {
  // Starting at 255 makes that the answer when register 256 cannot be read. The probe ends at the
  // first unreadable register, so memory above a gap is not counted.
  int top = MAIN_MEMORY_FIRST - 1;
  uint64_t value = 0;
  while (top < MAIN_MEMORY_LAST && sim_read_ram(sim, top + 1, &value)) top++;
  return top;
}

// The top register of the main memory a set of modules provides: 255
// without region 0, else the end of the unbroken run from it.
int provided_main_top(const module_file_info_t set[PORT_COUNT]) {
  uint32_t regions = 0;
  for (int q = 0; q < PORT_COUNT; q++)
    if (set[q].present)
      regions |= module_memory_regions(set[q].mem_modules, set[q].xmem_modules, set[q].name, q + 1, 0);
  // Regions 0 to 3 are main memory. Bits 0 and 1 without bit 2 give run 2 and the last register of
  // region 1; bits 0 and 2 give run 1, because the gap ends the run.
  int run = 0;
  while (run < 4 && (regions & (1u << run))) run++;
  return run ? memory_regions[run - 1].first + memory_regions[run - 1].count - 1 : MAIN_MEMORY_FIRST - 1;
}

const char* owner_name(const module_file_info_t* info) { return info->name[0] ? info->name : "module"; }

// Needs at least one of bits 0 to 3 set in lost, since the search for the lowest bit has no other
// end; port_change_preview tests this before the call. The lowest lost region alone decides the
// wording and the port named.
void explain_main_memory(calc_t* calc, int kind, uint32_t lost, const int owner[MEMORY_REGION_COUNT],
                         const module_file_info_t old_set[PORT_COUNT], const module_file_info_t new_set[PORT_COUNT],
                         char* text, size_t cap) {
  int lowest = 0;
  while (!(lost & (1u << lowest))) lowest++;
  const int first = memory_regions[lowest].first;
  uint64_t status = 0;
  sim_read_ram(calc->sim, 13, &status);
  // Ten bits of register 13, from bit 12 up, give the register where R00 lies: with curtain 300,
  // register 320 is R20. Programs lie below the curtain, data from it upwards.
  const int curtain = (int)((status >> 12) & 0x3FF);
  const int top = main_memory_top(calc->sim);
  const int provided = provided_main_top(new_set);
  const int port = owner[lowest];
  const char* name = owner_name(&old_set[port - 1]);
  // A lost region that starts below the curtain takes more than data with it. The suggested SIZE
  // brings the curtain down to the region's start: with top 511 and first 448 it is 64, and 511 -
  // 64 + 1 is 448 again.
  if (first < curtain) {
    const char* verb = kind == PORT_CHANGE_PLUG ? "replacing" : kind == PORT_CHANGE_REMOVE ? "removing" : "moving";
    text_append_sentence(text, cap,
                         "The program/data partition is in the %s in port %d: %s it gives MEMORY LOST. Unplugging it "
                         "clears all of Continuous Memory (HP-41C/41CV Operating Manual p. 23)%s. To keep memory, "
                         "execute SIZE %03u or more first.",
                         name, port, verb, kind == PORT_CHANGE_MOVE ? ", even when it goes straight into another port" : "",
                         (unsigned)(top - first + 1));
  } else if (top >= first) {
    // When the new set still reaches the present top, the registers exist afterwards but are
    // empty. Otherwise SIZE shrinks to what remains: curtain 300 and provided 319 leave SIZE 020.
    if (provided >= top)
      text_append_sentence(text, cap,
                           "Data registers R%02u to R%02u, held by the %s, come back cleared: a module loses its "
                           "contents when it is unplugged (00041-90328 p. 23). Programs and the other registers are kept.",
                           (unsigned)(first - curtain), (unsigned)(top - curtain), name);
    else
      text_append_sentence(text, cap,
                           "Data registers R%02u to R%02u, held by the %s in port %d, are lost: SIZE becomes %03u. "
                           "Programs and the other registers are kept.",
                           (unsigned)(first - curtain), (unsigned)(top - curtain), name, port,
                           (unsigned)(provided - curtain + 1));
  }
}

void explain_extended_memory(calc_t* calc, uint32_t lost, const int owner[MEMORY_REGION_COUNT], char* text,
                             size_t cap) {
  // Region 4 takes all extended memory with it, so sentences about regions 5 and 6 would add
  // nothing.
  if (lost & (1u << 4)) {
    text_append_sentence(text, cap,
                         "All extended memory is lost (82181A instructions 82181-90001 p. 1: removing the 82180A loses "
                         "all information in extended memory).");
    return;
  }
  for (int region = 5; region <= 6; region++) {
    if (!(lost & (1u << region))) continue;
    // Static storage keeps the table off the stack, but each use overwrites it, so calls must not
    // overlap.
    static mem41_xmem_file_t files[XMEM_FILES_MAX];
    debug_target_t target;
    target.sim = calc->sim;
    int count = 0;
    const int status = mem41_list_xmem(&target, files, XMEM_FILES_MAX, &count);
    // A list that was too long is still used for the entries that fit, and the clamp below keeps
    // count inside the table. Any other failure leaves no names, and the sentence then speaks of
    // the registers alone.
    if (status != MEM41_OK && status != MEM41_TOO_MANY) count = 0;
    if (count > XMEM_FILES_MAX) count = XMEM_FILES_MAX;
    char names[XMEM_NAMES_MAX] = "";
    const int n = xmem_lost_file_names(files, count, lost, names, sizeof names);
    text_append_sentence(text, cap, "The 238 extended-memory registers of the 82181A in port %d are lost%s%s%s (82180A manual p. 20).",
                         owner[region], n == 0 ? "" : n == 1 ? ", and with them the file " : ", and with them the files ",
                         names,
                         n == 0   ? ""
                         : n == 1 ? ", which reaches into it or follows one that does"
                                  : ", which reach into it or follow one that does");
  }
}

// Ports of the modules that leave their port through the change.
bool change_ports(calc_t* calc, int kind, int port, int target, const char* path, module_file_info_t old_set[PORT_COUNT],
                  module_file_info_t new_set[PORT_COUNT], bool changed[PORT_COUNT], char* text, size_t cap) {
  const int model = model_index(calc);
  // Ports the change does not touch carry over, so the rules judge the whole resulting set.
  memcpy(new_set, old_set, sizeof(module_file_info_t) * PORT_COUNT);
  const int p = port - 1;
  if (kind == PORT_CHANGE_PLUG) {
    module_file_info_t info;
    if (!path || !module_file_probe(path, &info)) return refuse_copy(text, cap, NOT_MODULE);
    if (!port_rules_plug(model, old_set, port, &info, text, cap)) return false;
    new_set[p] = info;
    // Filling an empty port unplugs nothing, so it is not marked and the preview finds no loss
    // there.
    changed[p] = old_set[p].present;
  } else if (kind == PORT_CHANGE_REMOVE) {
    if (!old_set[p].present) {
      snprintf(text, cap, "Port %d is empty.", port);
      return false;
    }
    memset(&new_set[p], 0, sizeof new_set[p]);
    // The modules left behind must satisfy the rules without the removed one.
    if (!port_rules_check(model, new_set, text, cap)) return false;
    changed[p] = true;
  } else {
    if (!valid_port(target) || target == port || !old_set[p].present) return refuse_copy(text, cap, CHOOSE_MOVE);
    // A move is a swap: a module in the target port goes back to the source port. Both then leave
    // their ports and lose their contents, while an empty target is not marked as changed.
    const module_file_info_t moving = new_set[p];
    new_set[p] = new_set[target - 1];
    new_set[target - 1] = moving;
    if (!port_rules_check(model, new_set, text, cap)) return false;
    changed[p] = true;
    changed[target - 1] = old_set[target - 1].present;
  }
  return true;
}

bool rebuild_with(calc_t* calc, port_module_list_t* list) {
  // Sorts the caller's list in place, so entry indexes found earlier no longer hold.
  port_module_list_sort(list);
  return hp41_rebuild_with_modules(calc, list);
}

// Loads the file into the stopped running machine, without a rebuild.
bool plug_running(calc_t* calc, const char* path, int port) {
  calc_release_all_keys(calc);
  // Remembers whether the machine ran, so that one already stopped stays stopped. The restart
  // below also follows a failed load.
  const bool ran = sim_running(calc->sim);
  sim_stop(calc->sim);
  const bool ok = module_load(calc->sim, path, port) != nullptr;
  if (ok) {
    calc_bind_chips(calc);
    overlay_auto_select(calc);
  }
  if (ran) sim_start(calc->sim);
  return ok;
}

}  // namespace

void text_append_sentence(char* text, size_t cap, const char* format, ...) {
  if (!text || !cap) return;
  size_t used = strlen(text);
  if (used) {
    // The 2 counts the space and the terminator. With cap 10, 9 used characters leave the text as
    // it is, while 8 take the space and leave room for no letter of the sentence.
    if (used + 2 > cap) return;
    text[used++] = ' ';
    text[used] = 0;
  }
  va_list args;
  va_start(args, format);
  vsnprintf(text + used, cap - used, format, args);
  va_end(args);
}

int xmem_lost_file_names(const mem41_xmem_file_t* files, int count, unsigned lost, char* names, size_t cap) {
  if (!names || !cap) return 0;
  names[0] = 0;
  int first = 0;
  while (first < count && !(files[first].region_mask & lost)) first++;
  int n = 0;
  // The mask is not tested again after the first hit: if the second of four files is touched,
  // three names are listed. The count covers those files even when the names do not all fit.
  for (int i = first; i < count; i++, n++) {
    if (n) str_append_bounded(names, ", ", cap);
    str_append_bounded(names, files[i].name, cap);
  }
  return n;
}

// A refusal leaves its reason in text and answers false; true means the rules allow the change and
// text tells what it costs.
bool port_change_preview(calc_t* calc, int kind, int port, int target, const char* path, char* text, size_t cap) {
  if (!text || !cap) return false;
  text[0] = 0;
  if (!coconut(calc) || !calc_skin_model(calc)) return refuse_copy(text, cap, NOT_HP41);
  if (!valid_port(port)) return refuse_copy(text, cap, CHOOSE_PORT);
  module_file_info_t old_set[PORT_COUNT], new_set[PORT_COUNT];
  bool changed[PORT_COUNT] = {};
  module_port_infos(calc->sim, old_set);
  if (!change_ports(calc, kind, port, target, path, old_set, new_set, changed, text, cap)) return false;
  // Drops anything the checks may have written although they passed, because the sentences below
  // are appended and the last test looks for an empty text.
  text[0] = 0;

  uint32_t lost = 0;
  int owner[MEMORY_REGION_COUNT] = {};
  for (int q = 1; q <= PORT_COUNT; q++) {
    if (!changed[q - 1]) continue;
    // The mask comes from the module now plugged in, not from its file entry. Should two changed
    // ports claim one region, the higher port is named as owner.
    const uint32_t mask = module_memory_mask(module_at_port(calc->sim, q));
    lost |= mask;
    for (int r = 0; r < MEMORY_REGION_COUNT; r++)
      if (mask & (1u << r)) owner[r] = q;
  }
  // Bits 0 to 3 are main memory and bits 4 to 6 extended memory. A mask of 0x24 has bits 2 and 5,
  // so both explanations run.
  if (lost & 0xF) explain_main_memory(calc, kind, lost, owner, old_set, new_set, text, cap);
  if (lost & 0x70) explain_extended_memory(calc, lost, owner, text, cap);
  for (int q = 0; q < PORT_COUNT; q++)
    if (changed[q] && module_info_named(&old_set[q], "82182A"))
      text_append_sentence(text, cap, "The time module's clock and settings reset (82182A manual p. 7).");
  // This also covers a lost region for which no sentence was needed, such as one above the memory
  // now present.
  if (!text[0]) message_copy(text, cap, PORT_NOTHING_LOST);
  return true;
}

bool module_plug_into_port(calc_t* calc, const char* path, int port, char* message, size_t cap) {
  if (!coconut(calc)) return refuse_copy(message, cap, NOT_HP41);
  if (!valid_port(port)) return refuse_copy(message, cap, CHOOSE_PORT);
  module_file_info_t info, ports[PORT_COUNT];
  if (!path || !module_file_probe(path, &info)) return refuse_copy(message, cap, NOT_MODULE);
  module_port_infos(calc->sim, ports);
  if (!port_rules_plug(model_index(calc), ports, port, &info, message, cap)) return false;
  // Taken before any rebuild, so that the refusals below can tell a replacement from a plug into
  // an empty port.
  const bool occupied = module_at_port(calc->sim, port) != nullptr;
  port_module_list_t list;
  // Replacing a module takes a rebuild, so without a list an occupied port is refused. An empty
  // port can still take the file in the running machine.
  if (!port_module_list(calc, &list)) {
    if (occupied) return refuse_copy(message, cap, CANNOT_REBUILD);
    return plug_running(calc, path, port) || refuse_copy(message, cap, REFUSED_CLASH);
  }
  bool replaced = false;
  for (int i = 0; i < list.count; i++)
    if (list.entries[i].port == port) {
      list.entries[i].path = path;
      replaced = true;
    }
  if (!replaced) {
    // The list must have room before the append below.
    if (list.count == PORT_LIST_MAX) return refuse_copy(message, cap, "All four ports are in use.");
    list.entries[list.count++] = {path, port};
  }
  if (rebuild_with(calc, &list)) return true;
  if (occupied) return refuse_copy(message, cap, "The calculator refused this module in that port. Nothing changed.");
  // A clash that can be worded is reported by its own sentence; the general one is the fallback.
  if (module_page_clash_text(calc->sim, path, message, cap)) return false;
  return refuse_copy(message, cap, REFUSED_CLASH);
}

bool module_move_to_port(calc_t* calc, int port, int target, char* message, size_t cap) {
  if (!coconut(calc)) return refuse_copy(message, cap, NOT_HP41);
  if (!valid_port(port) || !valid_port(target) || port == target || !module_at_port(calc->sim, port))
    return refuse_copy(message, cap, CHOOSE_MOVE);
  module_file_info_t ports[PORT_COUNT];
  module_port_infos(calc->sim, ports);
  const module_file_info_t moving = ports[port - 1];
  // The swap is tried on the copied entries first, so a refusal by the rules comes before any
  // rebuild.
  ports[port - 1] = ports[target - 1];
  ports[target - 1] = moving;
  if (!port_rules_check(model_index(calc), ports, message, cap)) return false;
  port_module_list_t list;
  if (!port_module_list(calc, &list)) return refuse_copy(message, cap, CANNOT_REBUILD);
  // Both ports are exchanged in one pass: moving 1 to 3 turns ports 1, 2, 3 into 3, 2, 1. Choosing
  // once per entry keeps a module just moved from being moved back.
  for (int i = 0; i < list.count; i++)
    list.entries[i].port = list.entries[i].port == port     ? target
                           : list.entries[i].port == target ? port
                                                            : list.entries[i].port;
  if (rebuild_with(calc, &list)) return true;
  return refuse_copy(message, cap, "This module's fixed pages do not allow that port. Nothing changed.");
}

bool module_remove_from_port(calc_t* calc, int port, char* message, size_t cap) {
  char preview[600];
  // The preview serves as the rules check. Its text becomes the message only on refusal; after a
  // successful check its account of the losses is dropped.
  if (!port_change_preview(calc, PORT_CHANGE_REMOVE, port, 0, nullptr, preview, sizeof preview))
    return refuse_copy(message, cap, preview);
  if (module_remove_rebuild(calc, port)) return true;
  return refuse_copy(message, cap, "Cannot remove this module: a remaining module file is unavailable. Nothing changed.");
}

bool module_remove_rebuild(calc_t* calc, int port) {
  if (!hp41_with_nut(calc) || !valid_port(port)) return false;
  plugged_module_t* removed = module_at_port(calc->sim, port);
  if (!removed) return false;
  port_module_list_t list = {};
  for (plugged_module_t* m = sim_get_next_module(calc->sim, nullptr); m; m = sim_get_next_module(calc->sim, m)) {
    if (m == removed) continue;
    // One module is leaving, so the list may hold at most one fewer than its limit.
    if (list.count == PORT_LIST_MAX - 1) return false;
    list.entries[list.count++] = {module_path(m), module_port(m)};
  }
  // Read before the rebuild, because the module belongs to the simulator that is to be replaced.
  const bool banked = module_hardware(removed) == MODULE_HARDWARE_BANKED;
  if (hp41_rebuild_with_modules(calc, &list)) return true;
  if (!banked) return false;
  // A RAMBOX held pages the others may have been placed around: try the
  // other assignments of the remaining modules to ports.
  const int n = list.count;
  // Two bits of i choose the port of each module. With two modules i runs from 0 to 15, and i = 6
  // (binary 0110) puts the first in port 3 and the second in port 2.
  for (int i = 0; i < (1 << (2 * n)); i++) {
    port_module_list_t tried = list;
    bool used[PORT_COUNT + 1] = {}, twice = false, same = true;
    for (int k = 0; k < n; k++) {
      const int p = ((i >> (2 * k)) & 3) + 1;
      twice |= used[p];
      used[p] = true;
      same &= p == list.entries[k].port;
      tried.entries[k].port = p;
    }
    // Skips assignments that use a port twice and the one that has just failed.
    if (twice || same) continue;
    if (hp41_rebuild_with_modules(calc, &tried)) return true;
  }
  return false;
}

bool module_shift_port(calc_t* calc, int port, int direction) {
  const int target = port + direction;
  // Port 1 cannot shift down nor port 4 up. Neither the port rules nor a message come into play
  // here.
  if (!hp41_with_nut(calc) || !valid_port(port) || !valid_port(target) || (direction != 1 && direction != -1))
    return false;
  port_module_list_t list;
  if (!port_module_list(calc, &list)) return false;
  for (int i = 0; i < list.count; i++)
    list.entries[i].port = list.entries[i].port == port     ? target
                           : list.entries[i].port == target ? port
                                                            : list.entries[i].port;
  return rebuild_with(calc, &list);
}

bool module_plug_first_free(calc_t* calc, const char* path, char* message, size_t cap) {
  if (message && cap) message[0] = 0;
  module_file_info_t ports[PORT_COUNT], info;
  if (!calc || !module_port_infos(calc->sim, ports) || !path || !module_file_probe(path, &info)) return false;
  // Tested against all ports while the machine still runs, so a conflict does not interrupt it.
  if (module_pair_conflict(ports, &info, 0, message, cap)) return false;
  calc_release_all_keys(calc);
  const bool ran = sim_running(calc->sim);
  sim_stop(calc->sim);
  bool ok = false;
  // A free port that refuses the file is passed over and the next free one is tried.
  for (int port = 1; port <= PORT_COUNT && !ok; port++)
    if (!module_at_port(calc->sim, port)) ok = module_load(calc->sim, path, port) != nullptr;
  if (ok) calc_bind_chips(calc);
  if (ran) sim_start(calc->sim);
  return ok;
}

bool module_plug_first_free_quiet(calc_t* calc, const char* path) { return module_plug_first_free(calc, path, nullptr, 0); }
