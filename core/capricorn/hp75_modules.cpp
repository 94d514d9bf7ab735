// Changing the HP-75's hardware: the modules of the three front ports, the
// 8 KB memory module and the Expansion Pod.
#include "core/capricorn/hp75_modules.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/capricorn/hp75_roms.h"
#include "core/capricorn/hp75_run.h"
#include "core/capricorn/hp75_state.h"
#include "core/util/file_read.h"

namespace {

// Checks a requested hardware change against the machine's state, the ROM file and the other ports
// before altering anything, then has hp75_reload_ports rebuild the modules and pages from
// port_files and pod_kb. If that reload fails, the change is taken back and the ports are loaded
// again. Refusals go through say, which writes the sentence and yields the false that is returned.
// Changes need deep_sleep set, except in a port whose Diagnostic ROM is running.
const char* const off_first = "Turn the HP-75 off before changing its modules.";

// The result is false in every case, so a refusal is a single return statement. A null buffer or
// zero cap just drops the text.
bool say(char* msg, size_t cap, const char* format, ...) {
  if (msg && cap) {
    va_list args;
    va_start(args, format);
    vsnprintf(msg, cap, format, args);
    va_end(args);
  }
  return false;
}

// The loop ends at the shorter name, and the last test then fails unless both ended: "DIAG" and
// "DIAG75" differ. The casts matter because toupper is undefined for negative char values.
bool same_name(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
  return *a == *b;
}

bool is_diagnostic_name(const char* name) { return same_name(name, "DIAG75.BIN"); }

// The port holds the Diagnostic ROM and it is running.
bool holds_running_diagnostic(const hp75_machine_t* m, int port) {
  // Port must already be checked as 1 to HP75_PORTS, since it indexes port_files here.
  // diagnostic_rom is set while the page table is built; the name ties it to this port.
  return m->diagnostic_rom && is_diagnostic_name(m->port_files[port - 1]);
}

// Size of a file in the ROM folder, or -1.
long folder_file_size(const hp75_machine_t* m, const char* name) {
  char path[HP75_FOLDER_MAX + HP75_PORT_NAME + 2];
  int n = snprintf(path, sizeof path, "%s/%s", m->rom_folder, name);
  // A result as large as the buffer means the path was cut, and a cut path could name a different
  // file.
  if (n <= 0 || (size_t)n >= sizeof path) return -1;
  char* data = nullptr;
  size_t size = 0;
  if (file_read_all(path, 65536, &data, &size) != FILE_READ_OK) return -1;
  free(data);
  return (long)size;
}

}  // namespace

bool hp75_set_port_module(hp75_machine_t* m, int port, const char* name, char* msg, size_t cap) {
  // The range test has to come before the next lines, which index port_files with port - 1.
  if (!m->up || port < 1 || port > HP75_PORTS) return say(msg, cap, "There is no HP-75 port %d.", port);
  char* slot = m->port_files[port - 1];
  bool running_diag = holds_running_diagnostic(m, port);
  const char* wanted = name ? name : "";
  // Asking for the running Diagnostic ROM again succeeds without a reload, even while the machine
  // is awake.
  if (running_diag && same_name(slot, wanted)) return true;
  if (!m->deep_sleep && !running_diag) return say(msg, cap, "%s", off_first);
  if (port == 3 && m->pod_kb) return say(msg, cap, "The Expansion Pod is in port %d. Take the Pod away first.", 3);
  bool new_diag = is_diagnostic_name(wanted);
  if (wanted[0]) {
    if (strlen(wanted) > HP75_PORT_NAME - 1) return say(msg, cap, "The module's path is too long.");
    // Modules come from the ROM folder by their plain file names.
    long size = hp75_plain_module_name(wanted) ? folder_file_size(m, wanted) : -1;
    // A size of -1 stands both for a name that isn't a plain file name and for a file that can't
    // be read.
    if (size < 0) return say(msg, cap, "The module file cannot be read.");
    if (new_diag && size != 8192) return say(msg, cap, "The HP-75 Diagnostic ROM must be 8 KB.");
    if (!new_diag && size != 8192 && size != 16384 && size != 24576 && size != 32768)
      return say(msg, cap, "An HP-75 ROM module is 8, 16, 24 or 32 KB; this file is %zu bytes.", (size_t)size);
    // Refuses a module that already sits in another port, comparing names without regard to case.
    // Empty ports can't match because wanted isn't empty here.
    for (int other = 1; other <= HP75_PORTS; other++) {
      if (other == port) continue;
      const char* there = m->port_files[other - 1];
      if (same_name(there, wanted) || (new_diag && is_diagnostic_name(there)))
        return say(msg, cap, "That module is already in port %d.", other);
    }
  }
  // Keeps the old name because the slot is about to be overwritten, and the reload itself blanks
  // the name of a port that fails to load.
  char old[HP75_PORT_NAME];
  snprintf(old, sizeof old, "%s", slot);
  snprintf(slot, HP75_PORT_NAME, "%s", wanted);
  char why[200] = "";
  if (!hp75_reload_ports(m, why, sizeof why)) {
    snprintf(slot, HP75_PORT_NAME, "%s", old);
    hp75_reload_ports(m, nullptr, 0);
    // The reload leaves the default page in the window, but the Diagnostic ROM is still running,
    // so the page it had selected is put back.
    if (running_diag) {
      if (m->rom_slot)
        hp75_select_page(m, m->rom_slot);
      else
        hp75_default_window(m);
    }
    return say(msg, cap, "%s", why);
  }
  // The code being executed has just left the machine, so it can't simply continue.
  if (running_diag && !new_diag) {
    hp75_restart(m);
  } else if (running_diag) {
    m->deep_sleep = 1;
    hp75_fifo_clear(m);
    m->step_countdown = 0;
  } else if (new_diag) {
    // Keeps copies of the start of RAM, the I/O page, the timer and the comparator as they were
    // when the Diagnostic ROM went in. This waits for a successful reload, so a refused module
    // doesn't overwrite earlier copies.
    memcpy(m->diag_ram, m->ram, sizeof m->diag_ram);
    memcpy(m->diag_io, &hp75_io(m, 0), sizeof m->diag_io);
    m->diagnostic_timer[0] = m->timer;
    m->diagnostic_timer[1] = m->timer_low;
    m->diagnostic_timer[2] = m->comparator;
    m->diagnostic_timer[3] = m->comparator_low;
    m->diag_saved = true;
  }
  return true;
}

