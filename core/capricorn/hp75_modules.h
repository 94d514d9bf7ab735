// Changing the HP-75's modules: the front ports, the memory module and the
// Expansion Pod. Each refusal is a sentence in the caller's buffer.
#pragma once
#include <cstddef>
#include <cstdint>

struct hp75_machine_t;

// A module of the ROM folder (by its plain file name) into port 1-3, or
// none to empty the port; the HP-75 must be off unless the port holds the
// running Diagnostic ROM.
bool hp75_set_port_module(hp75_machine_t* m, int port, const char* name, char* msg, size_t cap);
// The 8 KB memory module in or out (C000-DFFF cleared to blanks).
bool hp75_set_ram_module(hp75_machine_t* m, bool in, char* msg, size_t cap);
// The Expansion Pod with 0 (none), 32 or 64 KB.
bool hp75_set_expansion_pod(hp75_machine_t* m, uint32_t kb, char* msg, size_t cap);
bool hp75_pod_rom_available(const hp75_machine_t* m);
// The file name in a port, empty for none.
const char* hp75_machine_port_name(const hp75_machine_t* m, int port);
// "Empty", "Expansion Pod", the catalog title or the file name.
void hp75_port_label(const hp75_machine_t* m, int port, char* text, size_t cap);

// The modules the Modules window offers: file name and title.
struct hp75_catalog_entry_t {
  const char* file;
  const char* title;
};
enum { HP75_CATALOG_COUNT = 7 };
const hp75_catalog_entry_t* hp75_module_catalog();
