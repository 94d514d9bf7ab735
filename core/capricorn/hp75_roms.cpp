// The HP-75's ROM folder, its system ROM, the ROM modules of the system
// pages and the three front ports, and the page table of the ROM window.
#include "core/capricorn/hp75_roms.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/capricorn/hp75_machine.h"
#include "core/util/file_read.h"

namespace {

// Loads the ROM files and turns them into the page table that the window selects from. At start
// hp75_load_roms finds the folder, installs the system ROM and adds the system pages as modules of
// port 0; later hp75_reload_ports replaces the modules of ports 1 and up from port_files and
// pod_kb. Each module owns a heap copy of its file and the pages point into those copies, so
// hp75_build_pages must follow each change to the modules. It ends by choosing the default window,
// which also remaps the banks.
enum { ROM_FILE_MAX = 65536 };

void say(char* msg, size_t cap, const char* format, ...) {
  if (!msg || !cap) return;
  va_list args;
  va_start(args, format);
  vsnprintf(msg, cap, format, args);
  va_end(args);
}

bool join(char* out, size_t cap, const char* folder, const char* name) {
  int n = snprintf(out, cap, "%s/%s", folder, name);
  return n > 0 && (size_t)n < cap;
}

// Reads a ROM file of 1 to 65536 bytes; the caller frees the data.
bool read_rom_file(const char* folder, const char* name, char** data, size_t* size) {
  char path[HP75_FOLDER_MAX + HP75_PORT_NAME + 2];
  if (!join(path, sizeof path, folder, name)) return false;
  if (file_read_all(path, ROM_FILE_MAX, data, size) != FILE_READ_OK) return false;
  // An empty file counts as a failure. The pointer is set to null after the free because some
  // callers free it again on their failure path.
  if (*size == 0) {
    free(*data);
    *data = nullptr;
    return false;
  }
  return true;
}

// Just text is converted to capitals, so prefix must be given in capitals. A text shorter than the
// prefix fails at its terminating zero.
bool starts_with_nocase(const char* text, const char* prefix) {
  for (; *prefix; text++, prefix++)
    if (toupper((unsigned char)*text) != *prefix) return false;
  return true;
}

bool equal_nocase(const char* a, const char* b) {
  for (; *a && *b; a++, b++)
    if (toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
  return *a == *b;
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// DIAG75.BIN counts in any port, while a looser name starting with DIA counts just for a system
// module. Either must be exactly 8 KB.
bool is_diagnostic(const hp75_module_t* mod) {
  if (mod->kb != 8) return false;
  return equal_nocase(mod->name, "DIAG75.BIN") || (mod->port == 0 && starts_with_nocase(mod->name, "DIA"));
}

// Ids go up by two because just even addresses select a page. The two tests step over the ids
// reserved for the ALT and MEL pages.
uint8_t next_page_id(uint8_t id) {
  id = (uint8_t)(id + 2);
  if (id == HP75_PAGE_ALT) return 0x4A;
  if (id == HP75_PAGE_MEL) return 0x50;
  return id;
}

// Frees the image, closes the gap and zeroes the last entry, which would otherwise be a second
// owner of a moved image. Pages that pointed into the image are invalid until the page table is
// rebuilt.
void remove_module(hp75_machine_t* m, int index) {
  free(m->modules[index].image);
  memmove(&m->modules[index], &m->modules[index + 1],
          sizeof(hp75_module_t) * (size_t)(m->module_count - index - 1));
  m->module_count--;
  memset(&m->modules[m->module_count], 0, sizeof(hp75_module_t));
}

void remove_port_modules(hp75_machine_t* m) {
  // Goes backward because removal shifts later entries down; going forward would skip the one
  // after each removal. Modules of port 0 stay.
  for (int i = m->module_count - 1; i >= 0; i--)
    if (m->modules[i].port >= 1) remove_module(m, i);
}

bool load_port_file(hp75_machine_t* m, int port, const char* name, char* msg, size_t cap) {
  char* data = nullptr;
  size_t size = 0;
  // The name is checked before it becomes part of a path.
  if (!hp75_plain_module_name(name) || !read_rom_file(m->rom_folder, name, &data, &size)) {
    say(msg, cap, "Port %d: %s", port, "the module file cannot be read");
    return false;
  }
  char why[160];
  bool ok = hp75_add_module(m, (const uint8_t*)data, size, port, base_name(name), why, sizeof why);
  // hp75_add_module has made its own copy, so the file data is freed whether or not it succeeded.
  free(data);
  if (!ok) say(msg, cap, "Port %d: %s", port, why);
  return ok;
}

}  // namespace

// Accepts a bare file name that fits a port entry. Separators, colons and ".." anywhere are
// refused, so "a..b.bin" fails too.
bool hp75_plain_module_name(const char* name) {
  if (!name || !name[0] || strlen(name) >= HP75_PORT_NAME) return false;
  if (strchr(name, '/') || strchr(name, '\\') || strchr(name, ':')) return false;
  return strcmp(name, ".") != 0 && strcmp(name, "..") != 0 && !strstr(name, "..");
}

bool hp75_find_rom_folder(const char* definition_path, char* folder, size_t cap) {
  char base[HP75_FOLDER_MAX];
  const char* path = definition_path ? definition_path : "";
  const char* cut = nullptr;
  for (const char* p = path; *p; p++)
    if (*p == '/' || *p == '\\') cut = p;
  // Takes the folder part of the definition path; without a separator, or if it is too long, the
  // current folder serves.
  if (cut && (size_t)(cut - path) < sizeof base) {
    memcpy(base, path, (size_t)(cut - path));
    base[cut - path] = 0;
  } else {
    snprintf(base, sizeof base, ".");
  }
  char candidates[4][HP75_FOLDER_MAX];
  int count = 0;
  snprintf(candidates[count++], HP75_FOLDER_MAX, "%s", base);
  // The count goes up just when the path fitted, so a cut path is overwritten by the next
  // candidate.
  if (snprintf(candidates[count], HP75_FOLDER_MAX, "%s/roms", base) < HP75_FOLDER_MAX) count++;
  if (snprintf(candidates[count], HP75_FOLDER_MAX, "%s/../75c/roms", base) < HP75_FOLDER_MAX) count++;
  const char* env = getenv("VL_HP75_ROMS");
  if (env && env[0] && strlen(env) < HP75_FOLDER_MAX) snprintf(candidates[count++], HP75_FOLDER_MAX, "%s", env);
  // The order decides: the definition's own folder, its roms folder, the neighbouring 75c/roms,
  // then the environment variable. The first with a readable SYSROM_D.BIN wins.
  for (int i = 0; i < count; i++) {
    char probe[HP75_FOLDER_MAX + 16];
    if (join(probe, sizeof probe, candidates[i], "SYSROM_D.BIN") && file_readable(probe)) {
      snprintf(folder, cap, "%s", candidates[i]);
      return true;
    }
  }
  return false;
}

bool hp75_add_module(hp75_machine_t* m, const uint8_t* bytes, size_t size, int port, const char* name, char* msg,
                     size_t cap) {
  if (m->module_count >= HP75_MODULES_MAX) {
    say(msg, cap, "No room for another HP-75 module");
    return false;
  }
  // Rounds up to whole KB before testing for a multiple of 8, so a file of 8000 bytes passes as 8
  // KB and one of 7000 is refused as 7 KB. Size 0 needs its own test because 0 is a multiple of 8.
  size_t kb = (size + 1023) / 1024;
  if (size < 1 || size > 32768 || kb % 8) {
    say(msg, cap, "An HP-75 module must be 8, 16, 24 or 32 KB: %s", name);
    return false;
  }
  // Zeroed memory supplies the padding when the file is shorter than its rounded size.
  uint8_t* image = (uint8_t*)calloc(kb, 1024);
  if (!image) {
    say(msg, cap, "Out of memory for %s", name);
    return false;
  }
  memcpy(image, bytes, size);
  hp75_module_t* mod = &m->modules[m->module_count++];
  mod->port = port;
  mod->kb = (int32_t)kb;
  // No page yet: the module stays invisible to the window until hp75_build_pages gives it one.
  mod->first_page = -1;
  mod->image = image;
  snprintf(mod->name, sizeof mod->name, "%s", name);
  return true;
}

void hp75_build_pages(hp75_machine_t* m) {
  memset(m->pages, 0, sizeof m->pages);
  m->page_count = 0;
  m->diagnostic_rom = false;
  // Marks the address names as out of date, so the next lookup rebuilds them.
  m->page_changes++;
  uint8_t next = HP75_PAGE_FIRST_MODULE;
  for (int i = 0; i < m->module_count; i++) {
    hp75_module_t* mod = &m->modules[i];
    mod->first_page = -1;
    uint8_t id = 0;
    // System modules are recognized by how their names begin and get reserved ids, and so does the
    // Diagnostic ROM. Other modules take running ids in the order of the module list.
    if (mod->port == 0 && starts_with_nocase(mod->name, "ALT")) id = HP75_PAGE_ALT;
    else if (mod->port == 0 && starts_with_nocase(mod->name, "MEL")) id = HP75_PAGE_MEL;
    else if (is_diagnostic(mod)) id = HP75_PAGE_DIAG;
    if (id) {
      if (m->page_count >= HP75_PAGES_MAX) continue;
      m->pages[m->page_count++] = {id, mod->image};
      mod->first_page = id;
      if (id == HP75_PAGE_DIAG) m->diagnostic_rom = true;
      continue;
    }
    int pages = mod->kb / 8;
    // A module gets all its pages or none: 24 KB needs three free entries, otherwise its
    // first_page stays -1.
    if (m->page_count + pages > HP75_PAGES_MAX) continue;
    mod->first_page = next;
    for (int p = 0; p < pages; p++) {
      m->pages[m->page_count++] = {next, mod->image + p * HP75_BANK_SIZE};
      next = next_page_id(next);
    }
  }
  // The old window may point into an image that has been freed, so it is replaced along with the
  // table.
  hp75_default_window(m);
}

bool hp75_reload_ports(hp75_machine_t* m, char* msg, size_t cap) {
  // Old port modules go first, which frees their places in the module list for the new ones.
  remove_port_modules(m);
  bool ok = true;
  char first[200] = "";
  for (int port = 1; port <= HP75_PORTS; port++) {
    char* name = m->port_files[port - 1];
    char why[200] = "";
    bool loaded = true;
    // The Pod's ROM takes the place of whatever port 3 names.
    if (port == 3 && m->pod_kb) {
      char* data = nullptr;
      size_t size = 0;
      loaded = read_rom_file(m->rom_folder, "EXPPOD.BIN", &data, &size) &&
               hp75_add_module(m, (const uint8_t*)data, size, 3, "EXPPOD.BIN", why, sizeof why);
      free(data);
      if (!loaded) say(why, sizeof why, "The Expansion Pod's ROM (%s) cannot be read.", "EXPPOD.BIN");
    } else if (name[0]) {
      loaded = load_port_file(m, port, name, why, sizeof why);
      // A port whose file failed is recorded as empty, so port_files matches what is really
      // loaded.
      if (!loaded) name[0] = 0;
    }
    // Just the first failure is kept for the message; the remaining ports are still loaded.
    if (!loaded && ok) {
      snprintf(first, sizeof first, "%s", why);
      ok = false;
    }
  }
  if (!ok) say(msg, cap, "%s", first);
  // Needed after a failure as well, because the old pages point into images freed at the start.
  hp75_build_pages(m);
  return ok;
}

// The image must hold HP75_ROM_SIZE bytes. Remapping afterwards is what makes the ROM visible,
// since the banks stay null while system_rom is false.
void hp75_install_system_rom(hp75_machine_t* m, const uint8_t* image) {
  memcpy(m->rom, image, HP75_ROM_SIZE);
  m->system_rom = true;
  hp75_map_banks(m);
}

bool hp75_load_roms(hp75_machine_t* m, const char* definition_path) {
  // Stays false until the last step, so a load that fails partway leaves the machine marked as not
  // up.
  m->up = false;
  if (!hp75_find_rom_folder(definition_path, m->rom_folder, sizeof m->rom_folder)) {
    snprintf(m->failure, sizeof m->failure, "HP-75 ROMs missing (roms/hp75)");
    return false;
  }
  char* data = nullptr;
  size_t size = 0;
  // The system ROM must have its exact size; it isn't padded as a module would be.
  if (!read_rom_file(m->rom_folder, "SYSROM_D.BIN", &data, &size) || size != HP75_ROM_SIZE) {
    free(data);
    snprintf(m->failure, sizeof m->failure, "HP-75 system ROM unreadable");
    return false;
  }
  hp75_install_system_rom(m, (const uint8_t*)data);
  free(data);
  static const char* const system_pages[2] = {"ALTROM1D.BIN", "MELROM_D.BIN"};
  for (const char* name : system_pages) {
    // A missing system page isn't fatal: the machine comes up without it.
    if (!read_rom_file(m->rom_folder, name, &data, &size)) continue;
    hp75_add_module(m, (const uint8_t*)data, size, 0, name, nullptr, 0);
    free(data);
  }
  hp75_build_pages(m);
  m->failure[0] = 0;
  m->up = true;
  return true;
}

void hp75_free_modules(hp75_machine_t* m) {
  while (m->module_count > 0) remove_module(m, m->module_count - 1);
  // The page entries pointed into the images just freed, so none may be found any more.
  m->page_count = 0;
  m->window = nullptr;
}