bool hp75_set_ram_module(hp75_machine_t* m, bool in, char* msg, size_t cap) {
  if (!m->up) return say(msg, cap, "The HP-75 has no ROMs.");
  if (!m->deep_sleep) return say(msg, cap, "%s", off_first);
  // Asking for the present state returns before the memory is cleared, so it loses no data.
  if ((m->ram_module != 0) == in) return true;
  m->ram_module = in ? 1 : 0;
  // Offset 4000 in the RAM array is address C000, as RAM starts at 8000. The area is blanked both
  // on insertion and on removal.
  memset(m->ram + 0x4000, 0x20, HP75_RAM_SIZE - 0x4000);
  // Moves ram_end and bank 6 to match the new flag; without it reads and writes would still follow
  // the old size.
  hp75_map_banks(m);
  return true;
}

// Tells just that the file can be read; hp75_set_expansion_pod also demands exactly 16384 bytes.
bool hp75_pod_rom_available(const hp75_machine_t* m) { return folder_file_size(m, "EXPPOD.BIN") >= 0; }

bool hp75_set_expansion_pod(hp75_machine_t* m, uint32_t kb, char* msg, size_t cap) {
  if (!m->up) return say(msg, cap, "The HP-75 has no ROMs.");
  if (kb != 0 && kb != 32 && kb != 64) return say(msg, cap, "The Expansion Pod has 32 or 64 KB of memory.");
  if (!m->deep_sleep) return say(msg, cap, "%s", off_first);
  // Port 3 and the ROM file are checked just when the Pod goes in, not when its size changes
  // between 32 and 64 KB.
  if (kb && !m->pod_kb) {
    if (m->port_files[2][0])
      return say(msg, cap, "The Expansion Pod goes in port %d: take the module out of port %d first.", 3, 3);
    if (folder_file_size(m, "EXPPOD.BIN") != 16384)
      return say(msg, cap, "The Expansion Pod's ROM (%s) is not in the ROM folder.", "EXPPOD.BIN");
  }
  if (kb == m->pod_kb) return true;
  // Set before the reload, which looks at pod_kb to decide whether port 3 gets the Pod's ROM. A
  // change of size also wipes the Pod's memory and registers.
  m->pod_kb = kb;
  memset(m->pod_status, 0, sizeof m->pod_status);
  m->pod_memic = 0;
  memset(m->pod_registers, 0, sizeof m->pod_registers);
  memset(m->pod_memory, 0, sizeof m->pod_memory);
  char why[200] = "";
  if (!hp75_reload_ports(m, why, sizeof why)) {
    // A failed reload leaves the machine with no Pod, even if one of another size was there
    // before.
    m->pod_kb = 0;
    hp75_reload_ports(m, nullptr, 0);
    return say(msg, cap, "%s", why);
  }
  return true;
}

// An impossible port gives an empty string, not null, so callers can test the first character
// directly.
const char* hp75_machine_port_name(const hp75_machine_t* m, int port) {
  if (port < 1 || port > HP75_PORTS) return "";
  return m->port_files[port - 1];
}

const hp75_catalog_entry_t* hp75_module_catalog() {
  static const hp75_catalog_entry_t catalog[HP75_CATALOG_COUNT] = {
      {"MATH.BIN", "Math ROM"},  {"IOROM.BIN", "I/O ROM"},  {"VISICALC.BIN", "VisiCalc"},
      {"FORMAT75.BIN", "Text Formatter"}, {"SURVEY.BIN", "Surveying"}, {"PLOTTER.BIN", "Plotter"},
      {"DIAG75.BIN", "Diagnostic ROM"}};
  return catalog;
}

void hp75_port_label(const hp75_machine_t* m, int port, char* text, size_t cap) {
  const char* name = hp75_machine_port_name(m, port);
  // Tested before the name, because the Pod is recorded in pod_kb and not in port_files; by its
  // name alone port 3 would look empty.
  if (port == 3 && m->pod_kb) {
    snprintf(text, cap, "Expansion Pod");
    return;
  }
  if (!name[0]) {
    snprintf(text, cap, "Empty");
    return;
  }
  // Compares just the part after the last separator, so "iorom.bin" is shown as "I/O ROM" and an
  // unlisted file by its own name.
  const char* base = name;
  for (const char* p = name; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  const hp75_catalog_entry_t* catalog = hp75_module_catalog();
  for (int i = 0; i < HP75_CATALOG_COUNT; i++)
    if (same_name(base, catalog[i].file)) {
      snprintf(text, cap, "%s", catalog[i].title);
      return;
    }
  snprintf(text, cap, "%s", base);
}
